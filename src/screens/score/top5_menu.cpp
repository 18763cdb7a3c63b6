/*
 * Builds one row per stored top-five result under the list element. Each row comes from the
 * theme's row template, shifted down by its rank and delayed so the rows appear in turn.
 * SetPlayersData asks the scores store for the results, rebuilds the rows and fills each one with
 * a rank, name and score. SetUpRowAvatar then either keeps the theme's rank badge or puts the
 * singer's avatar in its place at the badge's size. The badge of each row is copied aside when the
 * row is made, because the avatar overwrites the box's picture.
 */
#include "screens/score/top5_menu.h"

#include "config/options.h"
#include "core/text.h"
#include "game/profile.h"
#include "game/scores.h"
#include "render/texture.h"
#include "screens/sing/sing_duet.h"
#include "songs/song.h"
#include "ui/element.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

namespace vx {

namespace {

// The difficulty setting whose scores are shown with thousands grouping; this is the value the
// level screen stores for Dynamic.
constexpr int32_t kDynamic = 3;
constexpr const char* kRowType = "topfiveplayer";

int32_t DifficultySetting() { return Options ? Options->Settings.Difficulty : 0; }

TMenuText* TextOf(const TElement& row, std::string_view name) {
  return dynamic_cast<TMenuText*>(row.GetElement(name));
}

TMenuStatic* BoxOf(const TElement& row) {
  return dynamic_cast<TMenuStatic*>(row.GetElement("StaticPlayerBox"));
}

bool CurrentSongIsDuet() {
  // Counts as a duet when either the header flag or the song itself says so.
  return CurrentSong && (CurrentSong->Header.Duet || CurrentSong->IsDuet());
}

// The singer's name, and on a duet the part the result was sung in.
std::string RowName(int32_t profileNum, int32_t part) {
  // Profile numbers that are not a valid position give an empty name, not an error.
  std::string name = Profile && Profile->IsValidPosition(profileNum)
                         ? Profile->Profile[size_t(profileNum)].Name
                         : std::string();
  // Parts are stored from 1, so part 2 is named by DuetPartName index 1; part 0 adds nothing.
  if (part > 0 && CurrentSongIsDuet())
    name += "  (" + DuetPartName(*CurrentSong, part - 1) + ")";
  return name;
}

} // namespace

std::string FormatTop5Score(int32_t score, bool dynamic) {
  return dynamic ? GroupThousands(score) : std::to_string(score);
}

// Keeps the theme's own show time, so each rebuild can start from it.
void TMenuTop5::Initialize() { FThemeShowAnimationTime = ElementDataOrig.ShowAnimationTime; }

TElement* TMenuTop5::Row(int32_t i) const {
  return GetElement("TopFivePlayer" + std::to_string(i));
}

void TMenuTop5::SetPlayersData() {
  // Both are reset before asking, so with no scores store or no song the list is built empty. The
  // parts stay 0 unless GetTop5 fills them.
  FPlayersCount = 0;
  FPlayersParts = {};
  if (Scores && CurrentSong) {
    const TSongHeader& h = CurrentSong->Header;
    // Returns how many of the five slots it filled; only that many entries of the three arrays are
    // read below.
    FPlayersCount = Scores->GetTop5(h.Artist, h.Title, h.Creator, DifficultySetting(),
                                    FPlayersProfileNums, FPlayersScores, &FPlayersParts);
  }
  BuildRows(FPlayersCount);
  const bool dynamic = DifficultySetting() == kDynamic;
  for (int32_t i = 0; i < FPlayersCount; ++i) {
    TElement* row = Row(i);
    // Rows that AddRow could not create are skipped.
    if (!row)
      continue;
    const int32_t q = FPlayersProfileNums[size_t(i)];
    SetUpRowAvatar(i, q);
    if (TMenuText* name = TextOf(*row, "TextName"))
      name->SetText(RowName(q, FPlayersParts[size_t(i)]));
    if (TMenuText* number = TextOf(*row, "TextNumber"))
      number->SetText(std::to_string(i + 1));
    if (TMenuText* score = TextOf(*row, "TextScore"))
      score->SetText(FormatTop5Score(FPlayersScores[size_t(i)], dynamic));
  }
}

void TMenuTop5::BuildRows(int32_t count) {
  // Rows are found by their type, so every row of the previous showing goes, whatever its name.
  RemoveElementByType(kRowType);
  FTextureStaticNumber.clear();
  // Resetting to the theme value stops the delays from piling up over showings. With three rows
  // the delays are 0.05, 0.10 and 0.15, so the list's show time is the theme's time plus 0.30.
  ElementData.ShowAnimationTime = ElementDataOrig.ShowAnimationTime = FThemeShowAnimationTime;
  for (int32_t i = 0; i < count; ++i)
    AddRow(i);
}

void TMenuTop5::AddRow(int32_t i) {
  if (!ElementFactory)
    return;
  std::unique_ptr<TElement> row =
      ElementFactory->CreateElementFromTheme("TopFiveTopFiveList1", "TopFiveTopFiveList");
  // The name follows the pattern that Row(i) looks up.
  row->ElementData.Name = row->ElementDataOrig.Name = "TopFivePlayer" + std::to_string(i);
  row->ElementData.Typ = row->ElementDataOrig.Typ = kRowType;
  // Both the live and the original position move, so the row stays in place when its data is
  // reset. Row 2 sits 100 below the template.
  row->ElementData.Y += kRowStep * float(i);
  row->ElementDataOrig.Y += kRowStep * float(i);
  // Row 0 already waits 0.05 and row 4 waits 0.25.
  const float delay = float(i + 1) * kRowDelay;
  // Every part of the row waits for its turn, the panel behind it too.
  for (auto& child : row->Elements) {
    child->ElementData.ShowAnimationDelay += delay;
    child->ElementDataOrig.ShowAnimationDelay += delay;
  }
  // The list's show animation has to last until the latest row has finished showing.
  ElementData.ShowAnimationTime += delay;
  ElementDataOrig.ShowAnimationTime += delay;
  // Hidden until the list is shown, which then shows the row in its turn.
  row->Hide(true);
  const TMenuStatic* box = BoxOf(*row);
  // An empty draw object stands in for a row without a box, so index i of the badge list always
  // matches row i.
  FTextureStaticNumber.push_back(box ? box->FDrawObject : TDrawObject{});
  AddElement(std::move(row));
}

void TMenuTop5::SetUpRowAvatar(int32_t i, int32_t profileNum) {
  TElement* row = Row(i);
  TMenuStatic* box = row ? BoxOf(*row) : nullptr;
  TMenuText* number = row ? TextOf(*row, "TextNumber") : nullptr;
  if (!box)
    return;
  // No profile list, or no avatar for this profile, leaves the file empty.
  const auto file = Profile ? Profile->AvatarPath(profileNum) : std::nullopt;
  TDrawObject picture;
  if (file && Texture)
    picture = Texture->GetDrawObject(file->string(), "plain", false, 0, 0);
  // An empty name means no picture was loaded: either there is no file, there is no texture
  // manager, or loading failed.
  if (picture.Name.empty()) {
    // The rank stands on the theme's badge.
    box->FDrawObject = FTextureStaticNumber[size_t(i)];
    box->ElementData.Display = true;
    if (number)
      number->ElementData.Display = number->ElementDataOrig.Display = true;
    return;
  }
  TDrawObject& d = box->FDrawObject;
  const TDrawObject& badge = FTextureStaticNumber[size_t(i)];
  d = picture;
  // The avatar takes the badge's width and height, so it fills exactly the badge's place.
  d.W = badge.W;
  d.WS = badge.WS;
  d.H = badge.H;
  d.ColR = d.ColG = d.ColB = 1;
  d.Int = d.Alpha = 1;
  // The picture is drawn as it is: no tint, fully opaque.
  for (TElementData* e : {&box->ElementData, &box->ElementDataOrig}) {
    e->ColR = e->ColG = e->ColB = 1;
    e->Int = e->Alpha = 1;
  }
  box->ElementData.Display = true;
  if (number) {
    // The rank number is hidden, because the avatar now stands where the badge was.
    number->ElementData.Display = number->ElementDataOrig.Display = false;
    number->ElementData.Visible = false;
  }
}

} // namespace vx
