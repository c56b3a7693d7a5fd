#include "app/Game.h"

namespace cd {

// Input and the player car move first, so that the cameras, the dashboard and the HUD read
// this frame's state, and the loading screens and fader react after the game has acted. Every
// name must be a registered component type (the game refuses to start otherwise). The
// gameplay rules that read the dashboard come after it, and the HUD copies it last. The
// traffic's re-show scan comes before the vehicles' own hiding: one it shows that is still far
// is hidden again in the same frame.
const std::vector<std::string>& UpdateOrder() {
    static const std::vector<std::string> order = {
        "EventSystem",         "PlayerCarController",
        "TrafficCar",          "DrivingCamera",
        "OcrevaCameraLerping", "ArrowScript",
        "Dashboard",           "GameplayHandler",
        "NitroScript",         "TimeManager",
        "GameplayUIManager",   "Splash",
        "LoadingManager",      "Fader",
        "TrafficHandler",      "HideVehicle",
    };
    return order;
}

} // namespace cd
