/*
 * Plain data holders for a parsed theme: each struct mirrors the keys of one kind of theme
 * section, with defaults for keys the file leaves out. Widget records nest: buttons carry their
 * own static and text lists, selects carry two arrow buttons, and collections group statics and
 * texts. The list-based records derive from one common base, so each gets its own type over the
 * same layout. Apart from a few run-time fields in the effect record, nothing here has behaviour.
 */
#pragma once
// The plain records a theme file is read into: one per widget kind, the
// animated element record and the particle emitter. Screens copy what they
// need when they build their widgets; the records never change afterwards.

#include <cstdint>
#include <string>
#include <vector>

#include "render/colors.h"

namespace vx {

struct TThemeBackground {
  std::string Tex;
  // A colour name paired with its three components is the shape TThemeSectionReader::Color fills;
  // the same pairing recurs in the records below.
  std::string Color;
  float ColR = 1, ColG = 1, ColB = 1;
  std::string Typ;
  int32_t Effect = 0;
};

struct TThemeStatic {
  std::string Name;
  std::string Origin;
  std::string Tex;
  std::string Typ;
  std::string TexType; // filled by code, never by the file
  std::string Filter;
  // Positions and sizes are floats here, while TThemeSelect uses integers.
  float X = 0, XS = 0, Y = 0, W = 0, WS = 0, H = 0, Z = 0, Align = 0;
  std::string Slice;
  float Alpha = 1;
  std::string Color;
  float ColR = 1, ColG = 1, ColB = 1;
  float Hue = -1;
  // The texture coordinates default to the whole image, 0 to 1 on both axes.
  float TexX1 = 0, TexY1 = 0, TexX2 = 1, TexY2 = 1;
  float FadeScaleW = 1, FadeScaleH = 1;
  float Reflection = 0, ReflectionSpacing = 0;
  std::string Shader;
  float Shadow = 0;
  bool Visible = true;
};

struct TThemeTextProgress {
  float X = 0, XS = 0, Y = 0, A = 0, I = 0;
};

struct TThemeText {
  std::string Origin;
  // Select and Deselect group per-state values into one record, alongside the flat SelectX and
  // DeselectX fields below.
  TThemeTextProgress Select, Deselect;
  float X = 0, XS = 0, Y = 0, Z = 0, W = 0, WS = 0;
  int32_t WStyle = 0; // 0 none, 1 multi-line, 2 stretch
  float SelectX = 0, SelectXS = 0, SelectY = 0;
  float DeselectX = 0, DeselectXS = 0, DeselectY = 0;
  float A = 1, SA = 1, DA = 1, I = 1, SI = 1, DI = 1;
  std::string Color;
  float ColR = 1, ColG = 1, ColB = 1;
  int32_t Font = 0;
  float Size = 0, SelectSize = 0, DeselectSize = 0;
  float Align = 0, ScaleRes = 1;
  std::string Text;
  float Reflection = 0, ReflectionSpacing = 0;
  bool Visible = true;
};

// Navigation key words a button may use instead of an interaction index.
inline constexpr int32_t kKeyPreviousPlayer = 100;
inline constexpr int32_t kKeyNextPlayer = 101;
inline constexpr int32_t kKeyPreviousProfile = 102;
inline constexpr int32_t kKeyNextProfile = 103;

struct TThemeButton {
  std::string Origin;
  std::vector<TThemeStatic> Static;
  std::vector<TThemeText> Text;
  std::string Tex, Tex2;
  float X = 0, XS = 0, Y = 0, W = 0, WS = 0, H = 0, Z = 0, Size = 1;
  float SX = 0, SXS = 0, SY = 0, SW = 0, SWS = 0, SH = 0, SZ = 0, SSize = 1;
  float DX = 0, DXS = 0, DY = 0, DW = 0, DWS = 0, DH = 0, DZ = 0, DSize = 1;
  float Align = 0, ScaleRes = 0;
  std::string Slice;
  float Int = 1, Alpha = 1, SInt = 1, SAlpha = 1, DInt = 1, DAlpha = 1;
  std::string Color;
  float ColR = 1, ColG = 1, ColB = 1;
  std::string SColor;
  float SColR = 1, SColG = 1, SColB = 1;
  std::string DColor;
  float DColR = 1, DColG = 1, DColB = 1;
  bool Visible = true;
  std::string Typ;
  float TexX1 = 0, TexY1 = 0, TexX2 = 1, TexY2 = 1;
  float Reflection = 0, ReflectionSpacing = 0;
  // Each defaults to -1; one of the key words above (100 to 103) may be stored here instead of an
  // index.
  int32_t KeyLeft = -1, KeyRight = -1, KeyUp = -1, KeyDown = -1;
};

// A button with an extra State integer and a StateTexts string; because it derives from
// TThemeButton, it can be passed wherever a TThemeButton is expected.
struct TThemeSwitch : TThemeButton {
  int32_t State = 0;
  std::string StateTexts;
};

struct TThemeSelect {
  std::string Origin;
  std::string Text;
  std::string Tex, TexSBG;
  int32_t X = 0, Y = 0, W = 0, H = 0;
  std::string SliceMain, SliceOptions;
  int32_t SkipX = 0;
  std::string Mode;
  // Stays at 5 unless something sets it.
  int32_t Fields = 5;
  std::string Color;
  float ColR = 1, ColG = 1, ColB = 1;
  std::string DColor;
  float DColR = 1, DColG = 1, DColB = 1;
  std::string TColor;
  float TColR = 1, TColG = 1, TColB = 1;
  std::string TDColor;
  float TDColR = 1, TDColG = 1, TDColB = 1;
  std::string STColor;
  float STColR = 1, STColG = 1, STColB = 1;
  std::string STDColor;
  float STDColR = 1, STDColG = 1, STDColB = 1;
  float Int = 1, DInt = 1, TInt = 1, TDInt = 1, STInt = 1, STDInt = 1;
  float A = 1, DA = 1, TA = 1, TDA = 1;
  float Reflection = 0, ReflectionSpacing = 0;
  // Each select owns two full button records for its arrows, so copying a select also copies both
  // of them.
  TThemeButton ButtonArrowLeft, ButtonArrowRight;
};

struct TThemeCollection {
  std::vector<TThemeStatic> Static;
  std::vector<TThemeText> Text;
  float X = 0, XS = 0, Y = 0, Z = 0;
  bool Visible = true;
};

struct TThemeMenu {
  std::vector<TThemeStatic> Static;
  std::vector<TThemeText> Text;
  float Z = 0;
};

struct TThemeSongs {
  float X = 0, XS = 0, Y = 0, Z = 0, W = 0, WS = 0, H = 0;
  TThemeCollection CollectionInfo, CollectionChessboard;
};

// The three empty structs below share this layout but are distinct types, so a function taking one
// of them will not accept another.
struct TThemeCollectionList {
  float Z = 0;
  std::vector<TThemeCollection> Collections;
};
struct TThemeSingNotes : TThemeCollectionList {};
struct TThemeSingData : TThemeCollectionList {};
struct TThemeMenuScore : TThemeCollectionList {};

struct TThemeEffect {
  bool Enabled = false;
  float Chance = 0;
  float X = 0;
  int32_t XRandom = 0;
  float dX = 0;
  int32_t dXRandom = 0;
  float X2 = -1;
  float Y = 0;
  int32_t YRandom = 0;
  float dY = 0;
  int32_t dYRandom = 0;
  float Y2 = -1;
  float A = 1, dA = -1;
  std::string Color;
  float ColR = 1, ColG = 1, ColB = 1;
  std::string ColorRandom;
  float ColRRandom = 0, ColGRandom = 0, ColBRandom = 0;
  float W = 0, WS = 16, dW = 0, H = 16, dH = 0;
  TRGB RGB;                    // run-time state
  float Frame = 0, dFrame = 0; // run-time state
};

// The data of one animated element. `Name` is empty when the section it was
// loaded from is missing or unnamed: such an element has no children.
struct TElementData {
  // Unlike TThemeStatic, every flag and colour component here starts at false or 0, so an unfilled
  // record is not Visible and has zero colour components.
  std::string SectionName, Name, FullName, Typ, Origin;
  float X = 0, XS = 0, Y = 0, W = 0, WS = 0, H = 0, Z = 0, AlignH = 0;
  std::string Color;
  float ColR = 0, ColG = 0, ColB = 0;
  float Int = 0, Alpha = 0, Hue = 0;
  int32_t AnimationState = 0;
  float AnimationTimer = 0, AnimationProgress = 0;
  std::string ShowAnimationType;
  float ShowAnimationDelay = 0, ShowAnimationTime = 0;
  std::string HideAnimationType;
  float HideAnimationDelay = 0, HideAnimationTime = 0;
  std::string SelectAnimationType;
  float SelectAnimationDelay = 0, SelectAnimationTime = 0;
  std::string HoverAnimationType;
  float HoverAnimationDelay = 0, HoverAnimationTime = 0;
  bool SelectOnHover = false, Display = false, Enabled = false, Hoverable = false,
       Selectable = false, Pressable = false, Visible = false, Hovered = false, Selected = false,
       Pressed = false;
  std::string Tex, TexType, Slice, Shader;
  float Shadow = 0;
  std::string Text;
  int32_t Font = 0;
  float Size = 0;
  int32_t WStyle = 0;
  int32_t Effect = 0;
};

// The templates a theme defines once and its sections build on.
struct TThemeOrigins {
  // Each kind keeps its own vector, so the same index in Static and in Text refers to unrelated
  // entries.
  std::vector<TThemeStatic> Static;
  std::vector<TThemeText> Text;
  std::vector<TThemeButton> Button;
  std::vector<TThemeSelect> Select;
};

} // namespace vx
