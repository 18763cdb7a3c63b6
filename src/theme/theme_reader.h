#pragma once
// Reading one theme section by the format's rules: a missing or empty value
// gives the default, numbers use "." in every locale, Booleans are integers
// (0 false, anything else true), colours are names in the colour table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "config/inifile.h"
#include "render/colors.h"

namespace vx {

class TThemeSectionReader {
public:
  TThemeSectionReader(const TIniFile* ini, std::string section, const TColors* colors)
      : FIni(ini), FSection(std::move(section)), FColors(colors) {}

  const std::string& Section() const { return FSection; }
  bool Exists() const;
  // The section holds the key (even with an empty value).
  bool Has(std::string_view key) const;
  // The value trimmed of blanks; nothing when missing or empty.
  std::optional<std::string> Value(std::string_view key) const;
  std::string String(std::string_view key, std::string_view fallback) const;
  std::string LowerString(std::string_view key, std::string_view fallback) const;
  float Float(std::string_view key, float fallback) const;
  int32_t Integer(std::string_view key, int32_t fallback) const;
  bool Boolean(std::string_view key, bool fallback) const;
  // Reads a colour name (default `fallback`) and looks its components up.
  void Color(std::string_view key, std::string_view fallback, std::string& name, float& r, float& g,
             float& b) const;
  // The default follows `linkedValue` when the section sets `linkedKey`.
  float FloatLinked(std::string_view key, float templateValue, float linkedValue,
                    std::string_view linkedKey) const;
  std::string StringLinked(std::string_view key, std::string_view templateValue,
                           std::string_view linkedValue, std::string_view linkedKey) const;
  // "MultiLine" 1, "Stretch" 2, "None" 0 (exact case); anything else keeps `fallback`.
  int32_t WrapStyle(std::string_view key, int32_t fallback) const;

  TRGB LookupColor(std::string_view name) const;

private:
  const TIniFile* FIni;
  std::string FSection;
  const TColors* FColors;
};

} // namespace vx
