/*
 * Keeps one cover button per entry of the categorised song list, appended after the screen's own
 * buttons and interactions, and drives them from the model, which calls this view back as its
 * listener. CreateButtons builds the buttons, adding new thumbnails to the covers cache and
 * falling back to the skin's default cover. RemoveButtons cuts the screen back to
 * ButtonCoverStart. Update lays the covers out, fades in the selection's full cover, and refreshes
 * duet badges and status texts. The loaded full cover is recorded in FFullCover, so
 * UnloadFullCover can release its texture unless the small covers draw with the same texture.
 */
#include "screens/browser/song_browser_view.h"

#include "config/language.h"
#include "core/log.h"
#include "render/texture.h"
#include "screens/browser/duet_badge.h"
#include "screens/browser/song_covers.h"
#include "screens/sing/sing_duet.h"
#include "songs/collation.h"
#include "songs/covers.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "theme/skin.h"
#include "ui/screen.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace vx {

namespace {

// Indexed by the list's sort order: UpdateStatusTexts appends the name to a translation key, and
// an order outside 0..5 shows no sorting text.
constexpr std::array<const char*, 6> kSortNames = {"EDITION", "GENRE", "LANGUAGE",
                                                   "FOLDER",  "TITLE", "ARTIST"};
// Progress is reported only when the index is a multiple of this, e.g. entries 0, 10, 20, plus the
// final report.
constexpr int32_t kLoadingStep = 10;

// With no language loaded, the key itself is shown.
std::string Translate(const std::string& key) { return Language ? Language->Translate(key) : key; }

// With no categorised list there is no entry and the count is zero, so callers need no separate
// test.
TSong* EntryAt(int32_t index) { return CatSongs ? CatSongs->Entry(index) : nullptr; }

int32_t EntryCount() { return CatSongs ? CatSongs->GetSongCount() : 0; }

// A main (category) entry never counts as a duet, whatever its header says.
bool IsDuet(const TSong* song) {
  return song && !song->Main && (song->Header.Duet || song->IsDuet());
}

// The year and, on a duet, its parts: "(1999)  ·  Duet: Ann & Bo".
std::string DetailsLine(const TSong& song) {
  // A year of 1999 gives "(1999)". A year of 0 gives an empty start, so a duet's line then begins
  // with the duet text and no separator.
  std::string line = song.Header.Year != 0 ? "(" + std::to_string(song.Header.Year) + ")" : "";
  if (!IsDuet(&song))
    return line;
  return line + (line.empty() ? "" : "  \u00B7  ") + Translate("SONG_DUET") + ": " +
         DuetPartName(song, 0) + " & " + DuetPartName(song, 1);
}

// Empty when no skin is loaded.
std::string DefaultCoverFile() { return Skin ? Skin->GetTextureFileName("SongCover") : ""; }

// A cover button made without loading its picture: the layout gives it a
// texture once it comes on screen.
std::unique_ptr<TMenuButton> MakeCoverButton(const std::string& picture) {
  // The button starts hidden at x -500. The layout sets its real place and visibility only when
  // its entry comes on screen.
  TThemeButton record;
  record.Tex = picture;
  record.Typ = "plain";
  record.X = record.SX = record.DX = -500;
  record.Y = record.SY = record.DY = 140;
  record.W = record.SW = record.DW = 10;
  record.H = record.SH = record.DH = 10;
  record.Visible = false;
  auto button = std::make_unique<TMenuButton>();
  button->FThemeButton = std::move(record);
  button->DrawObject.Name = picture;
  // Texture coordinates span the whole picture.
  button->DrawObject.TexX2 = button->DrawObject.TexY2 = 1;
  // The second picture, used for the full cover, starts fully transparent.
  button->DrawObject2.Alpha = 0;
  button->SetSelect(false);
  return button;
}

} // namespace

TSongBrowserView::TSongBrowserView(TScreen& screen, TSongBrowserElements& elements,
                                   TSongBrowserModel& model, TCoverTextures& textures)
    : FScreen(screen), FElements(elements), FModel(model), FCoverTextures(textures) {
  // From here on the model calls SelectionMoved, Changed, CoverDropped, ListRebuilding and
  // ListRebuilt on this view.
  FModel.SetListener(this);
}

TSongBrowserView::~TSongBrowserView() {
  // Detaches first, so the model cannot call back into a view being destroyed.
  FModel.SetListener(nullptr);
  if (FFullCover.Loaded)
    UnloadFullCover();
}

// --- cover buttons -----------------------------------------------------------

int32_t TSongBrowserView::CoverInteraction(int32_t catSongNum) const {
  // CreateButtons appends one interaction per entry in entry order, so entry i maps to
  // FInteractionStart + i. For example, a start of 7 and entry 3 give 10; past the end the result
  // is -1.
  if (catSongNum < 0)
    return -1;
  const int32_t i = FInteractionStart + catSongNum;
  return i < int32_t(FScreen.Interactions.size()) ? i : -1;
}

TMenuButton* TSongBrowserView::CoverButton(int32_t catSongNum) const {
  if (catSongNum < 0)
    return nullptr;
  // Entry i's button sits at ButtonCoverStart + i, by the same append order as the interactions.
  const size_t i = size_t(ButtonCoverStart) + size_t(catSongNum);
  return i < FScreen.Button.size() ? FScreen.Button[i].get() : nullptr;
}

void TSongBrowserView::ReportLoading(int32_t index, int32_t count, bool done) {
  if (!LoadingProgress || (!done && index % kLoadingStep != 0))
    return;
  // For 101 entries, index 50 reports 50/100 = 0.5. The max(...,1) keeps the divisor at least 1
  // when there are zero or one entries.
  LoadingProgress(done ? 1 : float(index) / float(std::max(count - 1, 1)));
}

void TSongBrowserView::CreateButtons() {
  Log().Info("TSongBrowserView.CreateButtons begin");
  // Bucketing the cache first lets CoverExists find the covers it already holds.
  if (Covers)
    Covers->OptimizeList();
  Benchmark().Start("Create Buttons");
  // Buttons left over from an earlier build would shift every cover.
  if (int32_t(FScreen.Button.size()) > ButtonCoverStart)
    RemoveButtons();
  // Taken after any removal, so the covers start right after the screen's own buttons and
  // interactions.
  ButtonCoverStart = int32_t(FScreen.Button.size());
  FInteractionStart = int32_t(FScreen.Interactions.size());
  const std::string defaultCover = DefaultCoverFile();
  // The texture manager learns the default cover, which UnloadFullCover later treats as shared.
  FCoverTextures.SetDefaultCover(defaultCover);

  const int32_t count = EntryCount();
  FScreen.Button.reserve(FScreen.Button.size() + size_t(count));
  FScreen.Interactions.reserve(FScreen.Interactions.size() + size_t(count));
  int32_t added = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Dereferencing is sound here because count is nonzero only when CatSongs exists.
    TSong& song = *CatSongs->Entry(i);
    // A cover named in the header but not found on disk is dropped, so the entry shows the default
    // cover.
    if (!song.Header.Cover.empty() && !song.Header2.CoverExists)
      song.Header.Cover.clear();
    std::string picture = song.Header.Cover.empty() ? "" : song.ResolveFile(song.Header.Cover);
    // Category entries and pictures already cached are not decoded. Only a newly added cover
    // counts towards the save below.
    if (!picture.empty() && !song.Main && Covers && !Covers->CoverExists(picture)) {
      if (AddCoverToCache(picture, *Covers))
        ++added;
      else
        picture.clear(); // a picture that does not decode shows the default cover
    }
    if (picture.empty())
      picture = defaultCover;
    FScreen.Button.push_back(MakeCoverButton(picture));
    // The interaction points at the button just appended.
    FScreen.Interactions.push_back({itButton, int32_t(FScreen.Button.size()) - 1, -1, -1, -1, -1});
    ReportLoading(i, count, false);
  }
  Benchmark().Stop("Create Buttons");
  // The final report is always a share of 1, whatever the last in-loop report was.
  ReportLoading(count, count, true);
  if (added > 0 && Covers) {
    Covers->Save();
    // Covers added after the last bucketing would not be found by the
    // texture manager's lookups.
    Covers->OptimizeList();
  }
  // The first cover's interaction becomes current.
  FScreen.SetInteraction(FInteractionStart);
  FModel.CoverTime = 0;
  Log().Info("TSongBrowserView.CreateButtons end");
}

void TSongBrowserView::RemoveButtons() {
  // Runs before the buttons are cut, so the full cover's button can still be found and cleared.
  UnloadFullCover();
  FOnScreen.clear();
  // Clamped so a start beyond the current button count cannot grow the vector.
  const int32_t start = std::clamp(ButtonCoverStart, 0, int32_t(FScreen.Button.size()));
  FScreen.Button.resize(size_t(start));
  // Only button interactions pointing at removed buttons go; the screen's own interactions stay.
  std::erase_if(FScreen.Interactions,
                [start](const TInteract& it) { return it.Typ == itButton && it.Num >= start; });
  // The next CreateButtons appends after the interactions that remain.
  FInteractionStart = int32_t(FScreen.Interactions.size());
  FScreen.SetInteraction(FInteractionStart);
  // The model's selection referred to entries whose buttons no longer exist.
  FModel.ForgetSelection();
}

// --- following the model -------------------------------------------------------

void TSongBrowserView::SelectionMoved(int32_t entry) {
  // An entry without an interaction, such as -1, leaves the current interaction as it is.
  const int32_t interaction = CoverInteraction(entry);
  if (interaction >= 0)
    FScreen.SetInteraction(interaction);
}

void TSongBrowserView::Changed(bool information) {
  if (information)
    RebuildSongInformation();
  LayOut();
}

void TSongBrowserView::LayOut() {
  if (TSongBrowserModel::ChessDisplay())
    SetScrollChess();
  else
    SetScrollRoulette();
}

void TSongBrowserView::Update() {
  // The entry is read before the layout runs.
  const int32_t entry = FModel.SelectedEntry();
  LayOut();
  // On the chessboard, selecting a button makes it move towards its enlarged selected look. It is
  // set only when not already selected.
  if (TSongBrowserModel::ChessDisplay())
    if (TMenuButton* button = CoverButton(entry); button && !button->SelectBool)
      button->SetSelect(true);
  if (FModel.TakeFullCoverDue() && entry >= 0)
    LoadFullCover(entry);
  if (TMenuButton* button = CoverButton(entry))
    button->DrawObject2.Alpha = std::min(1.0f, 2 * (FModel.CoverTime - FModel.FFullCoverTime));
  PlaceDuetBadges();
  UpdateStatusTexts();
}

void TSongBrowserView::PlaceDuetBadges() {
  // Only the covers the last layout showed are touched, not the whole library.
  for (int32_t entry : FOnScreen)
    if (TMenuButton* button = CoverButton(entry))
      ShowDuetBadge(*button, IsDuet(EntryAt(entry)));
  // The chessboard's single large cover shows the selection's.
  const int32_t single = FElements.ButtonCover;
  // The single cover is touched only when the theme has it, i.e. its index is within the buttons.
  if (single >= 0 && size_t(single) < FScreen.Button.size())
    ShowDuetBadge(*FScreen.Button[size_t(single)],
                  TSongBrowserModel::ChessDisplay() && IsDuet(EntryAt(FModel.SelectedEntry())));
}

// --- information ---------------------------------------------------------------

void TSongBrowserView::RebuildSongInformation() {
  TScreen& screen = FScreen;
  const TSongBrowserElements& e = FElements;
  const int32_t entry = FModel.SelectedEntry();
  const TSong* song = EntryAt(entry);
  // An empty list or a missing selection shows the "no song found" title and clears the artist,
  // number and year.
  if (FModel.VisibleCount() == 0 || !song) {
    screen.SetText(e.TextArtist, "");
    screen.SetText(e.TextTitle, Translate("SING_SONG_NO_SONG_FOUND"));
    screen.SetText(e.TextNumber, "");
    screen.SetText(e.TextYear, "");
    screen.SetStaticVisible(e.StaticVideo, false);
    return;
  }
  screen.SetText(e.TextArtist, song->Header.Artist);
  screen.SetText(e.TextTitle, song->Header.Title);
  screen.SetText(e.TextYear, DetailsLine(*song));
  // Category entries are numbered among the visible tabs, songs among the visible songs. Rank 0 of
  // 12 shows "1/12"; a count of 0 shows nothing.
  if (song->Main) {
    const int32_t count = CatSongs->GetVisibleTabsCount();
    const int32_t rank = CatSongs->GetVisibleTabIndexFromCoverIndex(entry);
    screen.SetText(e.TextNumber,
                   count > 0 ? std::to_string(rank + 1) + "/" + std::to_string(count) : "");
    screen.SetStaticVisible(e.StaticHardDisk, false);
    screen.SetStaticVisible(e.StaticLyrics, false);
    screen.SetStaticVisible(e.StaticNotes, false);
    screen.SetStaticVisible(e.StaticVideo, false);
    return;
  }
  const int32_t count = CatSongs->GetVisibleSongsCount();
  const int32_t rank = CatSongs->GetVisibleSongIndexFromCoverIndex(entry);
  screen.SetText(e.TextNumber,
                 count > 0 ? std::to_string(rank + 1) + "/" + std::to_string(count) : "");
  screen.SetStaticVisible(e.StaticHardDisk, song->Enabled);
  screen.SetStaticVisible(e.StaticLyrics, song->Header.Lyrics);
  screen.SetStaticVisible(e.StaticNotes, song->Header.Notes);
}

void TSongBrowserView::UpdateStatusTexts() {
  // With no list the order is -1, the same as FShownSort's starting value, so no sorting text is
  // set.
  const int32_t order = CatSongs ? CatSongs->SortOrder() : -1;
  if (order != FShownSort) {
    FShownSort = order;
    const bool known = order >= 0 && order < int32_t(kSortNames.size());
    FScreen.SetText(
        FElements.TextSorting,
        known ? Translate(std::string("SING_SONG_SORTING_BY_") + kSortNames[size_t(order)]) : "");
  }
  const std::string& filter = FModel.FilterStr;
  // The valid flag forces the first update even for an empty filter, because FShownFilter also
  // starts empty.
  if (!FShownFilterValid || FShownFilter != filter) {
    FShownFilterValid = true;
    FShownFilter = filter;
    FScreen.SetText(FElements.TextFilter, filter.empty() ? ""
                                                         : Translate("SING_SONG_SELECTION_FILTER") +
                                                               ": " + UnicodeLower(filter));
  }
}

// --- full cover ------------------------------------------------------------------

void TSongBrowserView::LoadFullCover(int32_t catSongNum) {
  Log().Debug("TSongBrowserView.LoadFullCover");
  TMenuButton* button = CoverButton(catSongNum);
  // Without a button nothing changes, and an earlier full cover stays loaded.
  if (!button)
    return;
  // Only one full cover is held at a time.
  if (FFullCover.Loaded)
    UnloadFullCover();
  const std::string& picture = button->FThemeButton.Tex;
  // The small picture stays fully opaque underneath while the full one fades in.
  button->DrawObject.Alpha = 1;
  if (Texture && !picture.empty()) {
    // The full-size texture comes from the texture manager. Without a manager or a picture, the
    // small picture's object is copied instead, marked as not from the cache.
    button->DrawObject2 = Texture->GetDrawObject(picture, "plain", false, 0, -1);
  } else {
    button->DrawObject2 = button->DrawObject;
    button->DrawObject2.Name = picture;
    button->DrawObject2.FromCache = false;
  }
  // The full cover starts invisible; Update raises its alpha.
  button->DrawObject2.Alpha = 0;
  // A second picture is what makes the button draw it over the first.
  button->FThemeButton.Tex2 = picture;
  // Recorded apart from the alphas, so UnloadFullCover releases it whatever the fade did.
  FFullCover = {true, catSongNum, picture};
}

void TSongBrowserView::ClearFullCover(TMenuButton& button) {
  // Returns the button to showing the small cover only.
  button.DrawObject.Alpha = 1;
  button.DrawObject2.Alpha = 0;
  button.DrawObject2.Name.clear();
  button.FThemeButton.Tex2.clear();
}

void TSongBrowserView::UnloadFullCover() {
  Log().Debug("TSongBrowserView.UnloadFullCover");
  if (FFullCover.Loaded) {
    // The default cover and a cover the cache lacks are the very textures
    // the small covers draw with: those stay.
    const std::string& path = FFullCover.Path;
    // A texture shared with the small covers is kept; any other loaded texture for the path is
    // removed.
    const bool shared = path == FCoverTextures.DefaultCover() || FCoverTextures.HoldsFromFile(path);
    if (Texture && !shared && !path.empty())
      if (TTextureEntry* entry = Texture->FindTextureEntry(path, false))
        Texture->RemoveTexture(entry);
    // The button the full cover was loaded on is cleared, even if the selection has moved since.
    if (TMenuButton* button = CoverButton(FFullCover.Entry))
      ClearFullCover(*button);
    FFullCover = {};
  }
  // The selection's button is cleared too, even when no full cover is recorded.
  if (TMenuButton* button = CoverButton(FModel.SelectedEntry()))
    ClearFullCover(*button);
}

} // namespace vx
