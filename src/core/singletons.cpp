/*
 * Defines every process-wide subsystem pointer declared in the header, each starting null, so code
 * can test for null until the owner sets it and tests can fill in only what they use.
 */
#include "core/singletons.h"

namespace vx {

THelper* Helper = nullptr;
TCommandLine* CommandLine = nullptr;
TVXTime* VXTime = nullptr;
TPath* Path = nullptr;
TEventsVocalumen* Events = nullptr;
TOptions* Options = nullptr;
TGameMode* GameMode = nullptr;
TMusic* Music = nullptr;
TMusicVocalumen* MusicVocalumen = nullptr;
TRecord* Record = nullptr;
TProfile* Profile = nullptr;
TSkin* Skin = nullptr;
TColors* Colors = nullptr;
TElementFactory* ElementFactory = nullptr;
TScoring* Scoring = nullptr;
TTheme* Theme = nullptr;
TDisplay* Display = nullptr;
TCg* Cg = nullptr;
TWindow* Window = nullptr;
TGraphics* Graphics = nullptr;
TPlayers* Players = nullptr;
TLanguage* Language = nullptr;
TScores* Scores = nullptr;
TNoteMods* NoteMods = nullptr;
TNetVocalumen* NetVocalumen = nullptr;
TCategoryCovers* CategoryCovers = nullptr;
TCovers* Covers = nullptr;
TSongs* Songs = nullptr;
TCatSongs* CatSongs = nullptr;
TEffects* Effects = nullptr;
TSingDraw* SingDraw = nullptr;
TScreens* Screens = nullptr;
TVideo* Video = nullptr;

} // namespace vx
