#include "songs/songs.h"

#include "config/language.h"
#include "config/options.h"
#include "core/files.h"
#include "core/log.h"
#include "core/singletons.h"
#include "core/text.h"
#include "songs/collation.h"
#include "songs/covers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include <sys/stat.h>

namespace vx {

// ---------------------------------------------------------------- scanning

double TSongs::LoadingProgress(int32_t count) { return std::tanh(count / 3000.0); }

namespace {
bool IsSongFileName(const std::string& name) { return EndsWithIgnoreAsciiCase(name, ".txt"); }

void SortByFoldedName(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int folded = CompareIgnoreAsciiCase(a, b);
    return folded != 0 ? folded < 0 : a < b;
  });
}

void LogSkipped(const std::string& path, const std::string& why) {
  Log().Error("TSongs.LoadSongsFromDir skipped \"" + EscapeLineBreaks(path) + "\": " + why);
}
} // namespace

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
}

void TSongs::CloseIndex() {
  if (!FIndexing)
    return;
  for (const TSongIndexEntry& entry : FOldIndex.Entries())
    if (!FNewIndex.Contains(entry.Name))
      ++FLastScan.Dropped;
  if (FLastScan.Dropped > 0)
    FIndexDirty = true;
  if (FIndexDirty)
    FNewIndex.Save(FIndexFile);
  Log().Info("TSongs.LoadSongsFromDir: " + std::to_string(GetCount()) + " songs, " +
             std::to_string(FLastScan.FromIndex) + " files from the index, " +
             std::to_string(FLastScan.Read) + " read, " + std::to_string(FLastScan.Dropped) +
             " gone");
  FOldIndex.Clear();
  FNewIndex.Clear();
  FIndexing = false;
}

namespace {
// True when `target` is `folder` itself or one of its ancestors (both real paths).
bool IsSameOrAncestor(const std::string& target, const std::string& folder) {
  if (target == "/" || target == folder)
    return true;
  return folder.size() > target.size() && folder.compare(0, target.size(), target) == 0 &&
         folder[target.size()] == '/';
}
} // namespace

// `realFolder` is the folder's path with every link resolved. Only a folder
// reached through a symbolic link can lead back up the tree, so only those
// are resolved (one call per link rather than one per folder).
void TSongs::ScanFolder(const std::string& folder, const std::string& realFolder) {
  std::vector<std::string> files;
  std::vector<std::pair<std::string, bool>> folders; // name, reached through a link
  std::error_code ec;
  for (fs::directory_iterator it(Utf8ToPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = PathToUtf8(it->path().filename());
    if (name.empty() || name.front() == '.')
      continue; // hidden
    std::error_code entryError;
    bool isFolder = it->is_directory(entryError);
    if (entryError) {
      if (IsSongFileName(name))
        LogSkipped(folder + "/" + name, entryError.message()); // a dangling link, say
      continue;
    }
    if (!isFolder && IsSongFileName(name) && !it->is_regular_file(entryError)) {
      // Reading a fifo or a device would block the scan.
      LogSkipped(folder + "/" + name, "not a regular file");
      continue;
    }
    if (isFolder)
      folders.emplace_back(std::move(name), it->is_symlink(entryError));
    else if (IsSongFileName(name))
      files.push_back(std::move(name));
  }
  if (ec)
    Log().Error("TSongs.LoadSongsFromDir cannot list \"" + EscapeLineBreaks(folder) +
                "\": " + ec.message());
  SortByFoldedName(files);
  std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
    int folded = CompareIgnoreAsciiCase(a.first, b.first);
    return folded != 0 ? folded < 0 : a.first < b.first;
  });
  for (const auto& name : files)
    LoadSongFile(folder + "/" + name);
  for (const auto& [name, isLink] : folders) {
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

namespace {
// Size and modification time (nanoseconds) of a file; false when it is gone.
bool StampOf(const std::string& fileName, uint64_t& size, int64_t& mtime) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0)
    return false;
  size = uint64_t(info.st_size);
  mtime = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}
} // namespace

void TSongs::AddSong(std::unique_ptr<TSong> song) {
  // A stable identity so the browser can find a song again after re-sorting.
  song->Header2.LoadID = GetCount() + 1;
  Songs.push_back(std::move(song));
  if (FProgress && GetCount() % kProgressStep == 0)
    FProgress(GetCount());
}

bool TSongs::LoadFromIndex(const std::string& fileName, const std::string& name, uint64_t size,
                           int64_t mtime) {
  const TSongIndexEntry* entry = FOldIndex.Find(name, size, mtime);
  if (!entry)
    return false;
  ++FLastScan.FromIndex;
  if (entry->IsSong) {
    auto song = std::make_unique<TSong>();
    song->LoadFromHeader(fileName, entry->Header);
    AddSong(std::move(song));
  }
  FNewIndex.Add(*entry);
  return true;
}

void TSongs::LoadSongFile(const std::string& fileName) {
  uint64_t size = 0;
  int64_t mtime = 0;
  // The time is taken before the file is read: a change made while it is
  // read then shows at the next scan.
  // A name the index could not take back (a control character, say) is
  // simply read every time.
  const std::string name = FIndexing && fileName.starts_with(FRootPrefix)
                               ? fileName.substr(FRootPrefix.size())
                               : std::string();
  const bool stamped = TSongIndex::IsSafeName(name) && StampOf(fileName, size, mtime);
  if (stamped && LoadFromIndex(fileName, name, size, mtime))
    return;
  // A file that vanished since the listing fails to read; the song logs it.
  auto song = std::make_unique<TSong>();
  bool readable = false;
  const bool isSong = song->LoadFromFileHeaderOnly(fileName, &readable);
  ++FLastScan.Read;
  if (stamped && readable) {
    // Files that are no songs are kept too, so they are not read at every start.
    FNewIndex.Add({name, size, mtime, isSong, isSong ? song->Header : TSongHeader{}});
    FIndexDirty = true;
  }
  if (isSong)
    AddSong(std::move(song)); // no artist or title: skipped (read errors are logged by the song)
}

// ---------------------------------------------------------------- sorting

namespace {
using TSongList = std::vector<std::unique_ptr<TSong>>;

int64_t InitialBucket(char32_t upper) {
  // Polish letters sort directly after their base letter.
  switch (upper) {
  case U'\u0104': return 4 * int64_t{'A'} + 1; // A ogonek
  case U'\u0106': return 4 * int64_t{'C'} + 1; // C acute
  case U'\u0118': return 4 * int64_t{'E'} + 1; // E ogonek
  case U'\u0141': return 4 * int64_t{'L'} + 1; // L stroke
  case U'\u0143': return 4 * int64_t{'N'} + 1; // N acute
  case U'\u00D3': return 4 * int64_t{'O'} + 1; // O acute
  case U'\u015A': return 4 * int64_t{'S'} + 1; // S acute
  case U'\u017B': return 4 * int64_t{'Z'} + 1; // Z dot
  case U'\u0179': return 4 * int64_t{'Z'} + 2; // Z acute
  default: return 4 * int64_t{upper};
  }
}

std::string SecondChar(std::string_view text) {
  size_t pos = 0;
  if (pos < text.size())
    NextCodePoint(text, pos);
  size_t start = pos;
  if (pos < text.size())
    NextCodePoint(text, pos);
  return std::string(text.substr(start, pos - start));
}

struct TSortItem {
  int64_t Group = 0;
  int32_t Half = 0;
  std::string Key;
  TSong* Song = nullptr;
};

void ApplyOrder(TSongList& songs, std::vector<TSortItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const TSortItem& a, const TSortItem& b) {
    if (a.Group != b.Group)
      return a.Group < b.Group;
    if (a.Half != b.Half)
      return a.Half < b.Half;
    return a.Key < b.Key;
  });
  std::unordered_map<TSong*, std::unique_ptr<TSong>> owners;
  owners.reserve(songs.size());
  for (auto& song : songs)
    owners.emplace(song.get(), std::move(song));
  for (size_t i = 0; i < items.size(); ++i)
    songs[i] = std::move(owners[items[i].Song]);
}

// Initial buckets, then the field in text order; a crowded artist bucket is
// first split at the second letter "N".
void SortByInitial(TSongList& songs, std::string TSongHeader::*field, bool splitCrowded) {
  const TTextCollator& collator = SongCollator();
  std::vector<TSortItem> items(songs.size());
  std::unordered_map<int64_t, int32_t> bucketSizes;
  for (size_t i = 0; i < songs.size(); ++i) {
    const std::string& text = songs[i]->Header.*field;
    items[i].Group = InitialBucket(FirstCharUpper(text));
    items[i].Key = collator.SortKey(text);
    items[i].Song = songs[i].get();
    ++bucketSizes[items[i].Group];
  }
  if (splitCrowded)
    for (auto& item : items)
      if (bucketSizes[item.Group] > 50)
        item.Half = collator.Compare(SecondChar(item.Song->Header.*field), "N") < 0 ? 0 : 1;
  ApplyOrder(songs, items);
}

// Groups of equal values (compared exactly), the groups in text order.
void SortGrouped(TSongList& songs, const std::function<const std::string&(const TSong&)>& field) {
  const TTextCollator& collator = SongCollator();
  std::unordered_map<std::string, int64_t> groupOf;
  std::vector<std::string> values;
  std::vector<TSortItem> items(songs.size());
  for (size_t i = 0; i < songs.size(); ++i) {
    const std::string& value = field(*songs[i]);
    auto [it, added] = groupOf.emplace(value, static_cast<int64_t>(values.size()));
    if (added)
      values.push_back(value);
    items[i].Group = it->second;
    items[i].Song = songs[i].get();
  }
  std::vector<std::string> keys(values.size());
  for (size_t g = 0; g < values.size(); ++g)
    keys[g] = collator.SortKey(values[g]);
  std::vector<int64_t> byKey(values.size());
  std::iota(byKey.begin(), byKey.end(), 0);
  std::stable_sort(byKey.begin(), byKey.end(),
                   [&](int64_t a, int64_t b) { return keys[a] < keys[b]; });
  std::vector<int64_t> rank(values.size());
  for (size_t r = 0; r < byKey.size(); ++r)
    rank[byKey[r]] = static_cast<int64_t>(r);
  for (auto& item : items)
    item.Group = rank[item.Group];
  ApplyOrder(songs, items);
}
} // namespace

void TSongs::Sort(int32_t order) {
  switch (order) {
  case sArtist: SortByInitial(Songs, &TSongHeader::Artist, true); break;
  case sTitle: SortByInitial(Songs, &TSongHeader::Title, false); break;
  case sEdition:
    SortGrouped(Songs, [](const TSong& s) -> const std::string& { return s.Header.Edition; });
    break;
  case sGenre:
    SortGrouped(Songs, [](const TSong& s) -> const std::string& { return s.Header.Genre; });
    break;
  case sLanguage:
    SortGrouped(Songs, [](const TSong& s) -> const std::string& { return s.Header.Language; });
    break;
  case sFolder:
    SortGrouped(Songs, [](const TSong& s) -> const std::string& { return s.Header2.Folder; });
    break;
  default: break;
  }
}

// ---------------------------------------------------------------- categories

namespace {
struct TCategoryKey {
  std::string Key;       // songs with equal keys share a category
  std::string Name;      // shown on the category entry
  std::string CoverName; // asked of the category covers
};

TCategoryKey InitialCategory(const std::string& text) {
  std::string initial;
  if (char32_t first = FirstCharUpper(text))
    AppendUtf8(initial, first);
  if (initial.size() == 1 && initial[0] >= '0' && initial[0] <= '9')
    return {"#", "0-9", "#"};
  return {initial, initial, initial};
}

TCategoryKey CategoryOf(const TSong& song, int32_t order) {
  switch (order) {
  case sTitle: return InitialCategory(song.Header.Title);
  case sFolder: return {song.Header2.Folder, song.Header2.Folder, song.Header2.Folder};
  case sLanguage: return {song.Header.Language, song.Header.Language, song.Header.Language};
  case sEdition: return {song.Header.Edition, song.Header.Edition, song.Header.Edition};
  case sGenre: return {UnicodeLower(song.Header.Genre), song.Header.Genre, song.Header.Genre};
  default: return InitialCategory(song.Header.Artist);
  }
}

std::string SongsText(int32_t count) {
  std::string songs = Language ? Language->Translate("SING_SONGS") : "SING_SONGS";
  return "( " + std::to_string(count) + " " + songs + " )";
}
} // namespace

TSong* TCatSongs::Entry(int32_t index) const {
  if (index < 0 || index >= GetSongCount())
    return nullptr;
  return FSongs[index];
}

uint64_t TCatSongs::NextRevision() {
  static std::atomic<uint64_t> clock{0};
  return ++clock;
}

void TCatSongs::ClearSongs() {
  FSongs.clear();
  FCategories.clear();
  Selected = 0;
  Changed();
}

TSong* TCatSongs::AddCategory(int32_t index, const std::string& name, const std::string& cover) {
  auto category = std::make_unique<TSong>();
  category->Header.Artist = name;
  category->Header.Title = SongsText(0);
  category->Main = true;
  category->OrderTyp = 0;
  category->ParentCatNum = index;
  category->Visible = true;
  category->Number = GetSongCount();
  if (CategoryCovers) {
    std::string file = CategoryCovers->GetCover(cover);
    if (!file.empty()) {
      fs::path path = Utf8ToPath(file);
      category->Header.Cover = PathToUtf8(path.filename());
      category->Header2.Dir = PathToUtf8(path.parent_path());
      category->Header2.CoverExists = true;
    }
  }
  TSong* entry = category.get();
  FCategories.push_back(std::move(category));
  FSongs.push_back(entry);
  return entry;
}

void TCatSongs::Rebuild(TSongs& songs) {
  Log().Info("TCatSongs.Rebuild begin len=" + std::to_string(songs.GetCount()));
  FCatNumShow = -1;
  switch (FSortOrder) {
  case sEdition:
  case sGenre:
  case sLanguage:
  case sFolder:
    songs.Sort(sArtist);
    songs.Sort(FSortOrder);
    break;
  case sTitle: songs.Sort(sTitle); break;
  default: songs.Sort(sArtist); break;
  }
  ClearSongs();
  int32_t categoryIndex = -1;
  int32_t counter = 0;
  TSong* category = nullptr;
  std::string previousKey;
  for (auto& owned : songs.Songs) {
    TSong* song = owned.get();
    if (FUseTabs) {
      TCategoryKey key = CategoryOf(*song, FSortOrder);
      // The first song always opens a category, whatever its key.
      if (!category || key.Key != previousKey) {
        ++categoryIndex;
        counter = 0;
        category = AddCategory(categoryIndex, key.Name, key.CoverName);
        previousKey = key.Key;
      }
    }
    song->Visible = !FUseTabs;
    song->Number = GetSongCount();
    FSongs.push_back(song);
    if (FUseTabs) {
      song->ParentCatNum = categoryIndex;
      ++counter;
      category->Header.Title = SongsText(counter);
    }
  }
  Changed();
  Log().Info("TCatSongs.Rebuild end");
}

void TCatSongs::Filter(const std::string& filterString) {
  Changed();
  if (!filterString.empty()) {
    std::string wanted = UnicodeUpper(filterString);
    for (TSong* entry : FSongs) {
      if (entry->Main)
        entry->Visible = false;
      else
        entry->Visible =
            UnicodeUpper(entry->Header.Artist + "|" + entry->Header.Title).find(wanted) !=
            std::string::npos;
    }
    return;
  }
  bool tabs = Options ? Options->Settings.Tabs == 1 : FUseTabs;
  for (TSong* entry : FSongs)
    entry->Visible = tabs ? entry->Main : !entry->Main;
}

void TCatSongs::ShowCategory(int32_t index) {
  Changed();
  FCatNumShow = index;
  for (TSong* entry : FSongs) {
    if (entry->ParentCatNum == index)
      entry->Visible = true;
    else if (!entry->Main)
      entry->Visible = false;
  }
}

void TCatSongs::HideCategory(int32_t /*index*/) {
  Changed();
  for (TSong* entry : FSongs)
    if (!entry->Main)
      entry->Visible = false;
}

void TCatSongs::ClickCategoryButton(int32_t index) {
  TSong* entry = Entry(index);
  if (!entry)
    return;
  Changed();
  int32_t category = entry->ParentCatNum;
  if (category != FCatNumShow) {
    ShowCategory(category);
  } else {
    HideCategory(category);
    FCatNumShow = -1;
  }
}

int32_t TCatSongs::CountBefore(int32_t index,
                               const std::function<bool(const TSong&)>& counts) const {
  int32_t end = std::clamp(index, 0, GetSongCount());
  int32_t count = 0;
  for (int32_t i = 0; i < end; ++i)
    if (counts(*FSongs[i]))
      ++count;
  return count;
}

namespace {
bool IsVisible(const TSong& s) { return s.Visible; }
bool IsVisibleSong(const TSong& s) { return s.Visible && !s.Main; }
bool IsVisibleTab(const TSong& s) { return s.Visible && s.Main; }
} // namespace

int32_t TCatSongs::GetVisibleCoversCount() const { return CountBefore(GetSongCount(), IsVisible); }
int32_t TCatSongs::GetVisibleSongsCount() const {
  return CountBefore(GetSongCount(), IsVisibleSong);
}
int32_t TCatSongs::GetVisibleTabsCount() const { return CountBefore(GetSongCount(), IsVisibleTab); }

int32_t TCatSongs::GetVisibleCoverIndexFromCoverIndex(int32_t coverIndex) const {
  if (coverIndex >= GetSongCount())
    return 0;
  return CountBefore(coverIndex, IsVisible);
}

int32_t TCatSongs::GetVisibleSongIndexFromCoverIndex(int32_t coverIndex) const {
  return CountBefore(coverIndex, IsVisibleSong);
}

int32_t TCatSongs::GetVisibleTabIndexFromCoverIndex(int32_t coverIndex) const {
  return CountBefore(coverIndex, IsVisibleTab);
}

int32_t TCatSongs::GetCoverIndexFromVisibleCoverIndex(int32_t visibleCoverIndex) const {
  int32_t rank = 0;
  for (int32_t i = 0; i < GetSongCount(); ++i) {
    if (!FSongs[i]->Visible)
      continue;
    if (rank == visibleCoverIndex)
      return i;
    ++rank;
  }
  return -1;
}

int32_t TCatSongs::VisibleFirst() const {
  for (int32_t i = 0; i < GetSongCount(); ++i)
    if (FSongs[i]->Visible)
      return i;
  return 0;
}

int32_t TCatSongs::VisibleLast() const {
  for (int32_t i = GetSongCount() - 1; i >= 0; --i)
    if (FSongs[i]->Visible)
      return i;
  return std::max(GetSongCount() - 1, 0);
}

int32_t TCatSongs::GetNumByLoadID(int32_t loadId) const {
  for (int32_t i = 0; i < GetSongCount(); ++i)
    if (FSongs[i]->Header2.LoadID == loadId)
      return i;
  return 0;
}

void TCatSongs::StepUntil(int32_t step, const std::function<bool(const TSong&)>& accept) {
  const int64_t count = GetSongCount();
  if (count == 0)
    return;
  // Bounded: a list where nothing qualifies must not loop forever.
  int64_t current = ((int64_t{Selected} % count) + count) % count;
  for (int64_t tries = 0; tries < count; ++tries) {
    current = ((current + step) % count + count) % count;
    if (accept(*FSongs[current])) {
      Selected = static_cast<int32_t>(current);
      return;
    }
  }
}

void TCatSongs::SelectNextCover() {
  StepUntil(+1, [](const TSong&) { return true; });
}
void TCatSongs::SelectPreviousCover() {
  StepUntil(-1, [](const TSong&) { return true; });
}
void TCatSongs::SelectNextSong() {
  StepUntil(+1, [](const TSong& s) { return !s.Main; });
}
void TCatSongs::SelectPreviousSong() {
  StepUntil(-1, [](const TSong& s) { return !s.Main; });
}
void TCatSongs::SelectNextVisibleSong() { StepUntil(+1, IsVisibleSong); }
void TCatSongs::SelectPreviousVisibleSong() { StepUntil(-1, IsVisibleSong); }

} // namespace vx
