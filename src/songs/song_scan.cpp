// The folder scan of TSongs, with its index of the song headers.
#include "songs/songs.h"

#include "core/files.h"
#include "core/log.h"
#include "core/text.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <sys/stat.h>

namespace vx {

double TSongs::LoadingProgress(int32_t count) { return std::tanh(count / 3000.0); }

namespace {
bool IsSongFileName(const std::string& name) { return EndsWithIgnoreAsciiCase(name, ".txt"); }

bool FoldedLess(const std::string& a, const std::string& b) {
  int folded = CompareIgnoreAsciiCase(a, b);
  return folded != 0 ? folded < 0 : a < b;
}

void LogSkipped(const std::string& path, const std::string& why) {
  Log().Error("TSongs.LoadSongsFromDir skipped \"" + EscapeLineBreaks(path) + "\": " + why);
}

// Size and modification time (nanoseconds) of a file or folder; false when
// it is gone.
bool StampOf(const std::string& path, uint64_t& size, int64_t& mtime) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return false;
  size = uint64_t(info.st_size);
  mtime = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// True when `target` is `folder` itself or one of its ancestors (both real paths).
bool IsSameOrAncestor(const std::string& target, const std::string& folder) {
  if (target == "/" || target == folder)
    return true;
  return folder.size() > target.size() && folder.compare(0, target.size(), target) == 0 &&
         folder[target.size()] == '/';
}
} // namespace

// What one folder holds for the scan, in scan order.
struct TSongs::TListing {
  std::vector<std::string> Files;
  std::vector<std::pair<std::string, bool>> Folders; // name, reached through a link
  // Nothing in it is a link and nothing had to be skipped: the listing can
  // be kept in the index and stands for the folder while its time holds.
  bool Keepable = true;
};

void TSongs::LoadSongsFromDir(const std::string& dir) {
  std::string folder = dir;
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  std::error_code ec;
  fs::path real = fs::canonical(Utf8ToPath(folder), ec);
  if (ec)
    return; // a folder that cannot be listed contributes nothing
  FLinkTargets.clear();
  FLinkTargets.insert(PathToUtf8(real));
  FRootPrefix = folder + "/";
  FLastScan = {};
  OpenIndex(PathToUtf8(real));
  ScanFolder(folder, PathToUtf8(real));
  CloseIndex();
}

void TSongs::LoadSongsFromDirs(const std::vector<std::string>& dirs) {
  const std::string indexFile = FIndexFile;
  for (size_t i = 0; i < dirs.size(); ++i) {
    FIndexFile = i == 0 ? indexFile : std::string();
    LoadSongsFromDir(dirs[i]);
  }
  FIndexFile = indexFile;
}

void TSongs::OpenIndex(const std::string& realRoot) {
  FIndexing = !FIndexFile.empty();
  FIndexDirty = false;
  FOldIndex.Clear();
  FNewIndex.Clear();
  if (!FIndexing)
    return;
  FOldIndex.Load(FIndexFile);
  if (FOldIndex.Root != realRoot) {
    // Made for another song folder (or none at all): of no use here.
    FOldIndex.Clear();
    FIndexDirty = true;
  }
  FNewIndex.Root = realRoot;
  FNewIndex.ScanTime = NowNs();
}

void TSongs::CloseIndex() {
  if (!FIndexing)
    return;
  for (const TSongIndexEntry& entry : FOldIndex.Entries())
    if (!FNewIndex.Contains(entry.Name))
      ++FLastScan.Dropped;
  // A folder gone is a change too.
  if (FLastScan.Dropped > 0 || FOldIndex.Folders().size() != FNewIndex.Folders().size())
    FIndexDirty = true;
  if (FIndexDirty)
    FNewIndex.Save(FIndexFile);
  Log().Info("TSongs.LoadSongsFromDir: " + std::to_string(GetCount()) + " songs, " +
             std::to_string(FLastScan.FromIndex) + " files from the index, " +
             std::to_string(FLastScan.Read) + " read, " + std::to_string(FLastScan.Dropped) +
             " gone, " + std::to_string(FLastScan.FoldersListed) + " folders listed");
  FOldIndex.Clear();
  FNewIndex.Clear();
  FIndexing = false;
}

TSongs::TListing TSongs::ListFolder(const std::string& folder) {
  TListing listing;
  std::error_code ec;
  for (fs::directory_iterator it(Utf8ToPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = PathToUtf8(it->path().filename());
    if (name.empty() || name.front() == '.')
      continue; // hidden
    std::error_code entryError;
    if (it->is_symlink(entryError))
      listing.Keepable = false;
    bool isFolder = it->is_directory(entryError);
    if (entryError) {
      if (IsSongFileName(name)) {
        LogSkipped(folder + "/" + name, entryError.message()); // a dangling link, say
        listing.Keepable = false;
      }
      continue;
    }
    if (!isFolder && IsSongFileName(name) && !it->is_regular_file(entryError)) {
      // Reading a fifo or a device would block the scan.
      LogSkipped(folder + "/" + name, "not a regular file");
      listing.Keepable = false;
      continue;
    }
    if (isFolder)
      listing.Folders.emplace_back(std::move(name), it->is_symlink(entryError));
    else if (IsSongFileName(name))
      listing.Files.push_back(std::move(name));
  }
  if (ec) {
    Log().Error("TSongs.LoadSongsFromDir cannot list \"" + EscapeLineBreaks(folder) +
                "\": " + ec.message());
    listing.Keepable = false;
  }
  std::sort(listing.Files.begin(), listing.Files.end(), FoldedLess);
  std::sort(listing.Folders.begin(), listing.Folders.end(),
            [](const auto& a, const auto& b) { return FoldedLess(a.first, b.first); });
  return listing;
}

// The listing of a folder: from the index while the folder's time holds,
// otherwise read (and kept for the next scan when it can be).
TSongs::TListing TSongs::FolderListing(const std::string& folder, bool& fromIndex) {
  fromIndex = false;
  // The song folder itself is named "" in the index.
  const std::string name =
      folder.size() >= FRootPrefix.size() ? folder.substr(FRootPrefix.size()) : std::string();
  uint64_t size = 0;
  int64_t mtime = 0;
  // The time is taken before the folder is listed: a change made meanwhile
  // shows at the next scan.
  const bool stamped =
      FIndexing && (name.empty() || TSongIndex::IsSafeName(name)) && StampOf(folder, size, mtime);
  if (stamped)
    if (const TSongIndexFolder* known = FOldIndex.FindFolder(name, mtime)) {
      TListing listing;
      listing.Files = known->Files;
      for (const std::string& child : known->Folders)
        listing.Folders.emplace_back(child, false);
      FNewIndex.AddFolder(*known);
      fromIndex = true;
      return listing;
    }
  ++FLastScan.FoldersListed;
  TListing listing = ListFolder(folder);
  if (stamped && listing.Keepable) {
    TSongIndexFolder kept{name, mtime, listing.Files, {}};
    for (const auto& child : listing.Folders)
      kept.Folders.push_back(child.first);
    FNewIndex.AddFolder(std::move(kept));
    FIndexDirty = true;
  }
  return listing;
}

// `realFolder` is the folder's path with every link resolved. Only a folder
// reached through a symbolic link can lead back up the tree, so only those
// are resolved (one call per link rather than one per folder).
void TSongs::ScanFolder(const std::string& folder, const std::string& realFolder) {
  bool unchanged = false;
  const TListing listing = FolderListing(folder, unchanged);
  for (const auto& name : listing.Files)
    LoadSongFile(folder + "/" + name, unchanged);
  for (const auto& [name, isLink] : listing.Folders) {
    std::string child = folder + "/" + name;
    if (!isLink) {
      ScanFolder(child, realFolder + (realFolder == "/" ? "" : "/") + name);
      continue;
    }
    std::error_code linkError;
    std::string target = PathToUtf8(fs::canonical(Utf8ToPath(child), linkError));
    if (linkError)
      LogSkipped(child, linkError.message());
    else if (IsSameOrAncestor(target, realFolder))
      LogSkipped(child, "link back up the tree (a loop)");
    else if (!FLinkTargets.insert(target).second)
      LogSkipped(child, "folder already scanned through another link");
    else
      ScanFolder(child, target);
  }
}

void TSongs::AddSong(std::unique_ptr<TSong> song) {
  // A stable identity so the browser can find a song again after re-sorting.
  song->Header2.LoadID = GetCount() + 1;
  Songs.push_back(std::move(song));
  if (FProgress && GetCount() % kProgressStep == 0)
    FProgress(GetCount());
}

bool TSongs::LoadFromIndex(const std::string& fileName, const std::string& name, uint64_t size,
                           int64_t mtime, bool folderUnchanged) {
  const TSongIndexEntry* entry = FOldIndex.Find(name, size, mtime);
  if (!entry)
    return false;
  ++FLastScan.FromIndex;
  FNewIndex.Add(*entry);
  if (!entry->IsSong)
    return true;
  auto song = std::make_unique<TSong>();
  // A cover named by a plain file name lies in the song's own folder: while
  // nothing there was added, removed or renamed (and nothing there is a
  // link), it is there exactly when it was last time.
  if (folderUnchanged && IsPlainFileName(entry->Header.Cover))
    song->LoadFromHeader(fileName, entry->Header, entry->CoverExists);
  else
    song->LoadFromHeader(fileName, entry->Header);
  if (song->Header2.CoverExists != entry->CoverExists) {
    TSongIndexEntry changed = *entry;
    changed.CoverExists = song->Header2.CoverExists;
    FNewIndex.Add(std::move(changed));
    FIndexDirty = true;
  }
  AddSong(std::move(song));
  return true;
}

void TSongs::LoadSongFile(const std::string& fileName, bool folderUnchanged) {
  uint64_t size = 0;
  int64_t mtime = 0;
  // A name the index could not take back (a control character, say) is
  // simply read every time.
  const std::string name = FIndexing && fileName.starts_with(FRootPrefix)
                               ? fileName.substr(FRootPrefix.size())
                               : std::string();
  // The time is taken before the file is read: a change made while it is
  // read then shows at the next scan.
  const bool stamped = TSongIndex::IsSafeName(name) && StampOf(fileName, size, mtime);
  if (stamped && LoadFromIndex(fileName, name, size, mtime, folderUnchanged))
    return;
  // A file that vanished since the listing fails to read; the song logs it.
  auto song = std::make_unique<TSong>();
  bool readable = false;
  const bool isSong = song->LoadFromFileHeaderOnly(fileName, &readable);
  ++FLastScan.Read;
  if (stamped && readable) {
    // Files that are no songs are kept too, so they are not read at every start.
    FNewIndex.Add({name, size, mtime, isSong, isSong && song->Header2.CoverExists,
                   isSong ? song->Header : TSongHeader{}});
    FIndexDirty = true;
  }
  if (isSong)
    AddSong(std::move(song)); // no artist or title: skipped (read errors are logged by the song)
}

} // namespace vx
