/*
 * Compiles a vertex and a fragment shader and links them into one program that the object owns.
 * Building first drops the earlier program, so after a failed build the id is 0, not the old
 * program. A GL context must be current for building and for destroying a program that exists.
 */
#include "platform/gl/gl_program.hpp"

#include <vector>

namespace nw {
namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminator and is 0 without a log. At least one zero byte is
    // kept, so the result is then an empty string.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

GLuint compile(GLenum stage, const char* source, const std::string& what, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    // If glCreateShader returned 0, this query leaves ok at GL_FALSE, so that case also takes the
    // failure path.
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = what + ": " + shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    destroy();
}

void GlProgram::destroy() {
    if (id_ != 0) glDeleteProgram(id_);
    id_ = 0;
}

bool GlProgram::build(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string& error) {
    destroy();
    const std::string label(name);
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, label + " vertex shader", error);
    if (vs == 0) return false;
    const GLuint fs =
        compile(GL_FRAGMENT_SHADER, fragmentSource, label + " fragment shader", error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = label + " program link: " + programLog(program);
        glDeleteProgram(program);
        return false;
    }
    id_ = program;
    return true;
}

}  // namespace nw
