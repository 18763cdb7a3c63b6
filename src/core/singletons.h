#pragma once
// The process-wide references through which the subsystems reach each other.
// TMain creates every singleton in a fixed order and sets these; tests may
// construct any of them alone and set (or leave null) what they need.

namespace vx {

class THelper;
class TCommandLine;
class TVXTime;
class TPath;
class TEventsVocalumen;
class TOptions;
class TGameMode;
class TMusic;
class TMusicVocalumen;
class TRecord;
class TProfile;
class TSkin;
class TColors;
class TElementFactory;
class TScoring;
class TTheme;
class TDisplay;
class TCg;
class TWindow;
class TGraphics;
class TPlayers;
class TLanguage;
class TScores;
class TNoteMods;
class TNetVocalumen;
class TCategoryCovers;
class TCovers;
class TSongs;
class TCatSongs;
class TEffects;
class TSingDraw;
class TScreens;
class TVideo;

extern THelper* Helper;
extern TCommandLine* CommandLine;
extern TVXTime* VXTime;
extern TPath* Path;
extern TEventsVocalumen* Events;
extern TOptions* Options;
extern TGameMode* GameMode;
extern TMusic* Music;
extern TMusicVocalumen* MusicVocalumen;
extern TRecord* Record;
extern TProfile* Profile;
extern TSkin* Skin;
extern TColors* Colors;
extern TElementFactory* ElementFactory;
extern TScoring* Scoring;
extern TTheme* Theme;
extern TDisplay* Display;
extern TCg* Cg;
extern TWindow* Window;
extern TGraphics* Graphics;
extern TPlayers* Players;
extern TLanguage* Language;
extern TScores* Scores;
extern TNoteMods* NoteMods;
extern TNetVocalumen* NetVocalumen;
extern TCategoryCovers* CategoryCovers;
extern TCovers* Covers;
extern TSongs* Songs;
extern TCatSongs* CatSongs;
extern TEffects* Effects;
extern TSingDraw* SingDraw;
extern TScreens* Screens;
extern TVideo* Video;

} // namespace vx
