#pragma once
// What one song browser screen (the song selection or the jukebox) shows,
// without drawing any of it: the selected entry of the categorised list, the
// filter and the sort order, where the carousel or the chessboard scrolls
// to, and the timing that brings the full cover and the preview once the
// selection rests. Keys and the pointer move it; Step moves its time on.
// Its view is told of every change through TSongBrowserListener.
//
// It is also the playlist the sing screen goes through when the jukebox
// plays songs one after another.

#include "screens/sing/playlist.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TSong;

// The model's view: follows the model as it changes.
class TSongBrowserListener {
public:
  virtual ~TSongBrowserListener() = default;
  // The selection is now `entry`: the pointer's focus follows it.
  virtual void SelectionMoved(int32_t entry) = 0;
  // The selection leaves its entry: its full cover goes at once.
  virtual void CoverDropped() = 0;
  // The layout follows the model, and with `information` the selected
  // song's details too.
  virtual void Changed(bool information) = 0;
  // The categorised list is rebuilt between these two (a new sort order):
  // the cover buttons of the old list go and those of the new one come.
  virtual void ListRebuilding() = 0;
  virtual void ListRebuilt() = 0;
};

class TSongBrowserModel : public TPlaylist {
public:
  TSongBrowserModel();

  void SetListener(TSongBrowserListener* listener) { FListener = listener; }

  // Seconds the selection rests before the full cover shows (0.4 with
  // -quorv) and before its preview plays.
  float FFullCoverTime = 0.8f;
  float FSongPreviewTime = 0.3f;
  // While a chessboard move steps many times, the refresh is owed to its end.
  bool FLocked = false;
  bool FNeedRefresh = false;
  // The chessboard's first row shown, its columns (the view's layout finds
  // them) and rows.
  int32_t FChessTopLine = 0;
  int32_t ChessCountW = 6;
  int32_t ChessCountH = 4;
  // The carousel's position and where it heads, in visible ranks.
  float SongCurrent = 0;
  float SongTarget = 0;
  std::string FilterStr;
  // Seconds since the selection last changed (full cover, preview).
  float CoverTime = 0;
  float SongTime = 0;

  // The selected entry's index in the categorised list, as it was set; and
  // the same when it names an entry of the list now, else -1.
  int32_t Selected() const { return FSelected; }
  int32_t SelectedEntry() const;
  // The list's entries are gone (the cover buttons removed): back to the
  // first, telling no one.
  void ForgetSelection() { FSelected = 0; }
  // Back to the carousel's start.
  void ResetScroll() { SongCurrent = SongTarget = 0; }

  // The screen shows: its own preview plays now, none is owed any more.
  void Shown() { FPendingPreview = -1; }
  // The song was chosen to be sung at once: no preview starts for it (it
  // would play into the sing screen's music).
  void NoPreview() {
    FPendingPreview = -1;
    SongTime = std::max(SongTime, FSongPreviewTime);
  }

  void SelectSong(int32_t catSongNum, bool immediately);
  void SelectSongNextVisible(bool reverse, bool tabOnly);
  void SelectSongRandom();
  void SelectChessUp();
  void SelectChessDown();
  void SelectChessPageUp();
  void SelectChessPageDown();
  void SelectChessHome();
  void SelectChessEnd();
  // Return on a category: opens or closes it in place, the carousel keeping
  // the category in front.
  void ToggleCategory();

  // Applies FilterStr to the list.
  void UpdateFilter();
  void Sort(int32_t sortOrder);
  void SortNext(bool reverse);

  // `seconds` later: the scroll moves on, the preview starts once the
  // selection rests, the full cover falls due.
  void Step(float seconds);
  // Whether the full cover fell due in the last step; asking clears it.
  bool TakeFullCoverDue();

  // The visible entries in list order, and an entry's rank among them (-1
  // when hidden); kept up to date with the list's visibility.
  const std::vector<int32_t>& VisibleEntries();
  int32_t VisibleRank(int32_t catSongNum);
  int32_t VisibleCount() { return int32_t(VisibleEntries().size()); }

  static bool ChessDisplay();

  // TPlaylist: the jukebox's playback goes through the visible songs.
  int32_t SongCount() const override;
  void Advance(bool forward) override;
  bool AdvanceToQueued();
  void Return() override;

private:
  void SelectCover(int32_t catSongNum);
  void Refresh();
  void RefreshOrOwe();
  void EndBatch();
  void StepOnce(int32_t direction);
  void ChessSteps(int32_t steps, bool reverse);
  void KeepSelectedRowInView();
  int32_t ChessIndex() const;
  bool SelectEntryIfVisible(int32_t entry);
  bool SelectByIdentity(const TSong* song, bool openCategories);
  void DropCover();
  void Changed(bool information);

  TSongBrowserListener* FListener = nullptr;
  int32_t FSelected = 0;
  bool FFullCoverDue = false;
  // The entry whose preview opens once the selection rests (-1 for none):
  // stepping through songs opens no audio file at every step.
  int32_t FPendingPreview = -1;
  // The visible entries in list order and each entry's rank among them,
  // rebuilt only when the list's revision changes.
  std::vector<int32_t> FVisible;
  std::vector<int32_t> FRankOf;
  uint64_t FVisibleRevision = ~uint64_t(0);
};

} // namespace vx
