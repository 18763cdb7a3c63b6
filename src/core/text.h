#pragma once
// UTF-8 and 8-bit text helpers. All strings in the game are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

constexpr char32_t kReplacementChar = 0xFFFD;

// Reads the code point at `pos` and advances `pos` past it. A malformed or
// truncated sequence yields U+FFFD and advances by one byte, so a loop over
// a string always ends.
char32_t NextCodePoint(std::string_view text, size_t& pos);

// All code points of `text`, in order.
std::u32string DecodeUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t codePoint);
std::string EncodeUtf8(std::u32string_view text);

// Number of code points.
size_t CodePointCount(std::string_view text);

// True for well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);
bool HasNonAscii(std::string_view text);

// Windows-1252, one character per byte, to UTF-8. The five unassigned bytes
// map to the C1 control of the same value, as the platform's code page does.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 as is when valid, otherwise read as Windows-1252. A UTF-8 byte order
// mark is dropped.
std::string DecodeTextFile(std::string_view bytes);

char AsciiLower(char c);
char AsciiUpper(char c);
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
// Negative, zero or positive like strcmp, comparing ASCII letters without case.
int CompareIgnoreAsciiCase(std::string_view a, std::string_view b);

bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
bool EndsWithIgnoreAsciiCase(std::string_view text, std::string_view suffix);

// Removes leading and trailing characters <= ' ' (as the classic Trim does).
std::string_view Trim(std::string_view text);

// Replaces CR, LF and other C0 controls except TAB, so that one value or one
// log call can never become several lines.
std::string EscapeLineBreaks(std::string_view text);

std::vector<std::string> Split(std::string_view text, char separator);

// A score as players read it: digits grouped by three with points,
// "10.000.000", "1.234.567", "-1.000".
std::string GroupThousands(int64_t value);

} // namespace vx
