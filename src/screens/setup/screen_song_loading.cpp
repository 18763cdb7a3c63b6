/*
 * Interlude before singing that reuses the song selection's background. Under the Velkor8 setting
 * it also shows one randomly chosen credit, with its picture when the skin has one. ModelSelf adds
 * up the time since the screen was shown and fades to the singing screen once kShowSeconds have
 * passed. Backspace and Escape fade back to the song selection and set FLeaving, which stops the
 * timed fade. OnShow resets the timers and the flag.
 */
#include "screens/setup/screen_song_loading.h"

#include "core/commandline.h"
#include "core/files.h"
#include "core/log.h"
#include "core/vxtime.h"
#include "screens/setup/setup_screen.h"
#include "theme/skin.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <algorithm>
#include <random>
#include <system_error>

namespace vx {

namespace {

// Who made the game possible: the parts we made ourselves and the free
// software everything else stands on.
const std::array<std::string, TScreenSongLoading::kCredits> kCreditTexts = {
    "Vocalumen\rthe singing game",
    "The Lumen theme\rdrawn line by line by our own tools",
    "The demo songs\rmelodies, lyrics and covers of our own",
    "The menu sounds\rsynthesised note by note",
    "The bitmap fonts\rbuilt from DejaVu and M+",
    "SDL\rwindow, keys and sound devices",
    "OpenGL and libepoxy\revery picture on the screen",
    "Mesa\rdrawing for the tests without a graphics card",
    "FFmpeg\rsongs and videos decoded",
    "FreeType\rletters turned into pictures",
    "libjpeg and libpng\rcovers, skins and screenshots",
    "zlib\reverything packed small",
    "ICU\rsongs sorted in every language",
    "libcurl\rasking whether a new version is out",
    "JSON for Modern C++\rreading the answer",
    "libsodium\rpasswords kept safe",
    "GoogleTest\revery screen tried key by key",
    "CMake, Ninja and ccache\rbuilding it all",
    "Xvfb\ra screen nobody sees, for the tests",
    "NumPy and Python\rthe arrays behind the pictures",
    "Debian\rthe packages we stand on",
    "The microphones\rone voice on every channel",
    "Every singer\rwho reaches for the golden notes",
    "Every listener\rwho claps anyway",
    "You\rthank you for singing along!",
};

// One engine, seeded once, serves every pick across the whole range of credit indices
// 0..kCredits-1.
int32_t RandomCredit() {
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int32_t>(0, TScreenSongLoading::kCredits - 1)(engine);
}

// Credits count from zero but texture names from one, so credit 0 uses kPictureTexture followed by
// "1".
std::string PictureName(int32_t number) {
  return TScreenSongLoading::kPictureTexture + std::to_string(number + 1);
}

} // namespace

TScreenSongLoading::TScreenSongLoading() : TScreen("ScreenSongLoading") {
  if (!Theme)
    return;
  const TThemeSongLoading& theme = Theme->SongLoading;
  // The song selection's background, as this screen stands in its stead.
  pBasic = &theme;
  AddBackground(Theme->Song.Background);
  if (!theme.StaticVignette.Tex.empty())
    StaticVignette = AddStatic(theme.StaticVignette);
  LoadSetupTexts(*this, theme);
  LoadSetupStatics(*this, theme);
  // The picture, the credit text and the first credit are built only under this command-line
  // setting.
  if (CommandLine && CommandLine->Settings.Velkor8) {
    RegisterPictures();
    FImage = theme.StaticImage;
    StaticImage = AddStatic(FImage);
    TextDesc = AddText(theme.TextDesc);
    ShowCredit(0);
  }
  SetInteraction(0);
}

void TScreenSongLoading::RegisterPictures() {
  if (!Skin)
    return;
  for (int32_t i = 0; i < kCredits; ++i) {
    const std::string file = kPictureFolder + std::to_string(i + 1) + ".png";
    std::error_code error;
    // A skin may bring fewer pictures: their credits show the text alone.
    FPicture[size_t(i)] =
        std::filesystem::is_regular_file(Utf8ToPath(Skin->SkinPath) / Utf8ToPath(file), error);
    if (FPicture[size_t(i)])
      Skin->AddSkinTexture(PictureName(i), file, 0);
  }
}

bool TScreenSongLoading::HasPicture(int32_t number) const {
  return number >= 0 && number < kCredits && FPicture[size_t(number)];
}

const std::string& TScreenSongLoading::CreditText(int32_t number) {
  return kCreditTexts[size_t(std::clamp(number, 0, kCredits - 1))];
}

void TScreenSongLoading::ShowCredit(int32_t number) {
  if (StaticImage < 0)
    return;
  number = std::clamp(number, 0, kCredits - 1);
  // Each call starts again from the theme's copy in FImage, so visibility never carries over from
  // the previous credit.
  TThemeStatic image = FImage;
  image.Tex = PictureName(number);
  image.Visible = FImage.Visible && HasPicture(number);
  // Replacing the element in place keeps the StaticImage index valid.
  Static[size_t(StaticImage)] = std::make_unique<TMenuStatic>(image);
  SetText(TextDesc, CreditText(number));
}

void TScreenSongLoading::OnShow(bool fast) {
  TScreen::OnShow(fast);
  Timer = 0;
  TimerOld = 0;
  FLeaving = false;
  ShowCredit(RandomCredit());
}

void TScreenSongLoading::ModelSelf(float timeSkip) {
  TScreen::ModelSelf(timeSkip);
  Timer += timeSkip;
  // Comparing with TimerOld makes the fade fire only on the frame where the timer crosses
  // kShowSeconds. For example, if kShowSeconds were 3 and frames were 0.5 s long, it fires as
  // Timer goes from 2.5 to 3.0 and never on a later frame.
  if (Timer >= kShowSeconds && TimerOld < kShowSeconds && !FLeaving)
    FadeTo(SlotOrNull(&TScreens::ScreenSing));
  TimerOld = Timer;
}

void TScreenSongLoading::Step(float seconds) {
  TScreen::Step(seconds);
  Model(seconds);
}

bool TScreenSongLoading::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  if (IsQuitKey(pressedKey))
    return false;
  if (pressedKey == keys::Backspace || pressedKey == keys::Escape) {
    // Back to the song selection before the song starts.
    FLeaving = true;
    PlayBackSound();
    FadeTo(SlotOrNull(&TScreens::ScreenSong));
  }
  return true;
}

} // namespace vx
