#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// What both kinds of pedestrian do as a body enters their awareness volume: read the
// dashboard into `speed`; true when the body is the player car and fast enough to frighten,
// with the HUD's street sound moved to the pedestrian, ready to shout.
bool ReadyToShout(Collider* other, const Transform& pedestrian, int shoutSpeed, int& speed);
// The shouting figure throws its arms up.
void ShowFright(const Component& awareness);

} // namespace cd
