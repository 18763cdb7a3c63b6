/*
 * Sorts the scanned song list and builds the song browser's categorised list over it. TSongs owns
 * the songs and reorders them with stable sorts keyed by collator sort keys. TCatSongs::Rebuild
 * sorts a TSongs list, then walks it in order, holding raw pointers to its songs and owning the
 * category entries it inserts where the category key changes. Filter, ShowCategory, HideCategory
 * and ClickCategoryButton only flip Visible flags and bump the revision. The counting and
 * selection methods then read those flags by entry index. Whenever owned entries are dropped, the
 * global CurrentSong is cleared first if it points at one of them.
 */
#include "songs/songs.h"

#include "config/language.h"
#include "config/options.h"
#include "core/files.h"
#include "core/log.h"
#include "core/text.h"
#include "songs/collation.h"
#include "songs/covers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace vx {

TSongs* Songs = nullptr;
TCatSongs* CatSongs = nullptr;

// ---------------------------------------------------------------- sorting

namespace {
using TSongList = std::vector<std::unique_ptr<TSong>>;

// CurrentSong must not outlive the entry it names: a list that drops its
// entries forgets it when it is one of them.
void ForgetCurrentSongAmong(const TSongList& entries) {
  for (const auto& entry : entries)
    if (entry.get() == CurrentSong) {
      CurrentSong = nullptr;
      return;
    }
}

// Multiplying by 4 leaves room for up to three extra buckets per base letter. For example, 'L' is
// 76, giving bucket 304, and L stroke gives 305, so it falls between L (304) and M (308).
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

// Steps over the first code point, then returns the bytes of the next one. The result is empty
// when the text has fewer than two code points.
std::string SecondChar(std::string_view text) {
  size_t pos = 0;
  if (pos < text.size())
    NextCodePoint(text, pos);
  size_t start = pos;
  if (pos < text.size())
    NextCodePoint(text, pos);
  return std::string(text.substr(start, pos - start));
}

// One song's sort record, ordered by Group, then Half, then Key compared bytewise.
struct TSortItem {
  int64_t Group = 0;
  int32_t Half = 0;
  std::string Key;
  TSong* Song = nullptr;
};

// Items hold raw pointers, so ownership is found again through a pointer-keyed map. Each song must
// appear exactly once in items, or a slot receives an empty pointer. Because the sort is stable,
// ties keep the list's previous order.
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
  // Bucket sizes are counted before any Half is set, so a bucket is split only when more than 50
  // songs share the initial. In such a bucket, entries whose second character collates before "N"
  // come first, each half then in sort-key order.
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
  // Group numbers are first given in order of first appearance, then replaced by the rank of their
  // value's sort key. For example, Rock, Pop, Rock get groups 0, 1, 0, which rank as Rock=1 and
  // Pop=0, giving Pop, Rock, Rock. Key stays empty, so within a group the previous order (the
  // artist sort in Rebuild) is kept. Values that differ only in case form separate groups.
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

TSongs::~TSongs() { Clear(); }

// CurrentSong is cleared before the songs are destroyed so it never dangles.
void TSongs::Clear() {
  ForgetCurrentSongAmong(Songs);
  Songs.clear();
}

// An unknown order leaves the list as it is. Only the artist order splits crowded initials.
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

// An initial that is a single ASCII digit maps to key "#", shown as "0-9". Empty text gives an
// empty key, because a zero first character appends nothing.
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
  // The key is lower-cased so that adjacent songs whose genres differ only in case share one
  // category, named as the first of them spells it.
  case sGenre: return {UnicodeLower(song.Header.Genre), song.Header.Genre, song.Header.Genre};
  default: return InitialCategory(song.Header.Artist);
  }
}

std::string SongsText(int32_t count) {
  // Without a loaded language the untranslated key is used, so a count of 12 shows as "( 12
  // SING_SONGS )".
  std::string songs = Language ? Language->Translate("SING_SONGS") : "SING_SONGS";
  return "( " + std::to_string(count) + " " + songs + " )";
}
} // namespace

TSong* TCatSongs::Entry(int32_t index) const {
  if (index < 0 || index >= GetSongCount())
    return nullptr;
  return FSongs[index];
}

// One atomic counter is shared by every list, and pre-increment starts it at 1, so revisions
// differ across lists. FRevision takes a fresh value at construction too.
uint64_t TCatSongs::NextRevision() {
  static std::atomic<uint64_t> clock{0};
  return ++clock;
}

// Only categories are owned here; the songs belong to TSongs.
TCatSongs::~TCatSongs() { ForgetCurrentSongAmong(FCategories); }

// FSongs holds only borrowed pointers, so clearing it destroys nothing but the categories.
void TCatSongs::ClearSongs() {
  ForgetCurrentSongAmong(FCategories);
  FSongs.clear();
  FCategories.clear();
  Selected = 0;
  Changed();
}

// A category entry is a TSong with Main set: Artist carries the category name and Title the song
// count, which Rebuild updates. Number is its index among all entries. When a cover file is found,
// it is split into file name and folder; otherwise the cover fields keep their defaults.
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
  // For the grouped orders, the artist sort runs first, so the stable group sort leaves songs in
  // artist order inside each group.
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
  // Rebuild stores raw pointers into songs.Songs, so that list must not be cleared or resorted
  // without rebuilding.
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
    // With tabs, songs start hidden and only the category entries show. Categories and songs share
    // one Number sequence.
    song->Visible = !FUseTabs;
    song->Number = GetSongCount();
    FSongs.push_back(song);
    if (FUseTabs) {
      song->ParentCatNum = categoryIndex;
      ++counter;
      // The title is rewritten after every song, so after the third song of a category it reads "(
      // 3 … )".
      category->Header.Title = SongsText(counter);
    }
  }
  Changed();
  Log().Info("TCatSongs.Rebuild end");
}

namespace {
// Splits on single spaces and skips the empty pieces that repeated spaces leave. For example, "A
// B " gives A and B.
std::vector<std::string> FilterWords(const std::string& wanted) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < wanted.size()) {
    size_t end = wanted.find(' ', start);
    if (end == std::string::npos)
      end = wanted.size();
    if (end > start)
      words.push_back(wanted.substr(start, end - start));
    start = end + 1;
  }
  return words;
}
} // namespace

// The whole text is tried first against artist and title only, spaces included. Tags count only in
// the word pass. For example, "QUEEN ROCK" can match a song by Queen tagged Rock. The duet word
// matches only as an exact word on a duet song.
bool SongMatchesFilter(const TSong& song, const std::string& wanted, const std::string& duetWord) {
  const std::string artistTitle = UnicodeUpper(song.Header.Artist + "|" + song.Header.Title);
  if (artistTitle.find(wanted) != std::string::npos)
    return true;
  const std::vector<std::string> words = FilterWords(wanted);
  if (words.empty())
    return false;
  const std::string searched = artistTitle + "|" + UnicodeUpper(song.Header.Tags);
  const bool duet = song.Header.Duet || song.IsDuet();
  return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
    return searched.find(word) != std::string::npos ||
           (duet && !duetWord.empty() && word == duetWord);
  });
}

// A non-empty filter hides every category entry and shows only the matching songs. An empty filter
// restores the unfiltered view: only categories in tab mode, otherwise only songs. The tab setting
// from Options takes precedence over FUseTabs when Options exists.
void TCatSongs::Filter(const std::string& filterString) {
  Changed();
  if (!filterString.empty()) {
    const std::string wanted = UnicodeUpper(filterString);
    const std::string duetWord =
        UnicodeUpper(Language ? Language->Translate("SONG_DUET") : std::string("Duet"));
    for (TSong* entry : FSongs)
      entry->Visible = !entry->Main && SongMatchesFilter(*entry, wanted, duetWord);
    return;
  }
  bool tabs = Options ? Options->Settings.Tabs == 1 : FUseTabs;
  for (TSong* entry : FSongs)
    entry->Visible = tabs ? entry->Main : !entry->Main;
}

// The category's own entry also has ParentCatNum equal to index, so it stays visible. Entries of
// other categories are left as they are, while other songs are hidden.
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

// The index is ignored: every song is hidden and category entries keep their visibility.
void TCatSongs::HideCategory(int32_t /*index*/) {
  Changed();
  for (TSong* entry : FSongs)
    if (!entry->Main)
      entry->Visible = false;
}

// index is an entry index. It may name a song or a category entry, and its ParentCatNum chooses
// the category. An out-of-range index changes nothing, not even the revision.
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

// Counts matching entries in [0, index). The index is clamped, so a negative index gives 0 and one
// past the end counts the whole list.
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

// An index at or past the end gives 0, not the visible count.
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

// The inverse of the visible index. Gives -1 when fewer entries are visible.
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

// Falls back to 0 when nothing is visible.
int32_t TCatSongs::VisibleFirst() const {
  for (int32_t i = 0; i < GetSongCount(); ++i)
    if (FSongs[i]->Visible)
      return i;
  return 0;
}

// Falls back to the last index (0 on an empty list) when nothing is visible.
int32_t TCatSongs::VisibleLast() const {
  for (int32_t i = GetSongCount() - 1; i >= 0; --i)
    if (FSongs[i]->Visible)
      return i;
  return std::max(GetSongCount() - 1, 0);
}

// An unknown load ID gives 0, the same as a match at the first entry.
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

// The cover steps accept any entry, hidden ones included.
void TCatSongs::SelectNextCover() {
  StepUntil(+1, [](const TSong&) { return true; });
}
void TCatSongs::SelectPreviousCover() {
  StepUntil(-1, [](const TSong&) { return true; });
}
// The song steps skip category entries but ignore visibility.
void TCatSongs::SelectNextSong() {
  StepUntil(+1, [](const TSong& s) { return !s.Main; });
}
void TCatSongs::SelectPreviousSong() {
  StepUntil(-1, [](const TSong& s) { return !s.Main; });
}
void TCatSongs::SelectNextVisibleSong() { StepUntil(+1, IsVisibleSong); }
void TCatSongs::SelectPreviousVisibleSong() { StepUntil(-1, IsVisibleSong); }

} // namespace vx
