#include "screens/sing/sing_data.h"

#include "audio/record.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/log.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "game/profile.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/texture.h"
#include "screens/sing/sing_line_bonus.h"
#include "screens/sing/sing_notes_layout.h"
#include "ui/display.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

#include <algorithm>
#include <mutex>

namespace vx {

namespace {

constexpr int32_t kDynamic = 3;
constexpr float kScopeWidth = 115, kScopeHeight = 40;

// The same gain the detectors give a quiet microphone: 2, 4 or 8 times.
int32_t ScopeBoost(int32_t micBoost) { return micBoost >= 1 && micBoost <= 3 ? 1 << micBoost : 1; }

// The profile of the singer in box `player`: this round's singer, whose
// result the score screen stores (in a party that is not the profile of the
// player slot); without a game, the profile chosen for the slot.
int32_t ProfileOfPlayer(int32_t player) {
  if (!Profile)
    return -1;
  const int32_t singer = GameMode ? GameMode->GetPlayerNowPlayingID(player) : -1;
  if (Profile->IsValidPosition(singer))
    return singer;
  if (!Options || player < 0 || player >= int32_t(Options->Settings.ProfileNum.size()))
    return -1;
  const int32_t p = Options->Settings.ProfileNum[size_t(player)];
  return Profile->IsValidPosition(p) ? p : -1;
}

// The box's place and size, the avatar's place and the texts' places and
// sizes for each of the four layouts of the frames, in a frame
// `frameWidth` units wide: the score box sits at the frame's right end
// (three singers in one frame have theirs side by side above it).
struct TBoxLayout {
  float BoxX, BoxScaleW, BoxScaleH;
  float AvatarX, AvatarY;
  float ScoreX, ScoreY, ScoreSize;
  float LabelX, LabelY;
};

TBoxLayout LayoutFor(int32_t type, bool dynamic, float frameWidth) {
  const float boxX = frameWidth - 67, scoreX = frameWidth - 68;
  switch (type) {
  case 1: return {boxX, 1, 1, 0, 2, scoreX, 4, 11, 0, 10};
  case 2: return {boxX, 0.91f, 0.85f, 0, 2, scoreX, 3, 10, 0, 10};
  case 3: return {dynamic ? 80.f : 73.f, 0.91f, 0.85f, 0, 0, dynamic ? 79.f : 72.f, 3, 10, 0, 8};
  default: return {boxX, 1, 1, 0, 2, scoreX, 4, 11, 0, 10};
  }
}

// Three singers in one frame: their boxes 290 units apart in a 760-unit
// frame, spread the same way in a wider one.
float TopRowStep(float frameWidth) { return (frameWidth - 180) / 2; }

} // namespace

TMenuSingData::TMenuSingData(const TThemeSingData& themeSingData) : FThemeSingData(themeSingData) {
  for (const TThemeCollection& c : FThemeSingData.Collections)
    FCollections.push_back(std::make_unique<TMenuCollection>(c));
}

void TMenuSingData::Initialize() {
  Initialize(Display ? Display->FScreens : 1, GameMode ? GameMode->Singers() : 0,
             Options ? Options->Settings.Difficulty : 0);
}

void TMenuSingData::Initialize(int32_t totalScreens, int32_t singers, int32_t difficulty) {
  FTotalScreens = totalScreens;
  FSingers = singers;
  FDifficulty = difficulty;
  // Every song starts from the theme's boxes, the default avatar and label.
  for (size_t i = 0; i < FCollections.size(); ++i)
    FCollections[i] = std::make_unique<TMenuCollection>(FThemeSingData.Collections[i]);
  FInitialized = true;
  SetUpAvatars();
}

void TMenuSingData::SetUpAvatars() {
  const int32_t screens = std::max(FTotalScreens, 1);
  const TDrawMetrics& m = DrawMetrics();
  for (int32_t screen = 0; screen < screens; ++screen)
    for (int32_t n = 0; n < GetNotesFrameCount(screen, FTotalScreens, FSingers); ++n)
      SetUpAvatar(
          CreateNotesFrame(n, screen, FTotalScreens, FSingers, FDifficulty, m.RenderW).PlayerNum);
}

// The singer's own picture in place of the theme's, untinted, and no label;
// the theme's avatar and the label when the profile has no readable picture.
void TMenuSingData::SetUpAvatar(int32_t player) {
  if (player < 0 || size_t(player) >= FCollections.size())
    return;
  TMenuCollection& c = *FCollections[size_t(player)];
  if (c.Static.size() < 2)
    return;
  TMenuStatic& avatar = *c.Static[1];
  TMenuText* label = c.Text.size() > 1 ? c.Text[1].get() : nullptr;
  avatar.FThemeStatic.Visible = true;
  if (label)
    label->FThemeText.Visible = true;
  const int32_t profile = ProfileOfPlayer(player);
  const auto path = profile >= 0 ? Profile->AvatarPath(profile) : std::nullopt;
  if (!path || !Texture)
    return;
  const TDrawObject picture = Texture->GetDrawObject(path->string(), "plain", false, 0, 0);
  const TTextureEntry* entry = Texture->FindTextureEntry(path->string(), false);
  if (picture.Name.empty() || !entry || entry->LoadFailed) {
    Log().Warn("TMenuSingData: the avatar \"" + path->string() + "\" cannot be shown");
    return;
  }
  TDrawObject& d = avatar.FDrawObject;
  d.Name = picture.Name;
  d.TexX1 = picture.TexX1;
  d.TexY1 = picture.TexY1;
  d.TexX2 = picture.TexX2;
  d.TexY2 = picture.TexY2;
  d.W = avatar.FThemeStatic.W;
  d.WS = avatar.FThemeStatic.WS;
  d.H = avatar.FThemeStatic.H;
  d.ColR = d.ColG = d.ColB = 1;
  d.Int = d.Alpha = 1;
  if (label)
    label->FThemeText.Visible = false;
}

void TMenuSingData::ArrangeBox(TMenuCollection& c, const TThemeCollection& theme, int32_t type,
                               float frameWidth) {
  const bool dynamic = FDifficulty == kDynamic;
  const TBoxLayout l = LayoutFor(type, dynamic, frameWidth);
  if (!c.Static.empty() && !theme.Static.empty()) {
    TDrawObject& box = c.Static[0]->FDrawObject;
    const float themeWS = dynamic ? 140 : theme.Static[0].WS;
    box.X = l.BoxX;
    box.WS = l.BoxScaleW * themeWS;
    box.H = l.BoxScaleH * theme.Static[0].H;
  }
  if (c.Static.size() > 1) {
    c.Static[1]->FDrawObject.X = l.AvatarX;
    c.Static[1]->FDrawObject.Y = l.AvatarY;
  }
  if (!c.Text.empty()) {
    TThemeText& score = c.Text[0]->FThemeText;
    score.X = l.ScoreX;
    score.DeselectY = score.SelectY = l.ScoreY;
    // The millions of the Dynamic difficulty take one size less.
    score.DeselectSize = score.SelectSize = l.ScoreSize - (dynamic ? 1 : 0);
  }
  if (c.Text.size() > 1) {
    TThemeText& label = c.Text[1]->FThemeText;
    label.X = l.LabelX;
    label.DeselectY = label.SelectY = l.LabelY;
  }
}

void TMenuSingData::PlaceBox(int32_t player, const TNotesFrame& frame, int32_t frameNum) {
  const int32_t type = frame.DataPositionType;
  const float x = frame.X, y = frame.Y;
  if (player < 0 || size_t(player) >= FCollections.size())
    return;
  TMenuCollection& c = *FCollections[size_t(player)];
  c.FThemeCollection.Visible = true;
  ArrangeBox(c, FThemeSingData.Collections[size_t(player)], type, frame.Width);
  c.FThemeCollection.XS = 0;
  switch (type) {
  case 0:
  case 1:
    c.FThemeCollection.X = x + 17;
    c.FThemeCollection.Y = y - 160;
    break;
  case 2:
    c.FThemeCollection.X = x + 17;
    c.FThemeCollection.Y = y - 120;
    break;
  case 3:
    c.FThemeCollection.X = x + 37 + TopRowStep(frame.Width) * float(frameNum);
    c.FThemeCollection.Y = 61;
    break;
  default: break;
  }
}

void TMenuSingData::SetScoreAllPlayers() {
  for (int32_t i = 0; i < FSingers && size_t(i) < FCollections.size(); ++i) {
    const TPlayer* player = Players ? Players->Player(i) : nullptr;
    auto& texts = FCollections[size_t(i)]->Text;
    if (player && !texts.empty())
      texts[0]->SetTextOld(SingScoreText(player->Score.ScoreTotalI(), FDifficulty == kDynamic));
  }
}

void TMenuSingData::View() {
  if (!FInitialized)
    return;
  const TDrawMetrics& m = DrawMetrics();
  for (auto& c : FCollections)
    c->FThemeCollection.Visible = false;
  for (int32_t n = 0; n < GetNotesFrameCount(m.ScreenCur, FTotalScreens, FSingers); ++n) {
    const TNotesFrame f =
        CreateNotesFrame(n, m.ScreenCur, FTotalScreens, FSingers, FDifficulty, m.RenderW);
    PlaceBox(f.PlayerNum, f, n);
  }
  SetScoreAllPlayers();
  for (auto& c : FCollections)
    c->Draw(0, 0);
  if (Options && Options->Settings.Oscilloscope == 1)
    DrawAllOscilloscopes();
}

void TMenuSingData::DrawAllOscilloscopes() {
  Log().Debug("Draw oscilloscopes");
  if (Graphics && Graphics->System != 0)
    return;
  const std::string first = CommandLine ? CommandLine->FirstArg() : std::string();
  const float grey = first == "-black" || first == "-fsblack" ? 1.0f : 0.5f;
  TDrawTarget& target = DrawTarget();
  for (size_t i = 0; i < FCollections.size(); ++i) {
    const TMenuCollection& c = *FCollections[i];
    if (!c.FThemeCollection.Visible || c.Static.empty())
      continue;
    const TDrawObject& box = c.Static[0]->FDrawObject;
    const std::vector<TPoint2> points = OscilloscopePoints(
        int32_t(i), c.FThemeCollection.X + box.X - 65, c.FThemeCollection.Y + box.Y + 30);
    if (points.empty())
      continue;
    target.SetTexturing(false);
    target.SetBlending(false);
    target.DrawLineStrip(points, {grey, grey, grey, 1});
    target.SetTexturing(true);
    target.SetBlending(true);
  }
}

std::vector<TPoint2> TMenuSingData::OscilloscopePoints(int32_t singer, float left, float top) {
  if (!Record || singer < 0 || size_t(singer) >= Record->Buffer.size() ||
      !Record->Buffer[size_t(singer)])
    return {};
  TBuffer& buffer = *Record->Buffer[size_t(singer)];
  std::array<int16_t, TBuffer::kLength> samples;
  {
    // The capture thread replaces the samples under this lock.
    std::lock_guard lock(buffer.Mutex);
    samples = buffer.BufferArray;
  }
  const int32_t boost = ScopeBoost(Options ? Options->Settings.MicBoost : 0);
  const size_t n = samples.size();
  std::vector<TPoint2> points(n);
  const auto y = [top](int32_t v) { return top + 20 - float(v) * kScopeHeight / 65536; };
  // The first sample is drawn as it came, the rest with the boost.
  points[0] = {left, y(samples[0])};
  for (size_t j = 1; j < n; ++j) {
    const int32_t v = std::clamp<int32_t>(samples[j] * boost, -32768, 32767);
    points[j] = {left + float(j) * kScopeWidth / float(n - 1), y(v)};
  }
  return points;
}

} // namespace vx
