/*
 * Implements the song model that the headers describe: the two compact text holders, the weights
 * that RefreshExtData builds bottom up (notes, then lines, then parts), the beat queries, loading
 * through TSimFile into Header, Header2 and Parts, lookup of named files inside the song folder,
 * and beat/second conversion. Beat queries read Finish and the weights, so they give meaningful
 * answers only after RefreshExtData has run on the loaded parts. The conversions use only the
 * first tempo entry.
 */
#include "songs/song.h"

#include "core/files.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/text.h"
#include "songs/collation.h"
#include "songs/simfile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

namespace vx {

// Null until a screen sets it; the global GetMidBeat and GetTimeFromBeat then return 0.
TSong* CurrentSong = nullptr;

namespace {
// Pins 64-bit beat arithmetic to the int32 range instead of wrapping, e.g. INT32_MAX + 5 - 1 gives
// INT32_MAX.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(Clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()));
}

// Non-finite values become 0, and finite doubles beyond float range become ±FLT_MAX rather than
// infinity.
float ToFloat(double value) {
  if (!std::isfinite(value))
    return 0;
  return static_cast<float>(
      Clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}
} // namespace

// ---- TShortText, TRareText

void TShortText::Assign(std::string_view text) {
  // Long text replacing long text reuses the existing heap string; std::string::assign copes with
  // `text` pointing into that same string.
  if (Tag() == kOnHeap && text.size() > kInline) {
    Heap()->assign(text);
    return;
  }
  // `text` may lie in this object (its heap string or its own bytes).
  std::string* fresh = text.size() > kInline ? new std::string(text) : nullptr;
  // Short text is copied out before Release, because `text` may point into the heap string that
  // Release deletes.
  char copy[kInline];
  if (!fresh)
    std::memcpy(copy, text.data(), text.size());
  // The old heap string is freed only once the new content is held in `fresh` or `copy`.
  Release();
  if (fresh) {
    // The pointer is stored bytewise in the first bytes, and the kOnHeap tag in the last byte
    // marks it.
    std::memcpy(FBytes, &fresh, sizeof fresh);
    SetTag(kOnHeap);
  } else {
    std::memcpy(FBytes, copy, text.size());
    // The size (0 to 15) is the tag, which can never equal kOnHeap.
    SetTag(text.size());
  }
}

// Leaves an empty inline text, so a second call or the destructor frees nothing twice.
void TShortText::Release() noexcept {
  if (Tag() == kOnHeap)
    delete Heap();
  SetTag(0);
}

// Moves all bytes, including any heap pointer, so ownership passes here; `other` is reset so its
// destructor does not delete the string. This object must hold no heap string beforehand, which is
// why the move assignment calls Release first.
void TShortText::Steal(TShortText& other) noexcept {
  std::memcpy(FBytes, other.FBytes, sizeof FBytes);
  other.SetTag(0);
}

std::ostream& operator<<(std::ostream& os, const TShortText& text) { return os << text.View(); }

TRareText& TRareText::operator=(std::string_view text) {
  // Empty text frees the string so that FText stays null while empty.
  if (text.empty())
    FText.reset();
  else if (FText)
    FText->assign(text);
  else
    FText = std::make_unique<std::string>(text);
  return *this;
}

std::ostream& operator<<(std::ostream& os, const TRareText& text) { return os << text.View(); }

// ---- TNote

int32_t TNote::LastBeat() const { return Saturate(int64_t{BeatStart} + BeatLength - 1); }

// Normal notes weigh 1 per beat, freestyle 0 and golden 2; "G" is checked after freestyle and gets
// 2. A golden note of length 4 gets NoteValue 8.
void TNote::RefreshExtData() {
  ExtData.BeatValue = 1;
  if (FreeStyle())
    ExtData.BeatValue = 0;
  if (Golden())
    ExtData.BeatValue = 2;
  // A note of no or negative length weighs nothing rather than taking value
  // away from its line (scoring divides by these sums).
  ExtData.NoteValue = Saturate(int64_t{ExtData.BeatValue} * std::max(BeatLength, 0));
}

// ---- TSentence

const TNote* TSentence::NoteAtBeat(int32_t beat) const {
  // Linear scan: where notes overlap, the first one in file order answers.
  for (const TNote& note : Notes)
    if (note.IsInBeat(beat))
      return &note;
  return nullptr;
}

bool TSentence::IsNoteAtBeat(int32_t beat) const { return NoteAtBeat(beat) != nullptr; }

bool TSentence::IsGoldenAtBeat(int32_t beat) const {
  return std::any_of(Notes.begin(), Notes.end(),
                     [&](const TNote& n) { return n.IsInBeat(beat) && n.Golden(); });
}

bool TSentence::IsFreeStyleAtBeat(int32_t beat) const {
  return std::any_of(Notes.begin(), Notes.end(),
                     [&](const TNote& n) { return n.IsInBeat(beat) && n.FreeStyle(); });
}

bool TSentence::IsRapAtBeat(int32_t beat) const {
  return std::any_of(Notes.begin(), Notes.end(),
                     [&](const TNote& n) { return n.IsInBeat(beat) && n.Rap(); });
}

float TSentence::GetNotePitchAtBeat(int32_t beat) const {
  const TNote* note = NoteAtBeat(beat);
  return note ? note->Tone : 0.0f;
}

int32_t TSentence::GetBeatValueAtBeat(int32_t beat) const {
  const TNote* note = NoteAtBeat(beat);
  return note ? note->ExtData.BeatValue : 0;
}

void TSentence::RefreshExtData() {
  // Notes are refreshed first because Value sums their NoteValue.
  for (TNote& note : Notes)
    note.RefreshExtData();
  ExtData.Value = 0;
  ExtData.Singable = false;
  if (Notes.empty()) {
    // Two sentence lines in a row: an empty line that spans nothing.
    ExtData.FirstBeat = Start;
    ExtData.LastBeat = Start;
    ExtData.LowestPitch = 0;
    return;
  }
  // Taken from the first and last notes in file order, not from the smallest and largest beats.
  ExtData.FirstBeat = Notes.front().BeatStart;
  ExtData.LastBeat = Notes.back().LastBeat();
  ExtData.LowestPitch = Notes.front().Tone;
  for (const TNote& note : Notes) {
    ExtData.LowestPitch = std::min(ExtData.LowestPitch, note.Tone);
    ExtData.Value += note.ExtData.NoteValue;
    // Singable needs a note of positive value, so a line of only freestyle notes has Value 0 and
    // is not singable.
    if (note.ExtData.NoteValue > 0)
      ExtData.Singable = true;
  }
}

// ---- TSongPart

void TSongPart::AddNote(TNote note) {
  // A note added before any line opens a default line starting at beat 0.
  if (Sentences.empty())
    Sentences.emplace_back();
  Sentences.back().AddNote(std::move(note));
}

bool TSongPart::IsNoteAtBeat(int32_t beat) const {
  return std::any_of(Sentences.begin(), Sentences.end(),
                     [&](const TSentence& s) { return s.IsNoteAtBeat(beat); });
}

bool TSongPart::IsGoldenAtBeat(int32_t beat) const {
  return std::any_of(Sentences.begin(), Sentences.end(),
                     [&](const TSentence& s) { return s.IsGoldenAtBeat(beat); });
}

bool TSongPart::IsFreeStyleAtBeat(int32_t beat) const {
  return std::any_of(Sentences.begin(), Sentences.end(),
                     [&](const TSentence& s) { return s.IsFreeStyleAtBeat(beat); });
}

bool TSongPart::IsRapAtBeat(int32_t beat) const {
  return std::any_of(Sentences.begin(), Sentences.end(),
                     [&](const TSentence& s) { return s.IsRapAtBeat(beat); });
}

float TSongPart::GetNotePitchAtBeat(int32_t beat) const {
  // Tone 0 counts as no note here, so a later line covering the same beat can answer instead.
  for (const TSentence& sentence : Sentences)
    if (float pitch = sentence.GetNotePitchAtBeat(beat); pitch != 0)
      return pitch;
  return 0;
}

int32_t TSongPart::GetBeatValueAtBeat(int32_t beat) const {
  for (const TSentence& sentence : Sentences)
    if (int32_t value = sentence.GetBeatValueAtBeat(beat); value != 0)
      return value;
  return 0;
}

// The first line whose [Start, Finish] holds the beat wins. Otherwise a beat before the last
// line's start gives 0, and a later beat gives the last index. With lines at 0 (Finish 9) and 10
// (Finish 14), beat 20 gives 1 and beat -3 gives 0.
int32_t TSongPart::GetSentenceNumAtBeat(int32_t beat) const {
  for (size_t i = 0; i < Sentences.size(); ++i)
    if (Sentences[i].Start <= beat && beat <= Sentences[i].ExtData.Finish)
      return static_cast<int32_t>(i);
  if (Sentences.empty() || beat < Sentences.back().Start)
    return 0;
  return static_cast<int32_t>(Sentences.size()) - 1;
}

void TSongPart::RefreshExtData() {
  // Reset so that a repeated refresh does not add Value twice.
  ExtData = {};
  for (TSentence& sentence : Sentences)
    sentence.RefreshExtData();
  for (size_t i = 0; i < Sentences.size(); ++i) {
    bool last = i + 1 == Sentences.size();
    // Each line ends one beat before the next one starts, and the last ends at its last note: with
    // starts 0 and 16, the first Finish is 15.
    Sentences[i].ExtData.Finish =
        last ? Sentences[i].ExtData.LastBeat : Saturate(int64_t{Sentences[i + 1].Start} - 1);
  }
  if (Sentences.empty())
    return;
  ExtData.FirstBeat = Sentences.front().ExtData.FirstBeat;
  ExtData.LastBeat = Sentences.back().ExtData.LastBeat;
  for (const TSentence& sentence : Sentences) {
    ExtData.Value += sentence.ExtData.Value;
    if (sentence.ExtData.Singable)
      ++ExtData.SingableSentencesCount;
  }
}

// ---- TSong

TSong::TSong() : Parts(1) {}

void TSong::RefreshExtData() {
  for (TSongPart& part : Parts)
    part.RefreshExtData();
}

TSongPart& TSong::PartAt(int32_t index) {
  // A song whose Parts were emptied gets one part back; an index out of range gives part 1.
  if (Parts.empty())
    Parts.resize(1);
  return index >= 0 && size_t(index) < Parts.size() ? Parts[size_t(index)] : Parts.front();
}

const TSongPart& TSong::PartAt(int32_t index) const {
  // The const form cannot add a part, so it returns one shared empty part instead.
  static const TSongPart kNone;
  if (Parts.empty())
    return kNone;
  return index >= 0 && size_t(index) < Parts.size() ? Parts[size_t(index)] : Parts.front();
}

std::string TSong::PartName(int32_t index, const std::string& fallback) const {
  if (index >= 0 && size_t(index) < Header.PartNames.size() &&
      !Header.PartNames[size_t(index)].empty())
    return Header.PartNames[size_t(index)];
  return fallback;
}

void TSong::SetPlace(const std::string& fullFileName) {
  fs::path path = Utf8ToPath(fullFileName);
  Header2.Dir = PathToUtf8(path.parent_path());
  Header2.FileName = PathToUtf8(path.filename());
}

// Looked up at every scan, also for a header from the index: a cover may
// come or go without the song file changing.
void TSong::FindCover() {
  // The folder holding the song's folder: for "/songs/Pop/A - B/a.txt", Dir is "/songs/Pop/A - B"
  // and Folder is "Pop".
  Header2.Folder = PathToUtf8(Utf8ToPath(Header2.Dir).parent_path().filename());
  std::string cover = ResolveFile(Header.Cover);
  std::error_code ec;
  // The error_code overload makes a missing or unreadable path give false instead of throwing.
  Header2.CoverExists = !cover.empty() && fs::is_regular_file(Utf8ToPath(cover), ec);
}

bool TSong::LoadHeader(const std::string& fullFileName, TSimFile& file, const char* operation) {
  SetPlace(fullFileName);
  bool error = false;
  Header = file.LoadHeaderFromFile(error);
  // Only read failures are logged; missing artist or title makes the result false without a log
  // entry.
  if (!file.ReadError().empty())
    Log().Error(std::string("TSong.") + operation + " cannot read \"" +
                EscapeLineBreaks(fullFileName) + "\": " + file.ReadError());
  return !error;
}

bool TSong::LoadFromFileHeaderOnly(const std::string& fullFileName, bool* readable) {
  TSimFile file(fullFileName);
  bool ok = LoadHeader(fullFileName, file, "LoadFromFileHeaderOnly");
  // Lets the caller tell an unreadable file apart from one lacking artist or title.
  if (readable)
    *readable = file.ReadError().empty();
  FindCover();
  return ok;
}

void TSong::LoadFromHeader(const std::string& fullFileName, TSongHeader header) {
  SetPlace(fullFileName);
  Header = std::move(header);
  FindCover();
}

void TSong::LoadFromHeader(const std::string& fullFileName, TSongHeader header, bool coverExists) {
  SetPlace(fullFileName);
  Header = std::move(header);
  // Same Folder as FindCover, but the cover check on disk is skipped in favour of `coverExists`.
  Header2.Folder = PathToUtf8(Utf8ToPath(Header2.Dir).parent_path().filename());
  Header2.CoverExists = coverExists;
}

bool TSong::LoadFromFile(const std::string& fullFileName) {
  TSimFile file(fullFileName);
  if (!LoadHeader(fullFileName, file, "LoadFromFile"))
    return false;
  // Parts are replaced whole and Duet is recomputed from their count. RefreshExtData is not called
  // here.
  Parts = file.LoadAllPartsFromFile(Header.Relative);
  Header.Duet = IsDuet();
  return true;
}

std::string TSong::ResolveFile(const std::string& relativeName) const {
  if (relativeName.empty())
    return {};
  // An empty Dir resolves against the current directory.
  fs::path dir = Utf8ToPath(Header2.Dir.empty() ? "." : Header2.Dir);
  // The common case, a plain name of a real file (not a link) in the song's
  // own folder, cannot lead outside it; the scan checks thousands of these.
  if (IsPlainFileName(relativeName) && relativeName.find(':') == std::string::npos) {
    std::error_code ec;
    fs::path direct = dir / relativeName;
    // symlink_status does not follow links, so a plainly named link goes through ResolveInside
    // instead.
    if (fs::symlink_status(direct, ec).type() == fs::file_type::regular)
      return PathToUtf8(direct);
  }
  // Names in song files were often written on systems that ignore case, in
  // every alphabet: "\xC3\x89T\xC3\x89.PNG" finds "\xC3\xA9t\xC3\xA9.png".
  auto found = ResolveInside(dir, relativeName, UnicodeFoldCase);
  return found ? PathToUtf8(*found) : std::string();
}

// ---- Beats and time

double SecondsForBeats(double beats, double bpm) {
  // A negative tempo runs the formula backwards like any other; only 0 and
  // values that are not numbers have no answer.
  if (bpm == 0 || !std::isfinite(bpm))
    return 0;
  // 8 beats at 120 give 4 seconds; a product that overflows gives 0.
  double seconds = beats * 60 / bpm;
  return std::isfinite(seconds) ? seconds : 0;
}

double BeatsForSeconds(double seconds, double bpm) {
  // Needs no tempo check: a tempo of 0 gives 0 beats, and a non-finite result also gives 0.
  double beats = seconds * bpm / 60;
  return std::isfinite(beats) ? beats : 0;
}

double SongTempo(const TSong& song) {
  if (song.Header.BPM.empty())
    return 0;
  // Only the first tempo entry is used; later entries do not affect these conversions.
  double bpm = song.Header.BPM.front().BPM;
  return std::isfinite(bpm) ? bpm : 0;
}

double GetMidBeat(const TSong& song, double seconds) {
  if (song.Header.BPM.empty())
    return 0;
  return BeatsForSeconds(seconds, SongTempo(song));
}

float GetTimeFromBeat(const TSong& song, double beat) {
  if (song.Header.BPM.empty())
    return 0;
  // GAP is in milliseconds: with GAP 2000 and tempo 120, beat 8 lies at 2 + 4 = 6 seconds.
  return ToFloat(song.Header.GAP / 1000 + SecondsForBeats(beat, SongTempo(song)));
}

double GetMidBeat(double seconds) { return CurrentSong ? GetMidBeat(*CurrentSong, seconds) : 0; }

float GetTimeFromBeat(double beat) { return CurrentSong ? GetTimeFromBeat(*CurrentSong, beat) : 0; }

} // namespace vx
