#pragma once
// The song browser view: turns the categorised song list into cover buttons
// on the song selection screen (screen 0) and the jukebox (screen 1), lays
// them out as a roulette or a chessboard, scrolls smoothly towards the
// selection, fades in the full cover and starts the preview once the
// selection rests, and applies the filter and the sort order.
//
// A library may hold ten thousand songs: every entry has a button, but only
// the covers on screen are laid out, drawn and given a texture (within the
// budget of TCoverTextures); the rest stay hidden and cost no GL work.

#include "screens/browser/cover_textures.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TScreenSongBrowser;
class TSong;
class TMenuButton;

class TSongsDisplay {
public:
  static constexpr int32_t kScreenSong = 0;
  static constexpr int32_t kScreenJukebox = 1;

  TSongsDisplay();
  virtual ~TSongsDisplay();

  // The browser screens register themselves here while they exist; without
  // one, operations on that screen number do nothing.
  void Attach(int32_t screenNum, TScreenSongBrowser* screen);
  void Detach(int32_t screenNum, const TScreenSongBrowser* screen);
  TScreenSongBrowser* ScreenOf(int32_t screenNum) const;

  int32_t FScreenNum = 0;
  bool FLocked = false;
  bool FNeedRefresh = false;
  float FFullCoverTime = 0.8f; // 0.4 with -quorv
  float FSongPreviewTime = 0.3f;
  int32_t FChessTopLine = 0;
  std::array<float, 2> SongCurrent{};
  std::array<float, 2> SongTarget{};
  std::array<std::string, 2> FilterStr;
  std::array<int32_t, 2> ButtonCoverStart{};
  int32_t ChessCountW = 6;
  int32_t ChessCountH = 4;

  // The screen shows: its own preview is playing, none is owed any more.
  void SetScreen(int32_t screenNum);

  void CreateButtons(int32_t screenNum);
  void RemoveButtons(int32_t screenNum);

  void Sort(int32_t screenNum, int32_t sortOrder);
  void SortNext(int32_t screenNum, bool reverse);

  void SelectSong(int32_t screenNum, int32_t catSongNum, bool immediately);
  void SelectSongNextVisible(int32_t screenNum, bool reverse, bool tabOnly);
  void SelectSongRandom();
  void SelectChessUp(int32_t screenNum);
  void SelectChessDown(int32_t screenNum);
  void SelectChessPageUp(int32_t screenNum);
  void SelectChessPageDown(int32_t screenNum);
  void SelectChessHome(int32_t screenNum);
  void SelectChessEnd(int32_t screenNum);

  void UpdateFilter(int32_t screenNum);
  void RebuildSongInformation(int32_t screenNum);

  // Opens the entry's audio for the preview (not playing yet); false when no
  // file was found or it did not open.
  bool LoadMP3(int32_t catSongNum);
  bool LoadMP3Preview(int32_t catSongNum);

  void LoadFullCover(int32_t screenNum, int32_t catSongNum);
  void UnloadFullCover(int32_t screenNum);

  void SetScrollRoulette(int32_t screenNum);
  void SetScrollChess(int32_t screenNum);
  // One frame of animation, `timeSkip` seconds after the last.
  void Model(int32_t screenNum, float timeSkip);

  // The visible entries in list order, and an entry's rank among them (-1
  // when hidden); kept up to date with the list's visibility.
  const std::vector<int32_t>& VisibleEntries();
  int32_t VisibleRank(int32_t catSongNum);

  TCoverTextures& CoverTextures() { return FCoverTextures; }

  // The cover button of an entry on a screen (null when there is none), and
  // its interaction index (-1).
  TMenuButton* CoverButton(int32_t screenNum, int32_t catSongNum) const;
  int32_t CoverInteraction(int32_t screenNum, int32_t catSongNum) const;
  // The cover buttons (by entry) the last layout put on screen.
  const std::vector<int32_t>& OnScreen(int32_t screenNum) const;
  // Whether a full-size cover is loaded on the screen, and its picture.
  bool FullCoverLoaded(int32_t screenNum) const;
  const std::string& FullCoverPath(int32_t screenNum) const;

  // The audio file LoadMP3 would open for a song, or empty.
  static std::string PreviewFile(const TSong& song, bool withFallback);

private:
  // Where the elements around the covers stand in the theme, taken before
  // the first layout moves them, so either layout can put them back.
  struct TPlace {
    float X = 0, XS = 0, Y = 0, W = 0, WS = 0, H = 0;
    bool Visible = true;
  };
  struct TArrangement {
    bool Taken = false;
    TPlace InfoCollection, ChessCollection;
    std::vector<TPlace> InfoStatics, ChessStatics;
    std::array<TPlace, 4> Texts;  // artist, title, year, number
    std::array<TPlace, 4> Icons;  // hard disk, lyrics, notes, video
    std::array<TPlace, 2> Arrows; // left, right
  };
  // The full-size cover loaded on a screen: kept apart from the pictures'
  // alphas, so it is released whatever happened to the fade.
  struct TFullCover {
    bool Loaded = false;
    int32_t Entry = -1;
    std::string Path;
  };

  static bool ValidScreen(int32_t screenNum) { return screenNum == 0 || screenNum == 1; }
  bool ChessDisplay() const;
  int32_t VisibleCount();
  // The screen's Inter when it names an entry, else -1.
  int32_t SelectedEntry(int32_t screenNum) const;
  void SelectCover(TScreenSongBrowser& screen, int32_t screenNum, int32_t catSongNum);
  void Refresh(int32_t screenNum);
  void RefreshOrOwe(int32_t screenNum);
  void StepOnce(TScreenSongBrowser& screen, int32_t screenNum, int32_t direction);
  void ChessSteps(int32_t screenNum, int32_t steps, bool reverse);
  void EndBatch(int32_t screenNum);
  void KeepSelectedRowInView(int32_t screenNum);
  void LayOut(int32_t screenNum);
  bool SelectEntryIfVisible(TScreenSongBrowser& screen, int32_t screenNum, int32_t entry);
  bool SelectByIdentity(int32_t screenNum, const TSong* song, bool openCategories);
  void UpdateStatusTexts(TScreenSongBrowser& screen, int32_t screenNum);
  void ReportLoading(int32_t screenNum, int32_t index, int32_t count, bool force);

  // Layout helpers (songs_display_layout.cpp).
  void TakeArrangement(TScreenSongBrowser& screen, int32_t screenNum);
  void ArrangeRoulette(TScreenSongBrowser& screen, int32_t screenNum);
  void ArrangeChess(TScreenSongBrowser& screen, int32_t screenNum);
  void HideOnScreen(TScreenSongBrowser& screen, int32_t screenNum);
  void ShowCover(int32_t screenNum, TMenuButton& button, int32_t catSongNum);

  TCoverTextures FCoverTextures;
  std::array<TScreenSongBrowser*, 2> FScreens{};
  std::array<int32_t, 2> FInteractionStart{};
  std::array<TArrangement, 2> FArrangement;
  std::array<TFullCover, 2> FFullCover;
  // What the sorting and filter texts show, so they are set only on change.
  std::array<int32_t, 2> FShownSort{-1, -1};
  std::array<std::string, 2> FShownFilter;
  std::array<bool, 2> FShownFilterValid{};
  // The visible entries in list order and each entry's rank among them,
  // rebuilt only when the list's revision changes.
  std::vector<int32_t> FVisible;
  std::vector<int32_t> FRankOf;
  uint64_t FVisibleRevision = ~uint64_t(0);
  std::array<std::vector<int32_t>, 2> FOnScreen;
  // The entry whose preview opens once the selection rests (-1 for none):
  // stepping through songs opens no audio file at every step.
  std::array<int32_t, 2> FPendingPreview{-1, -1};
};

extern TSongsDisplay* SongsDisplay;

} // namespace vx
