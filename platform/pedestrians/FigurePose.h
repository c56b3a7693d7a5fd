#pragma once

namespace cd {

class Transform;

// Puts each direct child of `parts` (a ragdoll's bodies, side by side under its root) where
// the node of the same name below `figure` is now, in world space: a figure turned into its
// ragdoll falls from the stride it was in, facing the way it walked. Returns how many parts
// found their node.
int CopyFigurePose(const Transform& figure, Transform& parts);

} // namespace cd
