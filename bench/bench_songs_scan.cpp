// Song library start-up cost: scanning, categorising and sorting a library of
// 10,000 songs, against plainly reading the same files. The scan should cost
// no more than twice the plain read.
//
// The library is generated once (deterministically) into
// $VX_BENCH_SONG_LIBRARY, or a folder under the system's temporary folder.

#include "core/files.h"
#include "core/log.h"
#include "songs/collation.h"
#include "songs/songs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both benchmarks count what they found against this number and flag an error on any mismatch;
// main also divides by it for the songs-per-second figure.
constexpr int kSongCount = 10000;
// Written only after every song exists, so if it is present, an earlier generation finished; a run
// that was cut short leaves no marker, and the folder is wiped and rebuilt.
constexpr const char* kCompleteMarker = ".complete-v1";

// Each genre becomes a top-level folder under the library root and the song's #GENRE value.
const std::vector<std::string> kGenres = {"Pop",     "Rock",     "Folk",  "Jazz", "Electronic",
                                          "Chanson", "Schlager", "Metal", "Soul", "Country"};
const std::vector<std::string> kLanguages = {"English", "German",  "French",
                                             "Polish",  "Spanish", "Swedish"};
// Artists, titles and lyric syllables all come from this list. One entry is split into two
// adjacent literals because a hex escape would otherwise swallow the following "d", which is
// itself a hex digit.
const std::vector<std::string> kWords = {"light",
                                         "road",
                                         "night",
                                         "heart",
                                         "river",
                                         "stone",
                                         "dream",
                                         "fire",
                                         "rain",
                                         "song",
                                         "blue",
                                         "gold",
                                         "north",
                                         "paper",
                                         "silver",
                                         "wild",
                                         "morning",
                                         "dance",
                                         "zorro",
                                         "\xC3\xA9t\xC3\xA9",
                                         "\xC5\x81\xC3\xB3"
                                         "d\xC5\xBA",
                                         "\xC3\x84pfel",
                                         "1999",
                                         "ocean"};

// Uppercases only an ASCII lowercase first byte, so "river" becomes "River", while words that
// start with a digit or a multi-byte UTF-8 sequence come back unchanged.
std::string Capitalised(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// Each call takes exactly one draw from the generator, so the sequence of calls made during
// generation fixes the whole library.
std::string Pick(std::mt19937& random, const std::vector<std::string>& list) {
  return list[random() % list.size()];
}

// Builds one song's text: header tags, 300 to 600 note lines with a "- beat" line after every
// eight notes, and a closing "E" line.
std::string SongText(std::mt19937& random, const std::string& artist, const std::string& title,
                     const std::string& genre) {
  std::string text;
  text += "#TITLE:" + title + "\n#ARTIST:" + artist + "\n#MP3:" + title + ".mp3\n";
  text += "#COVER:cover.jpg\n#BACKGROUND:background.jpg\n";
  // The tempo is 80 to 219 with a fraction from 0 to 99 after a comma, each part from its own
  // draw.
  text +=
      "#BPM:" + std::to_string(80 + random() % 140) + "," + std::to_string(random() % 100) + "\n";
  // The gap is 0 to 29999 and the year is 1960 to 2025.
  text += "#GAP:" + std::to_string(random() % 30000) + "\n#GENRE:" + genre +
          "\n#LANGUAGE:" + Pick(random, kLanguages) +
          "\n#YEAR:" + std::to_string(1960 + random() % 66) +
          "\n#EDITION:Bench Edition\n#CREATOR:bench\n";
  int notes = 300 + static_cast<int>(random() % 301);
  int beat = 0;
  for (int i = 0; i < notes; ++i) {
    // A break line goes in before notes 8, 16, 24 and so on, and moves the beat on by 4 so the
    // next note starts after the break.
    if (i > 0 && i % 8 == 0) {
      text += "- " + std::to_string(beat) + "\n";
      beat += 4;
    }
    int length = 1 + static_cast<int>(random() % 6);
    // About 1 note in 20 gets "*". Of the rest, about 1 in 40 get "F", and the others get ":". The
    // second draw happens only when the first misses.
    const char* type = (random() % 20 == 0) ? "*" : ((random() % 40 == 0) ? "F" : ":");
    // The pitch runs from -5 to 18. Notes 0, 3, 6 and so on get an extra space before their
    // syllable.
    text += std::string(type) + " " + std::to_string(beat) + " " + std::to_string(length) + " " +
            std::to_string(static_cast<int>(random() % 24) - 5) + " " + (i % 3 == 0 ? " " : "") +
            Pick(random, kWords) + "\n";
    // The beat moves on by the note's length plus 0 to 2, so notes never overlap and beats keep
    // rising.
    beat += length + static_cast<int>(random() % 3);
  }
  text += "E\n";
  return text;
}

// Binary mode keeps "\n" unchanged on every platform. If the file cannot be opened, nothing is
// written and no error is reported.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Returns the library unchanged when the marker exists. Otherwise it deletes whatever is at the
// root and regenerates every song from a fixed seed, so each regeneration draws the same sequence.
fs::path PrepareLibrary() {
  const char* chosen = std::getenv("VX_BENCH_SONG_LIBRARY");
  fs::path root = chosen ? fs::path(chosen) : fs::temp_directory_path() / "vx-bench-songs-10000";
  if (fs::exists(root / kCompleteMarker))
    return root;
  fs::remove_all(root);
  std::mt19937 random(20261213);
  for (int i = 0; i < kSongCount; ++i) {
    std::string genre = Pick(random, kGenres);
    std::string artist =
        Capitalised(Pick(random, kWords)) + " " + Capitalised(Pick(random, kWords));
    std::string title =
        Capitalised(Pick(random, kWords)) + " " + Pick(random, kWords) + " " + std::to_string(i);
    fs::path folder = root / genre / (artist + " - " + title);
    fs::create_directories(folder);
    WriteText(folder / (title + ".txt"), SongText(random, artist, title, genre));
    // Each folder also gets a cover.jpg that is not a real image. The plain read skips it by
    // extension, and the warm-up reads it.
    WriteText(folder / "cover.jpg", "not really a picture");
  }
  WriteText(root / kCompleteMarker, "");
  return root;
}

// Set by main before any benchmark runs; both benchmarks walk it.
fs::path gLibrary;

// Every iteration starts from nothing: it scans the whole folder, then categorises and sorts by
// artist, so no state carries over between iterations.
void ScanCategoriseSort(benchmark::State& state) {
  for (auto _ : state) {
    vx::TSongs songs;
    songs.LoadSongsFromDir(gLibrary.string());
    vx::TCatSongs categories;
    categories.SetUseTabs(true);
    categories.SetSortOrder(vx::sArtist);
    categories.Rebuild(songs);
    if (songs.GetCount() != kSongCount)
      state.SkipWithError("the scan missed songs");
    benchmark::DoNotOptimize(categories.GetSongCount());
  }
}

// The baseline: a recursive walk that reads every .txt file whole. A failed read adds 0 bytes but
// still counts as a file.
void PlainRead(benchmark::State& state) {
  for (auto _ : state) {
    size_t bytes = 0;
    int files = 0;
    for (auto& entry : fs::recursive_directory_iterator(gLibrary)) {
      if (entry.path().extension() != ".txt")
        continue;
      auto data = vx::ReadFileBytes(entry.path());
      bytes += data ? data->size() : 0;
      ++files;
    }
    if (files != kSongCount)
      state.SkipWithError("the read missed files");
    benchmark::DoNotOptimize(bytes);
  }
}

// Keeps the mean real time of every benchmark, in seconds.
class TCollectingReporter : public benchmark::ConsoleReporter {
public:
  // No colours: the figures printed after the table must start their lines.
  TCollectingReporter() : ConsoleReporter(OO_Tabular) {}
  // Keeps the mean wall time of each plain iteration run under its registered name. Three
  // iterations totalling 1.5 s store 0.5.
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const auto& run : reports)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        Seconds[run.run_name.function_name] = run.real_accumulated_time / run.iterations;
  }
  // Keyed by the registered benchmark name; main reads a missing name as 0.
  std::map<std::string, double> Seconds;
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vx::Log().SetLevel(vx::llError); // one INFO line per rebuild is not what we measure
  // Generation comes before registration so its possibly long first run is never timed.
  gLibrary = PrepareLibrary();
  // Warm the page cache so both measurements read from memory.
  for (auto& entry : fs::recursive_directory_iterator(gLibrary))
    if (entry.is_regular_file())
      vx::ReadFileBytes(entry.path());
  // A fixed three iterations, with no automatic calibration, keeps the run length predictable
  // against a library of this size.
  benchmark::RegisterBenchmark("songs_plain_read", PlainRead)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("songs_scan_categorise_sort", ScanCategoriseSort)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  TCollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // operator[] yields 0 for a benchmark that did not run, for example one excluded by a filter.
  double scan = reporter.Seconds["songs_scan_categorise_sort"];
  double read = reporter.Seconds["songs_plain_read"];
  // A missing or zero time fails the program instead of printing a ratio built on a division by
  // zero.
  if (scan <= 0 || read <= 0)
    return 1;
  std::printf("songs_scan_ms: %.1f\n", scan * 1000);
  std::printf("songs_plain_read_ms: %.1f\n", read * 1000);
  std::printf("songs_scan_songs_per_second: %.0f\n", kSongCount / scan);
  // A 0.9 s scan against a 0.5 s read prints 1.80.
  std::printf("songs_scan_to_read_ratio: %.2f\n", scan / read);
  return 0;
}
