#pragma once
// A hidden window with an OpenGL 2.1 context and an offscreen framebuffer
// to draw into and read back, for the tests that need a real driver.

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

class TGLTestContext {
public:
  TGLTestContext() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      FError = std::string("no video: ") + SDL_GetError();
      return;
    }
    FVideo = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    FWindow = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!FWindow) {
      FError = std::string("no window: ") + SDL_GetError();
      return;
    }
    FContext = SDL_GL_CreateContext(FWindow);
    if (!FContext)
      FError = std::string("no GL context: ") + SDL_GetError();
  }
  ~TGLTestContext() {
    if (FContext)
      SDL_GL_DeleteContext(FContext);
    if (FWindow)
      SDL_DestroyWindow(FWindow);
    if (FVideo)
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  TGLTestContext(const TGLTestContext&) = delete;
  TGLTestContext& operator=(const TGLTestContext&) = delete;

  bool Ok() const { return FContext != nullptr; }
  const std::string& Error() const { return FError; }

private:
  bool FVideo = false;
  SDL_Window* FWindow = nullptr;
  SDL_GLContext FContext = nullptr;
  std::string FError;
};

// An RGBA8 colour buffer of width x height, bound while the object lives,
// with a projection of one unit per pixel and y upwards from the bottom row
// (or downwards from the top when `yDown`).
class TOffscreen {
public:
  TOffscreen(int32_t width, int32_t height, bool yDown = false) : FW(width), FH(height) {
    glGenTextures(1, &FTexture);
    glBindTexture(GL_TEXTURE_2D, FTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &FFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, FTexture, 0);
    FComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (yDown)
      glOrtho(0, width, height, 0, -10, 10);
    else
      glOrtho(0, width, 0, height, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  ~TOffscreen() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &FFramebuffer);
    glDeleteTextures(1, &FTexture);
  }
  TOffscreen(const TOffscreen&) = delete;
  TOffscreen& operator=(const TOffscreen&) = delete;

  bool Complete() const { return FComplete; }
  // RGBA rows from the bottom row up.
  std::vector<uint8_t> Read() const {
    std::vector<uint8_t> pixels(size_t(FW) * FH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, FW, FH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

private:
  int32_t FW, FH;
  GLuint FTexture = 0, FFramebuffer = 0;
  bool FComplete = false;
};

} // namespace vx::test
