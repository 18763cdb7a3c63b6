#pragma once
// One INI document reader/writer for every ini-style file the game reads or
// writes: config.ini, profile.vxp, covers.ini, themes, skins and languages.
//
// The document keeps every line it read (comments, blank lines, unknown
// sections and keys, line endings, a byte order mark), so a file written back
// after changing a few keys differs from the original only in those keys.
// Another program's or the user's additions survive our saves.
//
// Reading rules: "[Section]" lines and "Key=Value" lines split at the first
// "="; lines starting with ";" or "#" are comments (only ";" with
// TIniComments::SemicolonOnly, for files whose keys may be "#"). Section and key names are
// trimmed and compared without ASCII case; the first of duplicate keys wins
// (a section that appears twice is searched in file order). Values are
// returned exactly as written after the "=": trimming is the caller's rule.
// Text is UTF-8, decided line by line: a line that is not valid UTF-8 is read
// as Windows-1252 (and written back as UTF-8) while every other line keeps
// its bytes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/files.h"

namespace vx {

// Which first characters make a line a comment.
enum class TIniComments : uint8_t {
  SemicolonAndHash, // every game file
  SemicolonOnly,    // covers.ini: "#" is the key of the digit category
};

class TIniFile {
public:
  // Larger ini files are refused on load (a hostile file must not exhaust
  // memory: every line costs a few dozen bytes on top of its text).
  static constexpr uint64_t kMaxFileBytes = 16u << 20;

  TIniFile() = default;

  static TIniFile Parse(std::string_view bytes,
                        TIniComments comments = TIniComments::SemicolonAndHash);
  // Nothing when the file is missing, unreadable, too large or (with
  // TFollowLinks::No) a symbolic link; `error` gets the reason.
  static std::optional<TIniFile> Load(const std::filesystem::path& path,
                                      std::string* error = nullptr,
                                      uint64_t maxBytes = kMaxFileBytes,
                                      TFollowLinks links = TFollowLinks::Yes,
                                      TIniComments comments = TIniComments::SemicolonAndHash);

  // Reading. A key is found only inside a "[Section]"; lines before the first
  // section header are kept but not readable.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  // Decimal, optional sign, surrounding blanks allowed; anything else (or out
  // of range) gives `fallback`. Independent of the locale.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
  // "." as decimal separator in every locale.
  double ReadFloat(std::string_view section, std::string_view key, double fallback) const;

  bool HasSection(std::string_view section) const;
  // Section names as first written, each once, in file order.
  std::vector<std::string> Sections() const;
  // Key names of a section as first written, each once, in file order.
  std::vector<std::string> Keys(std::string_view section) const;
  // Every key=value line of a section in file order, duplicates included.
  std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

  // Writing. An existing key is changed in place (its first occurrence); a
  // missing key goes after the last key of its section, a missing section at
  // the end of the document. CR and LF in names and values become spaces so
  // one write can never become several lines.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void SetInteger(std::string_view section, std::string_view key, int64_t value);
  void SetFloat(std::string_view section, std::string_view key, double value);
  // Removes the section header and every line up to the next section (all
  // occurrences of the section).
  void EraseSection(std::string_view section);
  // Removes every line of the key in the section.
  void EraseKey(std::string_view section, std::string_view key);

  std::string Serialize() const;
  // Replaces the file atomically (WriteFileAtomic: `mode` and `rule` give
  // its permissions). A failed write is logged at ERROR and returns false.
  bool Save(const std::filesystem::path& path, unsigned mode = 0644,
            TFileModeRule rule = TFileModeRule::KeepExisting) const;

private:
  enum class TLineKind : uint8_t { Other, Key };
  enum class TEol : uint8_t { None, Lf, CrLf, Cr }; // None only for a last line

  struct TLine {
    std::string Text;                     // the line as read or written, without its line break
    uint32_t KeyStart = 0, KeyLength = 0; // trimmed key name in Text (key lines only)
    uint32_t ValueStart = 0;              // offset of the value in Text (key lines only)
    TEol Eol = TEol::None;
    TLineKind Kind = TLineKind::Other;

    std::string_view Key() const { return std::string_view(Text).substr(KeyStart, KeyLength); }
    std::string_view Value() const { return std::string_view(Text).substr(ValueStart); }
  };

  struct TSection {
    bool HasHeader = false; // false only for the lines before the first header
    TEol HeaderEol = TEol::None;
    std::string Name; // trimmed name between the brackets
    std::string HeaderText;
    std::vector<TLine> Lines;
  };

  static TLine ClassifyLine(std::string text, TEol eol, TIniComments comments);
  static std::string_view EolText(TEol eol);
  static TEol EolOf(std::string_view text);
  const TLine* FindKey(std::string_view section, std::string_view key) const;
  const std::vector<size_t>& SectionIndices(std::string_view section) const;
  void RebuildIndex();
  TSection& AppendSection(std::string_view name);
  void EnsureLastLineBreak();

  bool FHasBom = false;
  TEol FEol = TEol::Lf; // line break for lines we add: the document's first one
  std::vector<TSection> FSections{TSection{}};
  // Lower-cased section name -> indices into FSections, in file order.
  std::unordered_map<std::string, std::vector<size_t>> FIndex;
};

} // namespace vx
