#pragma once
// The song list filled by the folder scan (TSongs), and the categorised,
// sorted and filtered list the song browser works in (TCatSongs).

#include "songs/song.h"
#include "songs/song_index.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vx {

// Sort orders, in the order of the Sorting setting's values.
enum TSortOrder : int32_t {
  sEdition = 0,
  sGenre = 1,
  sLanguage = 2,
  sFolder = 3,
  sTitle = 4,
  sArtist = 5,
};

class TSongs {
public:
  // Told the number of songs loaded after every 10th song.
  using TProgress = std::function<void(int32_t loadedSongs)>;
  static constexpr int32_t kProgressStep = 10;

  TSongs() = default;
  // Also forgets CurrentSong when it is one of these songs.
  virtual ~TSongs();

  std::vector<std::unique_ptr<TSong>> Songs; // scan order until sorted; owns the songs
  int32_t Selected = 0;

  // Appends every song found below `dir`: the files of a folder before its
  // sub-folders, each listing sorted by name so that runs repeat.
  void LoadSongsFromDir(const std::string& dir);
  // The same for each folder in turn. Only the first, the player's library,
  // keeps the song index: the index remembers one folder, and the others
  // (the songs that come with the game) are a handful.
  void LoadSongsFromDirs(const std::vector<std::string>& dirs);
  int32_t GetCount() const { return static_cast<int32_t>(Songs.size()); }
  // Drops every song (CurrentSong too, when it is one of them): the start of a rescan.
  void Clear();
  // Reorders Songs (stable); see TSortOrder.
  void Sort(int32_t order);

  void SetProgress(TProgress progress) { FProgress = std::move(progress); }

  // Keeps the headers of the scanned files in `file` (empty: no index), so
  // that a scan reads only the song files whose size or modification time
  // changed since the last one; the index is rewritten when anything changed.
  void SetIndexFile(std::string file) { FIndexFile = std::move(file); }
  const std::string& IndexFile() const { return FIndexFile; }

  // What the last LoadSongsFromDir did with the files it found.
  struct TScanCounts {
    int32_t FromIndex = 0;     // taken from the index
    int32_t Read = 0;          // read from the file
    int32_t Dropped = 0;       // in the index, no longer found
    int32_t FoldersListed = 0; // folders listed (the others were known unchanged)
  };
  const TScanCounts& LastScan() const { return FLastScan; }
  // The loading screen's bar for `count` songs: approaches 1 as the library grows.
  static double LoadingProgress(int32_t count);

private:
  struct TListing;
  void ScanFolder(const std::string& folder, const std::string& realFolder);
  TListing ListFolder(const std::string& folder);
  TListing FolderListing(const std::string& folder, bool& fromIndex);
  void LoadSongFile(const std::string& fileName, bool folderUnchanged);
  bool LoadFromIndex(const std::string& fileName, const std::string& name, uint64_t size,
                     int64_t mtime, bool folderUnchanged);
  void AddSong(std::unique_ptr<TSong> song);
  void OpenIndex(const std::string& realRoot);
  void CloseIndex();

  TProgress FProgress;
  std::string FIndexFile;
  bool FIndexing = false;   // this scan keeps an index
  bool FIndexDirty = false; // the new index differs from the file
  std::string FRootPrefix;  // the scanned folder and "/": cut from names in the index
  TSongIndex FOldIndex, FNewIndex;
  TScanCounts FLastScan;
  std::unordered_set<std::string> FLinkTargets; // real paths of folders entered through links
};

class TCatSongs {
public:
  TCatSongs() = default;
  // Also forgets CurrentSong when it is one of this list's categories.
  virtual ~TCatSongs();

  int32_t Selected = 0;

  int32_t SortOrder() const { return FSortOrder; }
  void SetSortOrder(int32_t order) { FSortOrder = order; }
  bool UseTabs() const { return FUseTabs; }
  void SetUseTabs(bool useTabs) { FUseTabs = useTabs; }
  int32_t CatNumShow() const { return FCatNumShow; }

  // Sorts `songs` by the sort order and rebuilds the entries.
  void Rebuild(TSongs& songs);

  // Entries: songs (owned by TSongs) and category entries (owned here).
  const std::vector<TSong*>& Entries() const { return FSongs; }
  TSong* Entry(int32_t index) const;
  int32_t GetSongCount() const { return static_cast<int32_t>(FSongs.size()); }
  // Empties the list; a CurrentSong that was one of its categories is forgotten.
  void ClearSongs();
  void AddSong(TSong* song) {
    FSongs.push_back(song);
    Changed();
  }

  // Changes with every change of the entries or of their visibility made
  // through this list, and never repeats (not even across lists), so a view
  // can rebuild what it derives from the visibility only when it changed.
  uint64_t Revision() const { return FRevision; }

  void Filter(const std::string& filterString);
  void ShowCategory(int32_t index);
  void HideCategory(int32_t index);
  void ClickCategoryButton(int32_t index);

  int32_t GetVisibleCoversCount() const;
  int32_t GetVisibleSongsCount() const;
  int32_t GetVisibleTabsCount() const;
  int32_t GetVisibleCoverIndexFromCoverIndex(int32_t coverIndex) const;
  int32_t GetVisibleSongIndexFromCoverIndex(int32_t coverIndex) const;
  int32_t GetVisibleTabIndexFromCoverIndex(int32_t coverIndex) const;
  int32_t GetCoverIndexFromVisibleCoverIndex(int32_t visibleCoverIndex) const;
  int32_t VisibleFirst() const;
  int32_t VisibleLast() const;
  int32_t GetNumByLoadID(int32_t loadId) const;

  // Selection steps; on an empty list, or when no entry qualifies, they
  // leave the selection where it is.
  void SelectNextCover();
  void SelectPreviousCover();
  void SelectNextSong();
  void SelectPreviousSong();
  void SelectNextVisibleSong();
  void SelectPreviousVisibleSong();

private:
  void Changed() { FRevision = NextRevision(); }
  static uint64_t NextRevision();

  TSong* AddCategory(int32_t index, const std::string& name, const std::string& cover);
  int32_t CountBefore(int32_t index, const std::function<bool(const TSong&)>& counts) const;
  void StepUntil(int32_t step, const std::function<bool(const TSong&)>& accept);

  int32_t FSortOrder = sArtist;
  bool FUseTabs = false;
  int32_t FCatNumShow = -1;
  std::vector<TSong*> FSongs;
  std::vector<std::unique_ptr<TSong>> FCategories;
  uint64_t FRevision = NextRevision();
};

// Whether the song entry `song` matches what the player typed into the
// song filter (`wanted`, in upper case): the whole text within "ARTIST|TITLE",
// or each of its words within the artist, the title or the tags, or equal
// to `duetWord` (the language's word for a duet, in upper case) on a duet.
bool SongMatchesFilter(const TSong& song, const std::string& wanted, const std::string& duetWord);

// Published by the application while it runs (null before and after, and
// in tests that do not set them).
extern TSongs* Songs;       // the scanned songs
extern TCatSongs* CatSongs; // the song browser's list

} // namespace vx
