/*
 * Draws the sing screen's note frames. Initialize computes the frame layout for the monitors,
 * singers and difficulty, rebuilds each frame player's theme collection with eight pitch lines,
 * and installs the perfect-line hook in TEffects that the destructor removes. Step feeds the first
 * monitor's frames to the golden-note sparkles each frame, and View shows the current monitor's
 * collections and then the line backgrounds, notes and sung notes through FDraw. Both take their
 * song, singers and clock from StateSource and let FDraw's modifiers move each frame before using
 * it.
 */
#include "screens/sing/sing_notes.h"

#include "config/options.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "render/draw_target.h"
#include "screens/sing/sing_notes_layout.h"
#include "theme/theme.h"
#include "ui/display.h"

namespace vx {

namespace {

constexpr int32_t kPitchLines = 8;

TThemeStatic PitchLine(const TNotesFrame& frame, int32_t i) {
  const float y = -float(i - 1) * frame.Spacing - 1;
  return TTheme::CreateThemeStatic(0, 0, y, frame.Width, 0, 2, -0.5f, 0, "", "graylight", 0.75f,
                                   0.75f, 0.75f, 1, 0.8f, 0, 0, 1, 1, 0, 0, 0, 0, "SingLine",
                                   "plain");
}

} // namespace

TMenuSingNotes::TMenuSingNotes(const TThemeSingNotes& themeSingNotes)
    : FThemeSingNotes(themeSingNotes) {
  // One collection per theme record, indexed the same way as a frame's PlayerNum.
  for (const TThemeCollection& c : FThemeSingNotes.Collections)
    FCollections.push_back(std::make_unique<TMenuCollection>(c));
}

TMenuSingNotes::~TMenuSingNotes() {
  // The hook points at this view only while it lives.
  if (FHookInstalled)
    TEffects::PerfectLineBoxes = nullptr;
}

void TMenuSingNotes::Initialize() {
  const int32_t screens = Display ? Display->FScreens : 1;
  const int32_t singers = GameMode ? GameMode->Singers() : 0;
  const int32_t difficulty = Options ? Options->Settings.Difficulty : 0;
  Initialize(screens, singers, difficulty);
}

void TMenuSingNotes::Initialize(int32_t totalScreens, int32_t singers, int32_t difficulty) {
  FTotalScreens = totalScreens;
  FSingers = singers;
  FDifficulty = difficulty;
  for (size_t i = 0; i < FCollections.size(); ++i) {
    // Every collection is rebuilt hidden first, so a player without a frame in this song keeps no
    // lines from the previous one.
    FCollections[i] = std::make_unique<TMenuCollection>(FThemeSingNotes.Collections[i]);
    FCollections[i]->FThemeCollection.Visible = false;
  }
  for (int32_t screen = 0; screen < FTotalScreens; ++screen)
    for (int32_t n = 0; n < GetNotesFrameCount(screen, FTotalScreens, FSingers); ++n) {
      const TNotesFrame f =
          CreateNotesFrame(n, screen, FTotalScreens, FSingers, FDifficulty, DrawMetrics().RenderW);
      SetUpPitchLines(size_t(f.PlayerNum), f);
    }
  FInitialized = true;
  // The lambda captures this, so the hook is valid only while this view exists.
  TEffects::PerfectLineBoxes = [this](int32_t part, int32_t sentence) {
    return PerfectLineBoxes(part, sentence);
  };
  FHookInstalled = true;
}

std::vector<TPerfectLineBox> TMenuSingNotes::PerfectLineBoxes(int32_t part, int32_t sentence) {
  std::vector<TPerfectLineBox> boxes;
  if (!StateSource || sentence < 0)
    return boxes;
  // Reads the state anew, overwriting whatever state FDraw kept from the last Step or View.
  FDraw.State = StateSource();
  const TPlayers* players = FDraw.State.Players;
  if (!players)
    return boxes;
  for (int32_t m = 0; m < FTotalScreens; ++m) {
    const int32_t screen = FTotalScreens == 1 ? -1 : m;
    for (int32_t n = 0; n < GetNotesFrameCount(m, FTotalScreens, FSingers); ++n) {
      TNotesFrame f =
          CreateNotesFrame(n, m, FTotalScreens, FSingers, FDifficulty, DrawMetrics().RenderW);
      const TPlayer* player = players->Player(f.PlayerNum);
      if (!player || player->SongPart != part || size_t(sentence) >= player->Sentence.size())
        continue;
      // The box follows the frame after the note modifiers have moved it.
      FDraw.ManipulateNotesFrame(f);
      if (player->Sentence[size_t(sentence)].LineBonusStage != 8)
        continue;
      // For example, X 20, Y 450, width 1240 and spacing 20 give a box from (10, 350) to (1270,
      // 460).
      boxes.push_back(
          {screen, f.X - 10, f.Y - 5 * f.Spacing, f.X + f.Width + 10, f.Y + f.Spacing / 2});
    }
  }
  return boxes;
}

void TMenuSingNotes::SetUpPitchLines(size_t collection, const TNotesFrame& frame) {
  // Player numbers without a collection are ignored.
  if (collection >= FCollections.size())
    return;
  auto& c = FCollections[collection];
  c = std::make_unique<TMenuCollection>(FThemeSingNotes.Collections[collection]);
  c->FThemeCollection.Visible = true;
  c->FThemeCollection.X = frame.X;
  c->FThemeCollection.XS = 0;
  c->FThemeCollection.Y = frame.Y;
  for (int32_t i = 0; i < kPitchLines; ++i)
    c->Static.push_back(std::make_unique<TMenuStatic>(PitchLine(frame, i)));
}

void TMenuSingNotes::Step(float seconds) {
  // Does nothing before Initialize or without a state source.
  if (!FInitialized || !StateSource)
    return;
  const float aspect = DrawMetrics().ScreenAspectW;
  FDraw.State = StateSource();
  FDraw.State.TimeSkip = seconds;
  FDraw.State.ScreenCur = 0;
  FDraw.State.ScreenAspectW = aspect;
  // Only monitor 0's frames are visited, with ScreenCur forced to 0.
  for (int32_t n = 0; n < GetNotesFrameCount(0, FTotalScreens, FSingers); ++n) {
    TNotesFrame f =
        CreateNotesFrame(n, 0, FTotalScreens, FSingers, FDifficulty, DrawMetrics().RenderW);
    FDraw.ManipulateNotesFrame(f);
    FDraw.AddGoldenSparkles(f, f.PlayerNum);
  }
}

void TMenuSingNotes::View() {
  if (!FInitialized)
    return;
  const TDrawMetrics& m = DrawMetrics();
  const int32_t screen = m.ScreenCur;
  const int32_t frames = GetNotesFrameCount(screen, FTotalScreens, FSingers);
  // All collections are hidden and then only this monitor's frames shown, so on two monitors each
  // shows its own singers' lines.
  for (auto& c : FCollections)
    c->FThemeCollection.Visible = false;
  for (int32_t n = 0; n < frames; ++n) {
    const TNotesFrame f =
        CreateNotesFrame(n, screen, FTotalScreens, FSingers, FDifficulty, m.RenderW);
    if (size_t(f.PlayerNum) < FCollections.size())
      FCollections[size_t(f.PlayerNum)]->FThemeCollection.Visible = true;
  }
  for (auto& c : FCollections)
    c->Draw(0, 0);
  if (!StateSource)
    return;
  FDraw.State = StateSource();
  FDraw.State.ScreenCur = screen;
  FDraw.State.ScreenAspectW = m.ScreenAspectW;
  DrawTarget().SetTexturing(true);
  for (int32_t n = 0; n < frames; ++n) {
    TNotesFrame f = CreateNotesFrame(n, screen, FTotalScreens, FSingers, FDifficulty, m.RenderW);
    // Frames are recreated from the layout for every draw, so the modifiers are applied to each
    // fresh copy.
    FDraw.ManipulateNotesFrame(f);
    FDraw.DrawSentenceBG(f, FDraw.PartOfPlayer(f.PlayerNum), f.PlayerNum);
    FDraw.DrawSentence(f, FDraw.PartOfPlayer(f.PlayerNum), false);
    FDraw.DrawSentenceSang(f, f.PlayerNum);
  }
}

} // namespace vx
