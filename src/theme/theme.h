#pragma once
// The theme manager: finds the installed themes, loads the chosen one once
// into plain per-screen records and serves single element sections on demand.
// It only reads the ini file; textures are resolved by the skin and loaded
// by the texture manager when the screens build their widgets.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/inifile.h"
#include "render/colors.h"
#include "theme/skin.h"
#include "theme/theme_reader.h"
#include "theme/theme_records.h"
#include "theme/theme_screens.h"

namespace vx {

class TLanguage;

struct TThemeEntry {
  std::string Theme; // not filled
  std::string Name;  // key Name of section Theme
  // The file the theme was found in (without folder): a theme whose file
  // name differs from its Name is still loaded through it.
  std::string FileName;
};

// One layout of a theme: the file laid out for a canvas of W x H units.
struct TThemeLayout {
  std::string FileName;
  int32_t W = 800, H = 600;
  float Aspect() const { return float(W) / float(H); }
};

// "1067x600" as a canvas: both sides 100 to 10000 units; nothing otherwise.
std::optional<TThemeLayout> ParseThemeCanvas(std::string_view text);

// The layout a window of `aspect` (width / height) is drawn with: the widest
// that is not wider than the window (so it is shown whole at the theme's
// height, the window's extra width on both sides), or the narrowest when
// all are wider. `layouts` must not be empty.
size_t ChooseThemeLayout(const std::vector<TThemeLayout>& layouts, float aspect);

class TTheme {
public:
  static constexpr std::string_view kThemeVersion = "1.0.0";

  TTheme() = default;
  virtual ~TTheme() = default;

  // The folder the theme files live in (the game's "Themes" folder).
  void SetFolder(const std::string& folder) { FFolder = folder; }
  const std::string& Folder() const { return FFolder; }
  // Colour table and translation used while loading; default to the
  // process-wide singletons (either may be null: white and untranslated).
  void SetColors(TColors* colors) {
    FColors = colors;
    FColorsSet = true;
  }
  void SetLanguage(const TLanguage* language) {
    FLanguage = language;
    FLanguageSet = true;
  }

  void LoadList();
  void LoadHeader(const std::string& fileName);
  // The window's shape: LoadTheme opens the theme's layout nearest to it.
  void SetWindowAspect(float aspect) { FWindowAspect = aspect; }
  bool LoadTheme(const std::string& name, int32_t color);
  // The canvas of the layout loaded (800 x 600 before, and for a theme that
  // declares none).
  int32_t CanvasW() const { return FCanvas.W; }
  int32_t CanvasH() const { return FCanvas.H; }
  // The opened file the first time; nothing on every later call.
  const TIniFile* OpenTheme(const std::string& fileName);
  void LoadOrigins();

  // Single records from one section (and its numbered sub-sections).
  void ThemeLoadText(TThemeText& text, const std::string& name) const;
  void ThemeLoadStatic(TThemeStatic& stat, const std::string& name) const;
  void ThemeLoadButton(TThemeButton& button, const std::string& name) const;
  void ThemeLoadSwitch(TThemeSwitch& sw, const std::string& name) const;
  void ThemeLoadSelect(TThemeSelect& select, const std::string& name) const;
  void ThemeLoadCollection(TThemeCollection& collection, const std::string& name) const;
  void ThemeLoadSongs(TThemeSongs& songs, const std::string& name) const;
  void ThemeLoadSingNotes(TThemeSingNotes& notes, const std::string& name) const;
  void ThemeLoadSingData(TThemeSingData& data, const std::string& name) const;
  void ThemeLoadMenuScore(TThemeMenuScore& score, const std::string& name) const;
  // Every section whose name begins with `prefix` (case-sensitive), in file order.
  void ThemeLoadTexts(std::vector<TThemeText>& texts, const std::string& prefix) const;
  void ThemeLoadStatics(std::vector<TThemeStatic>& statics, const std::string& prefix) const;
  // Collections name + 1, name + 2, ... while they exist.
  void ThemeLoadCollections(std::vector<TThemeCollection>& collections,
                            const std::string& name) const;

  const TThemeStatic* ThemeLoadStaticOrigin(const std::string& name) const;
  const TThemeText* ThemeLoadTextOrigin(const std::string& name) const;
  const TThemeButton* ThemeLoadButtonOrigin(const std::string& name) const;
  const TThemeSelect* ThemeLoadSelectOrigin(const std::string& name) const;

  // One element section on demand; `Name` is empty when the section is missing.
  TElementData ThemeLoadElement(const std::string& sectionName, const std::string& parentFullName);
  TElementData ThemeLoadElementOrigin(const std::string& name);
  static TElementData GetDefaultElement();
  // The sections of an element's children (its FullName + 1 ... + 100) that
  // hold a named element, in order. None for an element whose own section
  // is missing, so a missing tree never adopts another tree's sections.
  std::vector<std::string> ElementChildSections(const TElementData& parent);

  static TThemeStatic CreateThemeStatic(float x, float xs, float y, float w, float ws, float h,
                                        float z, float align, const std::string& slice,
                                        const std::string& color, float colR, float colG,
                                        float colB, float intensity, float alpha, float texX1,
                                        float texY1, float texX2, float texY2, float fadeScaleW,
                                        float fadeScaleH, float reflection, float reflectionSpacing,
                                        const std::string& name, const std::string& typ);

  // Section names any loaded screen or element looked up (for the theme lint).
  const std::set<std::string>& RequestedSections() const { return FRequested; }
  const TIniFile* Ini() const { return FOpened ? &FIni : nullptr; }
  const std::string& FileName() const { return FFileName; }

  std::vector<TThemeEntry> Themes;
  THSL ColorHSL;
  THSL SelColorHSL;
  std::vector<TThemeEffect> Effect;
  TThemeOrigins Origins;

  TThemeWelcome Welcome;
  TThemeLoading Loading;
  TThemeProfile Profile;
  TThemeProfileMenu ProfileMenu;
  TThemeProfileCreate ProfileCreate;
  TThemeProfileOnline ProfileOnline;
  TThemeProfileLocal ProfileLocal;
  TThemeProfileLink ProfileLink;
  TThemeProfilePassword ProfilePassword;
  TThemeMain Main;
  TThemeMode Mode;
  TThemeMicrophoneCount MicrophoneCount;
  TThemePlayerCount PlayerCount;
  TThemeName Name;
  TThemeLevel Level;
  TThemeNowPlaying NowPlaying;
  TThemeSong Song;
  TThemeSongMenu SongMenu;
  TThemeSongDetails SongDetails;
  TThemeJukebox Jukebox;
  TThemeSongLoading SongLoading;
  TThemeSing Sing;
  TThemeScore Score;
  TThemeTop5 Top5;
  TThemeOptions Options;
  TThemeOptionsGame OptionsGame;
  TThemeOptionsGraphics OptionsGraphics;
  TThemeOptionsSound OptionsSound;
  TThemeOptionsLyrics OptionsLyrics;
  TThemeOptionsThemes OptionsThemes;
  TThemeOptionsRecord OptionsRecord;
  TThemeOptionsNetwork OptionsNetwork;
  TThemePhones Phones;
  TThemeHelp Help;

private:
  TThemeSectionReader Reader(const std::string& section) const;

  void ThemeLoadBasic(TThemeBasic& basic, const std::string& name) const;
  void ThemeLoadBackground(TThemeBackground& background, const std::string& name) const;
  void ThemeLoadColors();
  void ThemeLoadEffects();
  void LoadButtonKeys(TThemeButton& button, const std::string& name) const;
  void LoadSubStaticsAndTexts(std::vector<TThemeStatic>& statics, std::vector<TThemeText>& texts,
                              const std::string& name) const;
  void LoadCollectionList(TThemeCollectionList& list, const std::string& name) const;
  void LoadScreens();
  void LoadMenuScreens();
  void LoadSongScreens();
  void LoadSingScreens();
  void LoadOptionScreens();
  void LoadCover(TThemeCover& cover, const std::string& name) const;
  void LoadEqualizer(TThemeEqualizer& equalizer, const std::string& name) const;
  void LoadMainDescriptions();
  void LoadOptionsDescriptions();
  TElementData LoadElement(const std::string& sectionName, const std::string& parentFullName,
                           std::vector<std::string>& originChain);
  TElementData LoadElementOrigin(const std::string& name, std::vector<std::string>& originChain);
  std::string Translate(const std::string& key) const;
  TColors* ColorTable() const;
  std::string FindThemeFile(const std::string& name) const;
  // The theme file `path` (read as `ini`) and the layouts it lists, as far
  // as they can be used (each problem logged); the file itself first.
  std::vector<TThemeLayout> Layouts(const TIniFile& ini, const std::string& path) const;
  std::string SafeMusicName(const std::string& value, const std::string& section) const;

  std::string FFolder;
  std::string FFileName;
  bool FOpened = false;
  float FWindowAspect = 4.0f / 3.0f;
  TThemeLayout FCanvas;
  TIniFile FIni;
  // Section names in file order, read once: the prefix lists walk them often.
  std::vector<std::string> FSectionNames;
  TColors* FColors = nullptr;
  bool FColorsSet = false;
  const TLanguage* FLanguage = nullptr;
  bool FLanguageSet = false;
  mutable std::set<std::string> FRequested;
};

// The theme: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TTheme* Theme;

} // namespace vx
