#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/runtime/Component.h"

namespace cd {

// A movable piece of a car (a door, the bonnet, the boot) that swings about one local axis
// between its closed angle and closed + doorOpenAngle. The six kinds differ only in axis and
// sounds, so they share this one body; each kind keeps its own `instance`.
class OpenableDoor : public Component {
    CD_COMPONENT(OpenableDoor, Component)
public:
    enum class Axis { X, Y };
    enum class Piece { Door, Bonut, Trunk };

    float doorOpenAngle = 90;
    float openSpeed = 2;
    bool open = false;
    float defaultRotationAngle = 0;
    float currentRotationAngle = 0;
    float openTime = 0;

    static void Reflect(Reflector<OpenableDoor>& r);
    void OnEnable() override;
    void FixedUpdate() override;

    void OpenDoor();

    virtual Axis axis() const = 0;
    virtual Piece piece() const = 0;
    float PresentAngle() const;

protected:
    virtual void Publish() = 0;

private:
    void SetAngle(float angle);
    std::shared_ptr<AudioClip> Sound(bool opening) const;
};

template <class Self, OpenableDoor::Axis A, OpenableDoor::Piece P>
class OpenableDoorKind : public OpenableDoor {
public:
    static inline Ref<Self> instance;
    Axis axis() const override { return A; }
    Piece piece() const override { return P; }

protected:
    void Publish() override { instance = static_cast<Self*>(this); }
};

#define CD_DOOR_KIND(T, AXIS, PIECE)                                                               \
    class T : public OpenableDoorKind<T, OpenableDoor::Axis::AXIS, OpenableDoor::Piece::PIECE> {   \
        CD_COMPONENT(T, OpenableDoor)                                                              \
    };

CD_DOOR_KIND(OpenableDoor_Bonut, X, Bonut)
CD_DOOR_KIND(OpenableDoor_FrontLeft, Y, Door)
CD_DOOR_KIND(OpenableDoor_FrontRight, Y, Door)
CD_DOOR_KIND(OpenableDoor_RareLeft, Y, Door)
CD_DOOR_KIND(OpenableDoor_RareRight, Y, Door)
CD_DOOR_KIND(OpenableDoor_Trunk, X, Trunk)

#undef CD_DOOR_KIND

} // namespace cd
