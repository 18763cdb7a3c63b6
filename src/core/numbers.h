#pragma once
// Locale-free number reading and writing, rounding and checked conversions.
// Files always use "." as the decimal separator, whatever the user's locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Nearest integer, halves to even, for values already known to be finite and
// in range. Use ToIntChecked for anything that may not be.
double RoundHalfEven(double value);

// Rounds to nearest (halves to even) and converts to a 32-bit integer without
// ever casting NaN or an infinity: NaN gives `fallback`, out-of-range values
// clamp to the limits of int32_t.
int32_t ToIntChecked(double value, int32_t fallback = 0);

// Truncates towards zero, with the same NaN and range rules as ToIntChecked.
int32_t TruncChecked(double value, int32_t fallback = 0);

// Whole decimal integer, optional leading sign, nothing else (no spaces).
std::optional<int32_t> ParseInt(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);

// Decimal float with "." as separator, optional sign and exponent. A ","
// is never read as a decimal separator here.
std::optional<double> ParseFloat(std::string_view text);

// Fixed-point text with `decimals` digits after the point, e.g. (1.5, 3) -> "1.500".
std::string FormatFixed(double value, int decimals);

// Shortest text that reads back to the same double.
std::string FormatShortest(double value);

// Clamps `value` into [low, high].
template <typename T> constexpr T Clamp(T value, T low, T high) {
  return value < low ? low : (high < value ? high : value);
}

} // namespace vx
