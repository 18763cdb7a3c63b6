/*
 * Keeps a disk cache of small song-cover pictures and a catalogue of category pictures. A cache is
 * indexed by walking its record headers through a TCoverSource (a file read with pread, or bytes
 * in memory), and each cover's pixels are read from the source only when first asked for. TCovers
 * owns the covers, a name index, optional 256 byte-sum buckets and a queue that limits how many
 * read pixel buffers stay in memory. Save gathers every cover's pixels from the old file before
 * replacing it atomically, then reopens the new file and points each cover at its new offset.
 * TCategoryCovers lists .jpg files in each kind's sub-folder and the covers.ini entries, refusing
 * ini paths that lead out of the covers folder.
 */
#include "songs/covers.h"

#include "config/inifile.h"
#include "core/files.h"
#include "core/log.h"
#include "core/path.h"
#include "core/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

TCategoryCovers* CategoryCovers = nullptr;
TCovers* Covers = nullptr;

// ---------------------------------------------------------------- TCover

uint64_t TCover::GetSize() const {
  // Computed in 64 bits because 65535 * 65535 * 4 does not fit in 32. A negative depth counts as 0
  // bytes per pixel, and the integer division gives 3 bytes for 24 bits, so a default cover takes
  // 128 * 128 * 3 = 49152 bytes.
  return uint64_t{FWidth} * FHeight * static_cast<uint64_t>(std::max(FBits, 0) / 8);
}

std::unique_ptr<TCover> TCover::FromPixels(std::string name, uint16_t width, uint16_t height,
                                           int32_t bits, const uint8_t* pixels, size_t size) {
  auto cover = std::make_unique<TCover>();
  cover->FName = std::move(name);
  cover->FWidth = width;
  cover->FHeight = height;
  cover->FBits = bits;
  // The buffer is zeroed at full size first, so a short `pixels` leaves zeros at the end, a longer
  // one is cut to GetSize(), and null pixels give an all-zero picture.
  cover->FData.assign(cover->GetSize(), 0);
  if (pixels)
    std::memcpy(cover->FData.data(), pixels, std::min<uint64_t>(size, cover->GetSize()));
  return cover;
}

// ---------------------------------------------------------------- TCoversFile

namespace {
// Index treats any other depth as damage, and AddCover refuses it.
bool IsAcceptedDepth(int32_t bits) { return bits == 24 || bits == 32; }

// Little-endian, as the file format requires.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void AppendU16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

class TFileCoverSource final : public TCoverSource {
public:
  TFileCoverSource(int fd, uint64_t size) : FFd(fd), FSize(size) {}
  ~TFileCoverSource() override { ::close(FFd); }
  uint64_t Size() const override { return FSize; }
  // pread may return fewer bytes than asked for, so it is called again for the rest; an
  // interrupted call is retried, while end of file (0) or an error gives false.
  bool ReadAt(uint64_t offset, void* out, size_t count) override {
    auto* bytes = static_cast<uint8_t*>(out);
    while (count > 0) {
      ssize_t got = ::pread(FFd, bytes, count, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        return false;
      bytes += got, offset += static_cast<uint64_t>(got), count -= static_cast<size_t>(got);
    }
    return true;
  }

private:
  int FFd;
  uint64_t FSize;
};

class TMemoryCoverSource final : public TCoverSource {
public:
  explicit TMemoryCoverSource(std::string bytes) : FBytes(std::move(bytes)) {}
  uint64_t Size() const override { return FBytes.size(); }
  bool ReadAt(uint64_t offset, void* out, size_t count) override {
    // The offset is compared with the size before subtracting, so the subtraction cannot wrap;
    // reading 0 bytes exactly at the end succeeds.
    if (offset > FBytes.size() || FBytes.size() - offset < count)
      return false;
    if (count > 0)
      std::memcpy(out, FBytes.data() + offset, count);
    return true;
  }

private:
  std::string FBytes;
};
} // namespace

std::unique_ptr<TCoverSource> OpenCoverSource(const std::string& fileName, std::string* error) {
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  // An open failure reports strerror; a failed fstat or a non-regular file (a folder, for example)
  // reports "not a regular file" and closes the descriptor.
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error)
      *error = fd < 0 ? std::strerror(errno) : "not a regular file";
    if (fd >= 0)
      ::close(fd);
    return nullptr;
  }
  // The source owns the descriptor and closes it when destroyed.
  return std::make_unique<TFileCoverSource>(fd, static_cast<uint64_t>(info.st_size));
}

std::unique_ptr<TCoverSource> MemoryCoverSource(std::string bytes) {
  return std::make_unique<TMemoryCoverSource>(std::move(bytes));
}

// Each record is checked before anything is allocated for it. For example, a header of 128, 128,
// 24 with a name length of 10 at byte 0 puts the pixels at byte 17 and the next record at 17 +
// 49152 = 49169. On damage, the covers already listed are kept, ValidBytes stays at the end of the
// last whole record, and Why names the damaged record's starting byte.
TCoverIndex TCoversFile::Index(TCoverSource& source) {
  TCoverIndex index;
  const uint64_t fileSize = source.Size();
  uint64_t position = 0;
  auto damaged = [&](const std::string& why) {
    index.Damaged = true;
    index.Why = why + " at byte " + std::to_string(position);
  };
  while (position < fileSize) {
    uint8_t head[kRecordHeaderBytes];
    // A tail shorter than a header is caught before any read is attempted.
    if (fileSize - position < sizeof head || !source.ReadAt(position, head, sizeof head)) {
      damaged("record header cut short");
      return index;
    }
    auto cover = std::make_unique<TCover>();
    cover->FWidth = ReadU16(head);
    cover->FHeight = ReadU16(head + 2);
    // The depth is a single byte, so only values 0 to 255 can be read back.
    cover->FBits = head[4];
    const uint16_t nameLength = ReadU16(head + 5);
    if (!IsAcceptedDepth(cover->FBits)) {
      damaged("unsupported bit depth " + std::to_string(cover->FBits));
      return index;
    }
    const uint64_t rest = fileSize - position - sizeof head;
    // `rest` is compared with nameLength before the subtraction, so a huge name length cannot wrap
    // the check.
    if (rest < nameLength || rest - nameLength < cover->GetSize()) {
      damaged("record longer than the file");
      return index;
    }
    cover->FName.resize(nameLength);
    if (!source.ReadAt(position + sizeof head, cover->FName.data(), nameLength)) {
      damaged("read error");
      return index;
    }
    // The pixels start just after the header and the name; ReadPixels reads them from here later.
    cover->FPosition = static_cast<int64_t>(position + sizeof head + nameLength);
    cover->FDataLoaded = false;
    position += sizeof head + nameLength + cover->GetSize();
    index.Covers.push_back(std::move(cover));
    index.ValidBytes = position;
  }
  return index;
}

bool TCoversFile::ReadPixels(TCoverSource& source, TCover& cover) {
  if (cover.FDataLoaded)
    return true;
  const uint64_t size = cover.GetSize();
  // Same order of checks as in Index: the position is tested before it is subtracted from the
  // size.
  if (cover.FPosition < 0 || static_cast<uint64_t>(cover.FPosition) > source.Size() ||
      source.Size() - static_cast<uint64_t>(cover.FPosition) < size)
    return false;
  std::vector<uint8_t> pixels(size);
  if (!source.ReadAt(static_cast<uint64_t>(cover.FPosition), pixels.data(), pixels.size()))
    return false;
  cover.FData = std::move(pixels);
  cover.FDataLoaded = true;
  return true;
}

// Only the low byte of the depth and the low 16 bits of the name length are written; AddCover
// keeps names within UINT16_MAX bytes so the length fits.
void TCoversFile::AppendRecord(std::string& out, const TCover& cover, const uint8_t* pixels) {
  const uint64_t size = cover.GetSize();
  AppendU16(out, cover.FWidth);
  AppendU16(out, cover.FHeight);
  out.push_back(static_cast<char>(cover.FBits & 0xFF));
  AppendU16(out, static_cast<uint16_t>(cover.FName.size()));
  out += cover.FName;
  if (pixels)
    out.append(reinterpret_cast<const char*>(pixels), size);
  else
    out.append(size, '\0');
}

std::string TCoversFile::FullName() const {
  if (FPath.empty())
    return FFileName;
  return WithTrailingDelimiter(FPath) + FFileName;
}

// Unlike LoadList, any damage or any failed pixel read rejects the whole input.
std::optional<TCoverList> TCoversFile::Parse(std::string_view bytes) {
  // Through a source, so tests and fuzzing run the file reader itself.
  TMemoryCoverSource source{std::string(bytes)};
  TCoverIndex index = Index(source);
  if (index.Damaged)
    return std::nullopt;
  for (auto& cover : index.Covers)
    if (!ReadPixels(source, *cover))
      return std::nullopt;
  return std::move(index.Covers);
}

std::string TCoversFile::Serialize(const TCoverList& covers) {
  std::string out;
  for (const auto& cover : covers) {
    // A cover whose pixels are missing is written as black.
    const bool whole = cover->FData.size() >= cover->GetSize();
    AppendRecord(out, *cover, whole ? cover->FData.data() : nullptr);
  }
  return out;
}

// ---------------------------------------------------------------- TCovers

TCovers::TCovers() { Log().Info("TCovers.Create"); }

// FReadPixels is cleared because it may hold covers that are no longer in the list. emplace keeps
// the first entry for each lower-cased name, so lookups return the earliest cover in list order.
// The buckets are rebuilt only when OptimizeList was called before.
void TCovers::Reindex() {
  FReadPixels.clear();
  FByFoldedName.clear();
  for (const auto& cover : FCovers)
    FByFoldedName.emplace(AsciiLower(cover->FName), cover.get()); // keeps the first
  for (auto& bucket : FOptimizedCovers)
    bucket.clear();
  if (FOptimized)
    for (const auto& cover : FCovers)
      FOptimizedCovers[Hash(cover->FName)].push_back(cover.get());
}

// A missing file is an empty cache, not an error. An unreadable one empties the list but marks it
// modified, so the next Save writes a new file.
bool TCovers::LoadList() {
  Log().Info("TCoversFile.LoadList");
  const std::string name = FCoversFile.FullName();
  std::error_code ec;
  if (!fs::exists(Utf8ToPath(name), ec)) {
    FOptimized = false;
    FCovers.clear();
    FSource.reset();
    Reindex();
    FModified = false;
    return true;
  }
  std::string error;
  auto source = OpenCoverSource(name, &error);
  if (!source) {
    Log().Error("TCoversFile.LoadList cannot read \"" + EscapeLineBreaks(name) + "\": " + error);
    FOptimized = false;
    FCovers.clear();
    FSource.reset();
    Reindex();
    FModified = true; // the next save puts a good file in its place
    return false;
  }
  return LoadFrom(std::move(source));
}

// Loading clears the optimized flag, so the buckets stay empty until OptimizeList runs again. A
// null source gives an empty, undamaged list.
bool TCovers::LoadFrom(std::unique_ptr<TCoverSource> source) {
  FOptimized = false;
  FCovers.clear();
  FSource = std::move(source);
  TCoverIndex index;
  if (FSource)
    index = TCoversFile::Index(*FSource);
  if (index.Damaged)
    Log().Error("TCoversFile.LoadList damaged \"" + EscapeLineBreaks(FCoversFile.FullName()) +
                "\": " + index.Why + "; kept " + std::to_string(index.Covers.size()) +
                " covers before it");
  FCovers = std::move(index.Covers);
  Reindex();
  // A damaged file is rewritten without its damage at the next save.
  FModified = index.Damaged;
  Log().Debug("TCoversFile.LoadList cover count = " + std::to_string(FCovers.size()));
  return !index.Damaged;
}

// mayForget is false only in Save's fallback, where every cover must keep its pixels.
bool TCovers::LoadPixels(TCover& cover, bool mayForget) {
  if (cover.FDataLoaded)
    return true;
  if (FSource && TCoversFile::ReadPixels(*FSource, cover)) {
    if (mayForget)
      RememberRead(cover);
    return true;
  }
  Log().Error("TCovers: cannot read the pixels of \"" + EscapeLineBreaks(cover.FName) +
              "\" from \"" + EscapeLineBreaks(FCoversFile.FullName()) + "\"");
  return false;
}

// The pixels of the covers read last are kept (a cover on screen is asked
// for again and again); older ones go back to the file, so that scrolling
// through ten thousand covers does not end with all their pixels in memory.
void TCovers::RememberRead(TCover& cover) {
  // The order is that of first reading: a cover whose pixels are already loaded returns early from
  // LoadPixels and is not queued again. With kKeptPixels at 64, the 65th read drops the pixels of
  // the first cover read, even if it was used again just before, and a pointer GetCover returned
  // for it then sees empty FData.
  FReadPixels.push_back(&cover);
  while (FReadPixels.size() > kKeptPixels) {
    TCover* oldest = FReadPixels.front();
    FReadPixels.pop_front();
    oldest->FData.clear();
    oldest->FData.shrink_to_fit();
    oldest->FDataLoaded = false;
  }
}

bool TCovers::Save() {
  std::error_code ec;
  // Unchanged covers with a file already in place are not written again.
  if (!FModified && fs::exists(Utf8ToPath(FCoversFile.FullName()), ec))
    return true;
  const std::string name = FCoversFile.FullName();
  Log().Info("TCoversFile.Save len=" + std::to_string(FCovers.size()));
  // A save cut short by a kill leaves its temporary file behind, as large
  // as the cache.
  RemoveStaleTempFiles(FCoversFile.FPath.empty() ? fs::path(".") : Utf8ToPath(FCoversFile.FPath),
                       FCoversFile.FFileName);
  // Everything is gathered before the file is replaced: the unread pixels
  // are in the file being replaced. A cover whose pixels cannot be read any
  // more is left out; the next fill makes it again.
  std::string bytes;
  // The offset of each kept cover's pixels in the new bytes. A record ends with its pixels, so the
  // offset is the length after appending minus GetSize().
  std::vector<int64_t> positions;
  TCoverList kept;
  std::vector<uint8_t> pixels;
  for (auto& cover : FCovers) {
    const uint8_t* data = nullptr;
    if (cover->FDataLoaded) {
      if (cover->FData.size() >= cover->GetSize())
        data = cover->FData.data(); // otherwise written as black
    } else {
      // One buffer is reused for every cover whose pixels are still in the old file.
      pixels.resize(cover->GetSize());
      if (!FSource || cover->FPosition < 0 ||
          !FSource->ReadAt(static_cast<uint64_t>(cover->FPosition), pixels.data(), pixels.size())) {
        Log().Error("TCoversFile.Save left out \"" + EscapeLineBreaks(cover->FName) +
                    "\": its pixels cannot be read");
        continue;
      }
      data = pixels.data();
    }
    TCoversFile::AppendRecord(bytes, *cover, data);
    positions.push_back(static_cast<int64_t>(bytes.size() - cover->GetSize()));
    kept.push_back(std::move(cover));
  }
  FCovers = std::move(kept);
  // The covers that were left out are gone, so the index and buckets must no longer point at them.
  Reindex();
  std::string error;
  // If the write fails, the old file and the old positions stay valid for the trimmed list, and
  // FModified stays true so a later Save tries again.
  if (!WriteFileAtomic(Utf8ToPath(name), bytes, &error)) {
    Log().Error("TCoversFile.Save cannot write \"" + EscapeLineBreaks(name) + "\": " + error);
    return false;
  }
  FModified = false;
  // From now on the pixels come from the new file.
  auto source = OpenCoverSource(name, &error);
  if (source) {
    FSource = std::move(source);
    // positions was filled in the same order as `kept`, so entry i belongs to FCovers[i].
    for (size_t i = 0; i < FCovers.size(); ++i) {
      TCover& cover = *FCovers[i];
      cover.FPosition = positions[i];
      cover.FDataLoaded = false;
      cover.FData.clear();
      cover.FData.shrink_to_fit();
    }
  } else {
    Log().Error("TCoversFile.Save cannot read back \"" + EscapeLineBreaks(name) + "\": " + error);
    // Cleared so that RememberRead never drops any of these pixels: once FSource is reset, they
    // could not be read again.
    FReadPixels.clear();
    for (auto& cover : FCovers)
      LoadPixels(*cover, false); // from the old file, still open: all are kept
    FSource.reset();
  }
  Log().Debug("TCoversFile.Save end");
  return true;
}

// A new cover keeps its pixels in memory (FDataLoaded defaults to true) until Save writes them and
// drops them.
bool TCovers::AddCover(std::unique_ptr<TCover> cover) {
  if (!cover || cover->FName.empty() || cover->FName.size() > UINT16_MAX ||
      !IsAcceptedDepth(cover->FBits) || CoverExists(cover->FName))
    return false;
  FByFoldedName.emplace(AsciiLower(cover->FName), cover.get()); // keeps an earlier one
  FCovers.push_back(std::move(cover));
  FModified = true;
  return true;
}

namespace {
// The first byte must match exactly; only the rest is compared ignoring ASCII case. So "A/x" and
// "a/x" differ here, while "a/X" and "a/x" are the same.
bool SameCoverName(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && a.front() == b.front() && EqualsIgnoreAsciiCase(a, b);
}
} // namespace

bool TCovers::CoverExists(std::string_view name) const {
  if (name.empty())
    return false;
  if (FOptimized) {
    // Hash sums the exact bytes, so only names whose byte sums fall in the same bucket are
    // compared.
    const auto& bucket = FOptimizedCovers[Hash(name)];
    return std::any_of(bucket.begin(), bucket.end(),
                       [&](const TCover* c) { return SameCoverName(c->FName, name); });
  }
  // The index answers at once; a walk of the whole list for every song made
  // a refresh of ten thousand covers take a hundred million comparisons.
  const auto found = FByFoldedName.find(AsciiLower(name));
  if (found == FByFoldedName.end())
    return false;
  if (SameCoverName(found->second->FName, name))
    return true;
  // Only the first spelling is indexed: one whose first byte differs in case
  // from the one asked for may hide another that matches.
  return std::any_of(FCovers.begin(), FCovers.end(),
                     [&](const auto& c) { return SameCoverName(c->FName, name); });
}

// Unlike CoverExists, this lookup ignores case in every byte, including the first, because it goes
// only through the lower-cased index.
const TCover* TCovers::GetCover(std::string_view name) {
  // The index holds the first cover of every spelling, as a walk of the list
  // would find it, without walking thousands of paths per lookup.
  auto found = FByFoldedName.find(AsciiLower(name));
  if (found == FByFoldedName.end())
    return nullptr;
  TCover* cover = found->second;
  return LoadPixels(*cover) ? cover : nullptr;
}

// The byte sum modulo 256, for example "ab" gives 97 + 98 = 195.
uint8_t TCovers::Hash(std::string_view name) {
  unsigned sum = 0;
  for (char c : name)
    sum += static_cast<unsigned char>(c);
  return static_cast<uint8_t>(sum & 0xFF);
}

void TCovers::OptimizeList() {
  Benchmark().Start("TCovers.Optimize");
  for (auto& bucket : FOptimizedCovers)
    bucket.clear();
  for (const auto& cover : FCovers)
    FOptimizedCovers[Hash(cover->FName)].push_back(cover.get());
  FOptimized = true;
  Benchmark().Stop("TCovers.Optimize");
}

// ---------------------------------------------------------------- TCategoryCovers

void TCategoryCovers::SetPath(const std::string& folder) {
  // With an empty path, Load and LoadFromFiles find nothing and GetCover returns bare relative
  // names.
  FPath = folder.empty() ? std::string() : WithTrailingDelimiter(folder);
}

// For each kind, the files are read before the ini entries, and kinds are read in kKinds order.
// GetCover returns the first match in that order.
void TCategoryCovers::Load() {
  std::optional<TIniFile> ini;
  if (!FPath.empty())
    // "#" is the digit category here, so only ";" starts a comment.
    ini = TIniFile::Load(Utf8ToPath(FPath + "covers.ini"), nullptr, TIniFile::kMaxFileBytes,
                         TFollowLinks::Yes, TIniComments::SemicolonOnly);
  for (const char* kind : kKinds) {
    LoadFromFiles(kind);
    if (ini)
      LoadFromIni(kind, *ini);
  }
}

void TCategoryCovers::LoadFromFiles(const std::string& kind) {
  if (FPath.empty())
    return;
  for (const auto& entry : ListFolder(Utf8ToPath(FPath + kind), "*.jpg", TListFilter::FilesOnly)) {
    std::string lowered = AsciiLower(entry.Name);
    if (FLogEnabled)
      Log().Debug("TCategoryCovers.LoadFromFiles Found: \"" + EscapeLineBreaks(lowered) + "\"");
    // The name is matched without case, but the file is opened by its real
    // name: Linux file names are case-sensitive.
    FCovers.push_back({lowered.substr(0, lowered.size() - 4), kind + "/" + entry.Name});
  }
}

void TCategoryCovers::LoadFromIni(const std::string& kind, const TIniFile& ini) {
  fs::path folder = Utf8ToPath(FPath);
  for (const std::string& key : ini.Keys(kind)) {
    if (FLogEnabled)
      Log().Debug("TCategoryCovers.LoadFromIni Importing: \"" + EscapeLineBreaks(key) + "\"");
    // An empty value gives the kind's folder itself ("artist/") as the picture path.
    std::string value(Trim(ini.ReadString(kind, key, "")));
    if (value.empty()) {
      FCovers.push_back({key, kind + "/"});
      continue;
    }
    // The value names a file inside the covers folder and nowhere else.
    bool absolute =
        value.front() == '/' || value.front() == '\\' || (value.size() > 1 && value[1] == ':');
    std::string relative = kind + "/" + value;
    std::optional<fs::path> found;
    if (!absolute) {
      // A path that ResolveInside cannot place inside the folder is tried with JoinInside; when
      // both give nothing, the entry is refused.
      found = ResolveInside(folder, relative);
      if (!found)
        found = JoinInside(folder, relative);
    }
    if (!found) {
      Log().Error("TCategoryCovers.LoadFromIni refused \"" + EscapeLineBreaks(value) + "\" for \"" +
                  EscapeLineBreaks(key) + "\": outside the covers folder");
      continue;
    }
    // Stored relative to the covers folder, so GetCover can prefix FPath.
    FCovers.push_back({key, PathToUtf8(found->lexically_relative(folder))});
  }
}

// A linear walk that lower-cases each stored name on every call; ini keys are stored as written,
// which is why they are lower-cased here.
std::string TCategoryCovers::GetCover(std::string_view name) const {
  std::string lowered = AsciiLower(name);
  for (const auto& cover : FCovers)
    if (AsciiLower(cover.Name) == lowered)
      return FPath + cover.Cover;
  if (FLogEnabled)
    Log().Debug("TCategoryCovers.GetCover Missing \"" + EscapeLineBreaks(lowered) + "\"");
  return {};
}

} // namespace vx
