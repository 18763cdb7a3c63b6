/*
 * Shown before each party song. Six name cards are built once from the theme. Each showing makes
 * visible only as many cards as GameMode has singers, places them with PlaceOf, and fills in each
 * singer's name and the round out of the total. Step drives the screen's model every frame.
 * Return, Backspace and Escape all lead on to the song selection, but only when the song list is
 * not empty.
 */
#include "screens/setup/screen_now_playing.h"

#include "config/language.h"
#include "core/log.h"
#include "core/vxtime.h"
#include "game/game_mode.h"
#include "render/draw_target.h"
#include "screens/browser/screen_song.h"
#include "screens/setup/setup_screen.h"
#include "songs/songs.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <algorithm>

namespace vx {

namespace {

// When no language is loaded, the key itself is shown.
std::string T(const std::string& key) { return Language ? Language->Translate(key) : key; }

} // namespace

TScreenNowPlaying::TScreenNowPlaying() : TScreen("ScreenNowPlaying") {
  if (!Theme)
    return;
  const TThemeNowPlaying& theme = Theme->NowPlaying;
  LoadSetupFrame(*this, theme);
  LoadSetupTexts(*this, theme);
  LoadSetupStatics(*this, theme);
  FTextRound = AddText(theme.TextRound);
  for (int32_t& collection : FCollectionPlayer) {
    collection = AddCollection(theme.CollectionPlayer);
    auto& texts = Collection[size_t(collection)]->Text;
    if (!texts.empty())
      texts.front()->SetSelected(true);
  }
  SetInteraction(0);
}

TScreenNowPlaying::TPlace TScreenNowPlaying::PlaceOf(int32_t index, int32_t singers,
                                                     float canvasW) {
  // Up to three cards a row, 250 units apart, each row centred on the
  // canvas; one singer's card a little lower.
  const int32_t row = index / 3, inRow = std::min(3, singers - row * 3);
  const float x = canvasW / 2 + (float(index % 3) - float(inRow - 1) / 2) * 250;
  if (singers == 1)
    return {x, 400};
  return {x, float(row) * 90 + 380};
}

void TScreenNowPlaying::OnShow(bool fast) {
  TScreen::OnShow(fast);
  // The singer count is clamped to the six cards; with no game mode no card is shown.
  const int32_t singers = GameMode ? std::clamp(GameMode->Singers(), 0, 6) : 0;
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t index = FCollectionPlayer[size_t(i)];
    if (index < 0)
      continue; // built without a theme
    TMenuCollection& c = *Collection[size_t(index)];
    c.FThemeCollection.Visible = i < singers;
    if (i >= singers)
      continue;
    const TPlace place = PlaceOf(i, singers, DrawMetrics().RenderW);
    c.FThemeCollection.X = place.X;
    c.FThemeCollection.Y = place.Y;
    // GameMode is known to exist here, because singers is above zero only when there is a game
    // mode.
    if (!c.Text.empty())
      c.Text.front()->SetTextOld(GameMode->GetPlayerNowPlayingName(i));
  }
  // The round is shown one above what Round() returns: Round() 0 with Rounds() 3 reads "1/3".
  const int32_t round = GameMode ? GameMode->Round() + 1 : 1;
  const int32_t rounds = GameMode ? GameMode->Rounds() : 1;
  SetText(FTextRound,
          T("SING_NOW_PLAYING_ROUND") + " " + std::to_string(round) + "/" + std::to_string(rounds));
  std::string who;
  for (int32_t i = 0; i < singers; ++i)
    who += std::string(i ? ", " : "") + "\"" + GameMode->GetPlayerNowPlayingName(i) + "\"";
  Log().Info("TScreenNowPlaying: round " + std::to_string(round) + "/" + std::to_string(rounds) +
             ": " + who);
}

// An index outside 0..5, or a card that was never built, gives an empty string.
std::string TScreenNowPlaying::PlayerText(int32_t index) const {
  if (index < 0 || index >= 6 || FCollectionPlayer[size_t(index)] < 0)
    return {};
  const auto& texts = Collection[size_t(FCollectionPlayer[size_t(index)])]->Text;
  return texts.empty() ? std::string() : texts.front()->FTextFull;
}

bool TScreenNowPlaying::PlayerVisible(int32_t index) const {
  if (index < 0 || index >= 6 || FCollectionPlayer[size_t(index)] < 0)
    return false;
  return Collection[size_t(FCollectionPlayer[size_t(index)])]->FThemeCollection.Visible;
}

void TScreenNowPlaying::Step(float seconds) {
  TScreen::Step(seconds);
  // Model runs after the base step with the same elapsed time.
  Model(seconds);
}

bool TScreenNowPlaying::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  if (IsQuitKey(pressedKey))
    return false;
  if (IsReturnKey(pressedKey) || pressedKey == keys::Backspace || pressedKey == keys::Escape)
    HandleContinue();
  return true;
}

void TScreenNowPlaying::HandleContinue() {
  // With no songs, every continue key is ignored, so only the quit key leaves this screen.
  if (!Songs || Songs->GetCount() == 0)
    return;
  PlayStartSound();
  // A party reaches the song selection here without passing the main menu's
  // road, so the list is built on the way.
  if (auto* song = Screens ? dynamic_cast<TScreenSong*>(Screens->ScreenSong.get()) : nullptr)
    song->Reset();
  FadeTo(SlotOrNull(&TScreens::ScreenSong));
}

} // namespace vx
