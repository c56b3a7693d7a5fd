#pragma once

#include <string>
#include <unordered_map>

namespace cd {

// A linked vertex and fragment shader pair. The sources are written once for both OpenGL 3.3
// core and OpenGL ES 3.0 (a phone backend can take them as they are): each gets the version
// line of the context it is built for, and ES a default precision.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // False, with the compiler's log in `error`, when a stage does not build. `defines`
    // ("#define NAME VALUE" lines) go ahead of both bodies, for the sources' variants.
    bool Build(const char* name, const char* vertexBody, const char* fragmentBody,
               std::string& error, bool openGlEs = false, const std::string& defines = {});
    bool built() const { return program_ != 0; }
    void Use() const;
    int Uniform(const char* name);
    unsigned id() const { return program_; }

private:
    unsigned program_ = 0;
    std::unordered_map<std::string, int> uniforms_;
};

} // namespace cd
