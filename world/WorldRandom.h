#pragma once

namespace cd {

// The world's dice (ragdoll scream picks, road figures' turns, mirrored obstacle maps): seeded
// at every launch, so a scenario plays the same way each time.
int WorldRandomRange(int minInclusive, int maxInclusive);

} // namespace cd
