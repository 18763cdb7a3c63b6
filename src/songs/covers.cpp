#include "songs/covers.h"

#include "config/inifile.h"
#include "core/files.h"
#include "core/log.h"
#include "core/path.h"
#include "core/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace vx {

// ---------------------------------------------------------------- TCover

uint64_t TCover::GetSize() const {
  return uint64_t{FWidth} * FHeight * static_cast<uint64_t>(std::max(FBits, 0) / 8);
}

std::unique_ptr<TCover> TCover::FromPixels(std::string name, uint16_t width, uint16_t height,
                                           int32_t bits, const uint8_t* pixels, size_t size) {
  auto cover = std::make_unique<TCover>();
  cover->FName = std::move(name);
  cover->FWidth = width;
  cover->FHeight = height;
  cover->FBits = bits;
  cover->FData.assign(cover->GetSize(), 0);
  if (pixels)
    std::memcpy(cover->FData.data(), pixels, std::min<uint64_t>(size, cover->GetSize()));
  return cover;
}

// ---------------------------------------------------------------- TCoversFile

namespace {
bool IsAcceptedDepth(int32_t bits) { return bits == 24 || bits == 32; }

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void AppendU16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

// Reads one record from `file` at `position`; nothing when it is damaged.
// Every size is checked against what is left of the file before anything
// is allocated, so a hostile length field cannot ask for gigabytes.
std::unique_ptr<TCover> ReadRecord(std::FILE* file, uint64_t& position, uint64_t fileSize,
                                   std::string& why) {
  uint8_t head[TCoversFile::kRecordHeaderBytes];
  if (fileSize - position < sizeof head || std::fread(head, 1, sizeof head, file) != sizeof head) {
    why = "record header cut short";
    return nullptr;
  }
  position += sizeof head;
  auto cover = std::make_unique<TCover>();
  cover->FWidth = ReadU16(head);
  cover->FHeight = ReadU16(head + 2);
  cover->FBits = head[4];
  uint16_t nameLength = ReadU16(head + 5);
  if (!IsAcceptedDepth(cover->FBits)) {
    why = "unsupported bit depth " + std::to_string(cover->FBits);
    return nullptr;
  }
  if (fileSize - position < nameLength + cover->GetSize()) {
    why = "record longer than the file";
    return nullptr;
  }
  cover->FName.resize(nameLength);
  if (std::fread(cover->FName.data(), 1, nameLength, file) != nameLength) {
    why = "read error";
    return nullptr;
  }
  position += nameLength;
  cover->FPosition = static_cast<int32_t>(std::min<uint64_t>(position, INT32_MAX));
  cover->FData.resize(cover->GetSize());
  if (std::fread(cover->FData.data(), 1, cover->FData.size(), file) != cover->FData.size()) {
    why = "read error";
    return nullptr;
  }
  position += cover->FData.size();
  return cover;
}

std::optional<TCoverList> ReadAll(std::FILE* file, uint64_t fileSize, std::string& why) {
  TCoverList covers;
  uint64_t position = 0;
  while (position < fileSize) {
    auto cover = ReadRecord(file, position, fileSize, why);
    if (!cover)
      return std::nullopt;
    covers.push_back(std::move(cover));
  }
  return covers;
}
} // namespace

std::string TCoversFile::FullName() const {
  if (FPath.empty())
    return FFileName;
  return WithTrailingDelimiter(FPath) + FFileName;
}

std::optional<TCoverList> TCoversFile::LoadList() const {
  Log().Info("TCoversFile.LoadList");
  std::string name = FullName();
  std::error_code ec;
  if (!fs::exists(Utf8ToPath(name), ec))
    return TCoverList{};
  std::FILE* file = std::fopen(name.c_str(), "rb");
  struct stat info {};
  if (!file || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    Log().Error("TCoversFile.LoadList cannot read \"" + EscapeLineBreaks(name) + "\"");
    if (file)
      std::fclose(file);
    return std::nullopt;
  }
  std::string why;
  auto covers = ReadAll(file, static_cast<uint64_t>(info.st_size), why);
  std::fclose(file);
  if (!covers) {
    Log().Error("TCoversFile.LoadList damaged \"" + EscapeLineBreaks(name) + "\": " + why);
    return std::nullopt;
  }
  Log().Debug("TCoversFile.LoadList cover count = " + std::to_string(covers->size()));
  return covers;
}

std::optional<TCoverList> TCoversFile::Parse(std::string_view bytes) {
  // Through a memory stream, so tests and fuzzing run the file reader itself.
  if (bytes.empty())
    return TCoverList{};
  std::FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (!file)
    return std::nullopt;
  std::string why;
  auto covers = ReadAll(file, bytes.size(), why);
  std::fclose(file);
  return covers;
}

std::string TCoversFile::Serialize(const TCoverList& covers) {
  std::string out;
  for (const auto& cover : covers) {
    uint64_t size = cover->GetSize();
    AppendU16(out, cover->FWidth);
    AppendU16(out, cover->FHeight);
    out.push_back(static_cast<char>(cover->FBits & 0xFF));
    AppendU16(out, static_cast<uint16_t>(cover->FName.size()));
    out += cover->FName;
    size_t have = static_cast<size_t>(std::min<uint64_t>(cover->FData.size(), size));
    // A cover whose pixels are missing is written as black.
    if (have < size)
      out.append(size, '\0');
    else
      out.append(reinterpret_cast<const char*>(cover->FData.data()), have);
  }
  return out;
}

bool TCoversFile::Save(const TCoverList& covers) const {
  Log().Info("TCoversFile.Save len=" + std::to_string(covers.size()));
  std::string error;
  if (!WriteFileAtomic(Utf8ToPath(FullName()), Serialize(covers), &error)) {
    Log().Error("TCoversFile.Save cannot write \"" + EscapeLineBreaks(FullName()) + "\": " + error);
    return false;
  }
  Log().Debug("TCoversFile.Save end");
  return true;
}

// ---------------------------------------------------------------- TCovers

TCovers::TCovers() { Log().Info("TCovers.Create"); }

bool TCovers::LoadList() {
  FOptimized = false;
  for (auto& bucket : FOptimizedCovers)
    bucket.clear(); // they point into the list about to be replaced
  FCovers.clear();
  FByFoldedName.clear();
  auto covers = FCoversFile.LoadList();
  if (!covers) {
    // Carry on with an empty cache; the next save replaces the damaged file.
    FModified = true;
    return false;
  }
  FCovers = std::move(*covers);
  for (const auto& cover : FCovers)
    FByFoldedName.emplace(AsciiLower(cover->FName), cover.get());
  FModified = false;
  return true;
}

bool TCovers::Save() {
  std::error_code ec;
  if (!FModified && fs::exists(Utf8ToPath(FCoversFile.FullName()), ec))
    return true;
  if (!FCoversFile.Save(FCovers))
    return false;
  FModified = false;
  return true;
}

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
bool SameCoverName(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && a.front() == b.front() && EqualsIgnoreAsciiCase(a, b);
}
} // namespace

bool TCovers::CoverExists(std::string_view name) const {
  if (name.empty())
    return false;
  if (FOptimized) {
    const auto& bucket = FOptimizedCovers[Hash(name)];
    return std::any_of(bucket.begin(), bucket.end(),
                       [&](const TCover* c) { return SameCoverName(c->FName, name); });
  }
  return std::any_of(FCovers.begin(), FCovers.end(),
                     [&](const auto& c) { return SameCoverName(c->FName, name); });
}

const TCover* TCovers::GetCover(std::string_view name) const {
  // The index holds the first cover of every spelling, as a walk of the list
  // would find it, without walking thousands of paths per lookup.
  auto found = FByFoldedName.find(AsciiLower(name));
  return found == FByFoldedName.end() ? nullptr : found->second;
}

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
  FPath = folder.empty() ? std::string() : WithTrailingDelimiter(folder);
}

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
      found = ResolveInside(folder, relative);
      if (!found)
        found = JoinInside(folder, relative);
    }
    if (!found) {
      Log().Error("TCategoryCovers.LoadFromIni refused \"" + EscapeLineBreaks(value) + "\" for \"" +
                  EscapeLineBreaks(key) + "\": outside the covers folder");
      continue;
    }
    FCovers.push_back({key, PathToUtf8(found->lexically_relative(folder))});
  }
}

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
