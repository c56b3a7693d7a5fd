/*
 * Turns two shader bodies into a linked GL program and looks up its uniforms. Build sends both
 * stages through Compile, then links them; a step that fails deletes the shaders or program it had
 * made and puts the log in the error. Use and Uniform work on the program Build leaves, so Build
 * has to succeed first, with the GL context current throughout.
 */
#include "platform/desktop/ShaderProgram.h"

#include <vector>

#include "platform/desktop/GlHeaders.h"

namespace cd {
namespace {

const char* kDesktopHeader = "#version 330 core\n";
const char* kEsHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

unsigned Compile(GLenum stage, const char* header, const std::string& defines, const char* body,
                 std::string& log) {
    unsigned shader = glCreateShader(stage);
    // GLSL wants #version ahead of all other code, so the header leads; the defines precede the
    // body so that its #if lines see them.
    const char* parts[] = {header, defines.c_str(), body};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        int length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The extra zeroed byte keeps the text terminated even when the reported length is 0.
        std::vector<char> text(static_cast<size_t>(length) + 1);
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        log = text.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

ShaderProgram::~ShaderProgram() {
    if (program_) {
        glDeleteProgram(program_);
    }
}

bool ShaderProgram::Build(const char* name, const char* vertexBody, const char* fragmentBody,
                          std::string& error, bool openGlEs, const std::string& defines) {
    const char* header = openGlEs ? kEsHeader : kDesktopHeader;
    std::string log;
    unsigned vs = Compile(GL_VERTEX_SHADER, header, defines, vertexBody, log);
    if (!vs) {
        error = std::string("the ") + name + " vertex shader does not build: " + log;
        return false;
    }
    unsigned fs = Compile(GL_FRAGMENT_SHADER, header, defines, fragmentBody, log);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string("the ") + name + " fragment shader does not build: " + log;
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Attached shaders are only marked for deletion here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetProgramInfoLog(program_, sizeof text, nullptr, text);
        error = std::string("the ") + name + " shaders do not link: " + text;
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    return true;
}

void ShaderProgram::Use() const {
    glUseProgram(program_);
}

int ShaderProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) {
        return it->second;
    }
    // A name the linked program does not use gives -1, which is cached too; glUniform calls ignore
    // that location.
    int location = glGetUniformLocation(program_, name);
    uniforms_.emplace(name, location);
    return location;
}

} // namespace cd
