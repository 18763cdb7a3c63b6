/*
 * Keeps the song browser's cover buttons, selection, scrolling, previews and information texts in
 * step with the categorised song list, for up to two screens. CreateButtons appends one hidden
 * cover button and one interaction per list entry after the screen's own, and records where they
 * start so that entry i maps to start plus i; RemoveButtons cuts them back to that start. The
 * selection methods move the screen's Inter, set the scroll target and call Refresh, or owe it
 * while FLocked during a batch of chessboard steps until EndBatch pays it. Model runs each frame:
 * it eases the scroll toward its target, loads the full cover after FFullCoverTime of rest and
 * opens the pending preview after FSongPreviewTime. The list of visible entries is cached against
 * the list's revision.
 */
#include "screens/browser/songs_display.h"

#include "audio/music.h"
#include "config/language.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/log.h"
#include "screens/shell/screen_loading.h"
#include "screens/browser/screen_song_browser.h"
#include "screens/browser/song_covers.h"
#include "screens/browser/songs_layout.h"
#include "songs/collation.h"
#include "songs/covers.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "theme/skin.h"
#include "ui/display.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

namespace vx {

TSongsDisplay* SongsDisplay = nullptr;

namespace layout = songs_layout;

namespace {

// Indexed by the list's sort order. UpdateStatusTexts appends the name to SING_SONG_SORTING_BY_ to
// form the translation key, and SortNext cycles through these six orders.
constexpr std::array<const char*, 6> kSortNames = {"EDITION", "GENRE", "LANGUAGE",
                                                   "FOLDER",  "TITLE", "ARTIST"};
// ReportLoading redraws the loading screen only for entries 0, 10, 20 and so on, so a large
// library does not redraw once per song.
constexpr int32_t kLoadingStep = 10;

// Without a language the key itself is shown.
std::string Translate(const std::string& key) { return Language ? Language->Translate(key) : key; }

TSong* EntryAt(int32_t index) { return CatSongs ? CatSongs->Entry(index) : nullptr; }

int32_t EntryCount() { return CatSongs ? CatSongs->GetSongCount() : 0; }

std::string DefaultCoverFile() { return Skin ? Skin->GetTextureFileName("SongCover") : ""; }

// A cover button made without loading its picture: the layout gives it a
// texture once it comes on screen.
std::unique_ptr<TMenuButton> MakeCoverButton(const std::string& picture) {
  // Each of X, SX and DX gets one value, and the same holds for Y, W and H. This places the hidden
  // button at -500,140 in a 10 by 10 box until the layout moves it.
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
  button->DrawObject.TexX2 = button->DrawObject.TexY2 = 1;
  // Model fades DrawObject2 in from this 0. Its alpha is twice the time past FFullCoverTime, so it
  // reaches 1 half a second later.
  button->DrawObject2.Alpha = 0;
  button->SetSelect(false);
  return button;
}

} // namespace

TSongsDisplay::TSongsDisplay() {
  // The -quorv switch halves the rest before the full cover shows.
  if (CommandLine && CommandLine->Settings.Quorv)
    FFullCoverTime = 0.4f;
}

TSongsDisplay::~TSongsDisplay() {
  // The screens may outlive this object in tests; they only lose their view.
  for (int32_t s = 0; s < 2; ++s)
    if (FFullCover[size_t(s)].Loaded)
      UnloadFullCover(s);
  FCoverTextures.Clear();
}

// Resets every per-screen record: arrangement, on-screen list, full cover, and shown sort and
// filter. This makes UpdateStatusTexts rewrite both texts on the next frame. A null screen is how
// Detach clears a slot, and invalid screen numbers are ignored.
void TSongsDisplay::Attach(int32_t screenNum, TScreenSongBrowser* screen) {
  if (!ValidScreen(screenNum))
    return;
  FScreens[size_t(screenNum)] = screen;
  FArrangement[size_t(screenNum)] = {};
  FOnScreen[size_t(screenNum)].clear();
  FFullCover[size_t(screenNum)] = {};
  FShownSort[size_t(screenNum)] = -1;
  FShownFilterValid[size_t(screenNum)] = false;
}

void TSongsDisplay::Detach(int32_t screenNum, const TScreenSongBrowser* screen) {
  // Only the screen that is attached may clear its slot, so a stale screen detaching late does not
  // cut off the one that replaced it.
  if (!ValidScreen(screenNum) || FScreens[size_t(screenNum)] != screen)
    return;
  Attach(screenNum, nullptr);
}

TScreenSongBrowser* TSongsDisplay::ScreenOf(int32_t screenNum) const {
  return ValidScreen(screenNum) ? FScreens[size_t(screenNum)] : nullptr;
}

bool TSongsDisplay::ChessDisplay() const { return Options && Options->Settings.SongDisplay == 1; }

// --- the visible entries -----------------------------------------------------

const std::vector<int32_t>& TSongsDisplay::VisibleEntries() {
  const uint64_t revision = CatSongs ? CatSongs->Revision() : 0;
  // A changed revision (0 when there is no list) rebuilds the cache. FRankOf maps each entry to
  // its position among the visible entries, or -1 when it is hidden. For example, visibility F,T,T
  // gives FVisible {1,2} and FRankOf {-1,0,1}.
  if (revision == FVisibleRevision)
    return FVisible;
  FVisibleRevision = revision;
  FVisible.clear();
  const int32_t count = EntryCount();
  FRankOf.assign(size_t(count), -1);
  for (int32_t i = 0; i < count; ++i)
    if (CatSongs->Entry(i)->Visible) {
      FRankOf[size_t(i)] = int32_t(FVisible.size());
      FVisible.push_back(i);
    }
  return FVisible;
}

int32_t TSongsDisplay::VisibleRank(int32_t catSongNum) {
  // Called for its side effect of bringing FRankOf up to date with the list.
  VisibleEntries();
  if (catSongNum < 0 || catSongNum >= int32_t(FRankOf.size()))
    return -1;
  return FRankOf[size_t(catSongNum)];
}

int32_t TSongsDisplay::VisibleCount() { return int32_t(VisibleEntries().size()); }

int32_t TSongsDisplay::SelectedEntry(int32_t screenNum) const {
  const TScreenSongBrowser* screen = ScreenOf(screenNum);
  // An Inter outside the list, such as the -1 of an empty list or an index left over from a longer
  // list, counts as no selection.
  if (!screen || screen->Inter < 0 || screen->Inter >= EntryCount())
    return -1;
  return screen->Inter;
}

// --- cover buttons -----------------------------------------------------------

int32_t TSongsDisplay::CoverInteraction(int32_t screenNum, int32_t catSongNum) const {
  const TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen || catSongNum < 0)
    return -1;
  // Cover interactions follow the screen's own ones. Entry 5 with FInteractionStart 12 is
  // interaction 17, and anything past the end gives -1.
  const int32_t i = FInteractionStart[size_t(screenNum)] + catSongNum;
  return i < int32_t(screen->Interactions.size()) ? i : -1;
}

TMenuButton* TSongsDisplay::CoverButton(int32_t screenNum, int32_t catSongNum) const {
  const TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen || catSongNum < 0)
    return nullptr;
  // Same mapping for buttons: entry i is button ButtonCoverStart plus i, or null past the end of
  // the list.
  const size_t i = size_t(ButtonCoverStart[size_t(screenNum)]) + size_t(catSongNum);
  return i < screen->Button.size() ? screen->Button[i].get() : nullptr;
}

const std::vector<int32_t>& TSongsDisplay::OnScreen(int32_t screenNum) const {
  // A static empty vector lets an invalid screen number still return a reference that stays valid.
  static const std::vector<int32_t> kNone;
  return ValidScreen(screenNum) ? FOnScreen[size_t(screenNum)] : kNone;
}

bool TSongsDisplay::FullCoverLoaded(int32_t screenNum) const {
  return ValidScreen(screenNum) && FFullCover[size_t(screenNum)].Loaded;
}

const std::string& TSongsDisplay::FullCoverPath(int32_t screenNum) const {
  static const std::string kNone;
  return ValidScreen(screenNum) ? FFullCover[size_t(screenNum)].Path : kNone;
}

void TSongsDisplay::ReportLoading(int32_t screenNum, int32_t index, int32_t count, bool force) {
  // Only the song screen reports, and only while the loading screen is the current one.
  if (screenNum != kScreenSong || !Display || !Screens || !Screens->ScreenLoading ||
      Display->Current() != Screens->ScreenLoading.get())
    return;
  if (!force && index % kLoadingStep != 0)
    return;
  auto* loading = dynamic_cast<TScreenLoading*>(Screens->ScreenLoading.get());
  if (!loading)
    return;
  loading->SetLoadingCoversText();
  // With force the bar shows full. Otherwise progress is index over count-1: entry 50 of 101 gives
  // 0.5, and a single-entry list divides by 1 instead of 0.
  loading->SetLoadingCoverProgress(force ? 1 : float(index) / float(std::max(count - 1, 1)));
  if (loading->DrawLoadingFrame)
    loading->DrawLoadingFrame();
}

void TSongsDisplay::CreateButtons(int32_t screenNum) {
  Log().Info("TSongsDisplay.CreateButtons begin, AScreenNum=" + std::to_string(screenNum));
  TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen)
    return;
  // Updates the cache's lookup before the loop's CoverExists calls.
  if (Covers)
    Covers->OptimizeList();
  Benchmark().Start("Create Buttons");
  const size_t s = size_t(screenNum);
  // Buttons left over from an earlier build would shift every cover.
  if (int32_t(screen->Button.size()) > ButtonCoverStart[s])
    RemoveButtons(screenNum);
  // These starts let CoverButton and CoverInteraction find entry i at start plus i later.
  ButtonCoverStart[s] = int32_t(screen->Button.size());
  FInteractionStart[s] = int32_t(screen->Interactions.size());
  const std::string defaultCover = DefaultCoverFile();
  FCoverTextures.SetDefaultCover(defaultCover);

  const int32_t count = EntryCount();
  screen->Button.reserve(screen->Button.size() + size_t(count));
  screen->Interactions.reserve(screen->Interactions.size() + size_t(count));
  int32_t added = 0;
  for (int32_t i = 0; i < count; ++i) {
    TSong& song = *CatSongs->Entry(i);
    // A cover the song names but that was not found is cleared from the header itself, so later
    // lookups see no cover.
    if (!song.Header.Cover.empty() && !song.Header2.CoverExists)
      song.Header.Cover.clear();
    std::string picture = song.Header.Cover.empty() ? "" : song.ResolveFile(song.Header.Cover);
    // Category entries (Main) never add to the cache, and a picture already cached is used as it
    // is.
    if (!picture.empty() && !song.Main && Covers && !Covers->CoverExists(picture)) {
      if (AddCoverToCache(picture, *Covers))
        ++added;
      else
        picture.clear(); // a picture that does not decode shows the default cover
    }
    if (picture.empty())
      picture = defaultCover;
    screen->Button.push_back(MakeCoverButton(picture));
    // Each cover gets an itButton interaction that names the button just pushed.
    screen->Interactions.push_back({itButton, int32_t(screen->Button.size()) - 1, -1, -1, -1, -1});
    ReportLoading(screenNum, i, count, false);
  }
  Benchmark().Stop("Create Buttons");
  ReportLoading(screenNum, count, count, true);
  // The cache is saved once, at the end, and only when this build added covers.
  if (added > 0 && Covers) {
    Covers->Save();
    // Covers added after the last bucketing would not be found by the
    // texture manager's lookups.
    Covers->OptimizeList();
  }
  // Focuses the first cover's interaction and restarts the rest timer for the full cover.
  screen->SetInteraction(FInteractionStart[s]);
  screen->CoverTime = 0;
  Log().Info("TSongsDisplay.CreateButtons end");
}

// Cuts the button list back to ButtonCoverStart, clamped in case the list is shorter than
// recorded. It drops every button interaction that points at or past that start, so only the
// screen's own buttons and interactions remain. The selection resets to entry 0.
void TSongsDisplay::RemoveButtons(int32_t screenNum) {
  TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen)
    return;
  const size_t s = size_t(screenNum);
  UnloadFullCover(screenNum);
  FOnScreen[s].clear();
  const int32_t start = std::clamp(ButtonCoverStart[s], 0, int32_t(screen->Button.size()));
  screen->Button.resize(size_t(start));
  std::erase_if(screen->Interactions,
                [start](const TInteract& it) { return it.Typ == itButton && it.Num >= start; });
  FInteractionStart[s] = int32_t(screen->Interactions.size());
  screen->SetInteraction(FInteractionStart[s]);
  screen->Inter = 0;
}

// --- selection ---------------------------------------------------------------

void TSongsDisplay::SelectCover(TScreenSongBrowser& screen, int32_t screenNum, int32_t catSongNum) {
  // Inter is set even when the entry has no interaction, so the selection follows the list while
  // the focus stays where it was.
  screen.Inter = catSongNum;
  const int32_t interaction = CoverInteraction(screenNum, catSongNum);
  if (interaction >= 0)
    screen.SetInteraction(interaction);
}

void TSongsDisplay::SetScreen(int32_t screenNum) {
  FScreenNum = screenNum;
  // Switching screens drops any preview still waiting for Model on the new screen. Only screens 0
  // and 1 have pending slots.
  if (screenNum == 0 || screenNum == 1)
    FPendingPreview[size_t(screenNum)] = -1;
}

void TSongsDisplay::RefreshOrOwe(int32_t screenNum) {
  // During a batch of chessboard steps the refresh is owed once and paid by EndBatch, instead of
  // once per step.
  if (FLocked)
    FNeedRefresh = true;
  else
    Refresh(screenNum);
}

// A category entry closes the music. A song entry closes the current audio and is recorded as
// pending, for Model to open once SongTime reaches FSongPreviewTime. Then the texts and the layout
// follow the new selection.
void TSongsDisplay::Refresh(int32_t screenNum) {
  if (Music)
    Music->PlayChange();
  const int32_t entry = SelectedEntry(screenNum);
  if (const TSong* song = EntryAt(entry); song && song->Main) {
    if (Music)
      Music->Close();
  } else if (entry >= 0) {
    // Opened when the selection rests (Model): the file, its seek and the
    // first decoding cost several milliseconds, and a held key steps
    // through many songs before one is listened to.
    if (Music)
      Music->Close();
    if (screenNum == 0 || screenNum == 1)
      FPendingPreview[size_t(screenNum)] = entry;
  }
  RebuildSongInformation(screenNum);
  if (ChessDisplay())
    KeepSelectedRowInView(screenNum);
  LayOut(screenNum);
}

void TSongsDisplay::EndBatch(int32_t screenNum) {
  FLocked = false;
  if (FNeedRefresh) {
    FNeedRefresh = false;
    Refresh(screenNum);
  }
}

// Wraps around both ends and skips hidden entries, trying at most count times so it ends even when
// nothing is visible.
void TSongsDisplay::StepOnce(TScreenSongBrowser& screen, int32_t screenNum, int32_t direction) {
  screen.CoverTime = 0;
  screen.SongTime = 0;
  UnloadFullCover(screenNum);
  const int32_t count = EntryCount();
  int32_t entry = std::clamp(screen.Inter, 0, count - 1);
  for (int32_t tries = 0; tries < count; ++tries) {
    // With count 5 and entry 4 going forward, ((4+1)%5+5)%5 gives 0. Going back from 0, adding
    // count gives 4 instead of -1.
    entry = ((entry + direction) % count + count) % count;
    if (CatSongs->Entry(entry)->Visible)
      break;
  }
  SelectCover(screen, screenNum, entry);
  const size_t s = size_t(screenNum);
  layout::StepTarget(SongTarget[s], SongCurrent[s], direction, VisibleCount());
}

void TSongsDisplay::SelectSongNextVisible(int32_t screenNum, bool reverse, bool tabOnly) {
  TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen || VisibleCount() == 0)
    return;
  const int32_t direction = reverse ? -1 : 1;
  // The options decide whether tabs are used; the list's own setting counts only when there are no
  // options.
  const bool tabs = Options ? Options->Settings.Tabs == 1 : CatSongs->UseTabs();
  // Tab-only stepping goes on until it reaches a category entry (Main), but only when tabs are on
  // and some of them are visible.
  const bool toTabs = tabOnly && tabs && CatSongs->GetVisibleTabsCount() > 0;
  // Bounded: one round of the list reaches every visible entry.
  for (int32_t steps = 0; steps < std::max(EntryCount(), 1); ++steps) {
    StepOnce(*screen, screenNum, direction);
    const TSong* reached = EntryAt(screen->Inter);
    if (!toTabs || !reached || reached->Main)
      break;
  }
  RefreshOrOwe(screenNum);
}

void TSongsDisplay::SelectSong(int32_t screenNum, int32_t catSongNum, bool immediately) {
  Log().Debug("TSongsDisplay.SelectSong (CatSongNum = " + std::to_string(catSongNum) + ")");
  TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen || catSongNum < 0 || catSongNum >= EntryCount())
    return;
  screen->CoverTime = 0;
  screen->SongTime = 0;
  UnloadFullCover(screenNum);
  SelectCover(*screen, screenNum, catSongNum);
  const size_t s = size_t(screenNum);
  // The scroll target is the entry's visible rank, not its list index.
  const int32_t rank = CatSongs->GetVisibleCoverIndexFromCoverIndex(catSongNum);
  layout::SetTarget(SongTarget[s], SongCurrent[s], rank, VisibleCount());
  // Immediately jumps the scroll to the target instead of letting Model ease it there.
  if (immediately)
    SongCurrent[s] = SongTarget[s];
  RefreshOrOwe(screenNum);
}

void TSongsDisplay::SelectSongRandom() {
  const std::vector<int32_t>& visible = VisibleEntries();
  if (visible.empty())
    return;
  // Seeded once from the system's random device and shared by all calls.
  static std::mt19937 random{std::random_device{}()};
  // Picks evenly among visible entries only, so a hidden song is never chosen.
  std::uniform_int_distribution<size_t> pick(0, visible.size() - 1);
  SelectSong(FScreenNum, visible[pick(random)], false);
}

void TSongsDisplay::KeepSelectedRowInView(int32_t screenNum) {
  const int32_t entry = SelectedEntry(screenNum);
  if (entry < 0)
    return;
  // A hidden selection (rank -1) is treated as rank 0.
  const int32_t rank = std::max(VisibleRank(entry), 0);
  FChessTopLine = layout::ChessTopLineFor(rank, ChessCountW, ChessCountH, FChessTopLine);
}

// A chessboard move is a run of single steps through the visible entries. The lock makes them
// share one Refresh at EndBatch, and a zero or negative step count does nothing.
void TSongsDisplay::ChessSteps(int32_t screenNum, int32_t steps, bool reverse) {
  TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen || steps <= 0)
    return;
  FLocked = true;
  for (int32_t i = 0; i < steps; ++i)
    SelectSongNextVisible(screenNum, reverse, false);
  EndBatch(screenNum);
}

namespace {
// The visible index of the selection, as the chessboard moves count it.
int32_t ChessIndex(const TScreenSongBrowser& screen) {
  return CatSongs ? CatSongs->GetVisibleCoverIndexFromCoverIndex(screen.Inter) : 0;
}
} // namespace

void TSongsDisplay::SelectChessUp(int32_t screenNum) {
  const TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen || !ChessDisplay())
    return;
  ChessSteps(screenNum, layout::ChessUpSteps(ChessIndex(*screen), ChessCountW), true);
}

void TSongsDisplay::SelectChessDown(int32_t screenNum) {
  const TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen || !ChessDisplay())
    return;
  ChessSteps(screenNum, layout::ChessDownSteps(ChessIndex(*screen), VisibleCount(), ChessCountW),
             false);
}

void TSongsDisplay::SelectChessPageUp(int32_t screenNum) {
  const TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen || !ChessDisplay())
    return;
  ChessSteps(screenNum, layout::ChessPageUpSteps(ChessIndex(*screen), ChessCountW, ChessCountH),
             true);
}

void TSongsDisplay::SelectChessPageDown(int32_t screenNum) {
  const TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen || !ChessDisplay())
    return;
  ChessSteps(
      screenNum,
      layout::ChessPageDownSteps(ChessIndex(*screen), VisibleCount(), ChessCountW, ChessCountH),
      false);
}

void TSongsDisplay::SelectChessHome(int32_t screenNum) {
  if (!ScreenOf(screenNum) || !ChessDisplay() || VisibleCount() == 0)
    return;
  FLocked = true;
  // Jumps straight to the first visible entry with the scroll set at once. The refresh that
  // SelectSong owes is paid by EndBatch.
  SelectSong(screenNum, VisibleEntries().front(), true);
  EndBatch(screenNum);
}

void TSongsDisplay::SelectChessEnd(int32_t screenNum) {
  if (!ScreenOf(screenNum) || !ChessDisplay() || VisibleCount() == 0)
    return;
  FLocked = true;
  // Same as Home, but for the last visible entry.
  SelectSong(screenNum, VisibleEntries().back(), true);
  EndBatch(screenNum);
}

// --- sorting and filtering ---------------------------------------------------

bool TSongsDisplay::SelectEntryIfVisible(TScreenSongBrowser& screen, int32_t screenNum,
                                         int32_t entry) {
  // A hidden entry (rank -1) is left unselected. A visible one is selected and the scroll snaps to
  // its rank without easing.
  const int32_t rank = VisibleRank(entry);
  if (rank < 0)
    return false;
  SelectCover(screen, screenNum, entry);
  screen.CoverTime = 0;
  SongTarget[size_t(screenNum)] = SongCurrent[size_t(screenNum)] = float(rank);
  return true;
}

// The songs' own objects outlive every rebuild of the list, so they keep a
// selection across a sort where the list's load ids (all 0) could not.
bool TSongsDisplay::SelectByIdentity(int32_t screenNum, const TSong* song, bool openCategories) {
  TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen || EntryCount() == 0)
    return false;
  const auto& entries = CatSongs->Entries();
  auto found = std::find(entries.begin(), entries.end(), song);
  // A null song, or one no longer in the list, falls back to entry 0.
  const int32_t entry = found == entries.end() ? 0 : int32_t(found - entries.begin());
  if (SelectEntryIfVisible(*screen, screenNum, entry))
    return true;
  if (!openCategories)
    return false;
  // Opens the category holding the entry and tries once more.
  CatSongs->ShowCategory(CatSongs->Entry(entry)->ParentCatNum);
  if (SelectEntryIfVisible(*screen, screenNum, entry))
    return true;
  Log().Info("TSongsDisplay.Sort: the selected song cannot be shown");
  return false;
}

void TSongsDisplay::Sort(int32_t screenNum, int32_t sortOrder) {
  if (!ScreenOf(screenNum) || !CatSongs || !Songs)
    return;
  // The selection is remembered by the song object, so SelectByIdentity can find it again in the
  // rebuilt list.
  const TSong* selected = EntryAt(SelectedEntry(screenNum));
  if (selected && selected->Main)
    selected = nullptr; // category entries do not survive the rebuild
  // Buttons are removed before the rebuild and created after it, since each button belongs to a
  // list position.
  RemoveButtons(screenNum);
  CatSongs->SetSortOrder(sortOrder);
  CatSongs->Rebuild(*Songs);
  CreateButtons(screenNum);
  if (Music)
    Music->Close();
  // After a sort the music is closed and no preview waits to be opened.
  FPendingPreview[size_t(screenNum)] = -1;
  SelectByIdentity(screenNum, selected, true);
  LayOut(screenNum);
}

void TSongsDisplay::SortNext(int32_t screenNum, bool reverse) {
  if (!ValidScreen(screenNum) || !CatSongs)
    return;
  // Changing the sort clears the screen's filter text.
  FilterStr[size_t(screenNum)].clear();
  // Adding 5 modulo 6 steps back by one. Going back from order 0 gives 5, and going forward from 5
  // gives 0.
  const int32_t order = (CatSongs->SortOrder() + (reverse ? 5 : 1)) % 6;
  Sort(screenNum, order);
  RebuildSongInformation(screenNum);
}

void TSongsDisplay::UpdateFilter(int32_t screenNum) {
  TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen || !CatSongs)
    return;
  const size_t s = size_t(screenNum);
  const TSong* selected = EntryAt(SelectedEntry(screenNum));
  // The rest timers are restored if the selection survives the filter, so its full cover and
  // preview do not start over.
  const float coverTime = screen->CoverTime;
  const float songTime = screen->SongTime;
  CatSongs->Filter(FilterStr[s]);
  if (selected && SelectByIdentity(screenNum, selected, false)) {
    screen->CoverTime = coverTime;
    screen->SongTime = songTime;
  } else {
    screen->CoverTime = 0;
    screen->SongTime = 0;
    UnloadFullCover(screenNum);
    // Otherwise the first visible entry is selected, when there is one, and its preview is opened
    // at once but not played.
    const int32_t first = CatSongs->VisibleFirst();
    if (first < EntryCount())
      SelectCover(*screen, screenNum, first);
    if (Music)
      Music->Close();
    FPendingPreview[s] = -1;
    LoadMP3Preview(screen->Inter);
  }
  // The scroll snaps to the selection's rank, or to 0 when it is hidden.
  const int32_t rank = std::max(VisibleRank(screen->Inter), 0);
  SongCurrent[s] = SongTarget[s] = float(rank);
  LayOut(screenNum);
  RebuildSongInformation(screenNum);
}

// --- information ---------------------------------------------------------------

void TSongsDisplay::RebuildSongInformation(int32_t screenNum) {
  TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen)
    return;
  const TSong* song = EntryAt(SelectedEntry(screenNum));
  // With no visible entry or no selection, the title shows the translated no-song text and the
  // other texts are blanked.
  if (VisibleCount() == 0 || !song) {
    screen->SetText(screen->TextArtist, "");
    screen->SetText(screen->TextTitle, Translate("SING_SONG_NO_SONG_FOUND"));
    screen->SetText(screen->TextNumber, "");
    screen->SetText(screen->TextYear, "");
    screen->SetStaticVisible(screen->StaticVideo, false);
    return;
  }
  screen->SetText(screen->TextArtist, song->Header.Artist);
  screen->SetText(screen->TextTitle, song->Header.Title);
  screen->SetText(screen->TextYear,
                  song->Header.Year != 0 ? "(" + std::to_string(song->Header.Year) + ")" : "");
  const int32_t entry = screen->Inter;
  if (song->Main) {
    const int32_t count = CatSongs->GetVisibleTabsCount();
    const int32_t rank = CatSongs->GetVisibleTabIndexFromCoverIndex(entry);
    // Categories are numbered among the visible tabs and songs among the visible songs. Rank 2 of
    // 10 shows as 3/10.
    screen->SetText(screen->TextNumber,
                    count > 0 ? std::to_string(rank + 1) + "/" + std::to_string(count) : "");
    screen->SetStaticVisible(screen->StaticHardDisk, false);
    screen->SetStaticVisible(screen->StaticLyrics, false);
    screen->SetStaticVisible(screen->StaticNotes, false);
    screen->SetStaticVisible(screen->StaticVideo, false);
    return;
  }
  const int32_t count = CatSongs->GetVisibleSongsCount();
  const int32_t rank = CatSongs->GetVisibleSongIndexFromCoverIndex(entry);
  screen->SetText(screen->TextNumber,
                  count > 0 ? std::to_string(rank + 1) + "/" + std::to_string(count) : "");
  screen->SetStaticVisible(screen->StaticHardDisk, song->Enabled);
  screen->SetStaticVisible(screen->StaticLyrics, song->Header.Lyrics);
  screen->SetStaticVisible(screen->StaticNotes, song->Header.Notes);
}

// Texts are set only when the sort order or the filter differs from what was last shown, so
// calling this every frame costs little. FShownFilterValid forces the first write even when the
// filter is empty.
void TSongsDisplay::UpdateStatusTexts(TScreenSongBrowser& screen, int32_t screenNum) {
  const size_t s = size_t(screenNum);
  const int32_t order = CatSongs ? CatSongs->SortOrder() : -1;
  if (order != FShownSort[s]) {
    FShownSort[s] = order;
    const bool known = order >= 0 && order < int32_t(kSortNames.size());
    screen.SetText(
        screen.TextSorting,
        known ? Translate(std::string("SING_SONG_SORTING_BY_") + kSortNames[size_t(order)]) : "");
  }
  if (!FShownFilterValid[s] || FShownFilter[s] != FilterStr[s]) {
    FShownFilterValid[s] = true;
    FShownFilter[s] = FilterStr[s];
    screen.SetText(screen.TextFilter, FilterStr[s].empty()
                                          ? ""
                                          : Translate("SING_SONG_SELECTION_FILTER") + ": " +
                                                UnicodeLower(FilterStr[s]));
  }
}

// --- animation -------------------------------------------------------------------

void TSongsDisplay::LayOut(int32_t screenNum) {
  if (ChessDisplay())
    SetScrollChess(screenNum);
  else
    SetScrollRoulette(screenNum);
}

void TSongsDisplay::Model(int32_t screenNum, float timeSkip) {
  TScreenSongBrowser* screen = ScreenOf(screenNum);
  if (!screen)
    return;
  const size_t s = size_t(screenNum);
  // The current scroll eases toward its target by this frame's time.
  SongCurrent[s] = layout::ApproachScroll(SongCurrent[s], SongTarget[s], timeSkip);
  const int32_t entry = SelectedEntry(screenNum);
  if (ChessDisplay()) {
    KeepSelectedRowInView(screenNum);
    SetScrollChess(screenNum);
    // In the chessboard the selected cover is marked as selected if it is not already.
    if (TMenuButton* button = CoverButton(screenNum, entry); button && !button->SelectBool)
      button->SetSelect(true);
  } else {
    SetScrollRoulette(screenNum);
  }

  // The full cover loads once, on the frame whose time crosses FFullCoverTime. With 0.4 and a
  // CoverTime of 0.35, a 0.1 frame loads it and later frames do not.
  if (screen->CoverTime < FFullCoverTime && screen->CoverTime + timeSkip >= FFullCoverTime &&
      entry >= 0)
    LoadFullCover(screenNum, entry);
  screen->CoverTime += timeSkip;
  if (TMenuButton* button = CoverButton(screenNum, entry))
    button->DrawObject2.Alpha = std::min(1.0f, 2 * (screen->CoverTime - FFullCoverTime));

  if (screen->SongTime < FSongPreviewTime && screen->SongTime + timeSkip >= FSongPreviewTime &&
      Music) {
    // The pending entry is taken and cleared so the preview opens only once. It opens only if it
    // is still the selected entry, and the music plays either way.
    const int32_t pending = std::exchange(FPendingPreview[s], -1);
    if (pending == entry && entry >= 0)
      LoadMP3(entry);
    Music->Play();
  }
  screen->SongTime += timeSkip;

  UpdateStatusTexts(*screen, screenNum);
}

} // namespace vx
