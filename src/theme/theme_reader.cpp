/*
 * Reads typed values from one section of a theme INI file, turning every missing, blank or
 * unparsable entry into the caller's default. Value is the shared base: it trims the raw text and
 * reports nothing for an empty result. String, Float, Integer, Boolean and WrapStyle all build on
 * it, Color adds a lookup in the colour table, and the Linked variants only choose which default
 * to pass on.
 */
#include "theme/theme_reader.h"

#include <cmath>

#include "core/numbers.h"
#include "core/text.h"

namespace vx {

bool TThemeSectionReader::Exists() const { return FIni && FIni->HasSection(FSection); }

bool TThemeSectionReader::Has(std::string_view key) const {
  return FIni && FIni->ValueExists(FSection, key);
}

std::optional<std::string> TThemeSectionReader::Value(std::string_view key) const {
  if (!FIni)
    return std::nullopt;
  auto value = FIni->Get(FSection, key);
  if (!value)
    return std::nullopt;
  // A value of only blanks trims to empty and is treated like a missing key, so callers get their
  // default.
  std::string_view trimmed = Trim(*value);
  if (trimmed.empty())
    return std::nullopt;
  return std::string(trimmed);
}

std::string TThemeSectionReader::String(std::string_view key, std::string_view fallback) const {
  auto value = Value(key);
  return value ? *value : std::string(fallback);
}

std::string TThemeSectionReader::LowerString(std::string_view key,
                                             std::string_view fallback) const {
  return AsciiLower(String(key, fallback));
}

float TThemeSectionReader::Float(std::string_view key, float fallback) const {
  auto value = Value(key);
  if (!value)
    return fallback;
  // Magnitudes above 3e38 are rejected so that the cast to float below stays within float range.
  auto number = ParseFloat(*value);
  // Infinities and NaN would poison every layout computed from them.
  if (!number || !std::isfinite(*number) || std::fabs(*number) > 3.0e38)
    return fallback;
  return static_cast<float>(*number);
}

int32_t TThemeSectionReader::Integer(std::string_view key, int32_t fallback) const {
  auto value = Value(key);
  if (!value)
    return fallback;
  return ParseInt(*value).value_or(fallback);
}

bool TThemeSectionReader::Boolean(std::string_view key, bool fallback) const {
  auto value = Value(key);
  if (!value)
    return fallback;
  // Only integers count: "0" is false and "2" is true, while "yes" fails to parse and returns the
  // default.
  auto number = ParseInt(*value);
  return number ? *number != 0 : fallback;
}

TRGB TThemeSectionReader::LookupColor(std::string_view name) const {
  // Without a colour table, every name gives RGB(1, 1, 1).
  if (!FColors)
    return RGB(1, 1, 1);
  return FColors->GetColor(name);
}

void TThemeSectionReader::Color(std::string_view key, std::string_view fallback, std::string& name,
                                float& r, float& g, float& b) const {
  name = String(key, fallback);
  TRGB rgb = LookupColor(name);
  r = rgb.R;
  g = rgb.G;
  b = rgb.B;
}

float TThemeSectionReader::FloatLinked(std::string_view key, float templateValue, float linkedValue,
                                       std::string_view linkedKey) const {
  // Has counts a key even when its value is empty, so a blank linkedKey entry still switches the
  // default to linkedValue.
  return Float(key, Has(linkedKey) ? linkedValue : templateValue);
}

std::string TThemeSectionReader::StringLinked(std::string_view key, std::string_view templateValue,
                                              std::string_view linkedValue,
                                              std::string_view linkedKey) const {
  return String(key, Has(linkedKey) ? linkedValue : templateValue);
}

int32_t TThemeSectionReader::WrapStyle(std::string_view key, int32_t fallback) const {
  // A missing key reads as "" here, matches none of the words and so ends in `fallback`.
  std::string value = String(key, "");
  if (value == "MultiLine")
    return 1;
  if (value == "Stretch")
    return 2;
  if (value == "None")
    return 0;
  return fallback;
}

} // namespace vx
