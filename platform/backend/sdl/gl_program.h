// Shader programs of the renderer's passes (internal): compiling and linking
// with the driver's message on failure, and the few uniform setters every pass
// uses. Promises nothing beyond this backend.
#pragma once

#include <string>

#include "platform/backend/sdl/gl.h"
#include "platform/math.h"

namespace engine::sdl {

// A fragment shader that writes nothing: depth-only passes.
extern const char* const kDepthOnlyFs;

// A linked program from two sources; 0 with the driver's message in `error`.
GLuint Link(const char* vs, const char* fs, std::string& error);

inline GLint U(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}
inline void SetMatrix(GLint at, const Matrix4x4& m) {
    glUniformMatrix4fv(at, 1, GL_FALSE, &m.m[0][0]);
}
inline void SetVec3(GLint at, Vector3 v) {
    glUniform3f(at, v.x, v.y, v.z);
}

}  // namespace engine::sdl
