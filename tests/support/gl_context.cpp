/*
 * Backs the GL tests with real driver objects. It provides a hidden SDL window with an OpenGL
 * context, and a texture-backed framebuffer that takes the drawing and is read back as raw bytes
 * or as a top-down RGB image. A texture device sends its calls straight to OpenGL. UseGLTextures
 * then points the global texture manager at the caller's manager, so that manager has to outlive
 * its use there.
 */
#include "support/gl_context.h"

#include "render/draw_target.h"
#include "render/text.h"
#include "render/texture.h"

namespace vx::test {

TGLTestContext::TGLTestContext() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    FError = std::string("no video: ") + SDL_GetError();
    return;
  }
  // This is set only once the subsystem is up, so the destructor quits only what this constructor
  // started. Any later failure leaves FError set and Ok() false.
  FVideo = true;
  // GL attributes apply only to windows and contexts created after they are set, so they come
  // before SDL_CreateWindow.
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

TGLTestContext::~TGLTestContext() {
  if (FContext)
    SDL_GL_DeleteContext(FContext);
  if (FWindow)
    SDL_DestroyWindow(FWindow);
  if (FVideo)
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TOffscreen::TOffscreen(int32_t width, int32_t height, bool yDown) : FW(width), FH(height) {
  glGenTextures(1, &FTexture);
  glBindTexture(GL_TEXTURE_2D, FTexture);
  // Null data allocates the storage without filling it. The clear at the end of the constructor
  // sets every pixel.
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
  // With yDown, top and bottom swap, so y = 0 is the top row.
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

TOffscreen::~TOffscreen() {
  // Binding framebuffer 0 first sends later drawing to the window's default buffer rather than to
  // a deleted object.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &FFramebuffer);
  glDeleteTextures(1, &FTexture);
}

std::vector<uint8_t> TOffscreen::Read() const {
  std::vector<uint8_t> pixels(size_t(FW) * FH * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // This reads whichever framebuffer is bound, which is this one only while nothing else has been
  // bound since construction. Alignment 1 keeps rows packed at FW × 4 bytes, matching the buffer
  // size.
  glReadPixels(0, 0, FW, FH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TImage TOffscreen::ReadImage() const {
  std::vector<uint8_t> rgba = Read();
  TImage image(FW, FH, 3);
  for (int32_t y = 0; y < FH; ++y)
    for (int32_t x = 0; x < FW; ++x) {
      // GL rows run bottom-up, so image row y takes GL row FH − 1 − y; with FH = 64, row 0 comes
      // from row 63. Alpha is dropped.
      const uint8_t* src = &rgba[(size_t(FH - 1 - y) * FW + x) * 4];
      uint8_t* dst = image.Pixel(x, y);
      dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    }
  return image;
}

uint32_t TGLTextureDevice::GenerateTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  // The new texture stays bound. UpdateTexture and UploadTexture do not bind, so they write to
  // whichever texture was generated or bound last.
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return name;
}

void TGLTextureDevice::UpdateTexture(const TTextureEntry& entry) {
  GLenum format = entry.TexBytesPerPixel == 3 ? GL_RGB : GL_RGBA;
  // Alignment 1 is needed because RGB rows need not be a multiple of four bytes: a 5-pixel RGB row
  // is 15 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), entry.TexWFullPix, entry.TexHFullPix, 0, format,
               GL_UNSIGNED_BYTE, entry.Data.data());
}

void TGLTextureDevice::UploadTexture(int32_t width, int32_t height, TPixelFormat format,
                                     const uint8_t* pixels, bool) {
  GLenum gl = format == TPixelFormat::RGB    ? GL_RGB
              : format == TPixelFormat::RGBA ? GL_RGBA
                                             : GL_LUMINANCE_ALPHA;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl), width, height, 0, gl, GL_UNSIGNED_BYTE, pixels);
}

void TGLTextureDevice::UpdateSubTexture(uint32_t texture, int32_t x, int32_t y, int32_t width,
                                        int32_t height, TPixelFormat format,
                                        const uint8_t* pixels) {
  GLenum gl = format == TPixelFormat::RGB    ? GL_RGB
              : format == TPixelFormat::RGBA ? GL_RGBA
                                             : GL_LUMINANCE_ALPHA;
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, gl, GL_UNSIGNED_BYTE, pixels);
}

void TGLTextureDevice::DeleteTexture(uint32_t texture) {
  GLuint name = texture;
  glDeleteTextures(1, &name);
}

void UseGLTextures(TTextureManager& textures) {
  // The lookup is copied from the current manager before vx::Texture is replaced; swapping these
  // two lines would copy the new manager's own lookup instead.
  textures.ResourceLookup = vx::Texture->ResourceLookup;
  vx::Texture = &textures;
  CreateText(4.0f / 3.0f);
  SetDrawTarget(nullptr);
}

} // namespace vx::test
