#pragma once
// The sound, lyrics, network and recording settings screens built from the
// shipped theme, with an audio layer that lists the capture devices a test
// asks for, and config.ini in a temporary folder.

#include "audio/music.h"
#include "config/options.h"
#include "render/draw_target.h"
#include "render/text.h"
#include "render/texture.h"
#include "screens/options/screen_options_lyrics.h"
#include "screens/options/screen_options_network.h"
#include "screens/options/screen_options_record.h"
#include "screens/options/screen_options_sound.h"
#include "support/gl_context.h"
#include "support/scoped_global.h"
#include "support/screen_harness.h"
#include "support/test_support.h"
#include "ui/display.h"
#include "ui/input.h"

#include <optional>
#include <string>
#include <vector>

namespace vx::test {

// Capture devices with the inputs a test gives them; what the screens hand
// to the output buffer is kept.
class TFakeMusic : public TMusic {
public:
  struct TDevice {
    std::string Name;
    std::vector<std::string> Inputs;
  };
  std::vector<TDevice> Devices;
  std::vector<int32_t> BufferSizes;
  // A verdict of the channel check to give instead of the real one.
  std::optional<int32_t> Verdict;

  int32_t GetSoundCardCount() const override { return int32_t(Devices.size()); }
  std::string GetSoundCardDescription(int32_t n) const override {
    return Valid(n) ? Devices[size_t(n)].Name : std::string();
  }
  int32_t GetSoundCardInputCount(int32_t n) const override {
    return Valid(n) ? int32_t(Devices[size_t(n)].Inputs.size()) : 0;
  }
  std::string GetSoundCardInputName(int32_t n, int32_t i) const override {
    return Valid(n) && i >= 0 && i < GetSoundCardInputCount(n)
               ? Devices[size_t(n)].Inputs[size_t(i)]
               : std::string();
  }
  void SetBufferSize(int32_t bufferSize) override { BufferSizes.push_back(bufferSize); }
  int32_t TestForProperConfiguration(int32_t& sc1, int32_t& sc2, int32_t& player) const override {
    if (!Verdict)
      return TMusic::TestForProperConfiguration(sc1, sc2, player);
    sc1 = 0, sc2 = 1, player = 1;
    return *Verdict;
  }

private:
  bool Valid(int32_t n) const { return n >= 0 && size_t(n) < Devices.size(); }
};

class OptionsScreensFixture {
public:
  // The devices must be known before the recording screen is built: it
  // lists them once.
  // With `glTextures` the screens are built on the OpenGL context current
  // now and draw there.
  explicit OptionsScreensFixture(std::vector<TFakeMusic::TDevice> devices = {},
                                 std::vector<TSoundCard> cards = {}, bool glTextures = false) {
    if (glTextures)
      UseGLTextures(FGLTextures);
    Audio.Devices = std::move(devices);
    Options().Settings.CardList = std::move(cards);
    Options().SetPath(Dir.path().string());
    Options().TranslateAll(); // as the start-up does
    // Only the screens under test, and a main menu to come back to.
    TScreens& r = Game.Registry();
    r.ScreenMain = std::make_unique<TScreen>("ScreenMain");
    r.ScreenOptionsSound = std::make_unique<TScreenOptionsSound>();
    r.ScreenOptionsLyrics = std::make_unique<TScreenOptionsLyrics>();
    r.ScreenOptionsNetwork = std::make_unique<TScreenOptionsNetwork>();
    r.ScreenOptionsRecord = std::make_unique<TScreenOptionsRecord>();
  }

  TOptions& Options() { return Game.Options(); }
  TOptionsSettings& Settings() { return Options().Settings; }
  std::filesystem::path ConfigFile() const { return Dir / "config.ini"; }

  TScreenOptionsSound& Sound() {
    return Screen<TScreenOptionsSound>(Registry().ScreenOptionsSound);
  }
  TScreenOptionsLyrics& Lyrics() {
    return Screen<TScreenOptionsLyrics>(Registry().ScreenOptionsLyrics);
  }
  TScreenOptionsNetwork& Network() {
    return Screen<TScreenOptionsNetwork>(Registry().ScreenOptionsNetwork);
  }
  TScreenOptionsRecord& Record() {
    return Screen<TScreenOptionsRecord>(Registry().ScreenOptionsRecord);
  }
  TScreens& Registry() { return Game.Registry(); }

  // Shows a screen and lets its first frame draw (the arrows get their
  // places on screen then).
  void Open(std::unique_ptr<TScreen>& slot) {
    Game.Show(&slot);
    Game.Frame();
  }
  // The focus on interaction `i`, by keys from the first.
  void FocusByKeys(int32_t i) {
    Game.Current()->SetInteraction(0);
    for (int32_t k = 0; k < i; ++k)
      Game.Press(keys::Down);
  }
  // The window point at the middle of the right (or left) arrow of select `n`.
  std::pair<int32_t, int32_t> ArrowPoint(int32_t n, bool right) {
    const TSelect& s = *Game.Current()->Selects[size_t(n)];
    const TRect r = s.DisplayRect();
    const TDrawObject& a = (right ? s.ButtonRight : s.ButtonLeft)->DrawObject;
    return {int32_t(float(r.Left) + s.TextureSBG.X + a.X + a.W / 2),
            int32_t(float(r.Top) + s.TextureSBG.Y + a.Y + a.H / 2)};
  }
  void ClickArrow(int32_t n, bool right) {
    const auto [x, y] = ArrowPoint(n, right);
    Game.Mouse(maMove, x, y);
    Game.Mouse(maLeftDown, x, y);
    Game.Mouse(maLeftUp, x, y);
  }
  // A wheel step over select `n`, away from its arrows.
  void Wheel(int32_t n, bool up) {
    const TRect r = Game.Current()->Selects[size_t(n)]->DisplayRect();
    Game.Mouse(up ? maWheelUp : maWheelDown, r.Left + 20, (r.Top + r.Bottom) / 2);
  }

  TempDir Dir;
  // Outlive the harness, whose screens hold their textures.
  TGLTextureDevice FGLDevice;
  TTextureManager FGLTextures{&FGLDevice};
  TScreenHarness Game;
  TFakeMusic Audio;
  ScopedGlobal<TMusic> AudioGlobal{vx::Music, &Audio};

private:
  template <class T> T& Screen(std::unique_ptr<TScreen>& slot) { return static_cast<T&>(*slot); }
};

} // namespace vx::test
