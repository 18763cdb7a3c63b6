#include "songs/simfile.h"

#include "core/files.h"
#include "core/numbers.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace vx {

namespace {

// Song files either carry UTF-8 (with a byte order mark, or valid and
// holding non-ASCII bytes) or come from the old 8-bit world, read as
// Windows-1252. The decision is made once per file; only the texts taken from
// it are converted, so a scan of thousands of files copies nothing else.
class TSongText {
public:
  explicit TSongText(std::string_view bytes) {
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    FBom = bytes.substr(0, 3) == kBom;
    if (FBom)
      bytes.remove_prefix(3);
    FBytes = bytes;
  }

  std::string_view Bytes() const { return FBytes; }

  // ASCII reads the same in every encoding, so the file is only examined
  // once a text with other bytes is taken from it.
  std::string ToUtf8(std::string_view raw) const {
    if (!HasNonAscii(raw))
      return std::string(raw);
    switch (Mode()) {
    case kUtf8: return std::string(raw);
    case kCp1252: return Cp1252ToUtf8(raw);
    default: return EncodeUtf8(DecodeUtf8(raw)); // malformed bytes become U+FFFD
    }
  }

  // The first `maxChars` characters of `raw`.
  std::string_view CutToChars(std::string_view raw, size_t maxChars) const {
    if (raw.size() <= maxChars || Mode() == kCp1252)
      return raw.substr(0, maxChars);
    size_t pos = 0;
    for (size_t count = 0; count < maxChars && pos < raw.size(); ++count)
      NextCodePoint(raw, pos);
    return raw.substr(0, pos);
  }

private:
  enum TMode { kUtf8, kRepairUtf8, kCp1252 };

  static bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

  // Well-formed UTF-8 (no overlong forms, surrogates or values past
  // U+10FFFF); runs of ASCII are skipped eight bytes at a time.
  static bool ScanUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
      while (i + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull)
          break;
        i += 8;
      }
      while (i < n && p[i] < 0x80)
        ++i;
      if (i >= n)
        break;
      unsigned char c = p[i];
      size_t length;
      unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
      if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
      } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
          low = 0xA0;
        if (c == 0xED)
          high = 0x9F;
      } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
          low = 0x90;
        if (c == 0xF4)
          high = 0x8F;
      } else {
        return false;
      }
      if (n - i < length || p[i + 1] < low || p[i + 1] > high)
        return false;
      for (size_t k = 2; k < length; ++k)
        if (!IsContinuation(p[i + k]))
          return false;
      i += length;
    }
    return true;
  }

  TMode Mode() const {
    if (!FModeKnown) {
      FMode = ScanUtf8(FBytes) ? kUtf8 : (FBom ? kRepairUtf8 : kCp1252);
      FModeKnown = true;
    }
    return FMode;
  }

  std::string_view FBytes;
  bool FBom = false;
  mutable bool FModeKnown = false;
  mutable TMode FMode = kUtf8;
};

// Walks the buffer one line at a time: a line ends at CR, at LF, or at the
// end of the buffer; CR LF counts as one line break.
class TLineReader {
public:
  explicit TLineReader(std::string_view buffer) : FBuffer(buffer) {
    FNextCr = Find('\r');
    FNextLf = Find('\n');
  }

  bool Next(std::string_view& line) {
    const size_t size = FBuffer.size();
    if (FPos >= size)
      return false;
    if (FNextCr < FPos)
      FNextCr = Find('\r');
    if (FNextLf < FPos)
      FNextLf = Find('\n');
    size_t end = std::min(FNextCr, FNextLf);
    line = FBuffer.substr(FPos, end - FPos);
    FPos = end;
    if (FPos < size) {
      bool wasCr = FBuffer[FPos] == '\r';
      ++FPos;
      if (wasCr && FPos < size && FBuffer[FPos] == '\n')
        ++FPos;
    }
    return true;
  }

private:
  size_t Find(char c) const {
    const void* hit = std::memchr(FBuffer.data() + FPos, c, FBuffer.size() - FPos);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - FBuffer.data())
               : FBuffer.size();
  }

  std::string_view FBuffer;
  size_t FPos = 0;
  size_t FNextCr = 0, FNextLf = 0; // next line break of each kind, once searched
};

// A decimal with "," or "." as separator. Nothing for text that is not a
// number, and for a number beyond the range of a double (1e400): such a value
// is not taken, so the field keeps what it had.
std::optional<double> ReadDecimal(std::string_view text) {
  std::string dotted(text);
  for (char& c : dotted)
    if (c == ',')
      c = '.';
  std::string_view number = dotted;
  if (!number.empty() && number.front() == '+')
    number.remove_prefix(1);
  if (number.empty())
    return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                   std::chars_format::general);
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

float ToFloat(double value) {
  return static_cast<float>(
      Clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

int32_t SaturateInt32(int64_t value) {
  return static_cast<int32_t>(Clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()));
}

void SetIntIfReadable(int32_t& field, std::string_view value) {
  if (auto number = ParseInt(value))
    field = *number;
}

void SetIdIfReadable(int32_t& field, std::string_view value) {
  if (auto number = ParseInt(value))
    field = *number < 1 ? 0 : *number;
}

void SetTextIfNotEmpty(std::string& field, std::string_view value) {
  if (!value.empty())
    field = value;
}

void ApplyHeaderTag(TSongHeader& header, std::string_view key, std::string_view value) {
  if (key == "ARTIST") {
    header.Artist = value;
  } else if (key == "TITLE") {
    header.Title = value;
  } else if (key == "ALBUM") {
    header.Album = value;
  } else if (key == "GENRE") {
    SetTextIfNotEmpty(header.Genre, value);
  } else if (key == "LANGUAGE" || key == "LANGUAJE") {
    SetTextIfNotEmpty(header.Language, value == "Englisch" ? std::string_view("English") : value);
  } else if (key == "YEAR") {
    SetIntIfReadable(header.Year, value);
  } else if (key == "LENGTH") {
    SetIntIfReadable(header.Length, value);
  } else if (key == "CREATOR") {
    header.Creator = value;
  } else if (key == "EDITION") {
    SetTextIfNotEmpty(header.Edition, value);
  } else if (key == "VERSION") {
    SetIntIfReadable(header.Version, value);
    header.VersionText = value;
  } else if (key == "SONGID") {
    SetIdIfReadable(header.SongID, value);
  } else if (key == "ID") {
    SetIdIfReadable(header.ID, value);
  } else if (key == "LYRICS") {
    if (AsciiLower(value) == "no")
      header.Lyrics = false;
  } else if (key == "NOTES") {
    if (AsciiLower(value) == "no")
      header.Notes = false;
  } else if (key == "MP3") {
    if (header.Audio.empty())
      header.MP3 = value;
  } else if (key == "AUDIO") {
    if (!value.empty())
      header.MP3 = header.Audio = value;
  } else if (key == "VOCALS") {
    header.Vocals = value;
  } else if (key == "INSTRUMENTAL") {
    header.Instrumental = value;
  } else if (key == "MEDLEYSTARTBEAT") {
    SetIntIfReadable(header.MedleyStartBeat, value);
  } else if (key == "MEDLEYENDBEAT") {
    SetIntIfReadable(header.MedleyEndBeat, value);
  } else if (key == "TAGS") {
    header.Tags = value;
  } else if (key == "PROVIDEDBY") {
    header.ProvidedBy = value;
  } else if (key == "P1" || key == "P2") {
    header.PartNames[key == "P1" ? 0 : 1] = value;
  } else if (key == "DUETSINGERP1" || key == "DUETSINGERP2") {
    // The older names give way to "#P1"/"#P2" wherever those stand.
    std::string& name = header.PartNames[key == "DUETSINGERP1" ? 0 : 1];
    if (name.empty())
      name = value;
  } else if (key == "COVER") {
    header.Cover = value;
  } else if (key == "BACKGROUND") {
    header.Background = value;
  } else if (key == "PREVIEWMP3") {
    header.PreviewMP3 = value;
  } else if (key == "PREVIEWSTART") {
    if (auto number = ReadDecimal(value))
      header.PreviewStart = *number;
  } else if (key == "VIDEO") {
    header.Video = value;
  } else if (key == "VIDEOGAP") {
    if (auto number = ReadDecimal(value))
      header.VideoGAP = ToFloat(*number);
  } else if (key == "NOTESGAP") {
    SetIntIfReadable(header.NotesGAP, value);
  } else if (key == "RELATIVE") {
    if (AsciiLower(value) == "yes")
      header.Relative = true;
  } else if (key == "START") {
    if (auto number = ReadDecimal(value))
      header.Start = ToFloat(*number);
  } else if (key == "END") {
    if (auto number = ReadDecimal(value))
      header.Finish = ToIntChecked(*number);
  } else if (key == "RESOLUTION") {
    // The notes view divides by the resolution; a value below 1 is unusable.
    if (auto number = ParseInt(value); number && *number >= 1)
      header.Resolution = *number;
  } else if (key == "BPM") {
    header.BPM.assign(1, TBPM{});
    if (auto number = ReadDecimal(value))
      header.BPM[0].BPM = *number * 4;
  } else if (key == "GAP") {
    if (auto number = ReadDecimal(value))
      header.GAP = *number;
  }
}

void ApplyHeaderLine(TSongHeader& header, std::string_view line, const TSongText& text) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos)
    return;
  std::string_view key = line.substr(1, colon - 1);
  std::string_view raw =
      Trim(text.CutToChars(line.substr(colon + 1), TSimFile::kMaxHeaderValueChars));
  ApplyHeaderTag(header, key, text.ToUtf8(raw));
}

// The fields of a line cut at single spaces (two spaces make an empty field).
struct TFields {
  explicit TFields(std::string_view line) : FLine(line) {}

  std::optional<std::string_view> Field(int index) const {
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
      size_t space = FLine.find(' ', start);
      if (space == std::string_view::npos)
        return std::nullopt;
      start = space + 1;
    }
    size_t end = FLine.find(' ', start);
    return FLine.substr(start,
                        end == std::string_view::npos ? std::string_view::npos : end - start);
  }

  // Everything after the `spaces`-th space; empty when there are fewer.
  std::string_view RestAfter(int spaces) const {
    size_t start = 0;
    for (int i = 0; i < spaces; ++i) {
      size_t space = FLine.find(' ', start);
      if (space == std::string_view::npos)
        return {};
      start = space + 1;
    }
    return FLine.substr(start);
  }

  std::string_view FLine;
};

bool IsNoteLine(char first) {
  switch (first) {
  case ':':
  case '*':
  case 'F':
  case 'R':
  case 'G': return true;
  default: return false;
  }
}

// A duet's switch of voice: "P1", "P2", "P 1" or "P 2" alone on its line,
// trailing spaces allowed. The part's index (0 or 1), or nothing.
std::optional<size_t> PartSwitch(std::string_view line) {
  if (line.empty() || line.front() != 'P')
    return std::nullopt;
  line.remove_prefix(1);
  if (!line.empty() && line.front() == ' ')
    line.remove_prefix(1);
  if (line.empty() || (line.front() != '1' && line.front() != '2'))
    return std::nullopt;
  const size_t part = line.front() == '1' ? 0 : 1;
  line.remove_prefix(1);
  for (char c : line)
    if (c != ' ' && c != '\t')
      return std::nullopt;
  return part;
}

// How many lines and notes each part of a file holds, counted before it is
// read, so that every vector is allocated once at its final size: no growth
// slack and no copying while a large file is read. Note lines that later turn
// out unreadable are counted too; that only reserves a little more.
struct TPartsPlan {
  struct TPart {
    int32_t NotesBeforeFirstLine = 0;
    std::vector<int32_t> NotesPerLine; // one entry per sentence line
  };
  std::array<TPart, 2> Parts;

  static TPartsPlan Count(std::string_view bytes) {
    TPartsPlan plan;
    TPart* part = &plan.Parts[0];
    TLineReader lines(bytes);
    std::string_view line;
    while (lines.Next(line)) {
      if (line.empty())
        continue;
      if (IsNoteLine(line.front()))
        ++(part->NotesPerLine.empty() ? part->NotesBeforeFirstLine : part->NotesPerLine.back());
      else if (line.front() == '-')
        part->NotesPerLine.push_back(0);
      else if (auto index = PartSwitch(line))
        part = &plan.Parts[*index];
    }
    return plan;
  }
};

// Reads note and sentence lines into the part the latest switch chose (part
// 1 before any). In relative mode each part keeps its own base.
class TPartsBuilder {
public:
  TPartsBuilder(bool relative, const TSongText& text, TPartsPlan plan)
      : FRelativeMode(relative), FText(text), FPlan(std::move(plan)) {
    for (size_t i = 0; i < FParts.size(); ++i) {
      const TPartsPlan::TPart& counts = FPlan.Parts[i];
      FParts[i].Part.Sentences.reserve(counts.NotesPerLine.size() +
                                       (counts.NotesBeforeFirstLine > 0 ? 1 : 0));
    }
  }

  void SwitchTo(size_t part) { FCurrent = part; }

  void NoteLine(std::string_view line) {
    TFields fields(line);
    auto type = fields.Field(0);
    auto start = fields.Field(1);
    auto length = fields.Field(2);
    auto pitch = fields.Field(3);
    if (!start || !length || !pitch)
      return;
    auto startBeat = ParseInt(*start);
    auto beatLength = ParseInt(*length);
    auto tone = ParseInt(*pitch);
    if (!startBeat || !beatLength || !tone)
      return;
    TBuilt& built = FParts[FCurrent];
    TNote note;
    note.TypeChar = FText.ToUtf8(*type);
    note.BeatStart = SaturateInt32(int64_t{*startBeat} + built.Relative);
    note.BeatLength = *beatLength;
    note.Tone = static_cast<float>(*tone);
    note.Text = FText.ToUtf8(fields.RestAfter(4));
    if (built.Part.Sentences.empty()) {
      // The line that notes before any sentence line go to, opened at beat 0.
      built.Part.Sentences.emplace_back();
      built.Part.Sentences.back().Notes.reserve(FPlan.Parts[FCurrent].NotesBeforeFirstLine);
    }
    built.Part.AddNote(std::move(note));
    built.HasNotes = true;
  }

  void SentenceLine(std::string_view line) {
    TBuilt& built = FParts[FCurrent];
    const std::vector<int32_t>& planned = FPlan.Parts[FCurrent].NotesPerLine;
    // "-120" is read as "- 120".
    std::string_view rest = line.substr(1);
    if (!rest.empty() && rest.front() == ' ')
      rest.remove_prefix(1);
    TFields fields(rest);
    TSentence sentence;
    if (built.NextLine < planned.size())
      sentence.Notes.reserve(planned[built.NextLine++]);
    auto start = ParseInt(fields.Field(0).value_or(std::string_view{}));
    if (start) {
      sentence.Start = SaturateInt32(int64_t{*start} + built.Relative);
      if (FRelativeMode) {
        if (auto offset = fields.Field(1); offset)
          if (auto delta = ParseInt(*offset))
            built.Relative =
                Clamp<int64_t>(built.Relative + *delta, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
      }
    }
    built.Part.AddSentence(std::move(sentence));
  }

  // Part 1 alone, or both parts when both hold notes. A file whose notes
  // are all in part 2 is a song of one part: that part.
  std::vector<TSongPart> Take() {
    std::vector<TSongPart> parts;
    if (FParts[1].HasNotes && !FParts[0].HasNotes) {
      parts.push_back(std::move(FParts[1].Part));
      return parts;
    }
    parts.push_back(std::move(FParts[0].Part));
    if (FParts[1].HasNotes)
      parts.push_back(std::move(FParts[1].Part));
    return parts;
  }

private:
  struct TBuilt {
    TSongPart Part;
    size_t NextLine = 0; // the next sentence line's entry in the plan
    int64_t Relative = 0;
    bool HasNotes = false;
  };

  bool FRelativeMode;
  const TSongText& FText;
  TPartsPlan FPlan;
  std::array<TBuilt, 2> FParts;
  size_t FCurrent = 0;
};

// Whether the file may be a duet: a line that switches to part 2. Only such
// files are read whole by the header scan.
bool HasSecondPartSwitch(std::string_view all) {
  size_t pos = 0;
  while (pos < all.size()) {
    const void* hit = std::memchr(all.data() + pos, 'P', all.size() - pos);
    if (!hit)
      return false;
    size_t at = static_cast<size_t>(static_cast<const char*>(hit) - all.data());
    if (at == 0 || all[at - 1] == '\r' || all[at - 1] == '\n') {
      size_t end = at;
      while (end < all.size() && all[end] != '\r' && all[end] != '\n')
        ++end;
      if (PartSwitch(all.substr(at, end - at)) == size_t{1})
        return true;
    }
    pos = at + 1;
  }
  return false;
}

} // namespace

TSongHeader TSimFile::GetDefaultHeader() {
  TSongHeader header;
  header.Genre = "Unknown";
  header.Language = "Unknown";
  header.Edition = "Unknown";
  header.Lyrics = true;
  header.Notes = true;
  header.PreviewStart = -1;
  header.Resolution = 4;
  return header;
}

bool TSimFile::ReadFile() {
  auto bytes = ReadFileBytes(Utf8ToPath(FFileName), kMaxFileBytes, &FReadError);
  if (!bytes) {
    FLoaded = false;
    return false;
  }
  FFileBuffer = std::move(*bytes);
  FLoaded = true;
  return true;
}

void TSimFile::SetBuffer(std::string_view bytes) {
  FFileBuffer = bytes;
  FLoaded = true;
  FReadError.clear();
}

TSongHeader TSimFile::LoadHeaderFromFile(bool& error) {
  if (!FLoaded && !ReadFile()) {
    error = true;
    return GetDefaultHeader();
  }
  return ParseHeader(FFileBuffer, error);
}

TSongPart TSimFile::LoadPartsFromFile(bool relative) {
  if (!FLoaded && !ReadFile())
    return {};
  return ParseParts(FFileBuffer, relative);
}

std::vector<TSongPart> TSimFile::LoadAllPartsFromFile(bool relative) {
  if (!FLoaded && !ReadFile())
    return std::vector<TSongPart>(1);
  return ParseAllParts(FFileBuffer, relative);
}

TSongHeader TSimFile::ParseHeader(std::string_view bytes, bool& error) {
  TSongText text(bytes);
  TSongHeader header = GetDefaultHeader();
  // Only lines starting with "#" matter here: jump from one "#" to the next
  // instead of walking every note line (the scan runs this for every song).
  std::string_view all = text.Bytes();
  size_t pos = 0;
  while (pos < all.size()) {
    const void* hit = std::memchr(all.data() + pos, '#', all.size() - pos);
    if (!hit)
      break;
    size_t at = static_cast<size_t>(static_cast<const char*>(hit) - all.data());
    bool lineStart = at == 0 || all[at - 1] == '\r' || all[at - 1] == '\n';
    size_t end = at;
    if (lineStart) {
      while (end < all.size() && all[end] != '\r' && all[end] != '\n')
        ++end;
      ApplyHeaderLine(header, all.substr(at, end - at), text);
    }
    pos = lineStart ? end : at + 1;
  }
  error = header.Artist.empty() || header.Title.empty();
  header.Duet = IsDuet(bytes);
  return header;
}

std::vector<TSongPart> TSimFile::ParseAllParts(std::string_view bytes, bool relative) {
  TSongText text(bytes);
  TPartsBuilder builder(relative, text, TPartsPlan::Count(text.Bytes()));
  TLineReader lines(text.Bytes());
  std::string_view line;
  while (lines.Next(line)) {
    if (line.empty())
      continue;
    if (IsNoteLine(line.front()))
      builder.NoteLine(line);
    else if (line.front() == '-')
      builder.SentenceLine(line);
    else if (auto part = PartSwitch(line))
      builder.SwitchTo(*part);
  }
  return builder.Take();
}

TSongPart TSimFile::ParseParts(std::string_view bytes, bool relative) {
  return std::move(ParseAllParts(bytes, relative).front());
}

bool TSimFile::IsDuet(std::string_view bytes) {
  TSongText text(bytes);
  return HasSecondPartSwitch(text.Bytes()) && ParseAllParts(bytes, false).size() > 1;
}

} // namespace vx
