#pragma once

#include <string>

#include "platform/runtime/Math.h"

namespace cd {

// Entry points of the full-screen fader; each request builds a fader object of its own.
class Initiate {
public:
    // True from the start of a fade until its fader reports it done; requests are refused
    // meanwhile.
    static inline bool areWeFading = false;

    // Covers the screen in `col`, loads `scene` at full cover, uncovers once it has loaded.
    static void Fade(const std::string& scene, Color col, float multiplier);
    // Garage fades: at full cover switch the garage to its animated or its orbit camera.
    static void StartFadeDelay_EnableAnimCam(Color col, float multiplier);
    static void StartFadeDelay_EnableOrbitCam(Color col, float multiplier);
    static void DoneFading();
};

} // namespace cd
