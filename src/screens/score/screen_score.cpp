/*
 * Runs the score screen. The constructor loads the theme's basic elements, turns the named texts
 * into indices in the screen's text list and creates the score menu. Each showing resets the
 * continue guard, rebuilds the menu, sets the song and difficulty texts, stores every singer's
 * result and names those it could not store. Once the fade-in ends the song plays on from its
 * preview point, and confirming keys fade on at most once per showing.
 */
#include "screens/score/screen_score.h"

#include "audio/music.h"
#include "config/language.h"
#include "config/options.h"
#include "core/log.h"
#include "core/text.h"
#include "core/vxtime.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "game/profile.h"
#include "game/scores.h"
#include "screens/score/score_menu.h"
#include "songs/song.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <algorithm>
#include <exception>

namespace vx {

namespace {

std::string T(const std::string& key) { return Language ? Language->Translate(key) : key; }

// Difficulty 0 when there are no options.
int32_t DifficultySetting() { return Options ? Options->Settings.Difficulty : 0; }

// Texts are compared field by field; several equal theme texts all resolve to the first of them.
bool SameText(const TThemeText& a, const TThemeText& b) {
  return a.Text == b.Text && a.X == b.X && a.XS == b.XS && a.Y == b.Y && a.Size == b.Size &&
         a.Font == b.Font && a.Align == b.Align && a.Color == b.Color && a.Visible == b.Visible;
}

// The part of the current duet singer `singer` sang (1 or 2), kept with
// the result; 0 for a song of one part.
int32_t PartSung(int32_t singer) {
  if (!CurrentSong || !CurrentSong->IsDuet())
    return 0;
  const TPlayer* player = Players ? Players->Player(singer) : nullptr;
  // SongPart is clamped to 0 or 1 and shifted, so part 0 is stored as 1 and any higher value as 2.
  return player ? std::clamp(player->SongPart, 0, 1) + 1 : 0;
}

} // namespace

std::string DifficultyKey(int32_t difficulty) {
  static const char* const kKeys[] = {"SING_EASY", "SING_MEDIUM", "SING_HARD", "SING_DYNAMIC"};
  // Any difficulty outside 0 .. 3 uses the first key, SING_EASY.
  return kKeys[difficulty >= 0 && difficulty < 4 ? difficulty : 0];
}

TScreenScore::TScreenScore() : TScreen("ScreenScore") {
  Log().Info("TScreenScore.Create");
  if (!Theme)
    return;
  // Any exception while loading is logged and rethrown, so a failing theme still stops the
  // screen's creation.
  try {
    const TThemeScore& theme = Theme->Score;
    LoadBasic(theme);
    FTextArtist = TextFor(theme.TextArtist);
    FTextTitle = TextFor(theme.TextTitle);
    FTextArtistTitle = TextFor(theme.TextArtistTitle);
    FTextDifficultyLevel = TextFor(theme.TextDifficultyLevel);
    FTextSaveError = TextFor(theme.TextSaveError);
    auto menu = std::make_unique<TMenuScore>(theme.MenuScore);
    // FMenuScore owns the menu; FScoreMenu is a plain pointer kept for direct calls.
    FScoreMenu = menu.get();
    FMenuScore.push_back(std::move(menu));
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenScore.Create ") + e.what());
    throw;
  }
  ElementData.Visible = false;
}

TScreenScore::~TScreenScore() = default;

// The screen's basic texts hold every text section of the score screen, the
// named ones among them: those are used from there, not drawn a second time.
int32_t TScreenScore::TextFor(const TThemeText& themeText) {
  const std::vector<TThemeText>& basic = pBasic->Text;
  // The search covers only as many basic texts as the screen has texts, so a match is a valid
  // index into Text; with no match the text is added and its new index returned.
  for (size_t i = 0; i < basic.size() && i < Text.size(); ++i)
    if (SameText(basic[i], themeText))
      return int32_t(i);
  return AddText(themeText);
}

void TScreenScore::OnShow(bool fast) {
  TScreen::OnShow(fast);
  Log().Info("TScreenScore.OnShow");
  // Cleared first, so each new showing can continue once.
  FContinued = false;
  if (FScoreMenu)
    FScoreMenu->Initialize();
  SetTexts();
  StoreScores();
  ShowUnsaved();
}

void TScreenScore::SetTexts() {
  const TSongHeader* header = CurrentSong ? &CurrentSong->Header : nullptr;
  const std::string artist = header ? header->Artist : std::string();
  const std::string title = header ? header->Title : std::string();
  SetText(FTextArtist, artist);
  SetText(FTextTitle, title);
  SetText(FTextArtistTitle, artist + " - " + title);
  const std::string caption = Theme ? Theme->Score.TextDifficultyLevel.Text : std::string();
  // E.g. a caption Difficulty with setting 2 shows Difficulty, a colon and the translation of
  // SING_HARD.
  SetText(FTextDifficultyLevel, caption + ": " + T(DifficultyKey(DifficultySetting())));
}

// --- storing the results -------------------------------------------------------

void TScreenScore::StoreScores() {
  FUnsaved.clear();
  const int32_t singers = GameMode ? GameMode->Singers() : 0;
  for (int32_t i = 0; i < singers; ++i) {
    const TPlayer* player = Players ? Players->Player(i) : nullptr;
    const int32_t total = player ? player->Score.ScoreTotalI() : 0;
    // Nothing sung, nothing to keep.
    if (total <= 0)
      continue;
    if (!StoreScore(i, total)) {
      // GameMode cannot be null here, since without it the singer count is 0; an empty name is
      // listed as P with the singer number from 1.
      std::string name = GameMode->GetPlayerNowPlayingName(i);
      FUnsaved.push_back(name.empty() ? "P" + std::to_string(i + 1) : name);
    }
  }
}

bool TScreenScore::StoreScore(int32_t singer, int32_t total) {
  const int32_t p = GameMode->GetPlayerNowPlayingID(singer);
  const std::string what =
      "the score " + std::to_string(total) + " of singer " + std::to_string(singer + 1);
  // A missing score store or profile module, or an invalid profile index, is logged and the singer
  // counted as unsaved.
  if (!Scores || !Profile || !Profile->IsValidPosition(p)) {
    Log().Error("TScreenScore.OnShow: " + what + " has no profile to go to (profile " +
                std::to_string(p) + ")");
    return false;
  }
  if (!CurrentSong) {
    Log().Error("TScreenScore.OnShow: " + what + " belongs to no song");
    return false;
  }
  const TSongHeader& h = CurrentSong->Header;
  const std::string name = EscapeLineBreaks(Profile->Profile[size_t(p)].Name);
  // From the file as it is now: another copy of the game may have added to it.
  Scores->ClearScoresForProfile(p);
  Scores->LoadScoresForProfile(p);
  // Saving is tried only if AddScore succeeds, and either failing marks the singer unsaved. The
  // stored difficulty comes from the game mode, not from the options setting shown on screen.
  const bool stored = Scores->AddScore(p, h.Artist, h.Title, h.Creator,
                                       int32_t(GameMode->Difficulty()), total, PartSung(singer)) &&
                      Scores->SaveScoresForProfile(p);
  if (!stored) {
    Log().Error("TScreenScore.OnShow: " + what + " could not be stored for " + name);
    return false;
  }
  Log().Info("TScreenScore.OnShow: score " + std::to_string(total) + " stored for " + name);
  return true;
}

void TScreenScore::ShowUnsaved() {
  std::string message;
  if (!FUnsaved.empty()) {
    message = T("SING_SCORE_NOT_SAVED") + " ";
    // E.g. two unsaved singers give the translated prefix, a space, then P1, P2.
    for (size_t k = 0; k < FUnsaved.size(); ++k)
      message += (k > 0 ? ", " : "") + FUnsaved[k];
  }
  // Always set, so an empty message clears the error of an earlier showing.
  SetText(FTextSaveError, message);
}

// --- music and keys ------------------------------------------------------------

void TScreenScore::OnShowFinish() {
  TScreen::OnShowFinish();
  FPSLimit = 60;
  if (!Music || !CurrentSong)
    return;
  // The song just sung plays on from its preview point.
  double t = CurrentSong->Header.PreviewStart;
  // A negative or NaN preview start falls back to a quarter of the song's length.
  if (!(t >= 0))
    t = Music->GetMusicLength() / 4;
  Music->MoveTo(t);
  // The setting is divided by 10: the fallback 7 gives 0.7.
  Music->SetMusicVolume((Options ? Options->Settings.PreviewVolume : 7) / 10.0);
  Music->Play();
}

bool TScreenScore::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  switch (pressedKey) {
  case keys::Backspace:
  case keys::Return:
  case keys::Escape:
  case keys::KPEnter: ActionContinue(); return true;
  // With left Alt held F4 returns false, otherwise true.
  case keys::F4: return (KeyModifiers() & kmLAlt) == 0;
  default: return true;
  }
}

void TScreenScore::ActionContinue() {
  // A second key during the fade would queue a second visit to the top five.
  if (FContinued || !Screens)
    return;
  FContinued = true;
  // The top five is chosen when that screen exists, otherwise the song list; if the chosen screen
  // is empty, the main menu.
  PScreen target = Screens->ScreenTop5 ? &Screens->ScreenTop5 : &Screens->ScreenSong;
  if (!*target) {
    Log().Info("TScreenScore: the screen to go to is not available; back to the main menu");
    target = &Screens->ScreenMain;
  }
  // If even the main menu is missing, no fade happens, but FContinued stays set, so later keys do
  // nothing during this showing.
  if (*target)
    FadeTo(target);
}

} // namespace vx
