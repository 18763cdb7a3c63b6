/*
 * Builds and queries the phones' read-only copy of the library. MakeLibrarySnapshot copies each
 * song's names, tags, duet flag, cover paths and songs-folder-relative file into TLibrarySong
 * records. The TLibrarySnapshot constructor sorts them by collation keys, numbers them by position
 * and precomputes one folded search text per song plus a song-file index. After that nothing
 * changes: Search folds and splits the query once, then tests each song in order with Matches,
 * counting every hit and keeping only the requested page.
 */
#include "net/companion/library_snapshot.h"

#include "core/files.h"
#include "core/path.h"
#include "core/text.h"
#include "songs/collation.h"
#include "songs/songs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <numeric>

namespace vx::companion {

namespace {
// The words the language files give a duet (SONG_DUET), folded.
const std::array<std::string, 2>& DuetWords() {
  // Folded once on first use with the same SearchFold as the song texts, so Matches can compare
  // them directly with folded query words.
  static const std::array<std::string, 2> words{SearchFold("duet"), SearchFold("duett")};
  return words;
}

// Space, every ASCII control byte and DEL split words; bytes of 0x80 and above are kept, so
// multi-byte UTF-8 letters stay inside a word.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; }

// Every word is looked for in every song on the server's thread: a query of
// the same word a hundred times must cost no more than the word once.
constexpr size_t kMaxQueryWords = 8;

// "  Abba  Abba duet" gives the folded forms of "Abba" and "duet" once each. A repeated word is
// not stored again and does not count toward the cap of eight distinct words.
std::vector<std::string> QueryWords(std::string_view query) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < query.size() && words.size() < kMaxQueryWords) {
    while (pos < query.size() && IsSeparator(query[pos]))
      ++pos;
    size_t end = pos;
    while (end < query.size() && !IsSeparator(query[end]))
      ++end;
    if (end > pos) {
      std::string word = SearchFold(query.substr(pos, end - pos));
      if (std::find(words.begin(), words.end(), word) == words.end())
        words.push_back(std::move(word));
    }
    pos = end;
  }
  return words;
}

// Fields are joined with "\n", which a query word never holds because it is a separator, so a word
// cannot match across the end of one field and the start of the next.
std::string SearchText(const TLibrarySong& song) {
  std::string text =
      SearchFold(song.Artist) + "\n" + SearchFold(song.Title) + "\n" + SearchFold(song.Language);
  for (const std::string& tag : song.Tags)
    text += "\n" + SearchFold(tag);
  return text;
}

// "rock, , pop " gives {"rock", "pop"}: each comma-separated part is trimmed and empty parts are
// dropped.
std::vector<std::string> TagsOf(const std::string& tags) {
  std::vector<std::string> out;
  for (const std::string& tag : Split(tags, ',')) {
    std::string_view kept = Trim(tag);
    if (!kept.empty())
      out.emplace_back(kept);
  }
  return out;
}

bool IsJpegName(std::string_view name) {
  return EndsWithIgnoreAsciiCase(name, ".jpg") || EndsWithIgnoreAsciiCase(name, ".jpeg");
}
} // namespace

namespace {
// Shared by every snapshot, which may be built on different threads; the atomic increment gives
// each one a distinct serial, the first being 1.
std::atomic<uint64_t> LastSerial{0};
}

TLibrarySnapshot::TLibrarySnapshot(std::vector<TLibrarySong> songs,
                                   std::shared_ptr<const TCoverCacheIndex> coverCache)
    : FCoverCache(std::move(coverCache)), FSerial(++LastSerial) {
  // Sort keys are computed once per song rather than inside the comparator, and stable_sort keeps
  // songs with equal artist and title keys in the order they came in.
  const TTextCollator& collator = SongCollator();
  std::vector<std::pair<std::string, std::string>> keys;
  keys.reserve(songs.size());
  for (const TLibrarySong& song : songs)
    keys.emplace_back(collator.SortKey(song.Artist), collator.SortKey(song.Title));
  std::vector<size_t> order(songs.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  FSongs.reserve(songs.size());
  FSearchText.reserve(songs.size());
  for (size_t index : order) {
    TLibrarySong& song = songs[index];
    // The id is the song's position in FSongs, which is what lets Song(id) index directly.
    song.Id = static_cast<int32_t>(FSongs.size());
    FSearchText.push_back(SearchText(song));
    if (!song.SongFile.empty())
      FBySongFile.emplace(song.SongFile, song.Id);
    FSongs.push_back(std::move(song));
  }
}

bool TLibrarySnapshot::Matches(size_t index, const std::vector<std::string>& words) const {
  const std::string& text = FSearchText[index];
  const bool duet = FSongs[index].Duet;
  return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
    if (text.find(word) != std::string::npos)
      return true;
    // A song flagged Duet matches a word that equals one of DuetWords even when none of its fields
    // contains it. With no words at all, all_of is true and every song matches.
    return duet && std::find(DuetWords().begin(), DuetWords().end(), word) != DuetWords().end();
  });
}

TSearchPage TLibrarySnapshot::Search(std::string_view query, int32_t offset, int32_t limit) const {
  const std::vector<std::string> words = QueryWords(query);
  offset = std::max(offset, 0);
  limit = std::max(limit, 0);
  TSearchPage page;
  for (size_t i = 0; i < FSongs.size(); ++i) {
    if (!Matches(i, words))
      continue;
    // With offset 10 and limit 5, matches number 10 to 14 (counting from 0) are kept. Total still
    // counts every match, so the phone can page through them.
    if (page.Total >= offset && page.Total - offset < limit)
      page.Songs.push_back(&FSongs[i]);
    ++page.Total;
  }
  return page;
}

const TLibrarySong* TLibrarySnapshot::Song(int32_t id) const {
  if (id < 0 || id >= Count())
    return nullptr;
  return &FSongs[static_cast<size_t>(id)];
}

const TLibrarySong* TLibrarySnapshot::BySongFile(const std::string& songFile) const {
  auto found = FBySongFile.find(songFile);
  return found == FBySongFile.end() ? nullptr : Song(found->second);
}

std::shared_ptr<const TLibrarySnapshot>
MakeLibrarySnapshot(const TSongs& songs, const std::vector<std::string>& songFolders,
                    const std::filesystem::path& coverCache) {
  std::vector<const TSong*> list;
  list.reserve(songs.Songs.size());
  for (const auto& owned : songs.Songs)
    list.push_back(owned.get());
  return MakeLibrarySnapshot(list, songFolders, coverCache);
}

std::shared_ptr<const TLibrarySnapshot>
MakeLibrarySnapshot(const std::vector<const TSong*>& songs,
                    const std::vector<std::string>& songFolders,
                    const std::filesystem::path& coverCache) {
  // An empty cover-cache path means no index, and every Cached stays empty.
  auto covers = coverCache.empty() ? nullptr : TCoverCacheIndex::Open(coverCache);
  std::vector<std::string> folders;
  for (const std::string& folder : songFolders)
    if (!folder.empty())
      folders.push_back(WithTrailingDelimiter(folder));
  std::vector<TLibrarySong> library;
  library.reserve(songs.size());
  for (const TSong* listed : songs) {
    const TSong& song = *listed;
    // Songs with Main set are left out of the snapshot.
    if (song.Main)
      continue;
    TLibrarySong copy;
    copy.Artist = song.Header.Artist;
    copy.Title = song.Header.Title;
    copy.Language = song.Header.Language;
    copy.Tags = TagsOf(song.Header.Tags);
    copy.Duet = song.Header.Duet || song.IsDuet();
    if (song.Header2.CoverExists) {
      const std::string cover = song.ResolveFile(song.Header.Cover);
      // Any existing cover is still looked up in the cache; only the CoverFile path is limited to
      // JPEG names.
      if (IsJpegName(song.Header.Cover))
        copy.CoverFile = cover;
      if (covers)
        copy.Cached = covers->Find(cover);
    }
    const std::string file = WithTrailingDelimiter(song.Header2.Dir) + song.Header2.FileName;
    for (const std::string& folder : folders)
      if (StartsWith(file, folder)) {
        copy.SongFile = file.substr(folder.size());
        break;
      }
    library.push_back(std::move(copy));
  }
  return std::make_shared<const TLibrarySnapshot>(std::move(library), std::move(covers));
}

} // namespace vx::companion
