/*
 * Converts between doubles, fixed-width integers and text without exceptions or locale: rounding
 * and truncating to int32_t clamp instead of overflowing, the parsers built on std::from_chars
 * accept one leading "+" and the whole text or nothing, and the formatters built on std::to_chars
 * fall back to "0".
 */
#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vx {

// nearbyint follows the current rounding mode, which by default rounds halves to even: 2.5 gives
// 2, 3.5 gives 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }

namespace {
int32_t ClampToInt32(double rounded, int32_t fallback) {
  // NaN has no integer value, so the caller's fallback is returned; infinities and out-of-range
  // values clamp. Example: 3e9 gives 2147483647.
  if (std::isnan(rounded))
    return fallback;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  if (rounded <= kMin)
    return std::numeric_limits<int32_t>::min();
  if (rounded >= kMax)
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

template <typename Int> std::optional<Int> ParseWhole(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars does not take a leading "+", so one is skipped here; "" and "+" alone give nothing.
  if (*first == '+')
    ++first;
  if (first == last)
    return std::nullopt;
  Int value{};
  auto [ptr, ec] = std::from_chars(first, last, value);
  // Trailing text, overflow and a missing number all fail. Example: "12a" and "99999999999" give
  // nothing for int32_t.
  if (ec != std::errc() || ptr != last)
    return std::nullopt;
  return value;
}
} // namespace

int32_t ToIntChecked(double value, int32_t fallback) {
  return ClampToInt32(std::nearbyint(value), fallback);
}

int32_t TruncChecked(double value, int32_t fallback) {
  // Example: -2.7 gives -2, where ToIntChecked gives -3.
  return ClampToInt32(std::trunc(value), fallback);
}

std::optional<int32_t> ParseInt(std::string_view text) { return ParseWhole<int32_t>(text); }

std::optional<int64_t> ParseInt64(std::string_view text) { return ParseWhole<int64_t>(text); }

std::optional<double> ParseFloat(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+')
    ++first;
  if (first == last)
    return std::nullopt;
  double value = 0;
  // The general format accepts forms such as "1.5" and "1e3" but not hexadecimal.
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ptr != last)
    return std::nullopt;
  if (ec == std::errc::result_out_of_range)
    return value; // from_chars leaves it untouched; callers get 0 rather than garbage
  if (ec != std::errc())
    return std::nullopt;
  return value;
}

std::string FormatFixed(double value, int decimals) {
  char buffer[400];
  // Example: 1.23456 with 3 decimals gives "1.235"; text that does not fit the buffer, such as one
  // with a very large decimal count, gives "0".
  auto [ptr, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc())
    return "0";
  return std::string(buffer, ptr);
}

std::string FormatShortest(double value) {
  char buffer[64];
  // Gives the shortest text that reads back as the same double: 0.1 gives "0.1".
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc())
    return "0";
  return std::string(buffer, ptr);
}

} // namespace vx
