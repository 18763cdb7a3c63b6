#pragma once
// What the song selection screen and the jukebox share: the elements the
// song browser view fills, the selection and its timers, the song menu drawn
// on top, and the keys and mouse both screens answer the same way (filter
// typing, sort keys, stepping, chessboard moves, categories). Each screen
// adds its own keys through the hooks.

#include "screens/browser/cover_textures.h"
#include "screens/browser/screen_song_menu.h"
#include "screens/browser/song_browser_elements.h"
#include "screens/browser/song_browser_model.h"
#include "screens/browser/song_browser_view.h"
#include "ui/screen.h"

#include <cstdint>
#include <memory>

namespace vx {

class TScreenSongBrowser : public TScreen, public TSongBrowserElements, public TSongMenuOwner {
public:
  // Both browser screens share the cover textures (one budget, and a cover
  // both show is one texture); without any the screen makes its own.
  explicit TScreenSongBrowser(std::string screenName,
                              std::shared_ptr<TCoverTextures> coverTextures = nullptr);
  ~TScreenSongBrowser() override;

  TSongBrowserModel& Model() { return FModel; }
  const TSongBrowserModel& Model() const { return FModel; }
  TSongBrowserView& View() { return FView; }
  // The selected entry's index in the categorised list.
  int32_t Selected() const { return FModel.Selected(); }

  // The song menu, shared by both screens; drawn on top while visible.
  TScreenSongMenu* SongMenu() const;
  bool SongMenuVisible() const;

  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  bool ParseMouse(int32_t action, int32_t x, int32_t y) override;
  void ParseMouseOver(int32_t i, float x, float y) override;
  bool ParseMouseLeftClick(int32_t i, int32_t x, int32_t y) override;
  void Step(float seconds) override;
  bool Draw() override;

  // Return on the selection: opens or closes a category in place, or asks
  // the screen to confirm the song (OnSongConfirmed).
  bool ConfirmSelection();

protected:
  // The texts and icons the browser view fills, in the order both screens
  // build them (the song and the jukebox records name them alike).
  template <class TRecord> void AddSongInformation(const TRecord& theme) {
    TextArtist = AddText(theme.TextArtist);
    TextTitle = AddText(theme.TextTitle);
    TextYear = AddText(theme.TextYear);
    TextNumber = AddText(theme.TextNumber);
    TextSorting = AddText(theme.TextSorting);
    TextFilter = AddText(theme.TextFilter);
    TextConsole = AddText(theme.TextConsole);
    StaticHardDisk = AddStatic(theme.StaticHardDisk);
    StaticLyrics = AddStatic(theme.StaticLyrics);
    StaticNotes = AddStatic(theme.StaticNotes);
    StaticVideo = AddStatic(theme.StaticVideo);
  }
  // Keys of one screen only, tried before the shared ones; true when the key
  // was handled. `result` is what ParseKeyboard reports.
  virtual bool ParseOwnKey(uint32_t key, char32_t charCode, bool& result) = 0;
  // Escape with an empty filter.
  virtual bool OnEscape() = 0;
  // Return on a song.
  virtual void OnSongConfirmed() = 0;
  // A choice in the song menu opened over this screen; none by default.
  void OnSongMenuChoice(int32_t) override {}
  // Right and Left: an arrow particle near that edge, then a step.
  void StepWithParticle(bool next);
  void AddArrowParticle(bool next, float x, float y, float x2, float y2);
  // Whether a key of the filter alphabet (space, digits, a to z) was typed.
  static bool IsFilterKey(uint32_t key, char32_t charCode);
  // Whether the chessboard also answers Shift+Up/Down (sort), Page Up/Down,
  // Home and End; the jukebox's chessboard only moves by rows.
  bool FullChessKeys = true;

  // The categorised list was rebuilt: the cover buttons follow it and the
  // carousel starts again.
  void RebuildCovers();

private:
  // The sort and chessboard keys every key press goes on to.
  void ParseSortAndChessKeys(uint32_t key);
  std::shared_ptr<TCoverTextures> FCoverTextures;
  TSongBrowserModel FModel;
  TSongBrowserView FView;
};

} // namespace vx
