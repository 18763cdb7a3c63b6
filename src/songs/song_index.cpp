/*
 * Reads and writes the song index as one binary blob. TWriter appends little-endian integers,
 * bit-cast floats and length-prefixed texts to a string, and TReader reads them back with bounds
 * checks and a sticky first error. Serialize writes the entries and then the folders in the order
 * they were first added, and ends with an FNV-1a checksum. Parse checks size, magic, checksum and
 * version before reading anything else, validates every count, flag and name, and rejects the
 * whole index on any failure. Load and Save wrap these with reading a file and replacing it
 * atomically.
 */
#include "songs/song_index.h"

#include "core/files.h"
#include "core/log.h"
#include "core/text.h"

#include <bit>
#include <cstring>

namespace vx {

namespace {

// Written raw, without a length prefix, so Parse compares the first kMagic.size() bytes directly.
constexpr std::string_view kMagic = "VXSONGIX";
constexpr size_t kChecksumBytes = 8;
// The smallest entry: an empty name, size, time and flags.
constexpr size_t kMinEntryBytes = 4 + 8 + 8 + 1;
// The smallest folder: an empty name, time and two empty lists.
constexpr size_t kMinFolderBytes = 4 + 8 + 4 + 4;
constexpr uint8_t kSongFlag = 1;
// Parse rejects a flags byte above kSongFlag | kCoverFlag (3), so any other bit set refuses the
// whole index.
constexpr uint8_t kCoverFlag = 2;

// One name of a folder listing: a single step down.
bool IsSafeComponent(std::string_view name) {
  // IsSafeName alone accepts "a/b"; a listing holds single names, so a '/' would let a listed name
  // reach deeper than one step.
  return name.find('/') == std::string_view::npos && TSongIndex::IsSafeName(name);
}

// FNV-1a 64 with its standard offset basis and prime: each byte is XORed in before the multiply,
// and the multiply wraps modulo 2^64.
uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

class TWriter {
public:
  // Out is public so Serialize can append the raw magic and hash the bytes written so far.
  void U8(uint8_t v) { Out.push_back(char(v)); }
  void U32(uint32_t v) { Bytes(v, 4); }
  void U64(uint64_t v) { Bytes(v, 8); }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void I64(int64_t v) { U64(uint64_t(v)); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  // Floats as their bit patterns, so every value (NaN too) comes back as it was.
  void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
  void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
  void Text(std::string_view text) {
    // A 4-byte length, then the bytes with no terminator; Parse refuses lengths above kMaxText.
    U32(uint32_t(text.size()));
    Out.append(text);
  }
  std::string Out;

private:
  // Byte i holds bits 8i to 8i+7, so U32(0x01020304) appends 04 03 02 01 whatever the host byte
  // order.
  void Bytes(uint64_t v, int count) {
    for (int i = 0; i < count; ++i)
      Out.push_back(char((v >> (8 * i)) & 0xFF));
  }
};

// Every read checks what is left first; the first failure sticks and names
// what was being read.
class TReader {
public:
  explicit TReader(std::string_view bytes) : FBytes(bytes) {}

  // v starts at 0, so a failed read yields 0, false or an empty text rather than garbage.
  uint8_t U8(const char* what) {
    uint64_t v = 0;
    Bytes(v, 1, what);
    return uint8_t(v);
  }
  uint32_t U32(const char* what) {
    uint64_t v = 0;
    Bytes(v, 4, what);
    return uint32_t(v);
  }
  uint64_t U64(const char* what) {
    uint64_t v = 0;
    Bytes(v, 8, what);
    return v;
  }
  int32_t I32(const char* what) { return int32_t(U32(what)); }
  int64_t I64(const char* what) { return int64_t(U64(what)); }
  float F32(const char* what) { return std::bit_cast<float>(U32(what)); }
  double F64(const char* what) { return std::bit_cast<double>(U64(what)); }
  bool Bool(const char* what) {
    uint8_t v = U8(what);
    // Only 0 and 1 are flags; any other byte marks the data damaged instead of reading as true.
    if (v > 1)
      Fail(std::string(what) + " is no flag");
    return v == 1;
  }
  std::string Text(const char* what) {
    uint32_t size = U32(what);
    // The limit is checked before the bytes left, so an oversized length is reported as too long
    // even when the bytes are there.
    if (size > TSongIndex::kMaxText)
      Fail(std::string(what) + " is too long");
    // Covers a failure from the length read or from the limit, so nothing is read after it.
    if (!FWhy.empty())
      return {};
    if (size > Left()) {
      Fail(std::string(what) + " is cut short");
      return {};
    }
    std::string text(FBytes.substr(FPos, size));
    FPos += size;
    return text;
  }
  // Only the first reason is kept, since later failures usually follow from it.
  void Fail(std::string why) {
    if (FWhy.empty())
      FWhy = std::move(why);
  }
  size_t Left() const { return FBytes.size() - FPos; }
  bool Ok() const { return FWhy.empty(); }
  const std::string& Why() const { return FWhy; }

private:
  void Bytes(uint64_t& v, int count, const char* what) {
    // After a failure every read is a no-op leaving v at 0, so callers may keep reading and check
    // Ok once.
    if (!FWhy.empty())
      return;
    if (Left() < size_t(count)) {
      Fail(std::string(what) + " is cut short");
      return;
    }
    for (int i = 0; i < count; ++i)
      v |= uint64_t(uint8_t(FBytes[FPos + size_t(i)])) << (8 * i);
    FPos += size_t(count);
  }

  std::string_view FBytes;
  size_t FPos = 0;
  std::string FWhy;
};

// The order of fields must match ReadHeader exactly: nothing tags a field, so a change on one side
// shifts every later field on the other.
void WriteHeader(TWriter& w, const TSongHeader& h) {
  w.I32(h.ID);
  w.I32(h.SongID);
  for (const std::string* text :
       {&h.Artist, &h.Album, &h.Title, &h.Genre, &h.Language, &h.LanguageOrig})
    w.Text(*text);
  w.I32(h.Year);
  w.I32(h.Length);
  w.Text(h.Creator);
  w.Text(h.Edition);
  w.I32(h.Version);
  w.Bool(h.Lyrics);
  w.Bool(h.Notes);
  for (const std::string* text : {&h.Cover, &h.MP3, &h.Background, &h.PreviewMP3, &h.Video})
    w.Text(*text);
  w.F64(h.PreviewStart);
  w.F32(h.VideoGAP);
  w.Bool(h.VideoLoaded);
  w.I32(h.VideoDecoder);
  w.I32(h.NotesGAP);
  w.F32(h.Start);
  w.I32(h.Finish);
  w.Bool(h.Relative);
  w.I32(h.Resolution);
  // The tempo count, then 12 bytes per tempo (an 8-byte BPM and a 4-byte start beat).
  w.U32(uint32_t(h.BPM.size()));
  for (const TBPM& bpm : h.BPM) {
    w.F64(bpm.BPM);
    w.F32(bpm.StartBeat);
  }
  w.F64(h.GAP);
  for (const std::string* text : {&h.VersionText, &h.Audio, &h.Vocals, &h.Instrumental})
    w.Text(*text);
  w.I32(h.MedleyStartBeat);
  w.I32(h.MedleyEndBeat);
  for (const std::string* text : {&h.Tags, &h.ProvidedBy, &h.PartNames[0], &h.PartNames[1]})
    w.Text(*text);
  w.Bool(h.Duet);
}

// On failure this returns a partly filled header; callers go by r.Ok().
TSongHeader ReadHeader(TReader& r) {
  TSongHeader h;
  h.ID = r.I32("ID");
  h.SongID = r.I32("song ID");
  for (std::string* text : {&h.Artist, &h.Album, &h.Title, &h.Genre, &h.Language, &h.LanguageOrig})
    *text = r.Text("a header text");
  h.Year = r.I32("year");
  h.Length = r.I32("length");
  h.Creator = r.Text("creator");
  h.Edition = r.Text("edition");
  h.Version = r.I32("version");
  h.Lyrics = r.Bool("lyrics");
  h.Notes = r.Bool("notes");
  for (std::string* text : {&h.Cover, &h.MP3, &h.Background, &h.PreviewMP3, &h.Video})
    *text = r.Text("a file name");
  h.PreviewStart = r.F64("preview start");
  h.VideoGAP = r.F32("video gap");
  h.VideoLoaded = r.Bool("video loaded");
  h.VideoDecoder = r.I32("video decoder");
  h.NotesGAP = r.I32("notes gap");
  h.Start = r.F32("start");
  h.Finish = r.I32("finish");
  h.Relative = r.Bool("relative");
  h.Resolution = r.I32("resolution");
  uint32_t tempos = r.U32("tempo count");
  // Bounds a damaged count, and the loop also stops at the first failed read, so a bad count
  // cannot drive a long loop.
  if (tempos > TSongIndex::kMaxTempos)
    r.Fail("too many tempos");
  for (uint32_t i = 0; r.Ok() && i < tempos; ++i) {
    TBPM bpm;
    bpm.BPM = r.F64("tempo");
    bpm.StartBeat = r.F32("tempo start");
    h.BPM.push_back(bpm);
  }
  h.GAP = r.F64("gap");
  for (std::string* text : {&h.VersionText, &h.Audio, &h.Vocals, &h.Instrumental})
    *text = r.Text("a newer header text");
  h.MedleyStartBeat = r.I32("medley start");
  h.MedleyEndBeat = r.I32("medley end");
  for (std::string* text : {&h.Tags, &h.ProvidedBy, &h.PartNames[0], &h.PartNames[1]})
    *text = r.Text("a newer header text");
  h.Duet = r.Bool("duet");
  return h;
}

TSongIndexFolder ReadFolder(TReader& r, uint32_t i) {
  TSongIndexFolder folder;
  folder.Name = r.Text("folder name");
  // An empty name is the song folder itself, so it is allowed here although IsSafeName rejects it.
  if (r.Ok() && !folder.Name.empty() && !TSongIndex::IsSafeName(folder.Name))
    r.Fail("folder " + std::to_string(i) + " leads outside the song folder");
  folder.MTime = r.I64("folder time");
  for (auto* names : {&folder.Files, &folder.Folders}) {
    const uint32_t size = r.U32("listing size");
    // Each listed name takes at least its 4-byte length, so with 40 bytes left at most 10 names
    // fit; larger counts fail before the loop runs.
    if (r.Ok() && size > r.Left() / 4)
      r.Fail("listing longer than the file");
    for (uint32_t k = 0; r.Ok() && k < size; ++k) {
      names->push_back(r.Text("listed name"));
      if (r.Ok() && !IsSafeComponent(names->back()))
        r.Fail("folder " + std::to_string(i) + " lists a name that leads elsewhere");
    }
  }
  return folder;
}

} // namespace

// Public so tests can compute the same checksum Serialize appends.
uint64_t TSongIndex::Checksum(std::string_view bytes) { return Fnv1a(bytes); }

// Splits on '/' and rejects empty parts, "." and "..", and control characters, so "a/../b" fails
// at "..". Because the loop runs while start <= size, "a/" reaches an empty last part and fails.
bool TSongIndex::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/')
    return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos)
      end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    for (unsigned char c : part)
      if (c < 0x20)
        return false;
    start = end + 1;
  }
  return true;
}

const TSongIndexEntry* TSongIndex::Find(const std::string& name, uint64_t size,
                                        int64_t mtime) const {
  auto it = FByName.find(name);
  if (it == FByName.end())
    return nullptr;
  const TSongIndexEntry& entry = FEntries[it->second];
  // All three must hold. With ScanTime 10 s, a file stamped at 8.5 s is unsure, so the entry is
  // not used and the file is read again.
  return entry.Size == size && entry.MTime == mtime && IsSure(mtime) ? &entry : nullptr;
}

const TSongIndexFolder* TSongIndex::FindFolder(const std::string& name, int64_t mtime) const {
  auto it = FFolderByName.find(name);
  if (it == FFolderByName.end())
    return nullptr;
  const TSongIndexFolder& folder = FFolders[it->second];
  return folder.MTime == mtime && IsSure(mtime) ? &folder : nullptr;
}

void TSongIndex::AddFolder(TSongIndexFolder folder) {
  // The name maps to the folder's position in FFolders; a repeated name replaces it in place,
  // keeping the order of first addition for Serialize.
  auto [it, added] = FFolderByName.emplace(folder.Name, FFolders.size());
  if (added)
    FFolders.push_back(std::move(folder));
  else
    FFolders[it->second] = std::move(folder);
}

void TSongIndex::Add(TSongIndexEntry entry) {
  auto [it, added] = FByName.emplace(entry.Name, FEntries.size());
  if (added)
    FEntries.push_back(std::move(entry));
  else
    FEntries[it->second] = std::move(entry);
}

// Leaves Root and ScanTime untouched; Load clears Root itself.
void TSongIndex::Clear() {
  FEntries.clear();
  FByName.clear();
  FFolders.clear();
  FFolderByName.clear();
}

std::string TSongIndex::Serialize() const {
  TWriter w;
  w.Out.append(kMagic);
  w.U32(kVersion);
  // The counts come before the lists so Parse can weigh them against the bytes left before reading
  // any item.
  w.U32(uint32_t(FEntries.size()));
  w.U32(uint32_t(FFolders.size()));
  w.Text(Root);
  w.I64(ScanTime);
  for (const TSongIndexEntry& entry : FEntries) {
    w.Text(entry.Name);
    w.U64(entry.Size);
    w.I64(entry.MTime);
    w.U8(uint8_t((entry.IsSong ? kSongFlag : 0) | (entry.CoverExists ? kCoverFlag : 0)));
    // Entries that are no songs carry no header; Parse reads one only when the song bit is set.
    if (entry.IsSong)
      WriteHeader(w, entry.Header);
  }
  for (const TSongIndexFolder& folder : FFolders) {
    w.Text(folder.Name);
    w.I64(folder.MTime);
    for (const auto* names : {&folder.Files, &folder.Folders}) {
      w.U32(uint32_t(names->size()));
      for (const std::string& name : *names)
        w.Text(name);
    }
  }
  // Covers every byte before it, the magic included.
  w.U64(Fnv1a(w.Out));
  return std::move(w.Out);
}

std::optional<TSongIndex> TSongIndex::Parse(std::string_view bytes, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<TSongIndex> {
    if (why)
      *why = std::move(reason);
    return std::nullopt;
  };
  // Refuses anything too short for the magic, 8 more bytes and the checksum; fields missing beyond
  // that are caught by the reader.
  if (bytes.size() < kMagic.size() + 8 + kChecksumBytes || bytes.substr(0, kMagic.size()) != kMagic)
    return fail("not a song index");
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
  // This reader holds exactly the last 8 bytes, so its U64 cannot fail.
  TReader tail(bytes.substr(body.size()));
  // The checksum is checked before the version, so any damage is reported as a mismatch.
  if (tail.U64("checksum") != Fnv1a(body))
    return fail("checksum mismatch");
  TReader r(body.substr(kMagic.size()));
  const uint32_t version = r.U32("version");
  if (version != kVersion)
    return fail("version " + std::to_string(version) + ", not " + std::to_string(kVersion));
  const uint32_t count = r.U32("entry count");
  const uint32_t folders = r.U32("folder count");
  TSongIndex index;
  index.Root = r.Text("song folder");
  index.ScanTime = r.I64("scan time");
  // An entry takes at least kMinEntryBytes (21) and a folder kMinFolderBytes (20); with 100 bytes
  // left, an entry count of 5 or more is refused at once.
  if (r.Ok() && (count > r.Left() / kMinEntryBytes || folders > r.Left() / kMinFolderBytes))
    return fail("more entries than bytes");
  for (uint32_t i = 0; r.Ok() && i < count; ++i) {
    TSongIndexEntry entry;
    entry.Name = r.Text("name");
    if (r.Ok() && !IsSafeName(entry.Name))
      r.Fail("entry " + std::to_string(i) + " leads outside the song folder");
    entry.Size = r.U64("size");
    entry.MTime = r.I64("time");
    const uint8_t flags = r.U8("flags");
    if (flags > (kSongFlag | kCoverFlag))
      r.Fail("unknown flags");
    entry.IsSong = (flags & kSongFlag) != 0;
    entry.CoverExists = (flags & kCoverFlag) != 0;
    if (entry.IsSong)
      entry.Header = ReadHeader(r);
    // A repeated name is refused rather than passed to Add, which would replace the earlier entry.
    if (r.Ok() && index.FByName.count(entry.Name))
      r.Fail("entry " + std::to_string(i) + " repeats a name");
    if (r.Ok())
      index.Add(std::move(entry));
  }
  for (uint32_t i = 0; r.Ok() && i < folders; ++i) {
    TSongIndexFolder folder = ReadFolder(r, i);
    if (r.Ok() && index.FFolderByName.count(folder.Name))
      r.Fail("folder " + std::to_string(i) + " repeats a name");
    if (r.Ok())
      index.AddFolder(std::move(folder));
  }
  // Leftover bytes mean the counts and the contents disagree.
  if (r.Ok() && r.Left() != 0)
    r.Fail("bytes after the last entry");
  if (!r.Ok())
    return fail(r.Why());
  return index;
}

bool TSongIndex::Load(const std::string& file) {
  // Clears before any early return, so a missing or bad file leaves the index empty.
  Clear();
  Root.clear();
  std::error_code ec;
  // A missing file, or one whose existence cannot be checked, returns false without logging.
  if (!fs::exists(Utf8ToPath(file), ec))
    return false;
  std::string error;
  // Generous: ten thousand songs take a few megabytes.
  auto bytes = ReadFileBytes(Utf8ToPath(file), 256u << 20, &error);
  if (!bytes) {
    Log().Error("TSongIndex.Load cannot read \"" + EscapeLineBreaks(file) + "\": " + error);
    return false;
  }
  std::string why;
  // Parsed into a temporary, so *this is replaced only by a whole index.
  std::optional<TSongIndex> parsed = Parse(*bytes, &why);
  if (!parsed) {
    Log().Error("TSongIndex.Load ignores \"" + EscapeLineBreaks(file) + "\": " + why);
    return false;
  }
  *this = std::move(*parsed);
  return true;
}

bool TSongIndex::Save(const std::string& file) const {
  // A save cut short by a kill leaves its temporary file behind.
  const fs::path path = Utf8ToPath(file);
  // A path without a folder uses ".", so leftover temporary files are looked for beside the index
  // in every case.
  RemoveStaleTempFiles(path.has_parent_path() ? path.parent_path() : fs::path("."),
                       PathToUtf8(path.filename()));
  std::string error;
  // On failure nothing is returned but false, after logging the reason.
  if (WriteFileAtomic(path, Serialize(), &error))
    return true;
  Log().Error("TSongIndex.Save cannot write \"" + EscapeLineBreaks(file) + "\": " + error);
  return false;
}

} // namespace vx
