// The phone companion's search over a library of 10,000 generated songs: a
// query of one word, of two words (one of them the word for a duet), one that
// matches nothing, and the empty query paging through everything. Building
// the snapshot the game makes after every scan is timed too.
#include "net/companion/library_snapshot.h"
#include "songs/collation.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace vx::companion {
namespace {

// kSongs also fixes where the last page starts in SearchEverythingLastPage: 10000 - 40 = 9960, so
// that query asks for exactly the final 40 entries.
constexpr int32_t kSongs = 10000;
constexpr int32_t kPage = 40;

const std::vector<std::string> kWords = {"Midnight",
                                         "Caf\xC3\xA9",
                                         "River",
                                         "Stra\xC3\x9F"
                                         "e",
                                         "Golden",
                                         "\xC5\x81\xC3\xB3"
                                         "d\xC5\xBA",
                                         "Summer",
                                         "Heart",
                                         "Dancing",
                                         "Fire",
                                         "Blue",
                                         "\xC3\x89t\xC3\xA9"};
const std::vector<std::string> kLanguages = {"English", "German", "Polish", "French", "Spanish"};
const std::vector<std::string> kTags = {"Pop", "Rock", "Folk", "Jazz", "Soul", "Chanson", "Metal"};

std::vector<TLibrarySong> GeneratedLibrary() {
  std::mt19937 random(7);
  // The generator is seeded with 7, so every run builds the same library and the "matches"
  // counters stay comparable from run to run.
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  std::vector<TLibrarySong> songs(kSongs);
  for (int32_t i = 0; i < kSongs; ++i) {
    TLibrarySong& song = songs[size_t(i)];
    // The number after the artist words is i % 900, so numbers repeat: songs 5 and 905 both end in
    // "5".
    song.Artist = pick(kWords) + " " + pick(kWords) + " " + std::to_string(i % 900);
    song.Title = pick(kWords) + " " + pick(kWords) + " " + pick(kWords);
    song.Language = pick(kLanguages);
    song.Tags = {pick(kTags), pick(kTags)};
    // Every tenth song is a duet (0, 10, 20, …), which gives 1,000 duets among the 10,000 songs.
    song.Duet = i % 10 == 0;
    song.SongFile = song.Artist + " - " + song.Title + "/song.txt";
  }
  return songs;
}

const std::shared_ptr<const TLibrarySnapshot>& Library() {
  // A function-local static is built once, on the first call. The collation locale is set inside
  // the same initialiser, before the snapshot is made, so each benchmark that goes through
  // Library() sees it already set.
  static const std::shared_ptr<const TLibrarySnapshot> snapshot = [] {
    SetSongCollationLocale("en_US");
    return std::make_shared<const TLibrarySnapshot>(GeneratedLibrary());
  }();
  return snapshot;
}

void Search(benchmark::State& state, const char* query) {
  const auto& library = Library();
  int32_t total = 0;
  // Only the last iteration's Total reaches the counter. DoNotOptimize on the page's song data
  // keeps the search result from being thrown away.
  for (auto _ : state) {
    TSearchPage page = library->Search(query, 0, kPage);
    total = page.Total;
    benchmark::DoNotOptimize(page.Songs.data());
  }
  state.counters["matches"] = total;
}

void SearchOneWord(benchmark::State& state) { Search(state, "midnight"); }
void SearchAccentedTwoWords(benchmark::State& state) { Search(state, "ETE duet"); }
void SearchNothingFound(benchmark::State& state) { Search(state, "zzzz"); }

void SearchEverythingLastPage(benchmark::State& state) {
  const auto& library = Library();
  for (auto _ : state) {
    TSearchPage page = library->Search("", kSongs - kPage, kPage);
    benchmark::DoNotOptimize(page.Songs.data());
  }
}

void BuildSnapshot(benchmark::State& state) {
  // The locale is set here as well, because this benchmark does not go through Library(). The
  // songs are generated outside the loop, so only building the snapshot is timed.
  SetSongCollationLocale("en_US");
  const std::vector<TLibrarySong> songs = GeneratedLibrary();
  for (auto _ : state) {
    auto snapshot = std::make_shared<const TLibrarySnapshot>(songs);
    benchmark::DoNotOptimize(snapshot.get());
  }
}

BENCHMARK(SearchOneWord)->Unit(benchmark::kMicrosecond);
BENCHMARK(SearchAccentedTwoWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(SearchNothingFound)->Unit(benchmark::kMicrosecond);
BENCHMARK(SearchEverythingLastPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildSnapshot)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vx::companion
