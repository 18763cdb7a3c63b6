#pragma once
// The graphics device: the OpenGL state of the window, the 800 x 600 canvas
// projection, clearing and presenting frames, texture creation and upload,
// the three screen-copy slots used by fades and blur, and the note textures.

#include "render/colors.h"
#include "render/draw_target.h"
#include "render/image.h"
#include "render/texture.h"
// The other rendering singletons the application core creates with this one.
#include "render/particles.h"
#include "render/shaders.h"
#include "render/video.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class TWindow;
struct TCommandLineSettings;

constexpr int32_t kRenderW = 800;
constexpr int32_t kRenderH = 600;

struct TResolution {
  int32_t W = 0, H = 0;
};

// Size of the screen-copy textures and the share a full-screen copy fills.
struct TFadeTextureSize {
  int32_t TexW = 0, TexH = 0;
  float FracW = 0, FracH = 0;
};
TFadeTextureSize FadeTextureSize(int32_t screenWSingle, int32_t screenH);

// A rectangle of the canvas in window pixels of one screen (GL rows count
// from the bottom).
struct TPixelRect {
  int32_t X = 0, Y = 0, W = 0, H = 0;
};
// `view` is the part of the canvas the monitor shows.
TPixelRect CanvasToWindowPixels(float x, float y, float w, float h, const TCanvasView& view,
                                int32_t screenWSingle, int32_t screenH);

// "GL_INVALID_ENUM" and friends, or "unknown code #<n>".
std::string GLErrorText(uint32_t code);

// The texture filtering level 0..4 the command line asks for (4 without a
// switch).
int32_t TextureFilteringLevel(const TCommandLineSettings* settings);
struct TFilteringParameters {
  int32_t MinFilter = 0; // a GL enum
  int32_t MaxLevel = 0;
  std::optional<float> LodBias;
};
TFilteringParameters FilteringParameters(int32_t level);

// A whole RGBA read-back as a top-row-first RGB picture.
TImage FlipReadBack(const std::vector<uint8_t>& rgba, int32_t width, int32_t height);

struct TScreenCopySlot {
  uint32_t Texture = 0;
  int32_t Width = 0, Height = 0;
  float FracW = 0, FracH = 0;
};

class TGraphicsOpenGL {
public:
  TFadeTextureSize Fade;
  std::array<TScreenCopySlot, 3> FTex{};
  bool FadeReady = false;

  bool CreateRenderingDevice(int32_t screenWSingle, int32_t screenH);
  void ReleaseScreenCopies();
  // Empty text and true without error.
  static bool CheckForErrors(std::string& error);
  void CopyScreenToTexture(int32_t slot, float x, float y, float w, float h, int32_t screenWSingle,
                           int32_t screenH);
  void DrawTexture(int32_t slot);
  void DrawTextureBlend(int32_t slot, float blend);
  void DrawTextureBlendState(int32_t slot, float blend, float state, float x, float y, float w,
                             float h);
  // Starts (true) and stops (false) the blur-behind shader around slot 2.
  std::function<void(bool)> BlurBehindShader;
};

// The textures the notes view draws with, indexed by player 1..6 (0 is the
// grey note).
struct TBasicTextures {
  std::array<std::unique_ptr<TTextureEntry>, 7> NoteLeft, NoteMid, NoteRight;
  std::array<std::unique_ptr<TTextureEntry>, 7> NoteBGLeft, NoteBGMid, NoteBGRight;
  std::unique_ptr<TTextureEntry> NoteStar, LineBonus, Ball;
};

class TGraphics : public TTextureDevice {
public:
  TGraphics();
  ~TGraphics() override;
  TGraphics(const TGraphics&) = delete;
  TGraphics& operator=(const TGraphics&) = delete;

  int32_t System = 0; // 0 = OpenGL, the only renderer
  std::vector<TResolution> Resolution;
  // Mip-maps and the filtering level for uploads; on once the note textures
  // are loaded.
  bool Mipmapping = false;

  void SetWindow(TWindow* window) { FWindow = window; }
  void SetHandle(uintptr_t) {}
  // The single-screen size in pixels; the screen copies are made for it.
  void SetScreenSize(int32_t screenWSingle, int32_t screenH);
  int32_t ScreenWSingle() const;
  int32_t ScreenH() const;

  // Sets up the GL state and the screen copies. Empty on success, otherwise
  // the reason.
  std::string Initialize();
  void Test() {}
  void BeginScene() {}
  void EndScene() {}
  // Creates the texture manager and loads the note textures.
  void InitializeTextures();
  void LoadBasicTextures();

  bool SetViewPort(int32_t x, int32_t y, int32_t w, int32_t h, std::string& error);
  void SetProjectionMatrix(double left, double right, double top, double bottom);
  void ClearBackground(const TRGB& color);
  void Clear(float r, float g, float b) { ClearBackground({r, g, b}); }
  void SwapBuffers();

  // TTextureDevice
  uint32_t GenerateTexture() override;
  void UpdateTexture(const TTextureEntry& entry) override;
  void UploadTexture(int32_t width, int32_t height, TPixelFormat format, const uint8_t* pixels,
                     bool mipmaps) override;
  void DeleteTexture(uint32_t texture) override;
  void UpdateSubTexture(uint32_t texture, int32_t x, int32_t y, int32_t width, int32_t height,
                        TPixelFormat format, const uint8_t* pixels) override;
  int32_t MaxTextureSize() const override;

  void UpdateTextureOld(int32_t level, int32_t internalFormat, int32_t width, int32_t height,
                        int32_t border, uint32_t format, uint32_t type, const void* pixels);

  void CopyScreenToTexture(int32_t slot, float x, float y, float w, float h);
  void DrawTexture(int32_t slot);
  void DrawTextureBlend(int32_t slot, float blend);
  void DrawTextureBlendState(int32_t slot, float blend, float state, float x, float y, float w,
                             float h);
  // Drawing for a second renderer; nothing with OpenGL.
  void DrawRectangle() {}
  void DrawQuad() {}
  void DrawQuadTextured() {}

  // The whole window read back as a top-row-first RGB picture.
  TImage ReadFrame(int32_t width, int32_t height);
  // Saves the window as a JPEG at quality 95; false with a reason on failure.
  bool SaveScreenshot(const std::string& fileName, std::string* error = nullptr);

  // Resolves a skin texture name to its file ("GrayLeft" -> ".../GrayLeft.bmp").
  std::function<std::string(const std::string&)> SkinTextureFile;

  TGraphicsOpenGL& OpenGL() { return *FOpenGL; }
  TTextureManager* TextureManager() const { return FTextureManager.get(); }
  TBasicTextures& Tex() { return FBasic; }

private:
  std::unique_ptr<TTextureEntry> LoadBasicTexture(const std::string& skinName,
                                                  const std::string& type, int32_t color);

  TWindow* FWindow = nullptr;
  std::unique_ptr<TGraphicsOpenGL> FOpenGL;
  std::unique_ptr<TTextureManager> FTextureManager;
  TBasicTextures FBasic;
  int32_t FScreenWSingle = 0, FScreenH = 0;
  bool FDeviceReady = false;
};

// The graphics device: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TGraphics* Graphics;

} // namespace vx
