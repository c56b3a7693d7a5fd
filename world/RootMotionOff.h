#pragma once

#include "platform/animation/Animator.h"

namespace cd {

// On an animator's object: the animation may not move the object while one of its states
// plays (a sitting pose), and does again once it ends.
class RootMotionOff : public StateBehaviour {
    CD_COMPONENT(RootMotionOff, StateBehaviour)
public:
    static void Reflect(Reflector<RootMotionOff>& r);
    void OnStateEnter(Animator& animator, const std::string& state) override;
    void OnStateExit(Animator& animator, const std::string& state) override;
};

} // namespace cd
