#pragma once
// Skins: which picture file stands behind each texture name a theme or the
// code uses. Several skins can belong to one theme; one is loaded per run.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx {

class TIniFile;
class TOptions;
class TTheme;

struct TSkinEntry {
  std::string Theme;    // the theme the skin belongs to
  std::string Name;     // also the value stored in the Skin setting
  std::string Path;     // the skin's folder, with a trailing "/"
  std::string FileName; // the skin file's name without folder
};

struct TSkinTexture {
  std::string Name;
  std::string FileName; // relative to the skin folder, or a name without extension
  int32_t Hue = 0;
};

// The screens a colour change or the vignette strength reaches, so the skin
// can drive them without knowing the screen classes.
enum class TSkinScreen {
  Loading,
  Main,
  Mode,
  MicrophoneCount,
  PlayerCount,
  Name,
  Level,
  NowPlaying,
  Song,
  SongLoading,
  SongMenu,
  Jukebox,
  Sing,
  Score,
  Top5,
  Options,
  OptionsGame,
  OptionsGraphics,
  OptionsSound,
  OptionsLyrics,
  OptionsThemes,
  OptionsRecord,
  OptionsNetwork,
  Colors,
  Popup,
  Help
};

// What the layers above provide; any hook may be left empty.
struct TSkinHooks {
  // Re-creates the listed (not cover-cache) texture of that file with the
  // current theme colour; nothing when it is not listed.
  std::function<void(const std::string& textureFile)> ReloadTexture;
  // Reloads every theme-coloured texture.
  std::function<void()> ReloadAllColored;
  // Lets a screen (or the pop-up, or the help) follow the new colour.
  std::function<void(TSkinScreen)> RecolorScreen;
  // Sets the opacity of a screen's vignette; screens that do not exist ignore it.
  std::function<void(TSkinScreen, float)> SetVignettePower;
};

class TSkin {
public:
  TSkin() = default;
  // Lists the skins under `skinsPath` at once.
  explicit TSkin(const std::string& skinsPath) { LoadList(skinsPath); }
  virtual ~TSkin() = default;

  void LoadList(const std::string& path);
  bool LoadSkin(const std::string& skinName);
  int32_t GetSkinNumber(const std::string& name) const;
  void AddSkinTexture(const std::string& name, const std::string& fileName, int32_t hue);
  bool IsTexture(const std::string& name) const;
  // The picture's file in the skin folder: its "@2x" variant when
  // PictureScale is 2 and the skin has one, else the 1x file.
  std::string GetTextureFileName(const std::string& textureName) const;
  void OnThemeChange();
  void ChangeColorPre();
  void ChangeColorFull();
  void ChangeVignettePower(float power);

  // The settings and theme used; default to the process-wide singletons.
  void SetOptions(TOptions* options) {
    FOptions = options;
    FOptionsSet = true;
  }
  void SetTheme(const TTheme* theme) {
    FTheme = theme;
    FThemeSet = true;
  }
  TSkinHooks Hooks;

  std::vector<TSkinEntry> Skin;
  std::vector<TSkinTexture> SkinTexture;
  std::string SkinPath;
  // Pixels per 1x picture pixel wanted for the window (AssetScaleForHeight).
  // Set once before the pictures load: textures are kept by file name.
  int32_t PictureScale = 1;

private:
  void LoadSkinFolder(const std::string& folder);
  void LoadSkinHeader(const std::string& folder, const std::string& fileName);
  void LoadTexturesSection(const TIniFile& ini);
  void LoadTextureSections(const TIniFile& ini);
  void AddSkinsOfTheme();
  void ReloadTextureNamed(const std::string& textureName) const;
  TOptions* OptionsRef() const;
  const TTheme* ThemeRef() const;

  TOptions* FOptions = nullptr;
  bool FOptionsSet = false;
  const TTheme* FTheme = nullptr;
  bool FThemeSet = false;
};

// The skin: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TSkin* Skin;

} // namespace vx
