/*
 * Lists skins from the ini files in sub-folders of a skins folder, loads one skin's texture table,
 * and resolves texture names to files inside that skin's folder. LoadList fills Skin, and LoadSkin
 * looks a skin up there by name and sets SkinPath, which GetTextureFileName resolves against.
 * Options and theme come from explicitly set pointers, otherwise from the globals. Recolouring,
 * texture reloading and vignette changes go only through Hooks, each of which may be unset and is
 * checked before use.
 */
#include "theme/skin.h"

#include "config/inifile.h"
#include "config/options.h"
#include "core/files.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/text.h"
#include "render/asset_scale.h"
#include "theme/theme.h"

namespace vx {

TSkin* Skin = nullptr;

namespace {

constexpr const char* kErrorTitle = "Vocalumen Error";

// Checks only the last path component and needs at least one character after the dot. "bg.png" and
// ".png" have an extension, "a.b/c" and "pic." do not.
bool HasExtension(const std::string& name) {
  // The extension of the last path component only ("a.b/c" has none).
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
         dot + 1 < name.size();
}

} // namespace

// Once set, the stored pointer wins even when it is null.
TOptions* TSkin::OptionsRef() const { return FOptionsSet ? FOptions : vx::Options; }
const TTheme* TSkin::ThemeRef() const { return FThemeSet ? FTheme : vx::Theme; }

// The trailing "/" lets LoadSkinHeader build file paths and log text by plain concatenation.
void TSkin::LoadList(const std::string& path) {
  Skin.clear();
  fs::path base = Utf8ToPath(path);
  for (const auto& entry : ListFolder(base, "*", TListFilter::FilesAndFolders))
    if (entry.IsDirectory)
      LoadSkinFolder(PathToUtf8(base / Utf8ToPath(entry.Name)) + "/");
  if (Skin.empty()) {
    Log().Error("No skins found");
    ShowMessage(kErrorTitle, "No skins found");
  }
}

void TSkin::LoadSkinFolder(const std::string& folder) {
  for (const auto& entry : ListFolder(Utf8ToPath(folder), "*.ini", TListFilter::FilesOnly))
    LoadSkinHeader(folder, entry.Name);
}

// Only files whose [Skin] Version trims to "1.0.0" are listed; others are skipped without a
// message. Duplicate names are kept, and lookups take the first.
void TSkin::LoadSkinHeader(const std::string& folder, const std::string& fileName) {
  std::string error;
  auto ini = TIniFile::Load(Utf8ToPath(folder) / Utf8ToPath(fileName), &error);
  if (!ini) {
    Log().Error("TSkin.LoadSkinHeader: cannot read \"" + folder + fileName + "\": " + error);
    return;
  }
  if (Trim(ini->ReadString("Skin", "Version", "")) != "1.0.0")
    return;
  TSkinEntry entry;
  entry.Path = folder;
  entry.FileName = fileName;
  entry.Theme = std::string(Trim(ini->ReadString("Skin", "Theme", "")));
  entry.Name = std::string(Trim(ini->ReadString("Skin", "Name", "")));
  Skin.push_back(entry);
}

int32_t TSkin::GetSkinNumber(const std::string& name) const {
  for (size_t i = 0; i < Skin.size(); ++i)
    if (Skin[i].Name == name)
      return static_cast<int32_t>(i);
  return -1;
}

// SkinPath changes before the ini is read, so it is already updated when reading fails.
// SkinTexture is not emptied here, so entries add to those already listed, and lookups take the
// first entry of a name.
bool TSkin::LoadSkin(const std::string& skinName) {
  int32_t n = GetSkinNumber(skinName);
  if (n < 0) {
    Log().Error("TSkin.LoadSkin: Can't find skin \"" + skinName + "\"");
    ShowMessage(kErrorTitle, "Can't find skin \"" + skinName + "\"");
    return false;
  }
  SkinPath = Skin[n].Path;
  std::string error;
  auto ini = TIniFile::Load(Utf8ToPath(SkinPath) / Utf8ToPath(Skin[n].FileName), &error);
  if (!ini) {
    Log().Error("TSkin.LoadSkin: cannot read \"" + SkinPath + Skin[n].FileName + "\": " + error);
    return false;
  }
  // [Textures] entries come first with hue 0, so they win over a section of the same name. Every
  // other section, except Skin and Textures matched without regard to ASCII case, becomes a
  // texture with its File and Hue.
  LoadTexturesSection(*ini);
  LoadTextureSections(*ini);
  Log().Info("TSkin.LoadSkin: \"" + skinName + "\" with " + std::to_string(SkinTexture.size()) +
             " textures");
  return true;
}

void TSkin::LoadTexturesSection(const TIniFile& ini) {
  for (const auto& [key, value] : ini.Entries("Textures"))
    AddSkinTexture(key, std::string(Trim(value)), 0);
}

void TSkin::LoadTextureSections(const TIniFile& ini) {
  for (const auto& section : ini.Sections()) {
    if (EqualsIgnoreAsciiCase(section, "Skin") || EqualsIgnoreAsciiCase(section, "Textures"))
      continue;
    AddSkinTexture(section, std::string(Trim(ini.ReadString(section, "File", ""))),
                   ini.ReadInteger(section, "Hue", 0));
  }
}

void TSkin::AddSkinTexture(const std::string& name, const std::string& fileName, int32_t hue) {
  SkinTexture.push_back({name, fileName, hue});
}

bool TSkin::IsTexture(const std::string& name) const {
  for (const auto& texture : SkinTexture)
    if (texture.Name == name)
      return true;
  return false;
}

// A name with an extension is returned as given, and a table entry whose file has no extension is
// returned unchanged. Otherwise the file is joined inside SkinPath. A scaled variant is preferred
// when PictureScale is above 1 and that file exists. The result is empty when the name is unknown
// or the path is refused.
std::string TSkin::GetTextureFileName(const std::string& textureName) const {
  if (HasExtension(textureName))
    return textureName;
  for (const auto& texture : SkinTexture) {
    if (texture.Name != textureName)
      continue;
    if (!HasExtension(texture.FileName))
      return texture.FileName;
    // A skin file names pictures of its own folder, never anything outside it.
    auto path = JoinInside(Utf8ToPath(SkinPath), texture.FileName);
    if (!path) {
      Log().Error("TSkin.GetTextureFileName: \"" + EscapeLineBreaks(texture.FileName) +
                  "\" of texture \"" + textureName + "\" leaves the skin folder; refused");
      return {};
    }
    if (PictureScale > 1) {
      fs::path scaled = Utf8ToPath(ScaledAssetName(PathToUtf8(*path), PictureScale));
      std::error_code ec;
      if (fs::is_regular_file(scaled, ec))
        return PathToUtf8(scaled);
    }
    return PathToUtf8(*path);
  }
  return {};
}

// Clears the skin choices and refills them with the skins of the current theme. Nothing happens
// when no options are available.
void TSkin::OnThemeChange() {
  Log().Debug("on Theme Change");
  if (TOptions* options = OptionsRef()) {
    options->ClearSettings("Themes", "Skin");
    AddSkinsOfTheme();
  }
  Log().Debug("on Theme Change -> Finish");
}

// A negative theme index adds nothing and skips TranslateAll.
void TSkin::AddSkinsOfTheme() {
  TOptions* options = OptionsRef();
  if (options->Settings.ThemeI < 0)
    return;
  std::string theme = options->IniNameOf("Themes", "Theme", options->Settings.ThemeI);
  for (const auto& skin : Skin) {
    if (skin.Theme != theme)
      continue;
    options->AddSetting("Themes", "Skin", skin.Name, skin.Name);
    Log().Debug("On Theme Change Selected -> Theme \"" + theme + "\", Added skin: " + skin.Name);
  }
  options->TranslateAll();
}

// A missing hook, an empty name or a name that resolves to nothing does nothing.
void TSkin::ReloadTextureNamed(const std::string& textureName) const {
  if (!Hooks.ReloadTexture || textureName.empty())
    return;
  std::string file = GetTextureFileName(textureName);
  if (!file.empty())
    Hooks.ReloadTexture(file);
}

// The background is reloaded before the screen is recoloured, and the legend textures after.
void TSkin::ChangeColorPre() {
  const TTheme* theme = ThemeRef();
  if (theme)
    ReloadTextureNamed(theme->OptionsThemes.Background.Tex);
  if (Hooks.RecolorScreen)
    Hooks.RecolorScreen(TSkinScreen::OptionsThemes);
  if (theme)
    for (const auto& stat : theme->OptionsThemes.CollectionLegend.Static)
      ReloadTextureNamed(stat.Tex);
}

// ReloadAllColored runs even when RecolorScreen is unset. OptionsThemes is absent from this list;
// ChangeColorPre recolours it.
void TSkin::ChangeColorFull() {
  if (Hooks.ReloadAllColored)
    Hooks.ReloadAllColored();
  if (!Hooks.RecolorScreen)
    return;
  static const TSkinScreen kOrder[] = {
      TSkinScreen::Main,           TSkinScreen::Mode,          TSkinScreen::PlayerCount,
      TSkinScreen::Name,           TSkinScreen::Level,         TSkinScreen::NowPlaying,
      TSkinScreen::Song,           TSkinScreen::SongMenu,      TSkinScreen::Jukebox,
      TSkinScreen::Sing,           TSkinScreen::Score,         TSkinScreen::Top5,
      TSkinScreen::Options,        TSkinScreen::OptionsGame,   TSkinScreen::OptionsGraphics,
      TSkinScreen::OptionsSound,   TSkinScreen::OptionsLyrics, TSkinScreen::OptionsRecord,
      TSkinScreen::OptionsNetwork, TSkinScreen::Popup,         TSkinScreen::Help};
  for (TSkinScreen screen : kOrder)
    Hooks.RecolorScreen(screen);
}

// This screen list differs from the recolour list: it adds the loading, microphone count, song
// loading, theme options and colors screens, and leaves out the song menu, sing, popup and help
// screens.
void TSkin::ChangeVignettePower(float power) {
  if (!Hooks.SetVignettePower)
    return;
  static const TSkinScreen kScreens[] = {
      TSkinScreen::Loading,         TSkinScreen::Main,          TSkinScreen::Mode,
      TSkinScreen::MicrophoneCount, TSkinScreen::PlayerCount,   TSkinScreen::Name,
      TSkinScreen::Level,           TSkinScreen::NowPlaying,    TSkinScreen::Song,
      TSkinScreen::SongLoading,     TSkinScreen::Score,         TSkinScreen::Top5,
      TSkinScreen::Jukebox,         TSkinScreen::Options,       TSkinScreen::OptionsGame,
      TSkinScreen::OptionsGraphics, TSkinScreen::OptionsSound,  TSkinScreen::OptionsLyrics,
      TSkinScreen::OptionsThemes,   TSkinScreen::OptionsRecord, TSkinScreen::OptionsNetwork,
      TSkinScreen::Colors};
  for (TSkinScreen screen : kScreens)
    Hooks.SetVignettePower(screen, power);
}

} // namespace vx
