#include "songs/collation.h"

#include "core/log.h"
#include "core/text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <vector>

namespace vx {

namespace {
// The locale the user sorts by, read from the environment as the C library
// does: LC_ALL, then LC_COLLATE, then LANG, empty values counting as unset.
// The plain C and POSIX locales (and no locale at all) mean "no preference":
// ICU would map them to a byte-order collation that ranks every upper-case
// letter before every lower-case one, so those get the root collation.
icu::Locale UserCollationLocale() {
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      name = value;
      break;
    }
  }
  // "de_DE.UTF-8@euro" -> "de_DE": the code set and modifier say nothing
  // about the order.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX")
    return icu::Locale::getRoot();
  return icu::Locale(name.c_str());
}
} // namespace

struct TTextCollator::TImpl {
  std::unique_ptr<icu::Collator> Collator;
};

TTextCollator::TTextCollator(const std::string& locale) : FImpl(std::make_unique<TImpl>()) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale where = locale.empty() ? UserCollationLocale() : icu::Locale(locale.c_str());
  FImpl->Collator.reset(icu::Collator::createInstance(where, status));
  if (U_FAILURE(status) || !FImpl->Collator) {
    Log().Error("TTextCollator.Create no collation for \"" + locale + "\": " + u_errorName(status));
    FImpl->Collator.reset();
    return;
  }
  // Secondary strength: letters and accents count, letter case does not.
  FImpl->Collator->setStrength(icu::Collator::SECONDARY);
}

TTextCollator::~TTextCollator() = default;

std::string TTextCollator::SortKey(std::string_view utf8) const {
  if (!FImpl->Collator)
    return AsciiLower(utf8);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  uint8_t small[256];
  int32_t size = FImpl->Collator->getSortKey(text, small, sizeof small);
  if (size <= static_cast<int32_t>(sizeof small))
    return std::string(reinterpret_cast<char*>(small), size > 0 ? size - 1 : 0);
  std::vector<uint8_t> large(size);
  FImpl->Collator->getSortKey(text, large.data(), size);
  // The key ends with a zero byte that plain string comparison does not need.
  return std::string(reinterpret_cast<char*>(large.data()), size - 1);
}

int TTextCollator::Compare(std::string_view a, std::string_view b) const {
  if (!FImpl->Collator)
    return CompareIgnoreAsciiCase(a, b);
  UErrorCode status = U_ZERO_ERROR;
  auto result = FImpl->Collator->compareUTF8(
      icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
      icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

namespace {
std::unique_ptr<TTextCollator>& CollatorSlot() {
  static std::unique_ptr<TTextCollator> collator;
  return collator;
}

template <typename Map> std::string MapCodePoints(std::string_view utf8, Map map) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size())
    AppendUtf8(out, static_cast<char32_t>(map(static_cast<UChar32>(NextCodePoint(utf8, pos)))));
  return out;
}
} // namespace

const TTextCollator& SongCollator() {
  auto& slot = CollatorSlot();
  if (!slot)
    slot = std::make_unique<TTextCollator>();
  return *slot;
}

void SetSongCollationLocale(const std::string& locale) {
  CollatorSlot() = std::make_unique<TTextCollator>(locale);
}

std::string UnicodeUpper(std::string_view utf8) { return MapCodePoints(utf8, u_toupper); }

std::string UnicodeLower(std::string_view utf8) { return MapCodePoints(utf8, u_tolower); }

std::string UnicodeFoldCase(std::string_view text) {
  if (!IsValidUtf8(text))
    return AsciiLower(text);
  return MapCodePoints(text, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

namespace {
// Letters with a stroke or a missing dot are letters of their own to
// Unicode, so no decomposition takes them apart; a search still should.
UChar32 PlainLetter(UChar32 c) {
  switch (c) {
  case 0x0141:
  case 0x0142: return u'l'; // L and l with a stroke
  case 0x00D8:
  case 0x00F8: return u'o'; // O and o with a stroke
  case 0x0110:
  case 0x0111: return u'd'; // D and d with a stroke
  case 0x0131: return u'i'; // the dotless i
  default: return c;
  }
}
} // namespace

std::string SearchFold(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decompose = icu::Normalizer2::getNFKDInstance(status);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  if (U_SUCCESS(status) && decompose) {
    icu::UnicodeString decomposed = decompose->normalize(text, status);
    if (U_SUCCESS(status))
      text = decomposed;
  }
  icu::UnicodeString plain;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    UChar32 c = text.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK)
      plain.append(PlainLetter(c));
  }
  plain.foldCase(U_FOLD_CASE_DEFAULT);
  std::string out;
  plain.toUTF8String(out);
  return out;
}

char32_t FirstCharUpper(std::string_view utf8) {
  if (utf8.empty())
    return 0;
  size_t pos = 0;
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(NextCodePoint(utf8, pos))));
}

} // namespace vx
