#pragma once
// The screen a song is performed on. It plays the song: its music, its
// background (video, picture, cover or the theme's), the song's title
// and artist fading in and out, the time bar and the time left, the end of
// the song and the ways out, and the jukebox's endless playing of one song
// after another, and the pause with the pop-up's pause menu; and the
// singing itself: the notes, the lyrics, the capture and the scoring.

#include "render/texture.h"
#include "screens/shell/screen_popup.h"
#include "screens/sing/sing_beats.h"
#include "screens/sing/sing_data.h"
#include "screens/sing/sing_lyrics_lines.h"
#include "screens/sing/sing_model.h"
#include "screens/sing/sing_notes.h"
#include "screens/sing/sing_start.h"
#include "ui/screen.h"

#include <cstdint>
#include <memory>

namespace vx {

class TMenuHelpBar;
class TVideo;

class TScreenSing : public TScreen, public TSingModeTarget, public TPopupSingActions {
public:
  TScreenSing();
  ~TScreenSing() override;

  // Modes, clock state and the song's end: set the modes (and the game
  // mode's singers) before fading here. The jukebox plays with
  // State.ModJukebox on, lyrics off and no singers; the song menu with
  // lyrics on and ScreenAfterQuit 0.
  TSingModel State;

  int32_t StaticTime = -1, TextTime = -1;
  int32_t StaticLyrics = -1, StaticLyricsTranslate = -1;
  int32_t StaticInfo = -1, TextTitle = -1, TextArtist = -1, TextAlbum = -1;

  void OnShow(bool fast) override;
  void OnShowFinish() override;
  // Leaving lets go of the song's video file and background picture.
  void OnHideFinish() override;
  // The song's clock, the singing and the song's end advance here; Draw
  // only shows them.
  void Step(float seconds) override;
  bool Draw() override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  bool ParseMouseRightClick() override;

  // The song's picture behind everything (its background picture, else its
  // cover); false when the theme's background shows instead.
  bool HasSongPicture() const { return FHasSongPicture; }
  const TDrawObject& SongPicture() const { return FSongPicture; }

  // The screens that start a song set how it is played and where to go
  // after it.
  void SetSingModes(const TSingModes& modes) override;
  void SetScreenAfterQuit(int32_t screenNum) override;

  // The pause: the music stops and the pop-up's pause menu opens, whose
  // buttons continue (a few seconds back), start the song again or finish
  // it.
  void HandlePause();
  void HandleUnpause() override;
  void HandleRestart() override;
  void HandleQuit() override;

  // The lyric lines of the song being sung (empty in the jukebox and with
  // lyrics off).
  const TSingLyrics& Lyrics() const { return FLyrics; }
  // A duet's part 2 (empty for a song of one part).
  const TSingLyrics& SecondLyrics() const { return FSecondLyrics; }
  // The singers' beat events and scoring (tests give it a tone source).
  TSingBeats& Beats() { return FBeats; }
  // Listen to `source` instead of the microphones from the next song on.
  void UseToneSource(TToneSource* source) { FToneSource = source; }
  bool LyricsShown() const { return FLyricsShown; }
  // The singers' notes frames (null without a theme).
  TMenuSingNotes* Notes() { return FNotes; }
  // The singers' score boxes (null without a theme).
  TMenuSingData* SingData() { return FData; }

protected:
  // A video for the song was opened and positioned; false without one (or
  // when it cannot be played: the song then plays with its picture). While
  // one is loaded it follows the music (moved by the song's video gap) and
  // is drawn over the background once the screen has finished showing.
  virtual bool LoadVideo();
  virtual void UpdateVideo(float songTime);
  virtual void DrawVideo();
  // The video will be drawn this frame over the whole canvas.
  virtual bool VideoCoversCanvas();

private:
  void BuildFromTheme();
  // Without a theme the screen has no widgets and only plays the song.
  bool Built() const { return StaticTime >= 0; }
  void LoadBackground();
  void ReleaseBackground();
  void ShowSongInfo();
  void SetUpInfoLayout();
  void FadeSongInfo();
  void UpdateTimeBar();
  void ModelFrame(float seconds);
  void DrawBG() override;
  void Go(TSingExit exit);
  void LeaveWithBackSound();

  void SetUpLyrics();
  void FadeLyrics();
  void PlaceLineBonuses();
  void DrawLineBonuses() const;
  void DrawHelpBar(TMenuHelpBar& bar, const TSingLyrics& lyrics, int32_t part);
  void SetUpNotes();
  TSingDrawState NotesState() const;
  bool ChangeNoteModifier(uint32_t key);
  void StartSinging();
  // Every frame in which the song runs (not in the jukebox): the line, the
  // click, scoring and line bonuses.
  void ProcessBeats();

  TSingLyrics FLyrics;       // the song's lines; a duet's part 1
  TSingLyrics FSecondLyrics; // a duet's part 2
  TSingBeats FBeats;
  TMenuSingNotes* FNotes = nullptr; // one of FSingNotes
  TMenuSingData* FData = nullptr;   // one of FSingData
  TToneSource* FToneSource = nullptr;
  std::unique_ptr<TMenuHelpBar> FHelpBar, FSecondHelpBar;
  bool FLyricsShown = false;

  // The video player, made on the first song with a video and published as
  // `Video` while this screen lives.
  std::unique_ptr<TVideo> FVideoPlayer;
  TDrawObject FSongPicture;
  bool FHasSongPicture = false;
  bool FVideoLoaded = false;
  // The background picture this screen loaded and removes again.
  std::string FOwnedPicture;
  // The theme's positions and alphas of the song information, which the
  // layout moves and the fade scales.
  struct TInfoRest {
    float StaticY = 0, StaticAlpha = 1;
    float LyricsAlpha = 1, TranslateAlpha = 1;
    float TitleY = 0, ArtistY = 0, AlbumY = 0;
    float TitleA = 1, ArtistA = 1, AlbumA = 1;
  } FInfoRest;
  float FTimeBarWidth = 0;
};

} // namespace vx
