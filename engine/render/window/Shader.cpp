/*
 * Builds an OpenGL program from two source strings and answers uniform lookups by name. Both
 * stages go through one compile helper, then the program is linked, and the driver's log becomes
 * the error text at whichever step fails. Shader objects are released on each path, so the program
 * handle is what a successful build leaves behind. A current GL context is needed throughout,
 * destruction included.
 */
#include "engine/render/window/Shader.h"

#include <vector>

namespace sd::gl {
namespace {

// Returns 0 on failure, which GL does not use as a shader name, so callers can test the handle
// itself.
GLuint compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The extra byte keeps the buffer non-empty and zero-terminated even when the driver
        // reports a log length of 0.
        std::vector<char> log(std::size_t(len) + 1);
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

Shader::~Shader() {
    if (program_) glDeleteProgram(program_);
}

bool Shader::build(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Deleting only marks an attached shader: GL frees it once the program that holds it goes, so
    // the link result is unaffected.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(program_);
        // Zeroed so that the destructor does not delete the same name again.
        program_ = 0;
        return false;
    }
    return true;
}

GLint Shader::location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const GLint loc = glGetUniformLocation(program_, name);
    locations_.emplace(name, loc);
    return loc;
}

}  // namespace sd::gl
