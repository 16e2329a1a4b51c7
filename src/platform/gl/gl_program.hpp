#pragma once
// A linked GLSL program built from vertex and fragment sources.

#include <string>

#include "platform/gl/gl_api.hpp"

namespace nw {

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure `error` names the stage and carries the driver's log.
    bool build(const char* name, const char* vertexSource, const char* fragmentSource,
               std::string& error);
    void destroy();

    GLuint id() const { return id_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

  private:
    GLuint id_ = 0;
};

}  // namespace nw
