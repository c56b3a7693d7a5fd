#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The game's entry to the publisher's full-screen promotion; survives scene changes.
class CrossPromo : public Component {
    CD_COMPONENT(CrossPromo, Component)
public:
    static inline Ref<CrossPromo> instance;

    static void Reflect(Reflector<CrossPromo>& r);
    void Start() override;
    // Asks the promotion window to show, subject to its cool-down.
    void Interstitial();
};

} // namespace cd
