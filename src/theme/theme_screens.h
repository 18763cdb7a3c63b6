/*
 * Layout records for every screen, each deriving from TThemeBasic so that the shared background,
 * music, vignette, free statics, texts, effects and legend come with it. Each screen adds named
 * widget records. Fixed-size arrays hold a fixed count of buttons or slots, and vectors hold lists
 * whose length comes from the theme. Screen code reads the fields it needs by name; the structs
 * have no logic besides the virtual destructor.
 */
#pragma once
// One record per screen: the sections every screen shares (TThemeBasic) and
// each screen's own widgets. Filled once when the theme loads.

#include <array>
#include <string>
#include <vector>

#include "theme/theme_records.h"

namespace vx {

struct TThemeBasic {
  // The destructor is virtual so that a derived screen record deleted through a TThemeBasic
  // pointer runs its own destructor and frees its members.
  virtual ~TThemeBasic() = default;
  TThemeBackground Background;
  TThemeStatic StaticVignette;
  std::string Music;
  std::vector<TThemeText> Text;
  std::vector<TThemeStatic> Static;
  std::vector<TThemeEffect> Effect; // not filled from the file
  TThemeCollection CollectionLegend;
};

struct TThemeWelcome : TThemeBasic {
  TThemeStatic StaticLogo;
  TThemeText TextLogo;
};

struct TThemeLoading : TThemeBasic {
  TThemeStatic StaticProgress;
  TThemeText TextProgress;
};

struct TThemeProfile : TThemeBasic {
  // Exactly six profile buttons; any index past 5 is out of bounds, as with every std::array
  // member here.
  std::array<TThemeButton, 6> ButtonProfile;
  TThemeButton ButtonCreate, ButtonRemove, ButtonOffline, ButtonQuit;
  TThemeText TextNetwork;
};

struct TThemeProfileMenu : TThemeBasic {
  std::array<TThemeButton, 5> ButtonMenu;
};
struct TThemeProfileCreate : TThemeBasic {
  std::array<TThemeButton, 5> Button;
};
struct TThemeProfileOnline : TThemeBasic {
  std::array<TThemeButton, 5> Button;
};
struct TThemeProfileLocal : TThemeBasic {
  std::array<TThemeButton, 4> Button;
};
struct TThemeProfileLink : TThemeBasic {
  std::array<TThemeButton, 4> Button;
};
struct TThemeProfilePassword : TThemeBasic {
  // This screen has three buttons against four or five on the other profile screens, so loops
  // should use Button.size() rather than one shared count.
  std::array<TThemeButton, 3> Button;
  TThemeText TextLogin;
};

struct TThemeMain : TThemeBasic {
  TThemeText TextDescription, TextDescriptionLong, TextNet;
  TThemeButton ButtonSolo, ButtonJukebox, ButtonLogin, ButtonOptions, ButtonExit;
  // One entry per button the main menu adds, in its focus order.
  std::vector<std::string> Description, DescriptionLong;
};

struct TThemeMode : TThemeBasic {
  TThemeButton ButtonNormal, ButtonParty, ButtonTournament;
};
struct TThemeMicrophoneCount : TThemeBasic {
  TThemeButton ButtonCount;
};
struct TThemePlayerCount : TThemeBasic {
  TThemeButton ButtonCount;
};
struct TThemeName : TThemeBasic {
  std::array<TThemeButton, 6> ButtonPlayer;
  TThemeText TextConsole;
};
struct TThemeLevel : TThemeBasic {
  TThemeButton ButtonEasy, ButtonMedium, ButtonHard, ButtonDynamic;
};
struct TThemeNowPlaying : TThemeBasic {
  TThemeText TextRound;
  TThemeCollection CollectionPlayer;
};

// Where the song browser and the jukebox put the big cover.
struct TThemeCover {
  // These defaults apply when nothing sets them: 300 by 200 at (300, 190), Style 4.
  int32_t X = 300, Y = 190, Z = 0, W = 300, H = 200, Style = 4;
  bool Reflections = false;
};

struct TThemeEqualizer {
  bool Visible = false, Direction = false;
  // Alpha and Z are doubles while positions and sizes are integers, unlike the float records
  // elsewhere.
  double Alpha = 1;
  int32_t X = 0, Y = 0;
  double Z = 1;
  int32_t W = 8, H = 8, Space = 1, Bands = 5, Length = 12;
  double ColR = 0, ColG = 0, ColB = 0; // not read from the file
};

struct TThemeSong : TThemeBasic {
  // The song screen has two legend collections: CollectionLegend from TThemeBasic and this
  // chessboard one.
  TThemeCollection CollectionLegendChessboard, CollectionInfo, CollectionChessboard;
  TThemeText TextArtist, TextTitle, TextYear, TextNumber, TextSorting, TextFilter, TextConsole;
  TThemeButton ButtonCover;
  TThemeStatic StaticHardDisk, StaticLyrics, StaticNotes, StaticVideo;
  TThemeButton ButtonLeft, ButtonRight;
  // These are vectors rather than single records, so a theme may list any number of these statics
  // and texts.
  std::vector<TThemeStatic> StaticNonParty;
  std::vector<TThemeText> TextNonParty;
  // Six avatar buttons, the same count as ButtonProfile and ButtonPlayer.
  std::array<TThemeButton, 6> ButtonAvatar;
  TThemeMenu StaticMenu; // no section fills it
  TThemeCover Cover;
  TThemeEqualizer Equalizer;
};

struct TThemeSongMenu : TThemeBasic {
  std::array<TThemeButton, 4> Button; // the fourth is never loaded
  TThemeText TextDownload;
  TThemeStatic StaticDownload, StaticDownloadProgress;
};

struct TThemeSongDetails : TThemeBasic {
  TThemeStatic StaticCover;
  TThemeText TextArtist, TextTitle, TextAlbum, TextYear, TextGenre, TextVideo;
  TThemeButton ButtonBack;
};

// Mirrors TThemeSong's browser fields but has no info, chessboard or avatar records and no
// equalizer.
struct TThemeJukebox : TThemeBasic {
  TThemeCollection CollectionLegendChessboard;
  TThemeText TextArtist, TextTitle, TextYear, TextNumber, TextSorting, TextFilter, TextConsole;
  TThemeButton ButtonCover;
  TThemeStatic StaticHardDisk, StaticLyrics, StaticNotes, StaticVideo;
  TThemeButton ButtonLeft, ButtonRight;
  TThemeCover Cover;
};

struct TThemeSongLoading : TThemeBasic {
  TThemeStatic StaticImage;
  TThemeText TextDesc;
};

struct TThemeSing : TThemeBasic {
  TThemeStatic StaticTime;
  TThemeText TextTime;
  TThemeStatic StaticLyrics, StaticLyricsTranslate, StaticInfo;
  TThemeText TextTitle, TextArtist, TextAlbum;
  TThemeStatic Static1P1Avatar, Static1P1ScoreBG;
  TThemeText Text1P1Avatar, Text1P1Score;
  TThemeStatic Static2P1, Static2P1ScoreBG;
  TThemeText Text2P1, Text2P1Score;
  TThemeStatic Static2P2, Static2P2ScoreBG;
  TThemeText Text2P2, Text2P2Score;
  TThemeStatic Static3P1, Static3P1ScoreBG;
  TThemeText Text3P1, Text3P1Score;
  TThemeStatic Static3P2, Static3P2ScoreBG;
  TThemeText Text3P2, Text3P2Score;
  TThemeStatic Static3P3, Static3P3ScoreBG;
  TThemeText Text3P3, Text3P3Score;
  // Each carries its own Z and its own list of collections.
  TThemeSingNotes SingNotes;
  TThemeSingData SingData;
};

struct TThemeScore : TThemeBasic {
  TThemeMenuScore MenuScore;
  TThemeText TextArtist, TextTitle, TextArtistTitle, TextDifficultyLevel;
  // Names the singers whose result could not be stored.
  TThemeText TextSaveError;
  // Index i of PlayerStatic and of each array below belongs to the same one of six slots.
  std::array<std::vector<TThemeStatic>, 6> PlayerStatic;
  std::array<TThemeText, 6> TextName, TextScore, TextNotes, TextNotesScore, TextLineBonus,
      TextLineBonusScore, TextGoldenNotes, TextGoldenNotesScore, TextTotal, TextTotalScore;
  std::array<TThemeStatic, 6> StaticBoxDark, StaticBackLevel, StaticBackLevelRound, StaticLevel,
      StaticLevelRound;
};

// Only three single texts; the numbered rows are vectors, so their count follows the theme.
struct TThemeTop5 : TThemeBasic {
  TThemeText TextLevel, TextDifficultyLevel, TextArtistTitle;
  // TextNumber, TextName and TextScore are separate vectors, so nothing ties their lengths to each
  // other or to StaticNumber.
  std::vector<TThemeStatic> StaticNumber;
  std::vector<TThemeText> TextNumber, TextName, TextScore;
};

struct TThemeOptions : TThemeBasic {
  TThemeButton ButtonGame, ButtonGraphics, ButtonSound, ButtonLyrics, ButtonThemes, ButtonRecord,
      ButtonNetwork, ButtonExit;
  TThemeText TextDescription;
  std::vector<std::string> Description;
};

struct TThemeOptionsGame : TThemeBasic {
  TThemeSelect SelectPlayers, SelectSongDisplay, SelectLanguage, SelectTabs, SelectSorting,
      SelectDebug;
  TThemeButton ButtonExit;
};

struct TThemeOptionsGraphics : TThemeBasic {
  TThemeSelect SelectFullscreen, SelectSlideResolution, SelectQuality, SelectOscilloscope,
      SelectMovieSize;
  TThemeButton ButtonExit;
};

struct TThemeOptionsSound : TThemeBasic {
  TThemeSelect SelectMicBoost, SelectClickAssist, SelectBeatClick, SelectThreshold, SelectEcho,
      SelectPreviewVolume, SelectBuffer, SelectGuideVoice;
  TThemeButton ButtonExit;
};

struct TThemeOptionsLyrics : TThemeBasic {
  TThemeSelect SelectLyricsFont, SelectLyricsEffect, SelectSolmization;
  TThemeButton ButtonExit;
};

struct TThemeOptionsThemes : TThemeBasic {
  TThemeSelect SelectTheme, SelectSkin, SelectColor;
  TThemeButton ButtonExit;
};

struct TThemeOptionsRecord : TThemeBasic {
  TThemeSelect SelectCard, SelectInput, SelectChannelL, SelectChannelR;
  TThemeButton ButtonExit;
  TThemeText TextConsole;
  // The microphone delay and its measurement.
  TThemeSelect SelectMicDelay;
  TThemeButton ButtonCalibrate;
};

struct TThemeOptionsNetwork : TThemeBasic {
  TThemeSelect SelectVersionCheck, SelectNetworkSongs, SelectAutoSongUpdates, SelectPhones;
  TThemeButton ButtonExit;
  // Opens the phones screen.
  TThemeButton ButtonPhones;
};

// The phones screen: its QR code, lists and texts are drawn by the screen
// on the basic layout.
struct TThemePhones : TThemeBasic {};

struct TThemeHelp : TThemeBasic {
  TThemeButton Button;
  TThemeStatic StaticIcon;
  TThemeText TextDescr;
  TThemeText TextTitle; // no section fills it
};

} // namespace vx
