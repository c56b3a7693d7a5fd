#pragma once

namespace cd::shaders {

// Shader bodies without their version line (ShaderProgram adds the one for the context), in
// the subset of GLSL that OpenGL 3.3 core and OpenGL ES 3.0 share.
//
// Some are built in variants chosen by #defines ahead of the body, because a software
// renderer runs both sides of every branch: what a variant leaves out costs nothing.
// The lit shader: SHADOW_TAPS 0 (no shadow), 1 (one filtered tap) or 2 (soft: two taps half a
// texel apart), and PROJECTED 0 or 1 (the projector's picture). The blend shader:
// HISTORY 1 mixes in the previous frame (the motion blur), 0 only copies.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kBlendVertex;
extern const char* const kBlendFragment;

} // namespace cd::shaders
