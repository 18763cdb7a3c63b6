#pragma once
// Draws one song browser screen from its model: every entry of the
// categorised list has a cover button on the screen, laid out as a roulette
// or a chessboard (songs_layout's arithmetic) around the model's scroll
// position; the selection's full cover fades in once it rests, a duet's
// cover wears the duet badge, and the song's details (with a duet's parts)
// and the status texts follow the model.
//
// A library may hold ten thousand songs: only the covers on screen are laid
// out, drawn and given a texture (within the budget of TCoverTextures, which
// both browser screens share); the rest stay hidden and cost no GL work.

#include "screens/browser/cover_textures.h"
#include "screens/browser/song_browser_elements.h"
#include "screens/browser/song_browser_model.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx {

class TScreen;
class TMenuButton;

class TSongBrowserView : public TSongBrowserListener {
public:
  TSongBrowserView(TScreen& screen, TSongBrowserElements& elements, TSongBrowserModel& model,
                   TCoverTextures& textures);
  ~TSongBrowserView() override;
  TSongBrowserView(const TSongBrowserView&) = delete;
  TSongBrowserView& operator=(const TSongBrowserView&) = delete;

  // The screen's first cover button: the screen's own buttons come before.
  int32_t ButtonCoverStart = 0;

  // Where making the cover buttons reports its progress (a share 0..1):
  // every ten buttons and once at the end. Unset, nothing is reported.
  std::function<void(float share)> LoadingProgress;

  // A button per entry of the categorised list, after the screen's own.
  void CreateButtons();
  void RemoveButtons();

  // After a model step: the layout, the full cover's fade and the status
  // texts follow the model.
  void Update();
  void LayOut();
  void RebuildSongInformation();

  void LoadFullCover(int32_t catSongNum);
  void UnloadFullCover();

  TCoverTextures& CoverTextures() { return FCoverTextures; }

  // The cover button of an entry (null when there is none), and its
  // interaction index (-1).
  TMenuButton* CoverButton(int32_t catSongNum) const;
  int32_t CoverInteraction(int32_t catSongNum) const;
  // The cover buttons (by entry) the last layout put on screen.
  const std::vector<int32_t>& OnScreen() const { return FOnScreen; }
  // Whether a full-size cover is loaded, and its picture.
  bool FullCoverLoaded() const { return FFullCover.Loaded; }
  const std::string& FullCoverPath() const { return FFullCover.Path; }

  // TSongBrowserListener
  void SelectionMoved(int32_t entry) override;
  void CoverDropped() override { UnloadFullCover(); }
  void Changed(bool information) override;
  void ListRebuilding() override { RemoveButtons(); }
  void ListRebuilt() override { CreateButtons(); }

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
  // The full-size cover loaded: kept apart from the pictures' alphas, so it
  // is released whatever happened to the fade.
  struct TFullCover {
    bool Loaded = false;
    int32_t Entry = -1;
    std::string Path;
  };

  void ReportLoading(int32_t index, int32_t count, bool done);
  void UpdateStatusTexts();
  // Duets show their badge on the covers on screen.
  void PlaceDuetBadges();
  void ClearFullCover(TMenuButton& button);

  // Layouts (song_browser_view_layout.cpp).
  void SetScrollRoulette();
  void SetScrollChess();
  void TakeArrangement();
  void ArrangeRoulette();
  void ArrangeChess();
  void HideOnScreen();
  void ShowCover(TMenuButton& button, int32_t catSongNum);

  TScreen& FScreen;
  TSongBrowserElements& FElements;
  TSongBrowserModel& FModel;
  TCoverTextures& FCoverTextures;
  int32_t FInteractionStart = 0;
  TArrangement FArrangement;
  TFullCover FFullCover;
  // What the sorting and filter texts show, so they are set only on change.
  int32_t FShownSort = -1;
  std::string FShownFilter;
  bool FShownFilterValid = false;
  std::vector<int32_t> FOnScreen;
};

} // namespace vx
