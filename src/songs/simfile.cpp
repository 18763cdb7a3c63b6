#include "songs/simfile.h"

#include "core/files.h"
#include "core/numbers.h"
#include "core/text.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

namespace vx {

namespace {

// Song files either carry UTF-8 (with a byte order mark, or valid and
// non-ASCII) or come from the old 8-bit world; plain ASCII reads the same
// either way.
std::string DecodeSongText(std::string_view bytes) { return DecodeTextFile(bytes); }

// Walks the buffer one line at a time: a line ends at CR, at LF, or at the
// end of the buffer; CR LF counts as one line break.
class TLineReader {
public:
  explicit TLineReader(std::string_view buffer) : FBuffer(buffer) {}

  bool Next(std::string_view& line) {
    if (FPos >= FBuffer.size())
      return false;
    size_t start = FPos;
    while (FPos < FBuffer.size() && FBuffer[FPos] != '\r' && FBuffer[FPos] != '\n')
      ++FPos;
    line = FBuffer.substr(start, FPos - start);
    if (FPos < FBuffer.size()) {
      bool wasCr = FBuffer[FPos] == '\r';
      ++FPos;
      if (wasCr && FPos < FBuffer.size() && FBuffer[FPos] == '\n')
        ++FPos;
    }
    return true;
  }

private:
  std::string_view FBuffer;
  size_t FPos = 0;
};

// The first `maxChars` code points of `text`.
std::string_view CutToChars(std::string_view text, size_t maxChars) {
  size_t pos = 0;
  for (size_t count = 0; count < maxChars && pos < text.size(); ++count)
    NextCodePoint(text, pos);
  return text.substr(0, pos);
}

std::optional<double> ReadDecimal(std::string_view text) {
  std::string dotted(text);
  for (char& c : dotted)
    if (c == ',')
      c = '.';
  auto value = ParseFloat(dotted);
  if (!value || !std::isfinite(*value))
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
    header.MP3 = value;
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

void ApplyHeaderLine(TSongHeader& header, std::string_view line) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos)
    return;
  std::string_view key = line.substr(1, colon - 1);
  std::string_view value = Trim(CutToChars(line.substr(colon + 1), TSimFile::kMaxHeaderValueChars));
  ApplyHeaderTag(header, key, value);
}

// Field `index` (from 0) of a line cut at single spaces; the last requested
// field may be told to take the rest of the line.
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

class TPartsBuilder {
public:
  explicit TPartsBuilder(bool relative) : FRelativeMode(relative) {}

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
    TNote note;
    note.TypeChar = *type;
    note.BeatStart = SaturateInt32(int64_t{*startBeat} + FRelative);
    note.BeatLength = *beatLength;
    note.Tone = static_cast<float>(*tone);
    note.Text = fields.RestAfter(4);
    FPart.AddNote(std::move(note));
  }

  void SentenceLine(std::string_view line) {
    // "-120" is read as "- 120".
    std::string_view rest = line.substr(1);
    if (!rest.empty() && rest.front() == ' ')
      rest.remove_prefix(1);
    TFields fields(rest);
    TSentence sentence;
    auto start = ParseInt(fields.Field(0).value_or(std::string_view{}));
    if (start) {
      sentence.Start = SaturateInt32(int64_t{*start} + FRelative);
      if (FRelativeMode) {
        if (auto offset = fields.Field(1); offset)
          if (auto delta = ParseInt(*offset))
            FRelative = Clamp<int64_t>(FRelative + *delta, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max());
      }
    }
    FPart.AddSentence(std::move(sentence));
  }

  TSongPart Take() { return std::move(FPart); }

private:
  bool FRelativeMode;
  int64_t FRelative = 0;
  TSongPart FPart;
};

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
  SetBuffer(*bytes);
  return true;
}

void TSimFile::SetBuffer(std::string_view bytes) {
  FFileBuffer = DecodeSongText(bytes);
  FLoaded = true;
  FReadError.clear();
}

TSongHeader TSimFile::LoadHeaderFromFile(bool& error) {
  if (!FLoaded && !ReadFile()) {
    error = true;
    return GetDefaultHeader();
  }
  return ParseHeader(FFileBuffer, error, /*decoded=*/true);
}

TSongPart TSimFile::LoadPartsFromFile(bool relative) {
  if (!FLoaded && !ReadFile())
    return {};
  return ParseParts(FFileBuffer, relative, /*decoded=*/true);
}

TSongHeader TSimFile::ParseHeader(std::string_view bytes, bool& error, bool decoded) {
  std::string text;
  if (!decoded) {
    text = DecodeSongText(bytes);
    bytes = text;
  }
  TSongHeader header = GetDefaultHeader();
  TLineReader lines(bytes);
  std::string_view line;
  while (lines.Next(line))
    if (!line.empty() && line.front() == '#')
      ApplyHeaderLine(header, line);
  error = header.Artist.empty() || header.Title.empty();
  return header;
}

TSongPart TSimFile::ParseParts(std::string_view bytes, bool relative, bool decoded) {
  std::string text;
  if (!decoded) {
    text = DecodeSongText(bytes);
    bytes = text;
  }
  TPartsBuilder builder(relative);
  TLineReader lines(bytes);
  std::string_view line;
  while (lines.Next(line)) {
    if (line.empty())
      continue;
    switch (line.front()) {
    case ':':
    case '*':
    case 'F': builder.NoteLine(line); break;
    case '-': builder.SentenceLine(line); break;
    default: break;
    }
  }
  return builder.Take();
}

} // namespace vx
