/*
 * Keeps the overlay buttons on their car pieces and passes presses on to the doors. The base class
 * does the shared work each frame: find the anchor, project it to the screen, then show or hide by
 * camera heading. Each concrete button supplies just its anchor, heading window and door type, all
 * generated by one macro. A press runs the button's named operation, then Toggle, then
 * ToggleShownPiece, which reaches the door through its static instance.
 */
#include "garage/Door3DButtons.h"

#include "garage/GarageCar.h"
#include "garage/OpenableDoors.h"
#include "platform/render/Camera.h"

namespace cd {
namespace {

// Each door type has its own instance pointer; when it is null the press has no effect.
template <class Door> void ToggleShown() {
    if (Door* door = Door::instance) {
        door->OpenDoor();
    }
}

} // namespace

void Door3DButton::Reflect(Reflector<Door3DButton>& r) {
    r.Field("targetTransform", &Door3DButton::targetTransform)
        .Field("rectTransform", &Door3DButton::rectTransform)
        .Field("camTransform", &Door3DButton::camTransform)
        .Field("image", &Door3DButton::image)
        .Field("button", &Door3DButton::button);
}

void Door3DButton::Start() {
    // Without a main camera at this point camTransform keeps its earlier value, and the button
    // stays hidden while that is null.
    if (Camera* main = Camera::main()) {
        camTransform = main->gameObject();
    }
    rectTransform = GetComponent<RectTransform>();
    image = GetComponent<Image>();
    button = GetComponent<Button>();
}

void Door3DButton::Update() {
    GarageCar* car = GarageCar::instance;
    if (!rectTransform) {
        return;
    }
    // No car on the spot (its template is missing): nothing to open.
    if (!car) {
        ShowButton(false);
        return;
    }
    // Looked up again each frame until an anchor is found, then kept without asking the car again.
    if (!targetTransform) {
        targetTransform = AnchorOn(*car);
    }
    Camera* main = Camera::main();
    if (targetTransform && main) {
        Vector3 screen = main->WorldToScreenPoint(targetTransform->transform().position());
        // The depth in screen.z is dropped; the heading window, not the projection, decides
        // whether the piece faces the camera.
        rectTransform->SetScreenPosition({screen.x, screen.y});
    }
    // A car without this piece (a coupe's rear doors) has no anchor for it: the button hides.
    bool visible =
        targetTransform && camTransform && SeenFrom(camTransform->transform().eulerAngles().y);
    ShowButton(visible);
}

// Switches only the picture and the press, so a hidden button cannot be pressed while Update keeps
// running and can show it again.
void Door3DButton::ShowButton(bool visible) {
    if (image) {
        image->set_enabled(visible);
    }
    if (button) {
        button->interactable = visible;
    }
}

void Door3DButton::Toggle() {
    ToggleShownPiece();
}

// WINDOW is pasted in as text, so its expression has to use the parameter name h. OPERATION
// becomes both the registered name and the method it calls.
#define CD_DOOR_BUTTON_BODY(T, OPERATION, ANCHOR, DOOR, WINDOW)                                    \
    void T::Reflect(Reflector<T>& r) {                                                             \
        r.Op(#OPERATION, &T::OPERATION);                                                           \
    }                                                                                              \
    bool T::SeenFrom(float h) const {                                                              \
        return WINDOW;                                                                             \
    }                                                                                              \
    GameObject* T::AnchorOn(const GarageCar& car) const {                                          \
        return car.ANCHOR.get();                                                                   \
    }                                                                                              \
    void T::ToggleShownPiece() const {                                                             \
        ToggleShown<DOOR>();                                                                       \
    }                                                                                              \
    CD_REGISTER(T)

// Windows may overlap: heading 90 shows both right-hand doors, 310 the front left door and Bonut.
// Bonut's window wraps through 0, so it needs "or" where the others use "and": 350 and 10 are in,
// 70 and 300 are out.
CD_REGISTER(Door3DButton)
CD_DOOR_BUTTON_BODY(Bonut3DButton, BonutFunction, Bonut_Pos, OpenableDoor_Bonut, h<70 || h> 300)
CD_DOOR_BUTTON_BODY(FrontLeftDoor3DButton, DoorFunction, Front_LeftDoor_Pos, OpenableDoor_FrontLeft,
                    h > 225 && h < 325)
CD_DOOR_BUTTON_BODY(FrontRightDoor3DButton, DoorFunction, FrontRightDoor_Pos,
                    OpenableDoor_FrontRight, h > 45 && h < 125)
CD_DOOR_BUTTON_BODY(RareLeftDoor3DButton, DoorFunction, RareLeftDoor_Pos, OpenableDoor_RareLeft,
                    h > 215 && h < 300)
CD_DOOR_BUTTON_BODY(RareRightDoor3DButton, DoorFunction, RareRightDoor_Pos, OpenableDoor_RareRight,
                    h > 80 && h < 140)
CD_DOOR_BUTTON_BODY(Trunk3DButton, TrunkFunction, Trunk_Pos, OpenableDoor_Trunk, h > 140 && h < 220)

#undef CD_DOOR_BUTTON_BODY

} // namespace cd
