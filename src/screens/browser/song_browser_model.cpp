/*
 * Keeps the browser's state over the global categorised list CatSongs, drawing nothing itself.
 * Every selection change goes through SelectCover, which tells the listener. Moves reset CoverTime
 * and SongTime and drop the full cover. Refresh then runs at once, or is owed while FLocked
 * batches many chessboard steps, and EndBatch runs it a single time. Audio is deferred: Refresh
 * closes the music and records FPendingPreview, and Step opens that preview only once SongTime
 * crosses FSongPreviewTime. It also raises the full-cover flag that TakeFullCoverDue reads.
 * Visible ranks are cached per list revision. The class also serves as the jukebox's TPlaylist.
 */
#include "screens/browser/song_browser_model.h"

#include "screens/phones/companion_panel.h"

#include "audio/music.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/log.h"
#include "screens/browser/song_preview.h"
#include "screens/browser/songs_layout.h"
#include "songs/song.h"
#include "songs/songs.h"

#include <algorithm>
#include <random>
#include <utility>

namespace vx {

namespace layout = songs_layout;

namespace {

// Without CatSongs, EntryAt gives null and the count is 0, so the selection code sees an empty
// list.
TSong* EntryAt(int32_t index) { return CatSongs ? CatSongs->Entry(index) : nullptr; }

int32_t EntryCount() { return CatSongs ? CatSongs->GetSongCount() : 0; }

} // namespace

TSongBrowserModel::TSongBrowserModel() {
  // The -quorv switch halves the rest before the full cover shows.
  if (CommandLine && CommandLine->Settings.Quorv)
    FFullCoverTime = 0.4f;
}

// The chessboard is used when SongDisplay is 1; without Options the carousel is used.
bool TSongBrowserModel::ChessDisplay() { return Options && Options->Settings.SongDisplay == 1; }

int32_t TSongBrowserModel::SelectedEntry() const {
  // FSelected can point past a list that has shrunk; this accessor turns such a stale value into
  // -1.
  return FSelected >= 0 && FSelected < EntryCount() ? FSelected : -1;
}

void TSongBrowserModel::DropCover() {
  if (FListener)
    FListener->CoverDropped();
}

void TSongBrowserModel::Changed(bool information) {
  if (FListener)
    FListener->Changed(information);
}

// --- the visible entries -----------------------------------------------------

const std::vector<int32_t>& TSongBrowserModel::VisibleEntries() {
  // The cache starts at all-ones and is keyed on revision 0 when there is no list, so the first
  // call always builds. Example: five entries with 1 and 3 hidden give FVisible {0,2,4} and
  // FRankOf {0,-1,1,-1,2}.
  const uint64_t revision = CatSongs ? CatSongs->Revision() : 0;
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

int32_t TSongBrowserModel::VisibleRank(int32_t catSongNum) {
  // Called only so that FRankOf matches the current revision.
  VisibleEntries();
  if (catSongNum < 0 || catSongNum >= int32_t(FRankOf.size()))
    return -1;
  return FRankOf[size_t(catSongNum)];
}

// --- selection ---------------------------------------------------------------

void TSongBrowserModel::SelectCover(int32_t catSongNum) {
  FSelected = catSongNum;
  if (FListener)
    FListener->SelectionMoved(catSongNum);
}

void TSongBrowserModel::RefreshOrOwe() {
  // While a batch is locked, only the debt is noted; EndBatch pays it once.
  if (FLocked)
    FNeedRefresh = true;
  else
    Refresh();
}

void TSongBrowserModel::Refresh() {
  if (Music)
    Music->PlayChange();
  const int32_t entry = SelectedEntry();
  // A category entry (Main) closes the music and owes no preview.
  if (const TSong* song = EntryAt(entry); song && song->Main) {
    if (Music)
      Music->Close();
  } else if (entry >= 0) {
    // Opened when the selection rests (Step): the file, its seek and the
    // first decoding cost several milliseconds, and a held key steps
    // through many songs before one is listened to.
    if (Music)
      Music->Close();
    FPendingPreview = entry;
  }
  if (ChessDisplay())
    KeepSelectedRowInView();
  Changed(true);
}

void TSongBrowserModel::EndBatch() {
  // The lock is cleared before Refresh so the refresh runs instead of being owed again.
  FLocked = false;
  if (FNeedRefresh) {
    FNeedRefresh = false;
    Refresh();
  }
}

void TSongBrowserModel::StepOnce(int32_t direction) {
  CoverTime = 0;
  SongTime = 0;
  DropCover();
  const int32_t count = EntryCount();
  // Wrap-around example: count 5, entry 0, direction -1 gives ((0-1)%5+5)%5 = 4. At most count
  // tries are made, skipping hidden entries.
  int32_t entry = std::clamp(FSelected, 0, count - 1);
  for (int32_t tries = 0; tries < count; ++tries) {
    entry = ((entry + direction) % count + count) % count;
    if (CatSongs->Entry(entry)->Visible)
      break;
  }
  SelectCover(entry);
  // The carousel target moves one rank, relative to where it currently is.
  layout::StepTarget(SongTarget, SongCurrent, direction, VisibleCount());
}

void TSongBrowserModel::SelectSongNextVisible(bool reverse, bool tabOnly) {
  if (VisibleCount() == 0)
    return;
  const int32_t direction = reverse ? -1 : 1;
  const bool tabs = Options ? Options->Settings.Tabs == 1 : CatSongs->UseTabs();
  // With tabOnly and tabs shown, stepping continues past songs until a category entry is reached.
  const bool toTabs = tabOnly && tabs && CatSongs->GetVisibleTabsCount() > 0;
  // Bounded: one round of the list reaches every visible entry.
  for (int32_t steps = 0; steps < std::max(EntryCount(), 1); ++steps) {
    StepOnce(direction);
    const TSong* reached = EntryAt(FSelected);
    if (!toTabs || !reached || reached->Main)
      break;
  }
  RefreshOrOwe();
}

void TSongBrowserModel::SelectSong(int32_t catSongNum, bool immediately) {
  Log().Debug("TSongBrowserModel.SelectSong (CatSongNum = " + std::to_string(catSongNum) + ")");
  // Out-of-range numbers, including any number when the list is empty, are ignored.
  if (catSongNum < 0 || catSongNum >= EntryCount())
    return;
  CoverTime = 0;
  SongTime = 0;
  DropCover();
  SelectCover(catSongNum);
  const int32_t rank = CatSongs->GetVisibleCoverIndexFromCoverIndex(catSongNum);
  layout::SetTarget(SongTarget, SongCurrent, rank, VisibleCount());
  // When immediately is set, the scroll jumps instead of gliding to the target.
  if (immediately)
    SongCurrent = SongTarget;
  RefreshOrOwe();
}

void TSongBrowserModel::SelectSongRandom() {
  const std::vector<int32_t>& visible = VisibleEntries();
  if (visible.empty())
    return;
  // A single generator is seeded once and shared by every call.
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, visible.size() - 1);
  SelectSong(visible[pick(random)], false);
}

void TSongBrowserModel::ToggleCategory() {
  if (!CatSongs || SelectedEntry() < 0)
    return;
  // Opening or closing a category shows or hides the entries before it too;
  // the scroll position follows the entry's new place so it stays in front.
  const int32_t before = CatSongs->GetVisibleCoverIndexFromCoverIndex(FSelected);
  CatSongs->ClickCategoryButton(FSelected);
  const int32_t shift = CatSongs->GetVisibleCoverIndexFromCoverIndex(FSelected) - before;
  SongCurrent += float(shift);
  SongTarget += float(shift);
  Changed(false);
}

// --- the chessboard ----------------------------------------------------------

void TSongBrowserModel::KeepSelectedRowInView() {
  const int32_t entry = SelectedEntry();
  if (entry < 0)
    return;
  // A hidden selection is treated as rank 0, which keeps the top row at the start.
  const int32_t rank = std::max(VisibleRank(entry), 0);
  FChessTopLine = layout::ChessTopLineFor(rank, ChessCountW, ChessCountH, FChessTopLine);
}

void TSongBrowserModel::ChessSteps(int32_t steps, bool reverse) {
  if (steps <= 0)
    return;
  // Every step's refresh is owed while locked, so a multi-row move costs one Refresh, one
  // PlayChange and one pending preview.
  FLocked = true;
  for (int32_t i = 0; i < steps; ++i)
    SelectSongNextVisible(reverse, false);
  EndBatch();
}

// The visible index of the selection, as the chessboard moves count it.
int32_t TSongBrowserModel::ChessIndex() const {
  return CatSongs ? CatSongs->GetVisibleCoverIndexFromCoverIndex(FSelected) : 0;
}

void TSongBrowserModel::SelectChessUp() {
  if (ChessDisplay())
    ChessSteps(layout::ChessUpSteps(ChessIndex(), ChessCountW), true);
}

void TSongBrowserModel::SelectChessDown() {
  if (ChessDisplay())
    ChessSteps(layout::ChessDownSteps(ChessIndex(), VisibleCount(), ChessCountW), false);
}

void TSongBrowserModel::SelectChessPageUp() {
  if (ChessDisplay())
    ChessSteps(layout::ChessPageUpSteps(ChessIndex(), ChessCountW, ChessCountH), true);
}

void TSongBrowserModel::SelectChessPageDown() {
  if (ChessDisplay())
    ChessSteps(layout::ChessPageDownSteps(ChessIndex(), VisibleCount(), ChessCountW, ChessCountH),
               false);
}

void TSongBrowserModel::SelectChessHome() {
  if (!ChessDisplay() || VisibleCount() == 0)
    return;
  FLocked = true;
  // Home jumps straight to the first visible entry, with no gliding.
  SelectSong(VisibleEntries().front(), true);
  EndBatch();
}

void TSongBrowserModel::SelectChessEnd() {
  if (!ChessDisplay() || VisibleCount() == 0)
    return;
  FLocked = true;
  SelectSong(VisibleEntries().back(), true);
  EndBatch();
}

// --- sorting and filtering ---------------------------------------------------

bool TSongBrowserModel::SelectEntryIfVisible(int32_t entry) {
  const int32_t rank = VisibleRank(entry);
  if (rank < 0)
    return false;
  SelectCover(entry);
  CoverTime = 0;
  // Both scroll values are set to the rank, so the view jumps to it.
  SongTarget = SongCurrent = float(rank);
  return true;
}

// The songs' own objects outlive every rebuild of the list, so they keep a
// selection across a sort where the list's load ids (all 0) could not.
bool TSongBrowserModel::SelectByIdentity(const TSong* song, bool openCategories) {
  if (EntryCount() == 0)
    return false;
  const auto& entries = CatSongs->Entries();
  auto found = std::find(entries.begin(), entries.end(), song);
  // A song that is not found (or is null) falls back to entry 0.
  const int32_t entry = found == entries.end() ? 0 : int32_t(found - entries.begin());
  if (SelectEntryIfVisible(entry))
    return true;
  if (!openCategories)
    return false;
  // On failure the entry's parent category is opened, then the selection is tried once more.
  CatSongs->ShowCategory(CatSongs->Entry(entry)->ParentCatNum);
  if (SelectEntryIfVisible(entry))
    return true;
  Log().Info("TSongBrowserModel.Sort: the selected song cannot be shown");
  return false;
}

void TSongBrowserModel::Sort(int32_t sortOrder) {
  if (!CatSongs || !Songs)
    return;
  const TSong* selected = EntryAt(SelectedEntry());
  if (selected && selected->Main)
    selected = nullptr; // category entries do not survive the rebuild
  // The listener swaps cover buttons around the rebuild, so the old list's buttons go before the
  // new list exists.
  if (FListener)
    FListener->ListRebuilding();
  CatSongs->SetSortOrder(sortOrder);
  CatSongs->Rebuild(*Songs);
  if (FListener)
    FListener->ListRebuilt();
  if (Music)
    Music->Close();
  // The music was just closed, so any owed preview is dropped too.
  FPendingPreview = -1;
  SelectByIdentity(selected, true);
  Changed(false);
}

void TSongBrowserModel::SortNext(bool reverse) {
  if (!CatSongs)
    return;
  FilterStr.clear();
  // Six sort orders cycle; adding 5 steps back one, so from order 0 reverse gives 5.
  const int32_t order = (CatSongs->SortOrder() + (reverse ? 5 : 1)) % 6;
  Sort(order);
  Changed(true);
}

void TSongBrowserModel::UpdateFilter() {
  if (!CatSongs)
    return;
  const TSong* selected = EntryAt(SelectedEntry());
  // The timers are saved so that a selection surviving the filter keeps its cover and preview
  // timing.
  const float coverTime = CoverTime;
  const float songTime = SongTime;
  CatSongs->Filter(FilterStr);
  if (selected && SelectByIdentity(selected, false)) {
    CoverTime = coverTime;
    SongTime = songTime;
  } else {
    CoverTime = 0;
    SongTime = 0;
    DropCover();
    const int32_t first = CatSongs->VisibleFirst();
    // The first visible entry is selected only when it lies within the list.
    if (first < EntryCount())
      SelectCover(first);
    if (Music)
      Music->Close();
    FPendingPreview = -1;
    LoadMP3Preview(FSelected);
  }
  // The scroll jumps to the selection's rank, with 0 for a hidden one.
  const int32_t rank = std::max(VisibleRank(FSelected), 0);
  SongCurrent = SongTarget = float(rank);
  Changed(true);
}

// --- time ----------------------------------------------------------------------

void TSongBrowserModel::Step(float seconds) {
  SongCurrent = layout::ApproachScroll(SongCurrent, SongTarget, seconds);
  if (ChessDisplay())
    KeepSelectedRowInView();
  const int32_t entry = SelectedEntry();
  // Only the step that crosses the threshold raises the flag. Example: a 0.8 s threshold,
  // CoverTime 0.75 and a 0.1 s step make it due once.
  if (CoverTime < FFullCoverTime && CoverTime + seconds >= FFullCoverTime && entry >= 0)
    FFullCoverDue = true;
  CoverTime += seconds;
  if (SongTime < FSongPreviewTime && SongTime + seconds >= FSongPreviewTime && Music) {
    // The owed preview is taken once and opened only if it is still the selected entry; Play runs
    // either way.
    const int32_t pending = std::exchange(FPendingPreview, -1);
    if (pending == entry && entry >= 0)
      LoadMP3(entry);
    Music->Play();
  }
  SongTime += seconds;
}

bool TSongBrowserModel::TakeFullCoverDue() { return std::exchange(FFullCoverDue, false); }

// --- the jukebox's playlist ----------------------------------------------------

int32_t TSongBrowserModel::SongCount() const {
  return CatSongs ? CatSongs->GetVisibleSongsCount() : 0;
}

// The jukebox plays the phones' queue first: its front entry, while the
// library has its song.
bool TSongBrowserModel::AdvanceToQueued() {
  TCompanionPanel* panel = CompanionPanel();
  // Without a phone panel, a queue or a list, the normal order is used.
  if (!panel || !panel->Queue || !CatSongs)
    return false;
  TSongQueue& queue = *panel->Queue;
  const int32_t index = FrontQueuedEntry(queue, CatSongs->Entries());
  if (index < 0)
    return false;
  CatSongs->Selected = index;
  // The queue's front is consumed only after the library is found to hold its song.
  panel->NowPlaying = queue.TakeFront();
  Log().Info("TSongBrowserModel: the jukebox plays the queue's " + panel->NowPlaying->SongFile);
  LoadMP3(CatSongs->Selected);
  return true;
}

void TSongBrowserModel::Advance(bool forward) {
  if (!CatSongs)
    return;
  if (forward && AdvanceToQueued())
    return;
  if (forward)
    CatSongs->SelectNextVisibleSong();
  else
    CatSongs->SelectPreviousVisibleSong();
  LoadMP3(CatSongs->Selected);
}

void TSongBrowserModel::Return() {
  // The browser lands, without scrolling, on the song the jukebox last played.
  if (CatSongs)
    SelectSong(CatSongs->Selected, true);
}

} // namespace vx
