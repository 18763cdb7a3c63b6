/*
 * Tests number and text helpers. It covers rounding and truncation to int32 with clamping, and
 * strict integer and float parsing and formatting that ignore the numeric locale. It also covers
 * UTF-8 decoding, encoding and validation, Windows-1252 conversion, ASCII case, trim and split
 * helpers, and grouping digits by thousands.
 */
#include "core/numbers.h"
#include "core/text.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vx {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Halves round to the even neighbour, so 1.5 and 2.5 both give 2. Out-of-range values and
// infinities clamp to INT32_MAX or INT32_MIN. NaN returns the fallback argument, -7 here.
// TruncChecked cuts towards zero and maps NaN to 0.
TEST(Numbers, RoundingIsHalfToEvenAndNeverCastsNaNOrInfinity) {
  const std::pair<double, int32_t> cases[] = {
      {0.5, 0},          {1.5, 2},    {2.5, 2},           {-0.5, 0},           {-1.5, -2},
      {2.4999, 2},       {2.5001, 3}, {1e300, INT32_MAX}, {-1e300, INT32_MIN}, {kInf, INT32_MAX},
      {-kInf, INT32_MIN}};
  for (auto [in, out] : cases)
    EXPECT_EQ(out, ToIntChecked(in)) << in;
  EXPECT_EQ(-7, ToIntChecked(kNaN, -7));
  EXPECT_EQ(2, TruncChecked(2.9));
  EXPECT_EQ(-2, TruncChecked(-2.9));
  EXPECT_EQ(0, TruncChecked(kNaN));
}

// The whole text must be a decimal integer with an optional sign. Spaces, a lone sign, fractions,
// hex prefixes and values beyond int32 all give an empty optional.
TEST(Numbers, ParseIntAcceptsOnlyWholeDecimalNumbers) {
  EXPECT_EQ(42, ParseInt("42"));
  EXPECT_EQ(-7, ParseInt("-7"));
  EXPECT_EQ(7, ParseInt("+7"));
  for (const char* bad : {"", " 1", "1 ", "1.0", "0x10", "abc", "+", "-", "99999999999"})
    EXPECT_FALSE(ParseInt(bad).has_value()) << '"' << bad << '"';
}

// The previous LC_NUMERIC name is copied into a std::string because a later setlocale call may
// overwrite the buffer it points to. Restoring it at the end keeps later tests unaffected.
TEST(Numbers, FloatsUseAPointWhateverTheLocale) {
  // A locale with a decimal comma, if the machine has one, must change nothing.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous ? previous : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(1.5, ParseFloat("1.5"));
  EXPECT_EQ(-0.25, ParseFloat("-0.25"));
  EXPECT_EQ(1000.0, ParseFloat("1e3"));
  // A comma is refused even under a comma locale, and any trailing text makes parsing fail.
  EXPECT_FALSE(ParseFloat("1,5").has_value());
  EXPECT_FALSE(ParseFloat("").has_value());
  EXPECT_FALSE(ParseFloat("1.5x").has_value());
  EXPECT_EQ("1.500", FormatFixed(1.5, 3));
  EXPECT_EQ("0.125", FormatShortest(0.125));
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Each invalid byte becomes one U+FFFD and decoding moves on by that one byte, so bad input cannot
// stall the loop.
TEST(Text, Utf8IterationNeverStallsOnBrokenBytes) {
  EXPECT_EQ(U"aé€😀", DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
  // Truncated, overlong, surrogate and stray continuation bytes each give one U+FFFD per byte.
  EXPECT_EQ(std::u32string(U"\uFFFD\uFFFDx"), DecodeUtf8("\xE2\x82x"));
  EXPECT_EQ(std::u32string(U"\uFFFD\uFFFD"), DecodeUtf8("\xC0\xAF"));
  EXPECT_EQ(std::u32string(U"\uFFFD\uFFFD\uFFFD"), DecodeUtf8("\xED\xA0\x80"));
  // CodePointCount counts a broken byte as one code point, matching the decoder.
  EXPECT_EQ(4u, CodePointCount("a\xC3\xA9\x80z"));
  EXPECT_EQ("aé€😀", EncodeUtf8(U"aé€😀"));
}

TEST(Text, Utf8Validity) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("Gr\xC3\xBC\xC3\x9F"));
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD")); // a real U+FFFD
  EXPECT_FALSE(IsValidUtf8("Gr\xFC\xDF"));
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80")); // above U+10FFFF
}

TEST(Text, Windows1252ToUtf8) {
  EXPECT_EQ("\xE2\x82\xAC", Cp1252ToUtf8("\x80"));
  EXPECT_EQ("Gr\xC3\xBC\xC3\x9F", Cp1252ToUtf8("Gr\xFC\xDF"));
  EXPECT_EQ("\xE2\x80\x9Cq\xE2\x80\x9D", Cp1252ToUtf8("\x93q\x94"));
  EXPECT_EQ("\xC2\x81", Cp1252ToUtf8("\x81"));
  // DecodeTextFile drops a leading byte-order mark and converts text that is not valid UTF-8 as
  // Windows-1252.
  EXPECT_EQ("Gr\xC3\xBC\xC3\x9F", DecodeTextFile("Gr\xFC\xDF"));
  EXPECT_EQ("ok", DecodeTextFile("\xEF\xBB\xBFok"));
}

TEST(Text, CaseAndTrimHelpers) {
  EXPECT_TRUE(EqualsIgnoreAsciiCase("Song.TXT", "song.txt"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase("song", "songs"));
  EXPECT_TRUE(EndsWithIgnoreAsciiCase("a.MP3", ".mp3"));
  EXPECT_EQ("x y", Trim("\t x y \r\n"));
  // Split keeps the empty field between two adjacent separators.
  EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), Split("a::b", ':'));
}

// Dots separate every three digits counted from the right. The most negative int64 is also grouped
// in full, with its sign.
TEST(Text, ScoresAreGroupedByThree) {
  const std::pair<int64_t, const char*> cases[] = {{0, "0"},
                                                   {999, "999"},
                                                   {1000, "1.000"},
                                                   {10000, "10.000"},
                                                   {1234567, "1.234.567"},
                                                   {10000000, "10.000.000"},
                                                   {-1000, "-1.000"},
                                                   {INT64_MIN, "-9.223.372.036.854.775.808"}};
  for (const auto& [value, text] : cases)
    EXPECT_EQ(text, GroupThousands(value)) << value;
}

} // namespace
} // namespace vx
