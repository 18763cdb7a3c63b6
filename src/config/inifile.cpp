/*
 * Keeps an INI file as sections of raw lines, each with its own line break, so Serialize gives
 * back the text it was parsed from, apart from edited lines, and a leading byte-order mark is
 * kept. Parse splits the bytes into lines and decodes each one. It starts a new section at each
 * header and classifies every other line as a key or plain text. RebuildIndex then maps each
 * lowercased section name to every section of that name, in file order. Lookups go through that
 * index and compare keys ignoring ASCII case, so a section or key written twice is searched in
 * file order and the first match wins.
 */
#include "config/inifile.h"

#include "core/files.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/text.h"

namespace vx {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A name or value written to the file must stay on its own line.
std::string OneLine(std::string_view text) {
  std::string out(text);
  // Example: "a\r\nb" becomes "a  b", one space per break byte, so the length is unchanged.
  for (char& c : out)
    if (c == '\r' || c == '\n')
      c = ' ';
  return out;
}

// Names as they are stored and compared: trimmed, on one line.
std::string CleanName(std::string_view name) { return OneLine(Trim(name)); }

bool IsCommentStart(char c, TIniComments comments) {
  // '#' starts a comment only when the caller asks for both styles; otherwise a line starting with
  // '#' can be a key.
  return c == ';' || (c == '#' && comments == TIniComments::SemicolonAndHash);
}

// Calls `take(line, lineBreak)` for each line of the text, with the line
// break that ended it ("" for a last line without one). CR and LF never occur
// inside a UTF-8 or Windows-1252 character, so raw bytes split safely.
template <typename F> void ForEachLine(std::string_view text, F take) {
  size_t start = 0;
  // Example: "a\r\nb\n" calls take("a", "\r\n") and then take("b", "\n"); a final break adds no
  // empty line, and empty text makes no call.
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      take(text.substr(start), std::string_view());
      break;
    }
    // CR LF counts as one break, while a lone CR or LF counts alone, so "a\n\rb" yields an empty
    // line between a and b.
    size_t eolLength =
        (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    take(text.substr(start, end - start), text.substr(end, eolLength));
    start = end + eolLength;
  }
}

// The name of a "[Name]" line, or nothing for any other line. The name runs to
// the last "]" so that names holding brackets ("Song [Live]") survive.
std::optional<std::string> SectionHeaderName(std::string_view trimmed) {
  if (trimmed.empty() || trimmed.front() != '[')
    return std::nullopt;
  // Text after the last ']' is ignored, so "[Audio] ; note" names the section Audio.
  size_t close = trimmed.rfind(']');
  if (close == std::string_view::npos || close == 0)
    return std::nullopt;
  return std::string(Trim(trimmed.substr(1, close - 1)));
}

// One line's text as UTF-8. The encoding is decided per line: a file edited
// by hand or by another program may mix UTF-8 names with one stray 8-bit
// byte, and that byte must not turn every other name into mojibake.
std::string DecodeLine(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

} // namespace

std::string_view TIniFile::EolText(TEol eol) {
  // None yields an empty string, so a last line without a break is written back without one.
  switch (eol) {
  case TEol::Lf: return "\n";
  case TEol::CrLf: return "\r\n";
  case TEol::Cr: return "\r";
  case TEol::None: break;
  }
  return {};
}

TIniFile::TEol TIniFile::EolOf(std::string_view text) {
  return text == "\r\n" ? TEol::CrLf
         : text == "\n" ? TEol::Lf
         : text == "\r" ? TEol::Cr
                        : TEol::None;
}

// Blank lines, comments, lines without '=' and lines with nothing before '=' stay plain text: they
// are kept but never matched as keys. A key line stores only offsets: "  Volume = 5" gives
// KeyStart 2, KeyLength 6 and ValueStart 10, just past the first '='.
TIniFile::TLine TIniFile::ClassifyLine(std::string text, TEol eol, TIniComments comments) {
  TLine line;
  line.Text = std::move(text);
  line.Eol = eol;
  std::string_view trimmed = Trim(line.Text);
  if (trimmed.empty() || IsCommentStart(trimmed.front(), comments))
    return line;
  // The first '=' splits key from value, so a value may itself hold '='.
  size_t equals = line.Text.find('=');
  if (equals == std::string::npos)
    return line;
  std::string_view key = Trim(std::string_view(line.Text).substr(0, equals));
  if (key.empty())
    return line;
  line.Kind = TLineKind::Key;
  // The trimmed key is a view into line.Text, so its offset is the difference of the two data
  // pointers.
  line.KeyStart = static_cast<uint32_t>(key.data() - line.Text.data());
  line.KeyLength = static_cast<uint32_t>(key.size());
  line.ValueStart = static_cast<uint32_t>(equals + 1);
  return line;
}

TIniFile TIniFile::Parse(std::string_view bytes, TIniComments comments) {
  TIniFile ini;
  // The mark is remembered for Serialize and stripped, so it never becomes part of the first line.
  ini.FHasBom = StartsWith(bytes, kBom);
  if (ini.FHasBom)
    bytes.remove_prefix(kBom.size());
  bool eolChosen = false;
  ForEachLine(bytes, [&](std::string_view lineBytes, std::string_view eolText) {
    std::string lineText = DecodeLine(lineBytes);
    TEol eol = EolOf(eolText);
    // The first line break found sets the style for every line added later; a file with none
    // leaves FEol as it was.
    if (!eolChosen && eol != TEol::None) {
      ini.FEol = eol;
      eolChosen = true;
    }
    // A header is kept as HeaderText rather than as a line, so a section can be found or erased as
    // a whole.
    if (auto name = SectionHeaderName(Trim(lineText))) {
      TSection section;
      section.HasHeader = true;
      section.Name = std::move(*name);
      section.HeaderText = std::move(lineText);
      section.HeaderEol = eol;
      ini.FSections.push_back(std::move(section));
      return;
    }
    ini.FSections.back().Lines.push_back(ClassifyLine(std::move(lineText), eol, comments));
  });
  ini.RebuildIndex();
  return ini;
}

std::optional<TIniFile> TIniFile::Load(const std::filesystem::path& path, std::string* error,
                                       uint64_t maxBytes, TFollowLinks links,
                                       TIniComments comments) {
  // maxBytes and links go through to the reader; a read failure fills error and returns nothing.
  auto bytes = ReadFileBytes(path, maxBytes, error, links);
  if (!bytes)
    return std::nullopt;
  return Parse(*bytes, comments);
}

void TIniFile::RebuildIndex() {
  FIndex.clear();
  // Only sections with a header are indexed, so lines before the first header cannot be reached by
  // name.
  for (size_t i = 0; i < FSections.size(); ++i)
    if (FSections[i].HasHeader)
      FIndex[AsciiLower(FSections[i].Name)].push_back(i);
}

const std::vector<size_t>& TIniFile::SectionIndices(std::string_view section) const {
  // A static empty vector lets the method return a reference even on a miss.
  static const std::vector<size_t> kNone;
  auto found = FIndex.find(AsciiLower(CleanName(section)));
  return found == FIndex.end() ? kNone : found->second;
}

const TIniFile::TLine* TIniFile::FindKey(std::string_view section, std::string_view key) const {
  std::string name = CleanName(key);
  for (size_t index : SectionIndices(section))
    for (const TLine& line : FSections[index].Lines)
      if (line.Kind == TLineKind::Key && EqualsIgnoreAsciiCase(line.Key(), name))
        return &line;
  return nullptr;
}

std::optional<std::string> TIniFile::Get(std::string_view section, std::string_view key) const {
  const TLine* line = FindKey(section, key);
  if (!line)
    return std::nullopt;
  return std::string(line->Value());
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindKey(section, key) != nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
  auto value = Get(section, key);
  return value ? *value : std::string(fallback);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                              int32_t fallback) const {
  auto value = Get(section, key);
  if (!value)
    return fallback;
  return ParseInt(Trim(*value)).value_or(fallback);
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double fallback) const {
  auto value = Get(section, key);
  if (!value)
    return fallback;
  return ParseFloat(Trim(*value)).value_or(fallback);
}

bool TIniFile::HasSection(std::string_view section) const {
  return FIndex.count(AsciiLower(CleanName(section))) != 0;
}

std::vector<std::string> TIniFile::Sections() const {
  // Each name once, as first written.
  std::vector<std::string> names;
  for (size_t i = 0; i < FSections.size(); ++i)
    if (FSections[i].HasHeader && SectionIndices(FSections[i].Name).front() == i)
      names.push_back(FSections[i].Name);
  return names;
}

std::vector<std::string> TIniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  // Keys are deduplicated ignoring case across every section of that name, keeping the first
  // spelling.
  std::unordered_map<std::string, bool> seen;
  for (size_t index : SectionIndices(section))
    for (const TLine& line : FSections[index].Lines)
      if (line.Kind == TLineKind::Key && seen.emplace(AsciiLower(line.Key()), true).second)
        keys.emplace_back(line.Key());
  return keys;
}

std::vector<std::pair<std::string, std::string>> TIniFile::Entries(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  // Unlike Keys, duplicate keys are all returned, in file order.
  for (size_t index : SectionIndices(section))
    for (const TLine& line : FSections[index].Lines)
      if (line.Kind == TLineKind::Key)
        entries.emplace_back(line.Key(), line.Value());
  return entries;
}

void TIniFile::EnsureLastLineBreak() {
  // Walks back to the last line actually present, skipping sections with neither lines nor a
  // header, and gives it FEol if it had no break, so text appended after it starts on a line of
  // its own.
  for (auto section = FSections.rbegin(); section != FSections.rend(); ++section) {
    if (!section->Lines.empty()) {
      if (section->Lines.back().Eol == TEol::None)
        section->Lines.back().Eol = FEol;
      return;
    }
    if (section->HasHeader) {
      if (section->HeaderEol == TEol::None)
        section->HeaderEol = FEol;
      return;
    }
  }
}

TIniFile::TSection& TIniFile::AppendSection(std::string_view name) {
  // A document of a single section with no lines gets no blank line before the new header.
  bool empty = FSections.size() == 1 && FSections.front().Lines.empty();
  EnsureLastLineBreak();
  // A blank line between sections, as people write them.
  if (!empty) {
    TSection& last = FSections.back();
    // A section that already ends in a blank line gets no second one.
    bool endsBlank = !last.Lines.empty() && Trim(last.Lines.back().Text).empty();
    if (!endsBlank) {
      TLine blank;
      blank.Eol = FEol;
      last.Lines.push_back(std::move(blank));
    }
  }
  TSection section;
  section.HasHeader = true;
  section.Name = CleanName(name);
  section.HeaderText = "[" + section.Name + "]";
  section.HeaderEol = FEol;
  FSections.push_back(std::move(section));
  // The new section is last, so it is added to the index directly instead of rebuilding it.
  FIndex[AsciiLower(FSections.back().Name)].push_back(FSections.size() - 1);
  return FSections.back();
}

void TIniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string cleanKey = CleanName(key);
  std::string cleanValue = OneLine(value);
  const std::vector<size_t>& indices = SectionIndices(section);
  // An existing key in any section of that name is edited in place: everything after its '=' is
  // replaced, so "Volume = 5" set to 7 becomes "Volume =7", and the key keeps its spelling.
  for (size_t index : indices)
    for (TLine& line : FSections[index].Lines)
      if (line.Kind == TLineKind::Key && EqualsIgnoreAsciiCase(line.Key(), cleanKey)) {
        line.Text.replace(line.ValueStart, std::string::npos, cleanValue);
        return;
      }

  // A new key goes into the first section of that name, or into a section appended at the end.
  TSection& target = indices.empty() ? AppendSection(section) : FSections[indices.front()];
  TLine line;
  line.Kind = TLineKind::Key;
  line.Text = cleanKey + "=" + cleanValue;
  line.KeyStart = 0;
  line.KeyLength = static_cast<uint32_t>(cleanKey.size());
  line.ValueStart = line.KeyLength + 1;
  line.Eol = FEol;

  // After the last key of the section, so that comments and blank lines that
  // lead into the next section stay with it.
  auto& lines = target.Lines;
  // Example: lines key, key, blank, comment give insertAt 2, so the new key goes before the blank
  // line; a section with no keys gets it right after the header.
  size_t insertAt = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].Kind == TLineKind::Key)
      insertAt = i + 1;
  // Only the document's last line may lack a line break; the line we follow
  // might have been that one.
  TEol& previousEol = insertAt == 0 ? target.HeaderEol : lines[insertAt - 1].Eol;
  if (previousEol == TEol::None)
    previousEol = FEol;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
}

void TIniFile::SetInteger(std::string_view section, std::string_view key, int64_t value) {
  Set(section, key, std::to_string(value));
}

void TIniFile::SetFloat(std::string_view section, std::string_view key, double value) {
  Set(section, key, FormatShortest(value));
}

void TIniFile::EraseSection(std::string_view section) {
  // The check spares an index rebuild when nothing would be removed.
  if (!HasSection(section))
    return;
  std::string name = CleanName(section);
  // Every section of that name is removed, and the index is rebuilt because later positions shift.
  std::erase_if(FSections, [&](const TSection& candidate) {
    return candidate.HasHeader && EqualsIgnoreAsciiCase(candidate.Name, name);
  });
  RebuildIndex();
}

void TIniFile::EraseKey(std::string_view section, std::string_view key) {
  std::string name = CleanName(key);
  // Every matching line in every section of that name is removed; sections do not move, so the
  // index stays valid.
  for (size_t index : SectionIndices(section))
    std::erase_if(FSections[index].Lines, [&](const TLine& line) {
      return line.Kind == TLineKind::Key && EqualsIgnoreAsciiCase(line.Key(), name);
    });
}

// Lines are written with their stored breaks, so an unedited document reproduces its source,
// except that lines decoded from Windows-1252 come back as UTF-8.
std::string TIniFile::Serialize() const {
  std::string out;
  if (FHasBom)
    out += kBom;
  for (const TSection& section : FSections) {
    if (section.HasHeader) {
      out += section.HeaderText;
      out += EolText(section.HeaderEol);
    }
    for (const TLine& line : section.Lines) {
      out += line.Text;
      out += EolText(line.Eol);
    }
  }
  return out;
}

bool TIniFile::Save(const std::filesystem::path& path, unsigned mode, TFileModeRule rule) const {
  std::string error;
  // On failure the reason is logged and false is returned; the document in memory is unchanged.
  if (WriteFileAtomic(path, Serialize(), &error, mode, rule))
    return true;
  Log().Error("TIniFile.Save: cannot write " + EscapeLineBreaks(PathToUtf8(path)) + ": " +
              EscapeLineBreaks(error));
  return false;
}

} // namespace vx
