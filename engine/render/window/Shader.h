/*
 * Owns one GL program and sets its uniforms by name. The setters find the location through the
 * cache, then write to whichever program is current, so use() has to come before them. Building
 * comes first of all, since locations exist only in a linked program.
 */
#pragma once
// A linked OpenGL shader program with cached uniform locations.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "engine/core/Math.h"

namespace sd::gl {

class Shader {
public:
    Shader() = default;
    ~Shader();
    // Not copyable: two owners of one program name would both delete it.
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Compiles and links; false with `error` holding the driver's message.
    bool build(const char* vertexSource, const char* fragmentSource, std::string& error);
    void use() const { glUseProgram(program_); }
    GLuint id() const { return program_; }

    GLint location(const char* name);
    void set(const char* name, int v) { glUniform1i(location(name), v); }
    void set(const char* name, float v) { glUniform1f(location(name), v); }
    void set(const char* name, const Vec2& v) { glUniform2f(location(name), v.x, v.y); }
    void set(const char* name, const Vec3& v) { glUniform3f(location(name), v.x, v.y, v.z); }
    void set(const char* name, const Vec4& v) { glUniform4f(location(name), v.x, v.y, v.z, v.w); }
    // GL_FALSE means no transpose: the matrix is already column by column in memory, as GL
    // expects.
    void set(const char* name, const Mat4& m) { glUniformMatrix4fv(location(name), 1, GL_FALSE, &m[0][0]); }
    void set(const char* name, const glm::mat3& m) { glUniformMatrix3fv(location(name), 1, GL_FALSE, &m[0][0]); }

private:
    GLuint program_ = 0;
    // A name the program lacks is cached too, as -1, which the glUniform calls silently ignore.
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace sd::gl
