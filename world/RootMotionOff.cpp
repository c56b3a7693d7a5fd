/*
 * Switches the animator's root motion off on state entry and on at exit, where it becomes true
 * whatever it was before.
 */
#include "world/RootMotionOff.h"

namespace cd {

void RootMotionOff::Reflect(Reflector<RootMotionOff>&) {}

void RootMotionOff::OnStateEnter(Animator& animator, const std::string&) {
    animator.applyRootMotion = false;
}

void RootMotionOff::OnStateExit(Animator& animator, const std::string&) {
    animator.applyRootMotion = true;
}

CD_REGISTER(RootMotionOff)

} // namespace cd
