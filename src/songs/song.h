#pragma once
// The in-memory song: header records, the sung parts (one, or two for a
// duet) with their lyric lines and notes, the tempo list, the weights scoring relies on, and the
// conversions between beats and seconds.
//
// Beats are integers counting quarter beats of the file's tempo (the model's
// BPM is four times the file's value). Pitches are semitones. Times are
// seconds unless a name says milliseconds.

#include <array>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class TSimFile;

struct TBPM {
  double BPM = 0;      // model beats per minute
  float StartBeat = 0; // the beat from which this tempo applies
};

struct TScore {
  std::string Name;
  int32_t Score = 0;
  std::string Length;
};

struct TSongHeader {
  int32_t ID = 0;
  int32_t SongID = 0;
  std::string Artist, Album, Title, Genre, Language, LanguageOrig;
  int32_t Year = 0;
  int32_t Length = 0;
  std::string Creator, Edition;
  int32_t Version = 0;     // a whole-number "#VERSION"
  std::string VersionText; // "#VERSION" as written ("1.0.0"); empty without one
  bool Lyrics = false;
  bool Notes = false;
  std::string Cover; // relative to the song folder
  std::string MP3, Background, PreviewMP3, Video;
  // "#AUDIO" names the music and wins over "#MP3": when given, MP3 holds it
  // too, so everything that plays the music reads MP3.
  std::string Audio;
  // Separate stems of the same song: the voice alone and the song without it.
  std::string Vocals, Instrumental;
  // The medley's stretch in beats; both 0 when the file gives none.
  int32_t MedleyStartBeat = 0, MedleyEndBeat = 0;
  std::string Tags;       // as written: words separated by commas
  std::string ProvidedBy; // where the file came from
  // The names of the two parts of a duet ("#P1", "#P2"; older files
  // "#DUETSINGERP1", "#DUETSINGERP2"); empty when not given.
  std::array<std::string, 2> PartNames;
  // The file has notes in two parts. The header scan looks for it as well,
  // so the song browser knows a duet before the song is read whole.
  bool Duet = false;
  double PreviewStart = 0; // seconds; -1 when the file gives none
  float VideoGAP = 0;      // seconds added to Start when seeking the video
  bool VideoLoaded = false;
  int32_t VideoDecoder = 0;
  int32_t NotesGAP = 0;
  float Start = 0;    // seconds into the audio where singing begins
  int32_t Finish = 0; // milliseconds into the audio where the song ends; 0 = end of audio
  bool Relative = false;
  int32_t Resolution = 0;
  std::vector<TBPM> BPM;
  double GAP = 0; // milliseconds from the start of the audio to beat 0
};

struct TSongHeader2 {
  std::string Dir;      // the song's folder, no trailing "/"
  std::string FileName; // the song file's name with its extension
  int32_t LoadID = 0;
  std::string Folder; // name of the folder that holds the song's folder
  bool CoverExists = false;
};

// Text that is short or empty in nearly every object holding it (a note's
// type and syllable, a line's display texts): up to 15 bytes are kept in
// place, a longer text on the heap. Half the size of a std::string, and a
// whole song of notes holds millions of them.
class TShortText {
public:
  TShortText() = default;
  TShortText(std::string_view text) { Assign(text); }
  TShortText(const char* text) { Assign(text); }
  TShortText(const std::string& text) { Assign(text); }
  TShortText(const TShortText& other) { Assign(other.View()); }
  TShortText(TShortText&& other) noexcept { Steal(other); }
  ~TShortText() { Release(); }
  TShortText& operator=(const TShortText& other) {
    if (this != &other)
      Assign(other.View());
    return *this;
  }
  TShortText& operator=(TShortText&& other) noexcept {
    if (this != &other) {
      Release();
      Steal(other);
    }
    return *this;
  }
  TShortText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  TShortText& operator=(const char* text) { return *this = std::string_view(text); }
  TShortText& operator=(const std::string& text) { return *this = std::string_view(text); }

  std::string_view View() const {
    return Tag() == kOnHeap ? std::string_view(*Heap()) : std::string_view(FBytes, Tag());
  }
  operator std::string_view() const { return View(); }
  operator std::string() const { return std::string(View()); }
  std::string str() const { return std::string(View()); }
  size_t size() const { return View().size(); }
  bool empty() const { return View().empty(); }

  friend bool operator==(const TShortText& a, const TShortText& b) { return a.View() == b.View(); }
  friend bool operator==(const TShortText& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const TShortText& a, const std::string& b) { return a.View() == b; }
  friend bool operator==(const TShortText& a, const char* b) { return a.View() == b; }
  friend std::ostream& operator<<(std::ostream& os, const TShortText& text);

private:
  static constexpr size_t kInline = 15;
  static constexpr uint8_t kOnHeap = 0xFF;

  void Assign(std::string_view text);
  void Release() noexcept;
  void Steal(TShortText& other) noexcept;

  uint8_t Tag() const { return static_cast<uint8_t>(FBytes[kInline]); }
  void SetTag(size_t tag) { FBytes[kInline] = static_cast<char>(tag); }
  std::string* Heap() const {
    std::string* heap;
    std::memcpy(&heap, FBytes, sizeof heap);
    return heap;
  }

  // The text in place, its size in the last byte; or a heap string, its
  // pointer in the first bytes and kOnHeap in the last.
  alignas(std::string*) char FBytes[kInline + 1] = {};
};

// Text that stays empty in nearly every object holding it: one pointer until
// something is stored.
class TRareText {
public:
  TRareText() = default;
  TRareText(const TRareText& other) { *this = other.View(); }
  TRareText(TRareText&&) noexcept = default;
  TRareText& operator=(const TRareText& other) {
    if (this != &other)
      *this = other.View();
    return *this;
  }
  TRareText& operator=(TRareText&&) noexcept = default;
  TRareText& operator=(std::string_view text);
  TRareText& operator=(const char* text) { return *this = std::string_view(text); }
  TRareText& operator=(const std::string& text) { return *this = std::string_view(text); }

  std::string_view View() const { return FText ? std::string_view(*FText) : std::string_view(); }
  operator std::string_view() const { return View(); }
  operator std::string() const { return std::string(View()); }
  std::string str() const { return std::string(View()); }
  size_t size() const { return View().size(); }
  bool empty() const { return View().empty(); }

  friend bool operator==(const TRareText& a, const TRareText& b) { return a.View() == b.View(); }
  friend bool operator==(const TRareText& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const TRareText& a, const std::string& b) { return a.View() == b; }
  friend bool operator==(const TRareText& a, const char* b) { return a.View() == b; }
  friend std::ostream& operator<<(std::ostream& os, const TRareText& text);

private:
  std::unique_ptr<std::string> FText; // null while empty
};

struct TNoteExtData {
  int32_t BeatValue = 0;
  int32_t NoteValue = 0;
};

// A note to be sung, or one a singer has sung. The members are ordered so
// that no padding is wasted: a song may hold a million notes.
class TNote {
public:
  // ":" normal, "*" golden, "F" freestyle, "R" rap, "G" golden rap
  TShortText TypeChar = ":";
  TShortText Text;
  int32_t BeatStart = 0;
  int32_t BeatLength = 0;
  float Tone = 0;
  int32_t Color = 0;
  float X = 0, Y = 0, Width = 0, Height = 0, Alpha = 0;
  int16_t Direction = 0;
  bool Perfect = false;
  TNoteExtData ExtData;

  // Saturates instead of overflowing for hostile beat numbers.
  int32_t LastBeat() const;
  bool FreeStyle() const { return TypeChar == "F"; }
  bool Golden() const { return TypeChar == "*" || TypeChar == "G"; }
  // Any voice counts on a rap note, whatever its pitch.
  bool Rap() const { return TypeChar == "R" || TypeChar == "G"; }
  bool IsInBeat(int32_t beat) const { return BeatStart <= beat && beat <= LastBeat(); }
  void RefreshExtData();
};

struct TSentenceExtData {
  int32_t FirstBeat = 0;
  int32_t LastBeat = 0;
  int32_t Finish = 0;
  float LowestPitch = 0;
  double Value = 0;
  bool Singable = false;
};

// One lyric line. Kept small: a song may hold millions of lines.
class TSentence {
public:
  int32_t Start = 0; // the beat at which the line was opened
  float LyricWidth = 0;
  TRareText Lyric; // display texts, filled by the lyrics view
  TRareText Translation;
  TSentenceExtData ExtData;
  std::vector<TNote> Notes; // in file order

  int32_t GetNotesCount() const { return static_cast<int32_t>(Notes.size()); }
  void AddNote(TNote note) { Notes.push_back(std::move(note)); }

  bool IsNoteAtBeat(int32_t beat) const;
  bool IsGoldenAtBeat(int32_t beat) const;
  bool IsFreeStyleAtBeat(int32_t beat) const;
  bool IsRapAtBeat(int32_t beat) const;
  // The first note covering the beat decides; 0 when none does.
  float GetNotePitchAtBeat(int32_t beat) const;
  int32_t GetBeatValueAtBeat(int32_t beat) const;

  // A line without notes is left with zero beats, Value 0 and not singable.
  void RefreshExtData();

private:
  const TNote* NoteAtBeat(int32_t beat) const;
};

struct TSongPartExtData {
  int32_t FirstBeat = 0;
  int32_t LastBeat = 0;
  double Value = 0;
  int32_t SingableSentencesCount = 0;
};

// Everything one voice sings in a song (a duet has two).
class TSongPart {
public:
  int32_t Akt = 0; // the current line while singing
  int32_t NotesGAP = 0;
  TSongPartExtData ExtData;
  std::vector<TSentence> Sentences; // in file order

  int32_t GetSentencesCount() const { return static_cast<int32_t>(Sentences.size()); }
  // Opens a first line at beat 0 when there is none yet.
  void AddNote(TNote note);
  void AddSentence(TSentence sentence) { Sentences.push_back(std::move(sentence)); }

  bool IsNoteAtBeat(int32_t beat) const;
  bool IsGoldenAtBeat(int32_t beat) const;
  bool IsFreeStyleAtBeat(int32_t beat) const;
  bool IsRapAtBeat(int32_t beat) const;
  // The first non-zero answer of the lines in order (so pitch 0 reads as no note).
  float GetNotePitchAtBeat(int32_t beat) const;
  int32_t GetBeatValueAtBeat(int32_t beat) const;
  // The line a beat belongs to; 0 for a part without lines.
  int32_t GetSentenceNumAtBeat(int32_t beat) const;

  void RefreshExtData();
};

// One entry of the library: a song, or a category entry of the categorised list.
class TSong {
public:
  TSong();
  virtual ~TSong() = default;

  TSongHeader Header;
  TSongHeader2 Header2;
  // Part 1 first; a duet has two. Always at least one, without lines until
  // LoadFromFile.
  std::vector<TSongPart> Parts;
  int32_t Number = 0;
  std::vector<std::string> Category;
  std::string Text;
  std::array<std::vector<TScore>, 3> Score; // per difficulty
  bool Visible = false;
  bool Main = false;
  bool Enabled = false;
  int32_t ParentCatNum = 0;
  int32_t OrderTyp = 0;

  // Header only, as the library scan needs; false when artist or title is
  // missing. `readable` tells whether the file could be read at all.
  bool LoadFromFileHeaderOnly(const std::string& fullFileName, bool* readable = nullptr);
  // The same song from a header read earlier (the scan's index): everything
  // LoadFromFileHeaderOnly sets, without reading the file.
  void LoadFromHeader(const std::string& fullFileName, TSongHeader header);
  // The same, with the cover's presence known already.
  void LoadFromHeader(const std::string& fullFileName, TSongHeader header, bool coverExists);
  // Header and notes for singing; call RefreshExtData before any beat query.
  bool LoadFromFile(const std::string& fullFileName);
  void RefreshExtData();
  bool IsDuet() const { return Parts.size() > 1; }
  // Part `index` (0-based), part 1 for an index the song does not have.
  TSongPart& PartAt(int32_t index);
  const TSongPart& PartAt(int32_t index) const;
  // The name of part `index` to show: its name from the file, else
  // `fallback` (the caller's "Part 1", "Part 2").
  std::string PartName(int32_t index, const std::string& fallback) const;

  // The full path of a file the header names (MP3, Cover, ...), found inside
  // the song's folder only (a name that is not there as written is matched
  // without regard to case, in every alphabet); empty when it is missing or
  // would lead outside.
  std::string ResolveFile(const std::string& relativeName) const;

private:
  bool LoadHeader(const std::string& fullFileName, TSimFile& file, const char* operation);
  void SetPlace(const std::string& fullFileName);
  void FindCover();
};

// The song being sung (set by the sing screen and the song menu).
extern TSong* CurrentSong;

double SecondsForBeats(double beats, double bpm);
double BeatsForSeconds(double seconds, double bpm);

// The tempo that applies to a song, negative ones included; 0 when it has
// none or one that is not a finite number.
double SongTempo(const TSong& song);

// Fractional beat at `seconds` after beat 0 (the caller subtracts GAP / 1000).
double GetMidBeat(const TSong& song, double seconds);
// Seconds from the start of the audio to `beat`.
float GetTimeFromBeat(const TSong& song, double beat);

// The same on CurrentSong; 0 when there is none.
double GetMidBeat(double seconds);
float GetTimeFromBeat(double beat);

} // namespace vx
