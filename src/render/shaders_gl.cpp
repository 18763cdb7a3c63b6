// The effect manager's OpenGL side: GLSL fragment programs linked without a
// vertex shader, so vertices keep going through the fixed-function pipeline.

#include "render/shaders.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace vx {

namespace {

// The buffer has at least one byte, so data() can be written even when the log is empty. Returning
// c_str() drops the terminating NUL that GL writes.
std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(size_t(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  return log.c_str();
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(size_t(std::max(length, 1)), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  return log.c_str();
}

// Errors left over by earlier drawing must not be blamed on the next step.
void DrainErrors() {
  // glGetError returns one queued flag per call, so it is polled until it is clear. The limit of
  // 32 polls makes the loop always end.
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

class TGLShaderBackend : public TShaderBackend {
public:
  bool CreateContext() override { return SDL_GL_GetCurrentContext() != nullptr; }

  bool HasFragmentShaders() override {
    // epoxy_gl_version reports the version times ten, so 20 means OpenGL 2.0; below that, both ARB
    // extensions are required.
    return epoxy_gl_version() >= 20 || (epoxy_has_gl_extension("GL_ARB_fragment_shader") &&
                                        epoxy_has_gl_extension("GL_ARB_shader_objects"));
  }

  uint32_t Compile(const std::string& code, std::string& log) override {
    DrainErrors();
    GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    if (shader == 0) {
      log = "no shader object";
      return 0;
    }
    const char* source = code.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
      log = "compile: " + ShaderLog(shader);
      glDeleteShader(shader);
      return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glDeleteShader(shader); // stays alive while attached
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      log = "link: " + ProgramLog(program);
      glDeleteProgram(program);
      return 0;
    }
    // The texture is always on unit 0.
    GLint previous = 0;
    // glUniform writes to the current program, so the new program is bound briefly to point decal
    // at unit 0. The previous program is then restored, leaving the caller's state unchanged.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    GLint decal = glGetUniformLocation(program, "decal");
    if (decal >= 0)
      glUniform1i(decal, 0);
    glUseProgram(GLuint(previous));
    return program;
  }

  void Destroy(uint32_t program) override { glDeleteProgram(program); }

  bool Use(uint32_t program) override {
    DrainErrors();
    glUseProgram(program);
    // Errors were drained just before, so any error seen here comes from glUseProgram.
    return glGetError() == GL_NO_ERROR;
  }

  void UseNone() override { glUseProgram(0); }

  // Uses the same bind-and-restore pattern. A name that is not an active uniform gives location -1
  // and nothing is set. A count outside 1 to 4 sets nothing.
  void SetUniform(uint32_t program, const char* name, const float* values, int32_t count) override {
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    if (GLuint(previous) != program)
      glUseProgram(program);
    GLint location = glGetUniformLocation(program, name);
    if (location >= 0) {
      switch (count) {
      case 1: glUniform1f(location, values[0]); break;
      case 2: glUniform2f(location, values[0], values[1]); break;
      case 3: glUniform3f(location, values[0], values[1], values[2]); break;
      case 4: glUniform4f(location, values[0], values[1], values[2], values[3]); break;
      default: break;
      }
    }
    if (GLuint(previous) != program)
      glUseProgram(GLuint(previous));
  }
};

} // namespace

std::unique_ptr<TShaderBackend> MakeGLShaderBackend() {
  return std::make_unique<TGLShaderBackend>();
}

} // namespace vx
