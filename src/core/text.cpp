/*
 * Handles text encodings and small string jobs. NextCodePoint is the single UTF-8 decoder: on a
 * bad, truncated, overlong or surrogate sequence it returns U+FFFD and moves one byte on, and
 * DecodeUtf8, CodePointCount and IsValidUtf8 all step through text with it. AppendUtf8 is the
 * matching encoder used by EncodeUtf8 and Cp1252ToUtf8. DecodeTextFile drops a UTF-8 byte-order
 * mark and keeps valid UTF-8 as it is, otherwise reading the bytes as Windows-1252. The ASCII
 * helpers change only A–Z and a–z, so bytes above 0x7F pass through unchanged.
 */
#include "core/text.h"

#include <algorithm>

namespace vx {

namespace {
// Continuation bytes have the form 10xxxxxx.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Windows-1252 bytes 0x80..0x9F; the rest of the upper half equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

// Requires pos < text.size(); every loop here checks that before calling.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  // The lead byte's high bits give the length: 110xxxxx two bytes, 1110xxxx three, 11110xxx four.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    // A stray continuation byte or a byte from 0xF8 upwards cannot start a sequence.
    ++pos;
    return kReplacementChar;
  }
  // A sequence cut short by the end of the text.
  if (pos + length > text.size()) {
    ++pos;
    return kReplacementChar;
  }
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(pos + i))) {
      ++pos;
      return kReplacementChar;
    }
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it gives
  // U+FFFD.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacementChar;
  }
  pos += length;
  return cp;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  // The byte count is an upper bound, since each code point takes at least one byte.
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();)
    out.push_back(NextCodePoint(text, pos));
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Values that UTF-8 cannot hold are written as U+FFFD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    cp = kReplacementChar;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // Example: U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text)
    AppendUtf8(out, cp);
  return out;
}

size_t CodePointCount(std::string_view text) {
  size_t count = 0;
  // Each call moves on at least one byte, so the loop ends; each malformed byte counts as one code
  // point.
  for (size_t pos = 0; pos < text.size(); ++count)
    NextCodePoint(text, pos);
  return count;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) { // the common case
      ++pos;
      continue;
    }
    size_t before = pos;
    char32_t cp = NextCodePoint(text, pos);
    // A genuine U+FFFD is three bytes long; a malformed sequence advances by one.
    if (cp == kReplacementChar && pos - before != 3)
      return false;
  }
  return true;
}

bool HasNonAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return true;
  return false;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  // Bytes above 0x7F grow to two or three bytes, so a quarter extra is reserved.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out.push_back(c);
    else if (b < 0xA0)
      AppendUtf8(out, kCp1252High[b - 0x80]);
    else
      AppendUtf8(out, b);
  }
  return out;
}

std::string DecodeTextFile(std::string_view bytes) {
  // The byte-order mark is dropped before validation, so it never reaches the caller.
  if (StartsWith(bytes, "\xEF\xBB\xBF"))
    bytes.remove_prefix(3);
  if (IsValidUtf8(bytes))
    return std::string(bytes);
  return Cp1252ToUtf8(bytes);
}

// Only A–Z and a–z change, so results do not depend on the locale.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = AsciiLower(c);
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = AsciiUpper(c);
  return out;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareIgnoreAsciiCase(a, b) == 0;
}

int CompareIgnoreAsciiCase(std::string_view a, std::string_view b) {
  // Compares lowercased bytes as unsigned values; when one text is a prefix of the other, the
  // shorter sorts first: "ab" against "ABC" gives -1.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
    auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size())
    return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of the text, so a text shorter than the prefix compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool EndsWithIgnoreAsciiCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view Trim(std::string_view text) {
  // Strips every byte up to and including space, which covers tab, CR, LF and other control
  // characters.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.remove_suffix(1);
  return text;
}

std::string EscapeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    // CR and LF become two-character escapes so the result stays on one line; other control
    // characters except tab become spaces.
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (b < 0x20 && c != '\t')
      out.push_back(' ');
    else
      out.push_back(c);
  }
  return out;
}

// Empty input gives one empty part; "a,,b" gives "a", "" and "b", and a trailing separator adds an
// empty last part.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string GroupThousands(int64_t value) {
  // Through the unsigned magnitude, so the smallest value has a magnitude too.
  const bool negative = value < 0;
  // Example: INT64_MIN has no positive int64_t, but in unsigned arithmetic it becomes
  // 9223372036854775808.
  uint64_t magnitude = negative ? 0 - uint64_t(value) : uint64_t(value);
  std::string digits = std::to_string(magnitude);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A dot goes before each digit whose remaining count is a multiple of three: 1234567 gives
    // "1.234.567".
    if (i > 0 && (digits.size() - i) % 3 == 0)
      grouped += '.';
    grouped += digits[i];
  }
  return negative ? "-" + grouped : grouped;
}

} // namespace vx
