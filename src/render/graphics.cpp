/*
 * Drives the window's OpenGL state. Free helpers turn screen sizes, canvas rectangles,
 * command-line switches and read-back pixels into plain values. TGraphics forwards screen-copy
 * work to a TGraphicsOpenGL that owns three copy textures. Initialize needs a current GL context
 * and creates those textures. InitializeTextures then builds the texture manager, publishes it in
 * the global Texture and loads the note textures through UpdateTextureOld, whose mip-mapping
 * follows the Mipmapping flag. The viewport, projection, clear, swap and screen-copy calls do
 * nothing unless System is 0; the texture upload calls do not check it.
 */
#include "render/graphics.h"

#include "config/options.h"
#include "core/commandline.h"
#include "core/files.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/path.h"
#include "render/colors.h"
#include "render/text.h"
#include "render/texture.h"
#include "render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>
// GLU after epoxy, which must provide the GL declarations.
#include <GL/glu.h>

#include <cmath>
#include <cstring>

namespace vx {

// Set and cleared outside this file; null until then, so callers must check it.
TGraphics* Graphics = nullptr;

// ---- Pure helpers ------------------------------------------------------------

TFadeTextureSize FadeTextureSize(int32_t screenWSingle, int32_t screenH) {
  TFadeTextureSize size;
  // Each side is rounded up to a power of two on its own, e.g. 1024 x 768 gives a 1024 x 1024
  // texture with FracW 1 and FracH 0.75.
  size.TexW = NextPowerOfTwo(screenWSingle);
  size.TexH = NextPowerOfTwo(screenH);
  size.FracW = static_cast<float>(screenWSingle) / static_cast<float>(size.TexW);
  size.FracH = static_cast<float>(screenH) / static_cast<float>(size.TexH);
  return size;
}

TPixelRect CanvasToWindowPixels(float x, float y, float w, float h, const TCanvasView& view,
                                int32_t screenWSingle, int32_t screenH) {
  TPixelRect r;
  // The negated test also catches a NaN width or height, and then returns the all-zero rectangle
  // instead of dividing by it.
  if (!(view.W() > 0) || !(view.H() > 0))
    return r;
  // Worked case with a view from Left 0, Top 0, 800 wide and 600 high on a 1024 x 768 screen: the
  // canvas rectangle (100, 50, 200, 100) becomes X 128, Y 576, W 256, H 128.
  r.X = ToIntChecked((x - view.Left) / view.W() * screenWSingle);
  // Canvas y grows downward while GL rows count from the bottom, so the rectangle's lower edge y +
  // h is flipped: (1 - 150 / 600) * 768 = 576 in the example.
  r.Y = ToIntChecked((1 - (y + h - view.Top) / view.H()) * screenH);
  r.W = ToIntChecked(w / view.W() * screenWSingle);
  r.H = ToIntChecked(h / view.H() * screenH);
  return r;
}

std::string GLErrorText(uint32_t code) {
  switch (code) {
  case 0x0500: return "GL_INVALID_ENUM";
  case 0x0501: return "GL_INVALID_VALUE";
  case 0x0502: return "GL_INVALID_OPERATION";
  case 0x0503: return "GL_STACK_OVERFLOW";
  case 0x0504: return "GL_STACK_UNDERFLOW";
  case 0x0505: return "GL_OUT_OF_MEMORY";
  default: return "unknown code #" + std::to_string(code);
  }
}

int32_t TextureFilteringLevel(const TCommandLineSettings* s) {
  // Without settings the level stays 4.
  int32_t level = 4;
  if (!s)
    return level;
  // The switches are tested from lowest to highest, so when several are given the highest one
  // wins.
  if (s->FilteringVeryLow)
    level = 0;
  if (s->FilteringLow)
    level = 1;
  if (s->FilteringMedium)
    level = 2;
  if (s->FilteringHigh)
    level = 3;
  if (s->FilteringVeryHigh)
    level = 4;
  return level;
}

TFilteringParameters FilteringParameters(int32_t level) {
  // Each result is a minifying filter, a highest mip level and an optional LOD bias, which
  // UpdateTextureOld applies only when the bias extension is present.
  switch (level) {
  case 0: return {GL_LINEAR_MIPMAP_NEAREST, 2, 10.0f};
  case 1: return {GL_LINEAR_MIPMAP_NEAREST, 2, 0.5f};
  case 2: return {GL_LINEAR_MIPMAP_NEAREST, 1, std::nullopt};
  case 3: return {GL_LINEAR_MIPMAP_LINEAR, 1, std::nullopt};
  // Any level outside 0..3, including 4, takes this case.
  default: return {GL_LINEAR_MIPMAP_LINEAR, 1, -0.5f};
  }
}

TImage FlipReadBack(const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
  TImage image(width, height, 3);
  for (int32_t y = 0; y < height; ++y) {
    // glReadPixels returns the bottom row first, so output row y takes source row height - 1 - y;
    // rgba must hold width * height * 4 bytes.
    const uint8_t* src = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
    uint8_t* out = image.Pixel(0, y);
    // Only the first three bytes of each four are copied, which drops alpha.
    for (int32_t x = 0; x < width; ++x, src += 4, out += 3)
      std::memcpy(out, src, 3);
  }
  return image;
}

namespace {

bool HasExtension(const char* name) {
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // A plain substring search in the space-separated extension list; a null list means no context
  // and reports false.
  return extensions && std::strstr(extensions, name) != nullptr;
}

GLenum GLFormat(TPixelFormat format) {
  switch (format) {
  case TPixelFormat::LuminanceAlpha: return GL_LUMINANCE_ALPHA;
  case TPixelFormat::RGB: return GL_RGB;
  default: return GL_RGBA;
  }
}

// The copied window over everything the monitor shows of the canvas.
void FullCanvasQuad(float fracW, float fracH) {
  // The texture's t = 0 is the frame's bottom row, so it is paired with the view's bottom edge and
  // fracH with its top; fracW and fracH keep the quad to the part of the power-of-two texture a
  // full-screen copy filled.
  const TCanvasView& v = DrawMetrics().View;
  glBegin(GL_QUADS);
  glTexCoord2f(0, fracH);
  glVertex2f(v.Left, v.Top);
  glTexCoord2f(0, 0);
  glVertex2f(v.Left, v.Bottom);
  glTexCoord2f(fracW, 0);
  glVertex2f(v.Right, v.Bottom);
  glTexCoord2f(fracW, fracH);
  glVertex2f(v.Right, v.Top);
  glEnd();
}

// Slots are 0..2, the size of FTex; every slot entry point returns early on any other index.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < 3; }

} // namespace

// ---- OpenGL renderer -----------------------------------------------------------

bool TGraphicsOpenGL::CreateRenderingDevice(int32_t screenWSingle, int32_t screenH) {
  // The window is cleared to black before the state below becomes the default that the draw calls
  // rely on, with blending on and depth, lighting, fog and stencil off.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);

  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // Frames are paced by the main loop, not by the monitor's retrace.
  SDL_GL_SetSwapInterval(0);

  // Deletes the textures of an earlier call first, so creating the device again does not leak the
  // old copies.
  ReleaseScreenCopies();
  // Every slot starts with the full-screen share, which CopyScreenToTexture later narrows to the
  // size actually copied.
  Fade = FadeTextureSize(screenWSingle, screenH);
  for (auto& slot : FTex) {
    slot.Width = Fade.TexW;
    slot.Height = Fade.TexH;
    slot.FracW = Fade.FracW;
    slot.FracH = Fade.FracH;
    GLuint name = 0;
    // The image data is null, so a slot's contents are undefined until the first copy into it.
    glGenTextures(1, &name);
    slot.Texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // RGB only: the frame buffer's alpha is whatever blending left there, and
    // copying it would make a fade start darkened.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, slot.Width, slot.Height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 nullptr);
  }
  // Reports success in every case; GL failures show only through CheckForErrors.
  return true;
}

void TGraphicsOpenGL::ReleaseScreenCopies() {
  for (auto& slot : FTex) {
    if (slot.Texture) {
      GLuint name = slot.Texture;
      glDeleteTextures(1, &name);
    }
    // Resetting the slot leaves Texture 0, so a second call deletes nothing twice.
    slot = TScreenCopySlot{};
  }
}

bool TGraphicsOpenGL::CheckForErrors(std::string& error) {
  // glGetError returns one recorded error per call, so only the first pending one is reported
  // here.
  GLenum code = glGetError();
  if (code == GL_NO_ERROR) {
    error.clear();
    return true;
  }
  error = GLErrorText(code);
  return false;
}

void TGraphicsOpenGL::CopyScreenToTexture(int32_t slot, float x, float y, float w, float h,
                                          int32_t screenWSingle, int32_t screenH) {
  if (!ValidSlot(slot))
    return;
  // The slot's texture was made by CreateRenderingDevice, which must have run before any copy.
  TScreenCopySlot& s = FTex[static_cast<size_t>(slot)];
  glBindTexture(GL_TEXTURE_2D, s.Texture);
  TPixelRect r = CanvasToWindowPixels(x, y, w, h, DrawMetrics().View, screenWSingle, screenH);
  // Copies from the current read buffer into the texture's lower-left corner; the rectangle's size
  // must fit the texture made for the single-screen size.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, r.X, r.Y, r.W, r.H);
  // The share of the texture the copy fills, e.g. 256 copied columns of a 1024-wide texture give
  // 0.25; DrawTextureBlendState uses it, the full-canvas draws do not.
  s.FracW = static_cast<float>(r.W) / static_cast<float>(s.Width);
  s.FracH = static_cast<float>(r.H) / static_cast<float>(s.Height);
}

void TGraphicsOpenGL::DrawTexture(int32_t slot) {
  if (!ValidSlot(slot))
    return;
  // Only slot 2 is drawn through the blur-behind shader, and only when one was supplied.
  if (slot == 2 && BlurBehindShader)
    BlurBehindShader(true);
  glColor4f(1, 1, 1, 1);
  // Without blending the copy replaces what lies beneath regardless of its alpha; blending is
  // switched back on after because the rest of the drawing expects it on.
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, FTex[static_cast<size_t>(slot)].Texture);
  // Uses the full-screen share, so this draw suits slots filled by a copy of the whole canvas.
  FullCanvasQuad(Fade.FracW, Fade.FracH);
  glEnable(GL_BLEND);
  if (slot == 2 && BlurBehindShader)
    BlurBehindShader(false);
}

void TGraphicsOpenGL::DrawTextureBlend(int32_t slot, float blend) {
  if (!ValidSlot(slot))
    return;
  // With the default texture environment the copy's colour is scaled by alpha blend, so 0.5 mixes
  // it half and half with what is already drawn.
  glColor4f(1, 1, 1, blend);
  glBindTexture(GL_TEXTURE_2D, FTex[static_cast<size_t>(slot)].Texture);
  FullCanvasQuad(Fade.FracW, Fade.FracH);
}

void TGraphicsOpenGL::DrawTextureBlendState(int32_t slot, float blend, float state, float x,
                                            float y, float w, float h) {
  if (!ValidSlot(slot))
    return;
  const TScreenCopySlot& s = FTex[static_cast<size_t>(slot)];
  // Slot 2 is also darkened by state, e.g. 0.5 halves each colour channel; the other slots keep
  // their colours.
  if (slot == 2)
    glColor4f(state, state, state, blend);
  else
    glColor4f(1, 1, 1, blend);
  glBindTexture(GL_TEXTURE_2D, s.Texture);
  glBegin(GL_QUADS);
  // The slot's own share is used here, so a partial copy stretches to exactly the rectangle x, y,
  // w, h.
  glTexCoord2f(0, s.FracH);
  glVertex2f(x, y);
  glTexCoord2f(0, 0);
  glVertex2f(x, y + h);
  glTexCoord2f(s.FracW, 0);
  glVertex2f(x + w, y + h);
  glTexCoord2f(s.FracW, s.FracH);
  glVertex2f(x + w, y);
  glEnd();
}

// ---- Facade -------------------------------------------------------------------

TGraphics::TGraphics() : FOpenGL(std::make_unique<TGraphicsOpenGL>()) {}

TGraphics::~TGraphics() {
  // Text goes first because its fonts are textures of this device.
  FreeText(); // its fonts are textures of this device
  // The global Texture is cleared only if it still points at this device's manager, so it never
  // dangles after the reset below.
  if (Texture == FTextureManager.get())
    Texture = nullptr;
  // The note texture entries are dropped before the manager that created them.
  FBasic = TBasicTextures{};
  FTextureManager.reset();
  // The screen copies exist only after Initialize made them with a live context.
  if (FDeviceReady)
    FOpenGL->ReleaseScreenCopies();
}

void TGraphics::SetScreenSize(int32_t screenWSingle, int32_t screenH) {
  FScreenWSingle = screenWSingle;
  FScreenH = screenH;
}

int32_t TGraphics::ScreenWSingle() const {
  // Order of preference: the size given to SetScreenSize, then the window's width, then the
  // 800-pixel canvas width.
  if (FScreenWSingle > 0)
    return FScreenWSingle;
  return FWindow && FWindow->Width() > 0 ? FWindow->Width() : kRenderW;
}

int32_t TGraphics::ScreenH() const {
  if (FScreenH > 0)
    return FScreenH;
  return FWindow && FWindow->Height() > 0 ? FWindow->Height() : kRenderH;
}

std::string TGraphics::Initialize() {
  Log().Debug("Create Rendering Device");
  // Window and context are checked before anything else; the returned text is the failure reason.
  if (!FWindow || !FWindow->SDL() || !FWindow->SDL()->SdlWindow())
    return "no window";
  if (!SDL_GL_GetCurrentContext())
    return "no OpenGL context";
  // Any other renderer number succeeds without touching OpenGL.
  if (System != 0)
    return {};
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Log().Info(std::string("TGraphics.Initialize: OpenGL ") + (version ? version : "?") + " on " +
             (renderer ? renderer : "?"));
  // Everything is drawn with fixed-function state and immediate-mode quads.
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 21)
    return std::string("OpenGL 2.1 or newer is needed, this system offers ") +
           (version ? version : "none");
  // Must follow the version check, since the screen-copy textures need a working context.
  FOpenGL->CreateRenderingDevice(ScreenWSingle(), ScreenH());
  FDeviceReady = true;
  // A sensible frame until the display sets its own viewport each frame.
  glViewport(0, 0, FWindow->Width(), FWindow->Height());
  // Top 0 and bottom 600 give a canvas whose y grows downward from the window's top edge.
  SetProjectionMatrix(0, kRenderW, 0, kRenderH);
  std::string error;
  // A GL error here is logged only, and Initialize still reports success.
  if (!TGraphicsOpenGL::CheckForErrors(error))
    Log().Error("TGraphics.Initialize: " + error);
  return {};
}

void TGraphics::InitializeTextures() {
  FTextureManager = std::make_unique<TTextureManager>(this);
  // The export folder is set only when the first command-line argument is exactly "-export" and
  // paths are known.
  if (CommandLine && CommandLine->FirstArg() == "-export" && Path)
    FTextureManager->ExportFolder = Path->ExportPath;
  Texture = FTextureManager.get();
  LoadBasicTextures();
  // Text input is started only when SDL's video part is running, so this is harmless in tests
  // without a display.
  if (SDL_WasInit(SDL_INIT_VIDEO))
    SDL_StartTextInput();
  Log().Debug("Initialize3D -> Finish");
}

std::unique_ptr<TTextureEntry> TGraphics::LoadBasicTexture(const std::string& skinName,
                                                           const std::string& type, int32_t color) {
  // Without a resolver the skin name itself is used as the file.
  std::string file = SkinTextureFile ? SkinTextureFile(skinName) : skinName;
  // Only the "Font Black" type is loaded as JPEG; every other type reads a bitmap.
  std::string format = type == "Font Black" ? "jpg" : "bmp";
  return FTextureManager->GetTextureEntry(false, file, format, type, color, 0);
}

void TGraphics::LoadBasicTextures() {
  Log().Info("TGraphics.LoadBasicTextures");
  // Off while the note textures load, so UpdateTextureOld uploads them without mip-maps; the flag
  // is turned on again once all are loaded.
  Mipmapping = false;
  // Lets this be called without InitializeTextures having made a manager.
  if (!FTextureManager)
    FTextureManager = std::make_unique<TTextureManager>(this);
  const TColors fallbackColors;
  // A default-constructed palette stands in when no global colours are set.
  const TColors& colors = Colors ? *Colors : fallbackColors;

  const int32_t grey = 0x404040;
  // Index 0 is the grey note; NoteBG entries have no index 0 and stay empty there.
  FBasic.NoteLeft[0] = LoadBasicTexture("GrayLeft", "ba colored", grey);
  FBasic.NoteMid[0] = LoadBasicTexture("GrayMid", "ba colored", grey);
  FBasic.NoteRight[0] = LoadBasicTexture("GrayRight", "ba colored", grey);
  // Players 1..6 get colours from the keys "P<n>Darkest" for the note and "P<n>Dark" for its
  // background.
  for (size_t p = 1; p <= 6; ++p) {
    const std::string prefix = "P" + std::to_string(p);
    const int32_t darkest = PackRGB(colors.GetColor(prefix + "Darkest"));
    FBasic.NoteLeft[p] = LoadBasicTexture("GrayLeft", "ba colored", darkest);
    FBasic.NoteMid[p] = LoadBasicTexture("GrayMid", "ba colored", darkest);
    FBasic.NoteRight[p] = LoadBasicTexture("GrayRight", "ba colored", darkest);
    const int32_t dark = PackRGB(colors.GetColor(prefix + "Dark"));
    FBasic.NoteBGLeft[p] = LoadBasicTexture("NoteBGLeft", "BA Colored Simple", dark);
    FBasic.NoteBGMid[p] = LoadBasicTexture("NoteBGMid", "BA Colored Simple", dark);
    FBasic.NoteBGRight[p] = LoadBasicTexture("NoteBGRight", "BA Colored Simple", dark);
  }
  FBasic.NoteStar = LoadBasicTexture("NoteStar", "Font Black", 0);
  FBasic.LineBonus = LoadBasicTexture("LineBonus", "Font Black", 0);
  FBasic.Ball = LoadBasicTexture("Ball", "Transparent", 0xFF00FF);
  Mipmapping = true;
  // The text system is given the screen's aspect ratio, falling back to 4:3 when the height is 0.
  CreateText(ScreenH() > 0 ? float(ScreenWSingle()) / float(ScreenH()) : 4.0f / 3.0f, ScreenH());
}

bool TGraphics::SetViewPort(int32_t x, int32_t y, int32_t w, int32_t h, std::string& error) {
  error.clear();
  // Any other renderer succeeds with empty error text.
  if (System != 0)
    return true;
  glViewport(x, y, w, h);
  TGraphicsOpenGL::CheckForErrors(error);
  // Returns true in every case; a GL error shows only through the error text.
  return true;
}

void TGraphics::SetProjectionMatrix(double left, double right, double top, double bottom) {
  if (System != 0)
    return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The bottom and top arguments are swapped into glOrtho's order so that top maps to the window's
  // upper edge; z from -10 to 10 stays visible.
  glOrtho(left, right, bottom, top, 10, -10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void TGraphics::ClearBackground(const TRGB& color) {
  if (System != 0)
    return;
  // The alpha is cleared to 0 whatever colour is given.
  glClearColor(color.R, color.G, color.B, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}

void TGraphics::SwapBuffers() {
  // Does nothing without an SDL window, e.g. before SetWindow.
  if (System == 0 && FWindow && FWindow->SDL() && FWindow->SDL()->SdlWindow())
    SDL_GL_SwapWindow(FWindow->SDL()->SdlWindow());
}

uint32_t TGraphics::GenerateTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  // The new texture stays bound, so the following UpdateTexture or UploadTexture call fills it.
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Edge clamping keeps a sprite's border from sampling its opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return name;
}

void TGraphics::UpdateTexture(const TTextureEntry& entry) {
  // Two bytes per pixel is luminance with alpha, three is RGB, anything else is read as RGBA.
  GLenum format = entry.TexBytesPerPixel == 2   ? GL_LUMINANCE_ALPHA
                  : entry.TexBytesPerPixel == 3 ? GL_RGB
                                                : GL_RGBA;
  const size_t needed = static_cast<size_t>(entry.TexWFullPix) * entry.TexHFullPix *
                        static_cast<size_t>(entry.TexBytesPerPixel);
  // Nothing is uploaded when the data is shorter than width * height * bytes per pixel, or the
  // size is 0.
  if (entry.Data.size() < needed || needed == 0)
    return;
  // Rows are tightly packed; an RGB row 3 pixels wide has 9 bytes, which the default 4-byte
  // alignment would misread.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), entry.TexWFullPix, entry.TexHFullPix,
               0, format, GL_UNSIGNED_BYTE, entry.Data.data());
}

void TGraphics::UploadTexture(int32_t width, int32_t height, TPixelFormat format,
                              const uint8_t* pixels, bool mipmaps) {
  const GLenum glFormat = GLFormat(format);
  // The mip-map path goes through UpdateTextureOld, which builds the smaller levels only while
  // Mipmapping is on.
  if (mipmaps) {
    UpdateTextureOld(0, static_cast<int32_t>(glFormat), width, height, 0, glFormat,
                     GL_UNSIGNED_BYTE, pixels);
    return;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), width, height, 0, glFormat,
               GL_UNSIGNED_BYTE, pixels);
}

void TGraphics::DeleteTexture(uint32_t texture) {
  GLuint name = texture;
  glDeleteTextures(1, &name);
}

void TGraphics::UpdateSubTexture(uint32_t texture, int32_t x, int32_t y, int32_t width,
                                 int32_t height, TPixelFormat format, const uint8_t* pixels) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Resets the unpack offsets so that settings left by other code cannot shift where the pixels
  // are read from.
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GLFormat(format), GL_UNSIGNED_BYTE,
                  pixels);
}

int32_t TGraphics::MaxTextureSize() const {
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // Falls back to 1024 when the query gives nothing, e.g. without a context.
  return size > 0 ? size : 1024;
}

void TGraphics::UpdateTextureOld(int32_t level, int32_t internalFormat, int32_t width,
                                 int32_t height, int32_t border, uint32_t format, uint32_t type,
                                 const void* pixels) {
  // The base level is uploaded first in every case, to the currently bound texture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, border, format, type, pixels);
  if (!Mipmapping)
    return;
  // The level is taken from the command line on each upload and written back into the options.
  const int32_t filtering = TextureFilteringLevel(CommandLine ? &CommandLine->Settings : nullptr);
  if (Options)
    Options->Settings.TextureFiltering = filtering;
  const TFilteringParameters p = FilteringParameters(filtering);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, p.MinFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, p.MaxLevel);
  // The LOD bias is set only when the parameters carry one and the driver lists the bias
  // extension.
  if (p.LodBias && HasExtension("GL_EXT_texture_lod_bias"))
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, *p.LodBias);
  // Builds and uploads the reduced levels from the same pixels; MaxLevel above caps which ones
  // sampling uses.
  gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, format, type, pixels);
}

void TGraphics::CopyScreenToTexture(int32_t slot, float x, float y, float w, float h) {
  // The current single-screen size decides the pixel rectangle that is copied.
  if (System == 0)
    FOpenGL->CopyScreenToTexture(slot, x, y, w, h, ScreenWSingle(), ScreenH());
}

void TGraphics::DrawTexture(int32_t slot) {
  if (System == 0)
    FOpenGL->DrawTexture(slot);
}

void TGraphics::DrawTextureBlend(int32_t slot, float blend) {
  if (System == 0)
    FOpenGL->DrawTextureBlend(slot, blend);
}

void TGraphics::DrawTextureBlendState(int32_t slot, float blend, float state, float x, float y,
                                      float w, float h) {
  if (System == 0)
    FOpenGL->DrawTextureBlendState(slot, blend, state, x, y, w, h);
}

TImage TGraphics::ReadFrame(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0)
    return {};
  // Four bytes per pixel with pack alignment 1 makes the buffer exactly width * height * 4 bytes
  // long.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads from the lower-left corner of the current read buffer.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return FlipReadBack(rgba, width, height);
}

bool TGraphics::SaveScreenshot(const std::string& fileName, std::string* error) {
  // Without a window both sides are 0, which makes ReadFrame return an empty image.
  const int32_t width = FWindow ? FWindow->Width() : 0;
  const int32_t height = FWindow ? FWindow->Height() : 0;
  TImage frame = ReadFrame(width, height);
  if (frame.Empty()) {
    if (error)
      *error = "no window to read";
    return false;
  }
  // An empty result means encoding failed; EncodeJpeg has then filled error.
  std::string jpeg = EncodeJpeg(frame, 95, error);
  if (jpeg.empty())
    return false;
  fs::path path = Utf8ToPath(fileName);
  std::error_code ec;
  // A failure to create folders is ignored here, and the write below then reports the problem.
  if (path.has_parent_path())
    fs::create_directories(path.parent_path(), ec);
  return WriteFileAtomic(path, jpeg, error);
}

} // namespace vx
