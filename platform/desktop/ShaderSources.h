#pragma once

namespace cd::shaders {

// Shader bodies without their version line (ShaderProgram adds the one for the context), in
// the subset of GLSL that OpenGL 3.3 core and OpenGL ES 3.0 share.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kBlendVertex;
extern const char* const kBlendFragment;

} // namespace cd::shaders
