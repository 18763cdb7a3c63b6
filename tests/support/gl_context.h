#pragma once
// A hidden window with an OpenGL 2.1 context, an offscreen framebuffer to
// draw into and read back, and a texture device that uploads straight to the
// driver, for the tests that need a real one. Tests whose context is not
// Ok() leave with VX_SKIP_WITHOUT_GL(context.Error()).

#include "render/image.h"
#include "render/texture.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

// Current on the calling thread from construction on.
class TGLTestContext {
public:
  TGLTestContext();
  ~TGLTestContext();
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

// An RGBA8 colour buffer of width x height, bound while the object lives and
// cleared to transparent black, with a projection of one unit per pixel and
// y upwards from the bottom row (or downwards from the top when `yDown`).
class TOffscreen {
public:
  TOffscreen(int32_t width, int32_t height, bool yDown = false);
  ~TOffscreen();
  TOffscreen(const TOffscreen&) = delete;
  TOffscreen& operator=(const TOffscreen&) = delete;

  bool Complete() const { return FComplete; }
  // RGBA rows from the bottom row up.
  std::vector<uint8_t> Read() const;
  // RGB rows from the top row down, as a screenshot shows them.
  TImage ReadImage() const;

private:
  int32_t FW, FH;
  GLuint FTexture = 0, FFramebuffer = 0;
  bool FComplete = false;
};

// Textures made on the current context: linear filtering, clamped edges, no
// mip-maps whatever the manager asks.
class TGLTextureDevice : public TTextureDevice {
public:
  uint32_t GenerateTexture() override;
  void UpdateTexture(const TTextureEntry& entry) override;
  void UploadTexture(int32_t width, int32_t height, TPixelFormat format, const uint8_t* pixels,
                     bool mipmaps) override;
  void DeleteTexture(uint32_t texture) override;
  void UpdateSubTexture(uint32_t texture, int32_t x, int32_t y, int32_t width, int32_t height,
                        TPixelFormat format, const uint8_t* pixels) override;
  int32_t MaxTextureSize() const override { return 4096; }
};

// Builds what follows on the current context: `textures` (whose device
// should be a TGLTextureDevice) becomes the game's texture manager, finding
// pictures where the one before did, the fonts are made on the card, and
// drawing goes to OpenGL.
void UseGLTextures(TTextureManager& textures);

} // namespace vx::test
