#pragma once
// Text order of the song browser: the user's locale collation, ignoring case.

#include <memory>
#include <string>
#include <string_view>

namespace vx {

class TTextCollator {
public:
  // `locale` is an ICU locale name such as "de_DE"; empty means the user's
  // (LC_ALL, LC_COLLATE or LANG; the root collation for C, POSIX or none).
  explicit TTextCollator(const std::string& locale = {});
  ~TTextCollator();
  TTextCollator(const TTextCollator&) = delete;
  TTextCollator& operator=(const TTextCollator&) = delete;

  // Bytes that compare (as plain strings) in the collation order.
  std::string SortKey(std::string_view utf8) const;
  // Negative, zero or positive.
  int Compare(std::string_view a, std::string_view b) const;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// The collator the song lists sort with.
const TTextCollator& SongCollator();
// Replaces it (tests pin a locale so that runs repeat on every machine).
void SetSongCollationLocale(const std::string& locale);

// Unicode simple case mapping of every code point.
std::string UnicodeUpper(std::string_view utf8);
std::string UnicodeLower(std::string_view utf8);
// Unicode simple case folding of every code point, for matching names
// without regard to case ("\xC3\x89T\xC3\x89" and "\xC3\xA9t\xC3\xA9" fold alike).
// Text that is not valid UTF-8 has only its ASCII letters folded, so two
// different malformed names never fold alike.
std::string UnicodeFoldCase(std::string_view text);
// Text for matching what someone typed into a search: compatibility forms
// unfolded, accents dropped, the letters that carry a stroke in themselves
// (l and o and d with a stroke, the dotless i) made plain, and the case fully
// folded, so "\xC3\x89milie", "EMILIE" and "emilie" fold alike, and so do
// "\xC5\x81\xC3\xB3" "d\xC5\xBA" and "lodz". Malformed UTF-8 counts as
// replacement characters.
std::string SearchFold(std::string_view utf8);
// The first code point of `utf8`, upper-cased; 0 for empty text.
char32_t FirstCharUpper(std::string_view utf8);

} // namespace vx
