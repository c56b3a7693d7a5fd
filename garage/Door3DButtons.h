#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace cd {

class GarageCar;

// A button of the door overlay: it floats over its piece's anchor on the shown car and can be
// seen and pressed only while the camera looks from that piece's side (its heading window,
// bounds excluded). The six kinds differ in anchor, window and the door kind they toggle.
class Door3DButton : public Component {
    CD_COMPONENT(Door3DButton, Component)
public:
    Ref<GameObject> targetTransform;
    Ref<RectTransform> rectTransform;
    Ref<GameObject> camTransform;
    Ref<Image> image;
    Ref<Button> button;

    static void Reflect(Reflector<Door3DButton>& r);
    void Start() override;
    void Update() override;

    // Whether a camera heading (degrees, 0..360) lies inside this button's window.
    virtual bool SeenFrom(float heading) const = 0;
    // Toggles the matching piece of the shown car.
    void Toggle();

protected:
    virtual GameObject* AnchorOn(const GarageCar& car) const = 0;
    virtual void ToggleShownPiece() const = 0;

private:
    void ShowButton(bool visible);
};

#define CD_DOOR_BUTTON(T, OPERATION)                                                               \
    class T : public Door3DButton {                                                                \
        CD_COMPONENT(T, Door3DButton)                                                              \
    public:                                                                                        \
        static void Reflect(Reflector<T>& r);                                                      \
        bool SeenFrom(float heading) const override;                                               \
        void OPERATION() { Toggle(); }                                                             \
                                                                                                   \
    protected:                                                                                     \
        GameObject* AnchorOn(const GarageCar& car) const override;                                 \
        void ToggleShownPiece() const override;                                                    \
    };

CD_DOOR_BUTTON(Bonut3DButton, BonutFunction)
CD_DOOR_BUTTON(FrontLeftDoor3DButton, DoorFunction)
CD_DOOR_BUTTON(FrontRightDoor3DButton, DoorFunction)
CD_DOOR_BUTTON(RareLeftDoor3DButton, DoorFunction)
CD_DOOR_BUTTON(RareRightDoor3DButton, DoorFunction)
CD_DOOR_BUTTON(Trunk3DButton, TrunkFunction)

#undef CD_DOOR_BUTTON

} // namespace cd
