// Which sections fill which screen record, screen by screen, in load order.

#include "theme/theme.h"

namespace vx {

namespace {

// Turns a 1-based slot number into the decimal suffix of a numbered section name: Num(3) gives
// "3", so "ProfileButtonPlayer" + Num(3) names the section "ProfileButtonPlayer3".
std::string Num(int n) { return std::to_string(n); }

} // namespace

// Runs the four groups in a fixed order: menu screens, then song screens, then sing screens, then
// option screens. Each group writes its own screen records through the ThemeLoad* readers and the
// private cover, equalizer and description helpers. No group reads what another one wrote.
void TTheme::LoadScreens() {
  LoadMenuScreens();
  LoadSongScreens();
  LoadSingScreens();
  LoadOptionScreens();
}

// Builds the main menu's short and long descriptions from translation keys. Each long key is the
// short key with "_DESC" added, so "SING_EXIT" pairs with "SING_EXIT_DESC". Entry i of either list
// belongs to the i-th button in the key table.
void TTheme::LoadMainDescriptions() {
  // One entry per button the main menu really adds, in its focus order
  // (sing, jukebox, options, exit): the login button is read but never
  // shown, so it has no description that would shift the others.
  static const char* const kKeys[] = {"SING_SING", "SING_MAIN_JUKEBOX", "SING_GAME_OPTIONS",
                                      "SING_EXIT"};
  // Both lists are cleared first. Loading a theme a second time then replaces the entries instead
  // of appending four more, which keeps index i matched to the same button.
  Main.Description.clear();
  Main.DescriptionLong.clear();
  for (const char* key : kKeys) {
    Main.Description.push_back(Translate(key));
    Main.DescriptionLong.push_back(Translate(std::string(key) + "_DESC"));
  }
  // Index 0 always exists because the key table has four entries. The screen therefore starts by
  // showing the description of its first button. This runs after both description texts were read
  // from their sections, so this Text assignment comes last and only sets the wording.
  Main.TextDescription.Text = Main.Description[0];
  Main.TextDescriptionLong.Text = Main.DescriptionLong[0];
}

// Every screen first gets its basic part from the section that carries the screen's own name. Its
// elements then come from sections named after the screen plus an element suffix, for example
// "Welcome" and then "WelcomeStaticLogo".
void TTheme::LoadMenuScreens() {
  ThemeLoadBasic(Welcome, "Welcome");
  ThemeLoadStatic(Welcome.StaticLogo, "WelcomeStaticLogo");
  ThemeLoadText(Welcome.TextLogo, "WelcomeTextLogo");

  ThemeLoadBasic(Loading, "Loading");
  ThemeLoadStatic(Loading.StaticProgress, "LoadingStaticProgress");
  ThemeLoadText(Loading.TextProgress, "LoadingTextProgress");

  ThemeLoadBasic(Profile, "Profile");
  // Sections are numbered from 1 but slots from 0, so "ProfileButtonPlayer1" fills
  // ButtonProfile[0] and "ProfileButtonPlayer6" fills ButtonProfile[5].
  for (int n = 1; n <= 6; ++n)
    ThemeLoadButton(Profile.ButtonProfile[n - 1], "ProfileButtonPlayer" + Num(n));
  ThemeLoadButton(Profile.ButtonCreate, "ProfileButtonCreate");
  ThemeLoadButton(Profile.ButtonRemove, "ProfileButtonRemove");
  ThemeLoadButton(Profile.ButtonOffline, "ProfileButtonOffline");
  ThemeLoadButton(Profile.ButtonQuit, "ProfileButtonQuit");
  ThemeLoadText(Profile.TextNetwork, "ProfileTextNetwork");

  ThemeLoadBasic(ProfileMenu, "ProfileMenu");
  // Each loop's upper bound (5, 5, 5, 4, 4 and 3 for the profile sub-screens) must stay within the
  // size of the button array it fills. A larger bound would write past that array.
  for (int n = 1; n <= 5; ++n)
    ThemeLoadButton(ProfileMenu.ButtonMenu[n - 1], "ProfileMenuButton" + Num(n));
  ThemeLoadBasic(ProfileCreate, "ProfileCreate");
  for (int n = 1; n <= 5; ++n)
    ThemeLoadButton(ProfileCreate.Button[n - 1], "ProfileCreateButton" + Num(n));
  ThemeLoadBasic(ProfileOnline, "ProfileOnline");
  for (int n = 1; n <= 5; ++n)
    ThemeLoadButton(ProfileOnline.Button[n - 1], "ProfileOnlineButton" + Num(n));
  ThemeLoadBasic(ProfileLocal, "ProfileLocal");
  for (int n = 1; n <= 4; ++n)
    ThemeLoadButton(ProfileLocal.Button[n - 1], "ProfileLocalButton" + Num(n));
  ThemeLoadBasic(ProfileLink, "ProfileLink");
  for (int n = 1; n <= 4; ++n)
    ThemeLoadButton(ProfileLink.Button[n - 1], "ProfileLinkButton" + Num(n));
  ThemeLoadBasic(ProfilePassword, "ProfilePassword");
  for (int n = 1; n <= 3; ++n)
    ThemeLoadButton(ProfilePassword.Button[n - 1], "ProfilePasswordButton" + Num(n));
  // The password screen's text is read after its three buttons, from its own section.
  ThemeLoadText(ProfilePassword.TextLogin, "ProfilePasswordTextLogin");

  ThemeLoadBasic(Main, "Main");
  ThemeLoadText(Main.TextDescription, "MainTextDescription");
  ThemeLoadText(Main.TextDescriptionLong, "MainTextDescriptionLong");
  ThemeLoadText(Main.TextNet, "MainTextNet");
  ThemeLoadButton(Main.ButtonSolo, "MainButtonSolo");
  ThemeLoadButton(Main.ButtonJukebox, "MainButtonJukebox");
  // The login button is loaded like the others. LoadMainDescriptions still gives it no description
  // entry.
  ThemeLoadButton(Main.ButtonLogin, "MainButtonLogin");
  ThemeLoadButton(Main.ButtonOptions, "MainButtonOptions");
  ThemeLoadButton(Main.ButtonExit, "MainButtonExit");
  // This must follow the two ThemeLoadText calls for the description texts, so that the default
  // wording set there comes last.
  LoadMainDescriptions();

  ThemeLoadBasic(Mode, "Mode");
  ThemeLoadButton(Mode.ButtonNormal, "ModeButtonNormal");
  ThemeLoadButton(Mode.ButtonParty, "ModeButtonParty");
  ThemeLoadButton(Mode.ButtonTournament, "ModeButtonTournament");

  // The microphone-count screen and the player-count screen each hold a single count button.
  ThemeLoadBasic(MicrophoneCount, "MicrophoneCount");
  ThemeLoadButton(MicrophoneCount.ButtonCount, "MicrophoneCountButtonCount");
  ThemeLoadBasic(PlayerCount, "PlayerCount");
  ThemeLoadButton(PlayerCount.ButtonCount, "PlayerCountButtonCount");

  ThemeLoadBasic(Name, "Name");
  for (int n = 1; n <= 6; ++n)
    ThemeLoadButton(Name.ButtonPlayer[n - 1], "NameButtonPlayer" + Num(n));
  ThemeLoadText(Name.TextConsole, "NameTextConsole");

  ThemeLoadBasic(Level, "Level");
  ThemeLoadButton(Level.ButtonEasy, "LevelButtonEasy");
  ThemeLoadButton(Level.ButtonMedium, "LevelButtonMedium");
  ThemeLoadButton(Level.ButtonHard, "LevelButtonHard");
  ThemeLoadButton(Level.ButtonDynamic, "LevelButtonDynamic");

  ThemeLoadBasic(NowPlaying, "NowPlaying");
  ThemeLoadText(NowPlaying.TextRound, "NowPlayingTextRound");
  // The now-playing screen takes its players from one collection section rather than from numbered
  // buttons.
  ThemeLoadCollection(NowPlaying.CollectionPlayer, "NowPlayingCollectionPlayer");
}

// The record is reset with `cover = {}` before reading. Fields not read here therefore never keep
// values from a theme loaded earlier. A missing key falls back to the default shown: a cover
// without keys is 300 x 200 at (300, 190) with style 4.
void TTheme::LoadCover(TThemeCover& cover, const std::string& name) const {
  TThemeSectionReader r = Reader(name);
  cover = {};
  cover.X = r.Integer("X", 300);
  cover.Y = r.Integer("Y", 190);
  cover.W = r.Integer("W", 300);
  cover.H = r.Integer("H", 200);
  cover.Style = r.Integer("Style", 4);
  // Reflections are on only for the exact value 1. A value of 2 or -1 turns them off.
  cover.Reflections = r.Integer("Reflections", 0) == 1;
}

// Reset and read the same way as the cover. Visible and Direction are true only for the value 1.
// The piece size comes from the keys "PieceW" and "PieceH" but is stored in W and H. Without any
// keys the equalizer is hidden and has 5 bands of length 12 made of 8 x 8 pieces.
void TTheme::LoadEqualizer(TThemeEqualizer& equalizer, const std::string& name) const {
  TThemeSectionReader r = Reader(name);
  equalizer = {};
  equalizer.Visible = r.Integer("Visible", 0) == 1;
  equalizer.Direction = r.Integer("Direction", 0) == 1;
  equalizer.Alpha = r.Integer("Alpha", 1);
  equalizer.Space = r.Integer("Space", 1);
  equalizer.X = r.Integer("X", 0);
  equalizer.Y = r.Integer("Y", 0);
  equalizer.Z = r.Integer("Z", 1);
  equalizer.W = r.Integer("PieceW", 8);
  equalizer.H = r.Integer("PieceH", 8);
  equalizer.Bands = r.Integer("Bands", 5);
  equalizer.Length = r.Integer("Length", 12);
}

// The song screen and the jukebox read mostly the same suffixes under their own screen names. Only
// the song screen reads the info and chessboard collections, the non-party lists, the avatars and
// an equalizer.
void TTheme::LoadSongScreens() {
  ThemeLoadBasic(Song, "Song");
  ThemeLoadCollection(Song.CollectionLegendChessboard, "SongCollectionLegendChessboard");
  ThemeLoadCollection(Song.CollectionInfo, "SongCollectionInfo");
  ThemeLoadCollection(Song.CollectionChessboard, "SongCollectionChessboard");
  ThemeLoadText(Song.TextArtist, "SongTextArtist");
  ThemeLoadText(Song.TextTitle, "SongTextTitle");
  ThemeLoadText(Song.TextYear, "SongTextYear");
  ThemeLoadText(Song.TextNumber, "SongTextNumber");
  ThemeLoadText(Song.TextSorting, "SongTextSorting");
  ThemeLoadText(Song.TextFilter, "SongTextFilter");
  ThemeLoadText(Song.TextConsole, "SongTextConsole");
  ThemeLoadButton(Song.ButtonCover, "SongButtonCover");
  // The icon sections end in "Icon" ("SongHardDiskIcon"), while their fields start with "Static".
  // The section name, not the field name, decides what is looked up.
  ThemeLoadStatic(Song.StaticHardDisk, "SongHardDiskIcon");
  ThemeLoadStatic(Song.StaticLyrics, "SongLyricsIcon");
  ThemeLoadStatic(Song.StaticNotes, "SongNotesIcon");
  ThemeLoadStatic(Song.StaticVideo, "SongVideoIcon");
  ThemeLoadButton(Song.ButtonLeft, "SongButtonLeft");
  ThemeLoadButton(Song.ButtonRight, "SongButtonRight");
  // These two lists take every section whose name begins with the prefix, in file order. A theme
  // can therefore add any number of non-party statics and texts, such as "SongStaticNonParty1" and
  // "SongStaticNonPartyA", without a count being given anywhere.
  ThemeLoadStatics(Song.StaticNonParty, "SongStaticNonParty");
  ThemeLoadTexts(Song.TextNonParty, "SongTextNonParty");
  for (int n = 1; n <= 6; ++n)
    ThemeLoadButton(Song.ButtonAvatar[n - 1], "SongButtonAvatar" + Num(n));
  // The cover and the equalizer are read with this file's own readers, not with the section-record
  // readers.
  LoadCover(Song.Cover, "SongCover");
  LoadEqualizer(Song.Equalizer, "SongEqualizer");

  ThemeLoadBasic(SongMenu, "SongMenu");
  for (int n = 1; n <= 3; ++n)
    ThemeLoadButton(SongMenu.Button[n - 1], "SongMenuButton" + Num(n));
  ThemeLoadText(SongMenu.TextDownload, "SongMenuDownloadText");
  ThemeLoadStatic(SongMenu.StaticDownload, "SongMenuDownloadStatic");
  ThemeLoadStatic(SongMenu.StaticDownloadProgress, "SongMenuDownloadStaticProgress");

  ThemeLoadBasic(SongDetails, "SongDetails");
  ThemeLoadStatic(SongDetails.StaticCover, "SongDetailsStaticCover");
  ThemeLoadText(SongDetails.TextArtist, "SongDetailsTextArtist");
  ThemeLoadText(SongDetails.TextTitle, "SongDetailsTextTitle");
  ThemeLoadText(SongDetails.TextAlbum, "SongDetailsTextAlbum");
  ThemeLoadText(SongDetails.TextYear, "SongDetailsTextYear");
  ThemeLoadText(SongDetails.TextGenre, "SongDetailsTextGenre");
  ThemeLoadText(SongDetails.TextVideo, "SongDetailsTextVideo");
  ThemeLoadButton(SongDetails.ButtonBack, "SongDetailsButtonBack");

  ThemeLoadBasic(Jukebox, "Jukebox");
  ThemeLoadCollection(Jukebox.CollectionLegendChessboard, "JukeboxCollectionLegendChessboard");
  ThemeLoadText(Jukebox.TextArtist, "JukeboxTextArtist");
  ThemeLoadText(Jukebox.TextTitle, "JukeboxTextTitle");
  ThemeLoadText(Jukebox.TextYear, "JukeboxTextYear");
  ThemeLoadText(Jukebox.TextNumber, "JukeboxTextNumber");
  ThemeLoadText(Jukebox.TextSorting, "JukeboxTextSorting");
  ThemeLoadText(Jukebox.TextFilter, "JukeboxTextFilter");
  ThemeLoadText(Jukebox.TextConsole, "JukeboxTextConsole");
  // The jukebox reads its cover button and icons from "Jukebox..." sections, so a theme can place
  // them independently of the song screen.
  ThemeLoadButton(Jukebox.ButtonCover, "JukeboxButtonCover");
  ThemeLoadStatic(Jukebox.StaticHardDisk, "JukeboxHardDiskIcon");
  ThemeLoadStatic(Jukebox.StaticLyrics, "JukeboxLyricsIcon");
  ThemeLoadStatic(Jukebox.StaticNotes, "JukeboxNotesIcon");
  ThemeLoadStatic(Jukebox.StaticVideo, "JukeboxVideoIcon");
  ThemeLoadButton(Jukebox.ButtonLeft, "JukeboxButtonLeft");
  ThemeLoadButton(Jukebox.ButtonRight, "JukeboxButtonRight");
  LoadCover(Jukebox.Cover, "JukeboxCover");

  // The song-loading screen has one image and one description text.
  ThemeLoadBasic(SongLoading, "SongLoading");
  ThemeLoadStatic(SongLoading.StaticImage, "SongLoadingStaticImage");
  ThemeLoadText(SongLoading.TextDesc, "SongLoadingTextDesc");
}

// The one-player box is loaded directly. The two- and three-player boxes come from the table below
// because their four sections differ only in prefix.
void TTheme::LoadSingScreens() {
  ThemeLoadBasic(Sing, "Sing");
  ThemeLoadStatic(Sing.StaticTime, "SingStaticTime");
  ThemeLoadText(Sing.TextTime, "SingTimeText");
  ThemeLoadStatic(Sing.StaticLyrics, "SingStaticLyrics");
  ThemeLoadStatic(Sing.StaticLyricsTranslate, "SingStaticLyricsTranslate");
  ThemeLoadStatic(Sing.StaticInfo, "SingStaticInfo");
  ThemeLoadText(Sing.TextTitle, "SingTextTitle");
  ThemeLoadText(Sing.TextArtist, "SingTextArtist");
  ThemeLoadText(Sing.TextAlbum, "SingTextAlbum");
  ThemeLoadStatic(Sing.Static1P1Avatar, "Sing1P1AvatarStatic");
  ThemeLoadStatic(Sing.Static1P1ScoreBG, "Sing1P1ScoreStatic");
  ThemeLoadText(Sing.Text1P1Avatar, "Sing1P1AvatarText");
  ThemeLoadText(Sing.Text1P1Score, "Sing1P1ScoreText");
  // Each row points at the four fields of one player box inside Sing. The pointers are used only
  // while this call runs, since the table is local.
  struct TSingBox {
    TThemeStatic* Avatar;
    TThemeStatic* ScoreBG;
    TThemeText* Name;
    TThemeText* Score;
    const char* Prefix;
  };
  const TSingBox boxes[] = {
      {&Sing.Static2P1, &Sing.Static2P1ScoreBG, &Sing.Text2P1, &Sing.Text2P1Score, "Sing2P1"},
      {&Sing.Static2P2, &Sing.Static2P2ScoreBG, &Sing.Text2P2, &Sing.Text2P2Score, "Sing2P2"},
      {&Sing.Static3P1, &Sing.Static3P1ScoreBG, &Sing.Text3P1, &Sing.Text3P1Score, "Sing3P1"},
      {&Sing.Static3P2, &Sing.Static3P2ScoreBG, &Sing.Text3P2, &Sing.Text3P2Score, "Sing3P2"},
      {&Sing.Static3P3, &Sing.Static3P3ScoreBG, &Sing.Text3P3, &Sing.Text3P3Score, "Sing3P3"},
  };
  for (const auto& box : boxes) {
    std::string prefix = box.Prefix;
    // The prefix plus four fixed suffixes gives the section names: "Sing3P2" reads
    // "Sing3P2AvatarStatic", "Sing3P2ScoreStatic", "Sing3P2AvatarText" and "Sing3P2ScoreText". The
    // name text comes from the "AvatarText" section.
    ThemeLoadStatic(*box.Avatar, prefix + "AvatarStatic");
    ThemeLoadStatic(*box.ScoreBG, prefix + "ScoreStatic");
    ThemeLoadText(*box.Name, prefix + "AvatarText");
    ThemeLoadText(*box.Score, prefix + "ScoreText");
  }
  // The note lanes and the sing data use their own record readers, each from one section.
  ThemeLoadSingNotes(Sing.SingNotes, "SingSingNotes");
  ThemeLoadSingData(Sing.SingData, "SingSingData");

  ThemeLoadBasic(Score, "Score");
  ThemeLoadMenuScore(Score.MenuScore, "ScoreScore");
  ThemeLoadText(Score.TextArtist, "ScoreTextArtist");
  ThemeLoadText(Score.TextTitle, "ScoreTextTitle");
  ThemeLoadText(Score.TextArtistTitle, "ScoreTextArtistTitle");
  ThemeLoadText(Score.TextDifficultyLevel, "ScoreTextDifficultyLevel");
  ThemeLoadText(Score.TextSaveError, "ScoreTextSaveError");
  // The score screen has six player columns. Slot i = n - 1, so player 1 fills index 0 of every
  // per-player array.
  for (int n = 1; n <= 6; ++n) {
    const int i = n - 1;
    // Each player's statics form a prefix list. "ScorePlayer2Static" collects every section that
    // starts with it, in file order, so the number of decorations per player is up to the theme.
    ThemeLoadStatics(Score.PlayerStatic[i], "ScorePlayer" + Num(n) + "Static");
    ThemeLoadText(Score.TextName[i], "ScoreTextName" + Num(n));
    ThemeLoadText(Score.TextScore[i], "ScoreTextScore" + Num(n));
    ThemeLoadText(Score.TextNotes[i], "ScoreTextNotes" + Num(n));
    ThemeLoadText(Score.TextNotesScore[i], "ScoreTextNotesScore" + Num(n));
    ThemeLoadText(Score.TextLineBonus[i], "ScoreTextLineBonus" + Num(n));
    ThemeLoadText(Score.TextLineBonusScore[i], "ScoreTextLineBonusScore" + Num(n));
    ThemeLoadText(Score.TextGoldenNotes[i], "ScoreTextGoldenNotes" + Num(n));
    ThemeLoadText(Score.TextGoldenNotesScore[i], "ScoreTextGoldenNotesScore" + Num(n));
    ThemeLoadText(Score.TextTotal[i], "ScoreTextTotal" + Num(n));
    ThemeLoadText(Score.TextTotalScore[i], "ScoreTextTotalScore" + Num(n));
    // The five statics per player (dark box, back level, back level round, level, level round) are
    // single sections, each with the player number at the end.
    ThemeLoadStatic(Score.StaticBoxDark[i], "ScoreStaticBoxDark" + Num(n));
    ThemeLoadStatic(Score.StaticBackLevel[i], "ScoreStaticBackLevel" + Num(n));
    ThemeLoadStatic(Score.StaticBackLevelRound[i], "ScoreStaticBackLevelRound" + Num(n));
    ThemeLoadStatic(Score.StaticLevel[i], "ScoreStaticLevel" + Num(n));
    ThemeLoadStatic(Score.StaticLevelRound[i], "ScoreStaticLevelRound" + Num(n));
  }

  // The top-five screen keeps three single texts. Its numbers, names and scores are prefix lists,
  // so the number of rows follows how many matching sections the theme has.
  ThemeLoadBasic(Top5, "Top5");
  ThemeLoadText(Top5.TextLevel, "Top5TextLevel");
  ThemeLoadText(Top5.TextDifficultyLevel, "Top5TextDifficultyLevel");
  ThemeLoadText(Top5.TextArtistTitle, "Top5TextArtistTitle");
  ThemeLoadStatics(Top5.StaticNumber, "Top5StaticNumber");
  ThemeLoadTexts(Top5.TextNumber, "Top5TextNumber");
  ThemeLoadTexts(Top5.TextName, "Top5TextName");
  ThemeLoadTexts(Top5.TextScore, "Top5TextScore");
}

// Builds eight short descriptions with no long ones. Entry i belongs to the i-th options button in
// the order LoadOptionScreens loads them, from game through exit.
void TTheme::LoadOptionsDescriptions() {
  static const char* const kKeys[] = {
      "SING_OPTIONS_GAME",   "SING_OPTIONS_GRAPHICS", "SING_OPTIONS_SOUND",   "SING_OPTIONS_LYRICS",
      "SING_OPTIONS_THEMES", "SING_OPTIONS_RECORD",   "SING_OPTIONS_NETWORK", "SING_OPTIONS_EXIT"};
  // Cleared first, so a second load replaces the list instead of growing it to sixteen entries.
  Options.Description.clear();
  for (const char* key : kKeys)
    Options.Description.push_back(Translate(key));
}

void TTheme::LoadOptionScreens() {
  ThemeLoadBasic(Options, "Options");
  ThemeLoadButton(Options.ButtonGame, "OptionsButtonGame");
  ThemeLoadButton(Options.ButtonGraphics, "OptionsButtonGraphics");
  ThemeLoadButton(Options.ButtonSound, "OptionsButtonSound");
  ThemeLoadButton(Options.ButtonLyrics, "OptionsButtonLyrics");
  ThemeLoadButton(Options.ButtonThemes, "OptionsButtonThemes");
  ThemeLoadButton(Options.ButtonRecord, "OptionsButtonRecord");
  ThemeLoadButton(Options.ButtonNetwork, "OptionsButtonNetwork");
  ThemeLoadButton(Options.ButtonExit, "OptionsButtonExit");
  // The descriptions are built before the description text is read. The text's Text is then set to
  // the first entry after its section has been applied. Description[0] exists because the key
  // table has eight entries.
  LoadOptionsDescriptions();
  ThemeLoadText(Options.TextDescription, "OptionsTextDescription");
  Options.TextDescription.Text = Options.Description[0];

  ThemeLoadBasic(OptionsGame, "OptionsGame");
  ThemeLoadSelect(OptionsGame.SelectPlayers, "OptionsGameSelectPlayers");
  ThemeLoadSelect(OptionsGame.SelectSongDisplay, "OptionsGameSelectSongDisplay");
  ThemeLoadSelect(OptionsGame.SelectLanguage, "OptionsGameSelectLanguage");
  ThemeLoadSelect(OptionsGame.SelectTabs, "OptionsGameSelectTabs");
  ThemeLoadSelect(OptionsGame.SelectSorting, "OptionsGameSelectSorting");
  ThemeLoadSelect(OptionsGame.SelectDebug, "OptionsGameSelectDebug");
  ThemeLoadButton(OptionsGame.ButtonExit, "OptionsGameButtonExit");

  ThemeLoadBasic(OptionsGraphics, "OptionsGraphics");
  ThemeLoadSelect(OptionsGraphics.SelectFullscreen, "OptionsGraphicsSelectFullscreen");
  // The field SelectSlideResolution is read from the section "OptionsGraphicsSelectResolution".
  // Renaming either one does not rename the other.
  ThemeLoadSelect(OptionsGraphics.SelectSlideResolution, "OptionsGraphicsSelectResolution");
  ThemeLoadSelect(OptionsGraphics.SelectQuality, "OptionsGraphicsSelectQuality");
  ThemeLoadSelect(OptionsGraphics.SelectOscilloscope, "OptionsGraphicsSelectOscilloscope");
  ThemeLoadSelect(OptionsGraphics.SelectMovieSize, "OptionsGraphicsSelectMovieSize");
  ThemeLoadButton(OptionsGraphics.ButtonExit, "OptionsGraphicsButtonExit");

  ThemeLoadBasic(OptionsSound, "OptionsSound");
  ThemeLoadSelect(OptionsSound.SelectMicBoost, "OptionsSoundSelectMicBoost");
  ThemeLoadSelect(OptionsSound.SelectClickAssist, "OptionsSoundSelectClickAssist");
  ThemeLoadSelect(OptionsSound.SelectBeatClick, "OptionsSoundSelectBeatClick");
  ThemeLoadSelect(OptionsSound.SelectThreshold, "OptionsSoundSelectThreshold");
  ThemeLoadSelect(OptionsSound.SelectEcho, "OptionsSoundSelectEcho");
  ThemeLoadSelect(OptionsSound.SelectPreviewVolume, "OptionsSoundSelectPreviewVolume");
  ThemeLoadSelect(OptionsSound.SelectBuffer, "OptionsSoundSelectBuffer");
  ThemeLoadSelect(OptionsSound.SelectGuideVoice, "OptionsSoundSelectGuideVoice");
  ThemeLoadButton(OptionsSound.ButtonExit, "OptionsSoundButtonExit");

  ThemeLoadBasic(OptionsLyrics, "OptionsLyrics");
  ThemeLoadSelect(OptionsLyrics.SelectLyricsFont, "OptionsLyricsSelectLyricsFont");
  ThemeLoadSelect(OptionsLyrics.SelectLyricsEffect, "OptionsLyricsSelectLyricsEffect");
  ThemeLoadSelect(OptionsLyrics.SelectSolmization, "OptionsLyricsSelectSolmization");
  ThemeLoadButton(OptionsLyrics.ButtonExit, "OptionsLyricsButtonExit");

  ThemeLoadBasic(OptionsThemes, "OptionsThemes");
  ThemeLoadSelect(OptionsThemes.SelectTheme, "OptionsThemesSelectTheme");
  ThemeLoadSelect(OptionsThemes.SelectSkin, "OptionsThemesSelectSkin");
  ThemeLoadSelect(OptionsThemes.SelectColor, "OptionsThemesSelectColor");
  ThemeLoadButton(OptionsThemes.ButtonExit, "OptionsThemesButtonExit");

  ThemeLoadBasic(OptionsRecord, "OptionsRecord");
  ThemeLoadSelect(OptionsRecord.SelectCard, "OptionsRecordSelectCard");
  ThemeLoadSelect(OptionsRecord.SelectInput, "OptionsRecordSelectInput");
  ThemeLoadSelect(OptionsRecord.SelectChannelL, "OptionsRecordSelectChannelL");
  ThemeLoadSelect(OptionsRecord.SelectChannelR, "OptionsRecordSelectChannelR");
  ThemeLoadButton(OptionsRecord.ButtonExit, "OptionsRecordButtonExit");
  ThemeLoadText(OptionsRecord.TextConsole, "OptionsRecordTextConsole");
  // The mic-delay select and the calibrate button come after the record screen's console text.
  // They still belong to the same screen record.
  ThemeLoadSelect(OptionsRecord.SelectMicDelay, "OptionsRecordSelectMicDelay");
  ThemeLoadButton(OptionsRecord.ButtonCalibrate, "OptionsRecordButtonCalibrate");

  ThemeLoadBasic(OptionsNetwork, "OptionsNetwork");
  ThemeLoadSelect(OptionsNetwork.SelectVersionCheck, "OptionsNetworkSelectVersionCheck");
  ThemeLoadSelect(OptionsNetwork.SelectNetworkSongs, "OptionsNetworkSelectNetworkSongs");
  ThemeLoadSelect(OptionsNetwork.SelectAutoSongUpdates, "OptionsNetworkSelectAutoSongUpdates");
  ThemeLoadSelect(OptionsNetwork.SelectPhones, "OptionsNetworkSelectPhones");
  ThemeLoadButton(OptionsNetwork.ButtonExit, "OptionsNetworkButtonExit");
  // The network screen has a second button, for phones, besides its exit button.
  ThemeLoadButton(OptionsNetwork.ButtonPhones, "OptionsNetworkButtonPhones");
  // The phones screen takes only its basic part. It is loaded here, between the network and help
  // screens.
  ThemeLoadBasic(Phones, "Phones");

  // The help screen has one OK button (section "HelpButtonOK"), one icon and one description text.
  // The field TextDescr is read from "HelpTextDescription".
  ThemeLoadBasic(Help, "Help");
  ThemeLoadButton(Help.Button, "HelpButtonOK");
  ThemeLoadStatic(Help.StaticIcon, "HelpStaticIcon");
  ThemeLoadText(Help.TextDescr, "HelpTextDescription");
}

} // namespace vx
