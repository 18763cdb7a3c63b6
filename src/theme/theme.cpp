/*
 * Loads one theme per run from INI files and turns its sections into records for the screens.
 * LoadList reads the header of every theme file in the folder. LoadTheme finds the chosen theme,
 * picks the layout file whose canvas best fits the window's shape, and opens exactly one file into
 * FIni. It then reads colours, effects and templates ("Origin" sections), and only then the
 * screens. Each record starts from built-in defaults, takes a template's values when its Origin
 * key names one, and then takes its own keys. Every section read goes through Reader, which notes
 * the section name in FRequested.
 */
#include "theme/theme.h"

#include <algorithm>

#include "config/language.h"
#include "core/files.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/platform.h"
#include "core/text.h"
#include "render/colors.h"

namespace vx {

// Process-wide theme pointer; it starts null here and is only read through this name by other
// code.
TTheme* Theme = nullptr;

namespace {

constexpr const char* kErrorTitle = "Vocalumen error";

// The size test keeps compare inside the string. An empty prefix matches every name.
bool BeginsWith(const std::string& name, std::string_view prefix) {
  return name.size() >= prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

// Base values for a static that has no template. The record being built also starts from these, so
// keys that are not inherited fall back to them.
TThemeStatic DefaultStatic() {
  TThemeStatic stat;
  stat.Typ = "RGB";
  stat.Filter = "linear";
  stat.Color = "White";
  return stat;
}

TThemeText DefaultText() {
  TThemeText text;
  text.Color = "White";
  return text;
}

TThemeButton DefaultButton() {
  TThemeButton button;
  button.Typ = "rgb";
  button.Color = button.SColor = button.DColor = "White";
  return button;
}

TThemeSelect DefaultSelect() {
  TThemeSelect select;
  select.Mode = "slide";
  select.Color = select.DColor = select.TColor = select.TDColor = select.STColor = select.STDColor =
      "white";
  return select;
}

// A value equal to one of the words (exact case) yields that word's code. Otherwise the key is
// read as a number, with -1 when it is absent. For example "NEXT_PLAYER" gives kKeyNextPlayer and
// "next_player" does not match.
int32_t NavigationKey(const TThemeSectionReader& r, std::string_view key,
                      std::initializer_list<std::pair<std::string_view, int32_t>> words) {
  std::string value = r.String(key, "");
  for (const auto& [word, code] : words)
    if (value == word)
      return code;
  return r.Integer(key, -1);
}

} // namespace

// The section is noted as requested even when no file is open. Before OpenTheme succeeds, the
// reader gets no file, so every key falls to the default the caller passes.
TThemeSectionReader TTheme::Reader(const std::string& section) const {
  FRequested.insert(section);
  return TThemeSectionReader(FOpened ? &FIni : nullptr, section, ColorTable());
}

// Uses the table given to this theme when one was set, else the global table. The result may be
// null.
TColors* TTheme::ColorTable() const { return FColorsSet ? FColors : vx::Colors; }

// Uses the injected language when one was set, else the global one. With neither, the key comes
// back unchanged.
std::string TTheme::Translate(const std::string& key) const {
  const TLanguage* language = FLanguageSet ? FLanguage : vx::Language;
  return language ? language->Translate(key) : key;
}

// ---------------------------------------------------------------- theme list

void TTheme::LoadList() {
  // Rebuilds the list from scratch. Files that fail LoadHeader's checks are left out without a
  // message; only unreadable files are logged. The message box appears only when no file
  // qualified.
  Themes.clear();
  for (const auto& entry : ListFolder(Utf8ToPath(FFolder), "*.ini", TListFilter::FilesOnly))
    LoadHeader(entry.Name);
  if (Themes.empty()) {
    Log().Error("TTheme.LoadList: No themes found in \"" + FFolder + "\"");
    ShowMessage(kErrorTitle, "No themes found");
  }
}

// Accepts "WxH" with a lowercase x and optional spaces around either number, each from 100 to
// 10000. " 1280 x 720 " gives 1280 by 720. "1280X720" has no lowercase x and "50x600" is too
// narrow, so both give nullopt.
std::optional<TThemeLayout> ParseThemeCanvas(std::string_view text) {
  text = Trim(text);
  const size_t x = text.find('x');
  if (x == std::string_view::npos)
    return std::nullopt;
  const auto w = ParseInt(Trim(text.substr(0, x)));
  const auto h = ParseInt(Trim(text.substr(x + 1)));
  constexpr int32_t kMin = 100, kMax = 10000;
  if (!w || !h || *w < kMin || *w > kMax || *h < kMin || *h > kMax)
    return std::nullopt;
  TThemeLayout layout;
  layout.W = *w;
  layout.H = *h;
  return layout;
}

// Picks the widest layout whose aspect is at most the window's (plus slack), keeping the first on
// ties. If none fits it picks the narrowest. With layouts 800x600 (1.333) and 1280x720 (1.778) and
// a 16:10 window (1.6 × 1.002 ≈ 1.603), only index 0 fits. A 1.2 window fits neither and also gets
// the narrowest, index 0. An empty list returns 0, so callers must pass at least one layout.
size_t ChooseThemeLayout(const std::vector<TThemeLayout>& layouts, float aspect) {
  // A hair of slack: a 1067 x 600 layout is meant for a 16:9 window.
  constexpr float kSlack = 1.002f;
  size_t best = 0, narrowest = 0;
  bool fits = false;
  for (size_t i = 0; i < layouts.size(); ++i) {
    const float a = layouts[i].Aspect();
    if (a < layouts[narrowest].Aspect())
      narrowest = i;
    if (a <= aspect * kSlack && (!fits || a > layouts[best].Aspect())) {
      best = i;
      fits = true;
    }
  }
  return fits ? best : narrowest;
}

// The first entry is always the theme's own file, so the list is never empty and LoadTheme can
// index front(). An unusable Canvas still yields an entry, a default-constructed layout, after the
// log line.
std::vector<TThemeLayout> TTheme::Layouts(const TIniFile& ini, const std::string& path) const {
  std::vector<TThemeLayout> layouts;
  std::string error;
  const std::string canvasText = ini.ReadString("Theme", "Canvas", "800x600");
  TThemeLayout own = ParseThemeCanvas(canvasText).value_or(TThemeLayout{});
  if (!ParseThemeCanvas(canvasText))
    Log().Error("TTheme.Layouts: \"" + path + "\" has an unusable Canvas \"" + canvasText +
                "\"; taken as 800x600");
  own.FileName = path;
  layouts.push_back(own);
  const std::string name(Trim(ini.ReadString("Theme", "Name", "")));
  const fs::path folder = Utf8ToPath(path).parent_path();
  // Each comma-separated name must be a plain file name found in this file's folder, ignoring
  // case. It must also read as a layout of this theme's Name, with the same Version and a usable
  // Canvas; otherwise it is skipped.
  for (const std::string& item : Split(ini.ReadString("Theme", "Layouts", ""), ',')) {
    const std::string fileName(Trim(item));
    if (fileName.empty())
      continue;
    auto found = IsPlainFileName(fileName) ? FindIgnoringCase(folder, fileName) : std::nullopt;
    std::optional<TIniFile> layoutIni;
    if (found && fs::is_regular_file(*found))
      layoutIni = TIniFile::Load(*found, &error);
    std::optional<TThemeLayout> layout =
        layoutIni ? ParseThemeCanvas(layoutIni->ReadString("Theme", "Canvas", "")) : std::nullopt;
    // layout is only set when layoutIni loaded, so the dereferences after the first test are
    // reached only with a file.
    if (!layout || Trim(layoutIni->ReadString("Theme", "LayoutOf", "")) != name ||
        Trim(layoutIni->ReadString("Theme", "Version", "")) != kThemeVersion) {
      Log().Error("TTheme.Layouts: the layout \"" + EscapeLineBreaks(fileName) + "\" of \"" + path +
                  "\" is missing, outside the theme folder, or not a layout of \"" + name +
                  "\" with a canvas; skipped");
      continue;
    }
    // Stores the path as found on disk, with its real letter case, so OpenTheme later opens that
    // exact file.
    layout->FileName = PathToUtf8(*found);
    layouts.push_back(*layout);
  }
  return layouts;
}

// Only files of the current kThemeVersion that are not layouts become entries. The Name may be
// empty, and two files with the same Name are both kept.
void TTheme::LoadHeader(const std::string& fileName) {
  std::string error;
  auto ini = TIniFile::Load(Utf8ToPath(FFolder) / Utf8ToPath(fileName), &error);
  if (!ini) {
    Log().Error("TTheme.LoadHeader: cannot read \"" + fileName + "\": " + error);
    return;
  }
  if (Trim(ini->ReadString("Theme", "Version", "")) != kThemeVersion)
    return;
  // Another shape of a theme listed already.
  if (!Trim(ini->ReadString("Theme", "LayoutOf", "")).empty())
    return;
  TThemeEntry entry;
  entry.Name = std::string(Trim(ini->ReadString("Theme", "Name", "")));
  entry.FileName = fileName;
  Themes.push_back(entry);
}

// First tries "<name>.ini" in the folder, ignoring case. Then it tries any listed theme whose Name
// equals name, in list order. An empty result means neither matched.
std::string TTheme::FindThemeFile(const std::string& name) const {
  fs::path folder = Utf8ToPath(FFolder);
  std::string fileName = name + ".ini";
  if (IsPlainFileName(fileName))
    if (auto found = FindIgnoringCase(folder, fileName); found && fs::is_regular_file(*found))
      return PathToUtf8(*found);
  // The list knows the theme by its Name even when its file is called otherwise.
  for (const auto& entry : Themes)
    if (entry.Name == name && IsPlainFileName(entry.FileName))
      if (auto found = FindIgnoringCase(folder, entry.FileName))
        return PathToUtf8(*found);
  return {};
}

// Keeps at most one open file: it refuses while FOpened is set. FIni and the cached section names
// are replaced only on a successful read, so a failure leaves the earlier file in place.
const TIniFile* TTheme::OpenTheme(const std::string& fileName) {
  if (FOpened)
    return nullptr;
  std::string error;
  auto ini = TIniFile::Load(Utf8ToPath(fileName), &error);
  if (!ini) {
    Log().Error("TTheme.OpenTheme: cannot read \"" + fileName + "\": " + error);
    return nullptr;
  }
  FIni = std::move(*ini);
  // The cached names feed the prefix scans (LoadOrigins, ThemeLoadTexts, ThemeLoadStatics), which
  // follow the file's section order.
  FSectionNames = FIni.Sections();
  FOpened = true;
  return &FIni;
}

// Returns false when no file is found, when a theme is already open, or when the theme's own file
// cannot be read. FFileName is set before the read, so after a failed read ThemeLoadElement
// retries that file.
bool TTheme::LoadTheme(const std::string& name, int32_t color) {
  std::string path = FindThemeFile(name);
  if (path.empty()) {
    path = PathToUtf8(Utf8ToPath(FFolder) / Utf8ToPath(name + ".ini"));
    Log().Error("TTheme.LoadTheme: Cannot load theme \"" + path + "\"");
    ShowMessage(kErrorTitle, "Cannot load theme \"" + path + "\"");
    return false;
  }
  if (FOpened) {
    Log().Error("TTheme.LoadTheme: a theme is already loaded; \"" + name +
                "\" takes effect at the next start");
    return false;
  }
  // The theme's own file first: it names the layouts for other shapes, and
  // is the one used when the window's shape asks for no other.
  FFileName = path;
  if (!OpenTheme(path)) {
    ShowMessage(kErrorTitle, "Cannot load theme \"" + path + "\"");
    return false;
  }
  const std::vector<TThemeLayout> layouts = Layouts(FIni, path);
  // For example, a 16:9 window and a theme listing a 1280x720 layout next to its own 800x600
  // canvas switches to the layout's file.
  FCanvas = layouts[ChooseThemeLayout(layouts, FWindowAspect)];
  if (FCanvas.FileName != path) {
    // FOpened is cleared only so OpenTheme will accept the second file. On failure FIni still
    // holds the own file, which is why FCanvas goes back to front(). The flag is restored in both
    // cases.
    FOpened = false;
    if (OpenTheme(FCanvas.FileName))
      path = FFileName = FCanvas.FileName;
    else
      FCanvas = layouts.front(); // still the theme's own file, read above
    FOpened = true;
  }
  Log().Info("TTheme.LoadTheme: \"" + path + "\", laid out for " + std::to_string(FCanvas.W) + "x" +
             std::to_string(FCanvas.H));
  // The selected colour comes from the palette index passed in, not from the theme file.
  SelColorHSL = TColors::PaletteHSL(color);
  TThemeSectionReader header = Reader("Theme");
  // A theme file without a Name counts as loaded but gets no colours, effects, templates or
  // screens.
  if (header.String("Name", "").empty())
    return true;
  // The Hue key is in degrees and is stored as a fraction of a turn: 180 becomes 0.5.
  ColorHSL.H = header.Float("Hue", 0) / 360.0f;
  // Colours come first so the table handed to every later reader already holds the theme's names.
  // Templates are loaded before the screens because screen records look them up in Origins.
  ThemeLoadColors();
  ThemeLoadEffects();
  LoadOrigins();
  LoadScreens();
  return true;
}

// Every key of [Colors] becomes a named colour. With no colour table the lines are still checked
// and logged but nothing is stored.
void TTheme::ThemeLoadColors() {
  TColors* colors = ColorTable();
  for (const auto& [key, value] : FIni.Entries("Colors")) {
    auto rgb = TColors::TryExtractColor(Trim(value));
    if (!rgb) {
      // One bad line must not stop the theme from loading.
      Log().Error("TTheme.ThemeLoadColors: colour \"" + EscapeLineBreaks(key) + "\" = \"" +
                  EscapeLineBreaks(value) + "\" is not three whole numbers; skipped");
      continue;
    }
    if (colors)
      colors->AddColor(key, *rgb);
  }
}

// Reads Effect1, Effect2, and so on until the first missing number: with Effect1 and Effect3 only
// Effect1 is loaded. Enabled is true only for "yes" in any letter case.
void TTheme::ThemeLoadEffects() {
  Effect.clear();
  for (int n = 1; FIni.HasSection("Effect" + std::to_string(n)); ++n) {
    TThemeSectionReader r = Reader("Effect" + std::to_string(n));
    TThemeEffect e;
    e.Enabled = AsciiLower(r.String("Enabled", "")) == "yes";
    e.Chance = r.Float("Chance", 0);
    e.X = static_cast<float>(r.Integer("X", 0));
    e.XRandom = r.Integer("XRandom", 0);
    e.dX = static_cast<float>(r.Integer("dX", 0));
    e.dXRandom = r.Integer("dXRandom", 0);
    e.X2 = static_cast<float>(r.Integer("X2", -1));
    e.Y = static_cast<float>(r.Integer("Y", 0));
    e.YRandom = r.Integer("YRandom", 0);
    e.dY = static_cast<float>(r.Integer("dY", 0));
    e.dYRandom = r.Integer("dYRandom", 0);
    e.Y2 = static_cast<float>(r.Integer("Y2", -1));
    e.A = r.Float("A", 1);
    e.dA = r.Float("dA", -1);
    r.Color("Color", "White", e.Color, e.ColR, e.ColG, e.ColB);
    r.Color("ColorRandom", "Black", e.ColorRandom, e.ColRRandom, e.ColGRandom, e.ColBRandom);
    e.W = static_cast<float>(r.Integer("W", 0));
    e.WS = static_cast<float>(r.Integer("WS", 16));
    e.H = static_cast<float>(r.Integer("H", 16));
    Effect.push_back(e);
  }
}

// ----------------------------------------------------------------- templates

void TTheme::LoadOrigins() {
  // Static and text templates must be numbered without gaps. Button and select templates are any
  // section starting with their prefix, in file order. Each template's Origin is its section name
  // without the leading "Origin": "OriginStatic2" becomes "Static2" and "OriginButtonBig" becomes
  // "ButtonBig". A record's Origin key must use that shortened form.
  Origins = {};
  for (int n = 1; FIni.HasSection("OriginStatic" + std::to_string(n)); ++n) {
    std::string section = "OriginStatic" + std::to_string(n);
    TThemeStatic stat;
    ThemeLoadStatic(stat, section);
    stat.Origin = section.substr(6);
    Origins.Static.push_back(stat);
  }
  for (int n = 1; FIni.HasSection("OriginText" + std::to_string(n)); ++n) {
    std::string section = "OriginText" + std::to_string(n);
    TThemeText text;
    ThemeLoadText(text, section);
    text.Origin = section.substr(6);
    Origins.Text.push_back(text);
  }
  for (const auto& section : FSectionNames) {
    if (BeginsWith(section, "OriginButton")) {
      TThemeButton button;
      ThemeLoadButton(button, section);
      button.Origin = section.substr(6);
      Origins.Button.push_back(button);
    } else if (BeginsWith(section, "OriginSelect")) {
      TThemeSelect select;
      ThemeLoadSelect(select, section);
      select.Origin = section.substr(6);
      Origins.Select.push_back(select);
    }
  }
}

// Linear search returning the first match. The pointer points into Origins and lasts only until
// LoadOrigins rebuilds it.
template <typename T> static const T* FindOrigin(const std::vector<T>& list, const std::string& n) {
  for (const auto& item : list)
    if (item.Origin == n)
      return &item;
  return nullptr;
}

const TThemeStatic* TTheme::ThemeLoadStaticOrigin(const std::string& name) const {
  return FindOrigin(Origins.Static, name);
}
const TThemeText* TTheme::ThemeLoadTextOrigin(const std::string& name) const {
  return FindOrigin(Origins.Text, name);
}
const TThemeButton* TTheme::ThemeLoadButtonOrigin(const std::string& name) const {
  return FindOrigin(Origins.Button, name);
}
const TThemeSelect* TTheme::ThemeLoadSelectOrigin(const std::string& name) const {
  return FindOrigin(Origins.Select, name);
}

// ------------------------------------------------------------------- records

void TTheme::ThemeLoadBackground(TThemeBackground& background, const std::string& name) const {
  TThemeSectionReader r = Reader(name);
  background = {};
  background.Tex = r.String("Tex", "");
  background.Typ = r.String("Type", "rgb colored");
  r.Color("Color", "", background.Color, background.ColR, background.ColG, background.ColB);
  background.Effect = r.Integer("Effect", 0);
}

// Layers are DefaultStatic, then the template named by Origin, then the section's own keys. An
// unknown Origin name silently keeps the defaults. Template sections skip the Origin lookup, so
// templates do not build on each other. Name, Hue and the fade scales never come from the
// template, and TexType is taken only from it.
void TTheme::ThemeLoadStatic(TThemeStatic& stat, const std::string& name) const {
  TThemeSectionReader r = Reader(name);
  TThemeStatic base = DefaultStatic();
  std::string origin;
  if (!BeginsWith(name, "OriginStatic")) {
    origin = r.String("Origin", "");
    if (const TThemeStatic* t = origin.empty() ? nullptr : ThemeLoadStaticOrigin(origin))
      base = *t;
  }
  TThemeStatic s = DefaultStatic();
  s.Name = name;
  s.Origin = origin;
  s.Tex = r.String("Tex", base.Tex);
  s.Typ = r.String("Type", base.Typ);
  s.TexType = base.TexType;
  s.Filter = r.LowerString("Filter", base.Filter);
  s.X = r.Float("X", base.X);
  s.XS = r.Float("XS", base.XS);
  s.Y = r.Float("Y", base.Y);
  s.W = r.Float("W", base.W);
  s.WS = r.Float("WS", base.WS);
  s.H = r.Float("H", base.H);
  s.Z = r.Float("Z", base.Z);
  s.Align = r.Float("Align", base.Align);
  s.Slice = r.LowerString("Slice", base.Slice);
  s.Alpha = r.Float("Alpha", base.Alpha);
  // "A" overrides "Alpha": Alpha=0.5 with A=0.8 gives 0.8, and with no A the 0.5 stays.
  s.Alpha = r.Float("A", s.Alpha);
  r.Color("Color", base.Color, s.Color, s.ColR, s.ColG, s.ColB);
  // Hue is not inherited; -1 when the key is absent.
  s.Hue = r.Float("Hue", -1);
  s.TexX1 = r.Float("TexX1", base.TexX1);
  s.TexY1 = r.Float("TexY1", base.TexY1);
  s.TexX2 = r.Float("TexX2", base.TexX2);
  s.TexY2 = r.Float("TexY2", base.TexY2);
  s.FadeScaleW = r.Float("FadeScaleW", 1);
  s.FadeScaleH = r.Float("FadeScaleH", 1);
  s.Reflection = r.Float("Reflection", base.Reflection);
  s.ReflectionSpacing = r.Float("ReflectionSpacing", base.ReflectionSpacing);
  s.Shader = r.LowerString("Shader", base.Shader);
  s.Shadow = r.Float("Shadow", base.Shadow);
  s.Visible = r.Boolean("Visible", base.Visible);
  stat = s;
}

// Same layering as statics. The text is translated only for records, not templates, so an
// inherited template text is translated once, in the record that uses it.
void TTheme::ThemeLoadText(TThemeText& text, const std::string& name) const {
  TThemeSectionReader r = Reader(name);
  TThemeText base = DefaultText();
  bool isOrigin = BeginsWith(name, "OriginText");
  std::string origin;
  if (!isOrigin) {
    origin = r.String("Origin", "");
    if (const TThemeText* t = origin.empty() ? nullptr : ThemeLoadTextOrigin(origin))
      base = *t;
  }
  TThemeText t = DefaultText();
  t.Origin = origin;
  t.Text = r.String("Text", base.Text);
  if (!isOrigin)
    t.Text = Translate(t.Text);
  t.X = r.Float("X", base.X);
  t.XS = r.Float("XS", base.XS);
  t.Y = r.Float("Y", base.Y);
  t.Z = r.Float("Z", base.Z);
  t.W = r.Float("W", base.W);
  t.WS = r.Float("WS", base.WS);
  t.A = r.Float("A", base.A);
  // The select and deselect X, XS and alpha default to this record's already resolved X, XS and A,
  // not to the template's select values.
  t.SelectX = r.Float("SelectX", t.X);
  t.SelectXS = r.Float("SelectXS", t.XS);
  t.SelectY = r.FloatLinked("SelectY", base.SelectY, t.Y, "Y");
  t.SA = r.Float("SelectA", t.A);
  t.DeselectX = r.Float("DeselectX", t.X);
  t.DeselectXS = r.Float("DeselectXS", t.XS);
  t.DeselectY = r.Float("DeselectY", t.Y);
  t.DA = r.Float("DeselectA", t.A);
  t.WStyle = r.WrapStyle("WStyle", base.WStyle);
  t.Align = r.Float("Align", base.Align);
  t.ScaleRes = r.Float("ScaleRes", base.ScaleRes);
  t.I = r.Float("Int", base.I);
  t.SI = r.FloatLinked("SInt", base.SI, t.I, "Int");
  t.DI = r.FloatLinked("DInt", base.DI, t.I, "Int");
  t.Font = r.Integer("Font", base.Font);
  t.Size = r.Float("Size", base.Size);
  t.SelectSize = r.FloatLinked("SelectSize", base.SelectSize, t.Size, "Size");
  t.DeselectSize = r.FloatLinked("DeselectSize", base.DeselectSize, t.Size, "Size");
  t.Reflection = r.Float("Reflection", base.Reflection);
  t.ReflectionSpacing = r.Float("ReflectionSpacing", base.ReflectionSpacing);
  // Visible and Color are not inherited: they default to true and White whatever the template
  // says.
  t.Visible = r.Boolean("Visible", true);
  r.Color("Color", "White", t.Color, t.ColR, t.ColG, t.ColB);
  text = t;
}

// Reads "<name>Static1…" and "<name>Text1…" without gaps. Each list replaces the inherited one
// only when the section has at least one of its own, and the two lists are decided separately. A
// button with Text1 but no Static1 keeps the template's statics and gets its own texts.
void TTheme::LoadSubStaticsAndTexts(std::vector<TThemeStatic>& statics,
                                    std::vector<TThemeText>& texts, const std::string& name) const {
  std::vector<TThemeStatic> ownStatics;
  for (int n = 1; FIni.HasSection(name + "Static" + std::to_string(n)); ++n)
    ThemeLoadStatic(ownStatics.emplace_back(), name + "Static" + std::to_string(n));
  std::vector<TThemeText> ownTexts;
  for (int n = 1; FIni.HasSection(name + "Text" + std::to_string(n)); ++n)
    ThemeLoadText(ownTexts.emplace_back(), name + "Text" + std::to_string(n));
  // Without sub-sections of its own a record keeps its template's pieces.
  if (!ownStatics.empty())
    statics = std::move(ownStatics);
  if (!ownTexts.empty())
    texts = std::move(ownTexts);
}

// Shared by buttons and switches. Geometry, sizes and intensities for the selected and deselected
// states are read through FloatLinked with the template's value and this record's resolved value.
// The template's static and text lists are copied first and may then be replaced by the section's
// own.
void TTheme::LoadButtonKeys(TThemeButton& button, const std::string& name) const {
  TThemeSectionReader r = Reader(name);
  TThemeButton base = DefaultButton();
  std::string origin;
  if (!BeginsWith(name, "OriginButton")) {
    origin = r.String("Origin", "");
    if (const TThemeButton* t = origin.empty() ? nullptr : ThemeLoadButtonOrigin(origin))
      base = *t;
  }
  TThemeButton b = DefaultButton();
  b.Origin = origin;
  b.Static = base.Static;
  b.Text = base.Text;
  b.Tex = r.String("Tex", base.Tex);
  b.Tex2 = r.String("Tex2", base.Tex2);
  b.Typ = r.LowerString("Type", base.Typ);
  b.X = r.Float("X", base.X);
  b.XS = r.Float("XS", base.XS);
  b.Y = r.Float("Y", base.Y);
  b.W = r.Float("W", base.W);
  b.WS = r.Float("WS", base.WS);
  b.H = r.Float("H", base.H);
  b.Z = r.Float("Z", base.Z);
  b.Size = r.Float("Size", base.Size);
  b.SX = r.FloatLinked("SelectX", base.SX, b.X, "X");
  b.SXS = r.FloatLinked("SelectXS", base.SXS, b.XS, "XS");
  b.SY = r.FloatLinked("SelectY", base.SY, b.Y, "Y");
  b.SW = r.FloatLinked("SelectW", base.SW, b.W, "W");
  b.SWS = r.FloatLinked("SelectWS", base.SWS, b.WS, "WS");
  b.SH = r.FloatLinked("SelectH", base.SH, b.H, "H");
  b.SZ = r.FloatLinked("SelectZ", base.SZ, b.Z, "Z");
  b.SSize = r.FloatLinked("SelectSize", base.SSize, b.Size, "Size");
  b.DX = r.FloatLinked("DeselectX", base.DX, b.X, "X");
  b.DXS = r.FloatLinked("DeselectXS", base.DXS, b.XS, "XS");
  b.DY = r.FloatLinked("DeselectY", base.DY, b.Y, "Y");
  b.DW = r.FloatLinked("DeselectW", base.DW, b.W, "W");
  b.DWS = r.FloatLinked("DeselectWS", base.DWS, b.WS, "WS");
  b.DH = r.FloatLinked("DeselectH", base.DH, b.H, "H");
  b.DZ = r.FloatLinked("DeselectZ", base.DZ, b.Z, "Z");
  b.DSize = r.FloatLinked("DeselectSize", base.DSize, b.Size, "Size");
  b.Align = r.Float("Align", base.Align);
  b.ScaleRes = r.Float("ScaleRes", base.ScaleRes);
  b.Slice = r.LowerString("Slice", base.Slice);
  b.Int = r.Float("Int", base.Int);
  b.SInt = r.FloatLinked("SInt", base.SInt, b.Int, "Int");
  b.DInt = r.FloatLinked("DInt", base.DInt, b.Int, "Int");
  // Alpha chain: A overrides Alpha, SAlpha defaults to the resolved Alpha and SA overrides it, and
  // DA overrides whatever DAlpha resolved to.
  b.Alpha = r.Float("Alpha", base.Alpha);
  b.Alpha = r.Float("A", b.Alpha);
  b.SAlpha = r.Float("SAlpha", b.Alpha);
  b.SAlpha = r.Float("SA", b.SAlpha);
  b.DAlpha = r.FloatLinked("DAlpha", base.DAlpha, b.Alpha, "Alpha");
  b.DAlpha = r.Float("DA", b.DAlpha);
  r.Color("Color", base.Color, b.Color, b.ColR, b.ColG, b.ColB);
  // The selected and deselected colour names are chosen first and only then turned into RGB, so a
  // name taken over from Color resolves the same way Color does.
  std::string sColor = r.StringLinked("SColor", base.SColor, b.Color, "Color");
  std::string dColor = r.StringLinked("DColor", base.DColor, b.Color, "Color");
  TRGB s = r.LookupColor(sColor), d = r.LookupColor(dColor);
  b.SColor = sColor;
  b.SColR = s.R, b.SColG = s.G, b.SColB = s.B;
  b.DColor = dColor;
  b.DColR = d.R, b.DColG = d.G, b.DColB = d.B;
  // Texture coordinates and Visible are not inherited; they default to the full texture (0..1) and
  // true.
  b.TexX1 = r.Float("TexX1", 0);
  b.TexY1 = r.Float("TexY1", 0);
  b.TexX2 = r.Float("TexX2", 1);
  b.TexY2 = r.Float("TexY2", 1);
  b.Reflection = r.Float("Reflection", base.Reflection);
  b.ReflectionSpacing = r.Float("ReflectionSpacing", base.ReflectionSpacing);
  b.Visible = r.Boolean("Visible", true);
  // Navigation keys take either a fixed word or a number; see NavigationKey.
  b.KeyLeft = NavigationKey(r, "KeyLeft", {{"PREVIOUS_PLAYER", kKeyPreviousPlayer}});
  b.KeyRight = NavigationKey(r, "KeyRight", {{"NEXT_PLAYER", kKeyNextPlayer}});
  b.KeyUp = NavigationKey(
      r, "KeyUp", {{"PREVIOUS_PROFILE", kKeyPreviousProfile}, {"NEXT_PROFILE", kKeyNextProfile}});
  b.KeyDown = NavigationKey(
      r, "KeyDown", {{"PREVIOUS_PROFILE", kKeyPreviousProfile}, {"NEXT_PROFILE", kKeyNextProfile}});
  LoadSubStaticsAndTexts(b.Static, b.Text, name);
  button = std::move(b);
}

void TTheme::ThemeLoadButton(TThemeButton& button, const std::string& name) const {
  LoadButtonKeys(button, name);
}

// Reads everything a button has, then the two switch-only keys from the same section.
void TTheme::ThemeLoadSwitch(TThemeSwitch& sw, const std::string& name) const {
  LoadButtonKeys(sw, name);
  TThemeSectionReader r = Reader(name);
  sw.State = r.Integer("State", 0);
  sw.StateTexts = r.String("StateTexts", "");
}

void TTheme::ThemeLoadSelect(TThemeSelect& select, const std::string& name) const {
  TThemeSectionReader r = Reader(name);
  TThemeSelect base = DefaultSelect();
  std::string origin;
  if (!BeginsWith(name, "OriginSelect")) {
    origin = r.String("Origin", "");
    if (const TThemeSelect* t = origin.empty() ? nullptr : ThemeLoadSelectOrigin(origin))
      base = *t;
  }
  TThemeSelect s = DefaultSelect();
  s.Origin = origin;
  // The select's text is never taken from the template and is always translated.
  s.Text = Translate(r.String("Text", ""));
  s.Tex = r.String("Tex", base.Tex);
  s.TexSBG = r.String("TexSBG", base.TexSBG);
  s.X = r.Integer("X", base.X);
  s.Y = r.Integer("Y", base.Y);
  s.W = r.Integer("W", base.W);
  s.H = r.Integer("H", base.H);
  s.SliceMain = r.String("SliceMain", base.SliceMain);
  s.SliceOptions = r.String("SliceOptions", base.SliceOptions);
  s.SkipX = r.Integer("SkipX", base.SkipX);
  s.Mode = r.LowerString("Mode", base.Mode);
  s.Fields = r.Integer("Fields", base.Fields);
  r.Color("Color", base.Color, s.Color, s.ColR, s.ColG, s.ColB);
  r.Color("DColor", base.DColor, s.DColor, s.DColR, s.DColG, s.DColB);
  r.Color("TColor", base.TColor, s.TColor, s.TColR, s.TColG, s.TColB);
  r.Color("TDColor", base.TDColor, s.TDColor, s.TDColR, s.TDColG, s.TDColB);
  r.Color("STColor", base.STColor, s.STColor, s.STColR, s.STColG, s.STColB);
  r.Color("STDColor", base.STDColor, s.STDColor, s.STDColR, s.STDColG, s.STDColB);
  s.Int = r.Float("Int", base.Int);
  s.DInt = r.Float("DInt", base.DInt);
  s.TInt = r.Float("TInt", base.TInt);
  s.TDInt = r.Float("TDInt", base.TDInt);
  s.STInt = r.Float("STInt", base.STInt);
  s.STDInt = r.Float("STDInt", base.STDInt);
  s.A = r.Float("A", base.A);
  s.DA = r.Float("DA", base.DA);
  s.TA = r.Float("TA", base.TA);
  s.TDA = r.Float("TDA", base.TDA);
  s.Reflection = r.Float("Reflection", base.Reflection);
  s.ReflectionSpacing = r.Float("ReflectionSpacing", base.ReflectionSpacing);
  // The arrows are read as ordinary buttons from "<name>ArrowLeft" and "<name>ArrowRight", so they
  // can have their own Origin and sub-sections.
  ThemeLoadButton(s.ButtonArrowLeft, name + "ArrowLeft");
  ThemeLoadButton(s.ButtonArrowRight, name + "ArrowRight");
  select = std::move(s);
}

// Collections have no templates. Position keys are read as whole numbers and stored as floats, and
// Visible defaults to true.
void TTheme::ThemeLoadCollection(TThemeCollection& collection, const std::string& name) const {
  TThemeSectionReader r = Reader(name);
  TThemeCollection c;
  c.X = static_cast<float>(r.Integer("X", 0));
  c.XS = static_cast<float>(r.Integer("XS", 0));
  c.Y = static_cast<float>(r.Integer("Y", 0));
  c.Z = static_cast<float>(r.Integer("Z", 0));
  c.Visible = r.Boolean("Visible", true);
  LoadSubStaticsAndTexts(c.Static, c.Text, name);
  collection = std::move(c);
}

// Resets the record, then reads its own box and the two named sub-collections
// "<name>CollectionInfo" and "<name>CollectionChessboard".
void TTheme::ThemeLoadSongs(TThemeSongs& songs, const std::string& name) const {
  TThemeSectionReader r = Reader(name);
  songs = {};
  songs.X = r.Float("X", 0);
  songs.XS = r.Float("XS", 0);
  songs.Y = r.Float("Y", 0);
  songs.Z = r.Float("Z", 0);
  songs.W = r.Float("W", 0);
  songs.WS = r.Float("WS", 0);
  songs.H = r.Float("H", 0);
  ThemeLoadCollection(songs.CollectionInfo, name + "CollectionInfo");
  ThemeLoadCollection(songs.CollectionChessboard, name + "CollectionChessboard");
}

// Z comes from the section itself. The list is cleared here because ThemeLoadCollections only
// appends, and then refilled from "<name>Collection1" onward.
void TTheme::LoadCollectionList(TThemeCollectionList& list, const std::string& name) const {
  list.Z = Reader(name).Float("Z", 0);
  list.Collections.clear();
  ThemeLoadCollections(list.Collections, name + "Collection");
}

void TTheme::ThemeLoadSingNotes(TThemeSingNotes& notes, const std::string& name) const {
  LoadCollectionList(notes, name);
}
void TTheme::ThemeLoadSingData(TThemeSingData& data, const std::string& name) const {
  LoadCollectionList(data, name);
}
void TTheme::ThemeLoadMenuScore(TThemeMenuScore& score, const std::string& name) const {
  LoadCollectionList(score, name);
}

// Takes every section whose name starts with the prefix, in file order, and gaps are allowed.
// "MainText" picks up "MainText1" and also "MainTextTitle". The wildcard entry records that a
// whole family was asked for.
void TTheme::ThemeLoadTexts(std::vector<TThemeText>& texts, const std::string& prefix) const {
  texts.clear();
  FRequested.insert(prefix + "*");
  for (const auto& section : FSectionNames)
    if (BeginsWith(section, prefix))
      ThemeLoadText(texts.emplace_back(), section);
}

void TTheme::ThemeLoadStatics(std::vector<TThemeStatic>& statics, const std::string& prefix) const {
  statics.clear();
  FRequested.insert(prefix + "*");
  for (const auto& section : FSectionNames)
    if (BeginsWith(section, prefix))
      ThemeLoadStatic(statics.emplace_back(), section);
}

// Appends from "<name>1" until the first missing number; it does not clear, so callers that reload
// must clear first.
void TTheme::ThemeLoadCollections(std::vector<TThemeCollection>& collections,
                                  const std::string& name) const {
  for (int n = 1; FIni.HasSection(name + std::to_string(n)); ++n)
    ThemeLoadCollection(collections.emplace_back(), name + std::to_string(n));
}

// An empty name stays empty. An empty folder is checked as the current directory.
std::string TTheme::SafeMusicName(const std::string& value, const std::string& section) const {
  if (value.empty())
    return value;
  // The name is joined to the skin folder later; it must not lead out of it.
  if (!JoinInside(Utf8ToPath(FFolder.empty() ? "." : FFolder), value)) {
    Log().Error("TTheme.ThemeLoadBasic: music \"" + EscapeLineBreaks(value) + "\" of [" + section +
                "] leaves the theme folder; ignored");
    // A rejected name is dropped rather than failing the screen, so the screen simply has no
    // music.
    return {};
  }
  return value;
}

// A screen's basic parts come from sections named after it: "<name>Background",
// "<name>StaticVignette", "<name>Text…", "<name>Static…" and "<name>CollectionLegend". Music comes
// from the screen's own section.
void TTheme::ThemeLoadBasic(TThemeBasic& basic, const std::string& name) const {
  ThemeLoadBackground(basic.Background, name + "Background");
  ThemeLoadStatic(basic.StaticVignette, name + "StaticVignette");
  basic.Music = SafeMusicName(Reader(name).String("Music", ""), name);
  ThemeLoadTexts(basic.Text, name + "Text");
  ThemeLoadStatics(basic.Static, name + "Static");
  ThemeLoadCollection(basic.CollectionLegend, name + "CollectionLegend");
}

// Builds a static from arguments alone, without reading the file. The intensity argument is
// ignored and name goes into Tex.
TThemeStatic TTheme::CreateThemeStatic(float x, float xs, float y, float w, float ws, float h,
                                       float z, float align, const std::string& slice,
                                       const std::string& color, float colR, float colG, float colB,
                                       float /*intensity*/, float alpha, float texX1, float texY1,
                                       float texX2, float texY2, float fadeScaleW, float fadeScaleH,
                                       float reflection, float reflectionSpacing,
                                       const std::string& name, const std::string& typ) {
  TThemeStatic s;
  s.X = x, s.XS = xs, s.Y = y, s.W = w, s.WS = ws, s.H = h, s.Z = z, s.Align = align;
  s.Slice = slice;
  s.Color = color;
  s.ColR = colR, s.ColG = colG, s.ColB = colB;
  s.Alpha = alpha;
  s.TexX1 = texX1, s.TexY1 = texY1, s.TexX2 = texX2, s.TexY2 = texY2;
  s.FadeScaleW = fadeScaleW, s.FadeScaleH = fadeScaleH;
  s.Reflection = reflection, s.ReflectionSpacing = reflectionSpacing;
  s.Tex = name;
  s.Typ = typ;
  s.Visible = true;
  return s;
}

// ------------------------------------------------------------------ elements

TElementData TTheme::GetDefaultElement() {
  TElementData d;
  d.Visible = true;
  d.Alpha = 1;
  d.Color = "White";
  d.ColR = d.ColG = d.ColB = 1;
  d.Size = 1;
  d.Display = true;
  d.Enabled = true;
  d.Selectable = false;
  d.TexType = "RGB";
  d.ShowAnimationType = "fade 1";
  d.HoverAnimationType = "fade 1";
  d.SelectAnimationType = "fade 1";
  d.HideAnimationType = "fade & slide up & down";
  d.ShowAnimationTime = d.HideAnimationTime = d.HoverAnimationTime = d.SelectAnimationTime = 0.15f;
  return d;
}

// Opens the remembered file when none is open yet, for example after LoadTheme failed to read it.
// Each call starts an empty template chain.
TElementData TTheme::ThemeLoadElement(const std::string& sectionName,
                                      const std::string& parentFullName) {
  if (!FOpened && !FFileName.empty())
    OpenTheme(FFileName);
  std::vector<std::string> chain;
  return LoadElement(sectionName, parentFullName, chain);
}

TElementData TTheme::ThemeLoadElementOrigin(const std::string& name) {
  std::vector<std::string> chain;
  return LoadElementOrigin(name, chain);
}

// Finds the "Origin1", "Origin2"… section, without gaps, whose Name key equals name, taking the
// first match; an unknown name gives defaults. The chain holds the templates being loaded on the
// current path. For A based on B and B based on A, loading A pushes A, loading B pushes B, and B's
// Origin A is found in the chain, so B starts from defaults. Popping after each load lets two
// siblings share one template without it counting as a loop.
TElementData TTheme::LoadElementOrigin(const std::string& name,
                                       std::vector<std::string>& originChain) {
  if (std::find(originChain.begin(), originChain.end(), name) != originChain.end()) {
    Log().Error("TTheme.ThemeLoadElementOrigin: template \"" + EscapeLineBreaks(name) +
                "\" is based on itself; the chain is cut here");
    return GetDefaultElement();
  }
  for (int n = 1; FIni.HasSection("Origin" + std::to_string(n)); ++n) {
    std::string section = "Origin" + std::to_string(n);
    if (Reader(section).String("Name", "") != name)
      continue;
    originChain.push_back(name);
    TElementData data = LoadElement(section, "", originChain);
    originChain.pop_back();
    return data;
  }
  return GetDefaultElement();
}

// Layers are GetDefaultElement, then the template named by Origin (loaded recursively through
// LoadElementOrigin), then the section's own keys.
TElementData TTheme::LoadElement(const std::string& sectionName, const std::string& parentFullName,
                                 std::vector<std::string>& originChain) {
  TThemeSectionReader r = Reader(sectionName);
  TElementData base = GetDefaultElement();
  std::string origin = r.String("Origin", "");
  if (!origin.empty())
    base = LoadElementOrigin(origin, originChain);

  TElementData d = GetDefaultElement();
  d.SectionName = sectionName;
  d.Origin = origin;
  d.Name = r.String("Name", "");
  // Names concatenate down the tree: parent "Main" and Name "Play" give "MainPlay".
  // ElementChildSections uses this to find the children.
  d.FullName = parentFullName + d.Name;
  d.Typ = r.LowerString("Type", base.Typ);
  d.X = r.Float("X", base.X);
  d.XS = r.Float("XS", base.XS);
  d.Y = r.Float("Y", base.Y);
  d.W = r.Float("W", base.W);
  d.WS = r.Float("WS", base.WS);
  d.H = r.Float("H", base.H);
  d.Z = r.Float("Z", base.Z);
  d.AlignH = r.Float("AlignH", base.AlignH);
  d.Alpha = r.Float("Alpha", base.Alpha);
  d.Alpha = r.Float("A", d.Alpha);
  r.Color("Color", base.Color, d.Color, d.ColR, d.ColG, d.ColB);
  // Int, Hue, Hoverable, Pressable, the Hovered, Selected and Pressed states, and Text are not
  // inherited. Enabled comes only from the template and cannot be set by the section.
  d.Int = r.Float("Int", 1);
  d.Hue = r.Float("Hue", -1);
  d.ShowAnimationType = r.String("ShowAnimationType", base.ShowAnimationType);
  d.ShowAnimationDelay = r.Float("ShowAnimationDelay", base.ShowAnimationDelay);
  d.ShowAnimationTime = r.Float("ShowAnimationTime", base.ShowAnimationTime);
  d.HideAnimationType = r.String("HideAnimationType", base.HideAnimationType);
  d.HideAnimationDelay = r.Float("HideAnimationDelay", base.HideAnimationDelay);
  d.HideAnimationTime = r.Float("HideAnimationTime", base.HideAnimationTime);
  d.HoverAnimationType = r.String("HoverAnimationType", base.HoverAnimationType);
  d.HoverAnimationDelay = r.Float("HoverAnimationDelay", base.HoverAnimationDelay);
  d.HoverAnimationTime = r.Float("HoverAnimationTime", base.HoverAnimationTime);
  d.SelectAnimationType = r.String("SelectAnimationType", base.SelectAnimationType);
  d.SelectAnimationDelay = r.Float("SelectAnimationDelay", base.SelectAnimationDelay);
  d.SelectAnimationTime = r.Float("SelectAnimationTime", base.SelectAnimationTime);
  d.SelectOnHover = r.Boolean("SelectOnHover", base.SelectOnHover);
  d.Display = r.Boolean("Display", base.Display);
  d.Hoverable = r.Boolean("Hoverable", true);
  d.Selectable = r.Boolean("Selectable", base.Selectable);
  d.Pressable = r.Boolean("Pressable", true);
  d.Visible = r.Boolean("Visible", base.Visible);
  d.Hovered = r.Boolean("Hovered", false);
  d.Selected = r.Boolean("Selected", false);
  d.Pressed = r.Boolean("Pressed", false);
  d.Enabled = base.Enabled;
  d.Tex = r.String("Tex", base.Tex);
  d.TexType = r.String("TexType", base.TexType);
  d.Slice = r.LowerString("Slice", base.Slice);
  d.Text = Translate(r.String("Text", ""));
  d.Font = r.Integer("Font", base.Font);
  d.Size = r.Float("Size", base.Size);
  d.WStyle = r.WrapStyle("WStyle", base.WStyle);
  d.Shader = r.LowerString("Shader", base.Shader);
  d.Shadow = r.Float("Shadow", base.Shadow);
  d.Effect = r.Integer("Effect", base.Effect);
  // The animation state always starts at zero, whatever the template held.
  d.AnimationState = 0;
  d.AnimationTimer = 0;
  d.AnimationProgress = 0;
  return d;
}

// Children are the sections "<FullName>1" through "<FullName>100" that exist and have a non-empty
// Name. Gaps are allowed, unlike the other numbered scans. An element without a Name, or a theme
// with no open file, has none. A parent "MainMenu" looks at "MainMenu1" through "MainMenu100".
std::vector<std::string> TTheme::ElementChildSections(const TElementData& parent) {
  std::vector<std::string> children;
  if (parent.Name.empty())
    return children;
  for (int i = 1; i <= 100; ++i) {
    std::string section = parent.FullName + std::to_string(i);
    if (FOpened && FIni.HasSection(section) && !Reader(section).String("Name", "").empty())
      children.push_back(section);
  }
  return children;
}

} // namespace vx
