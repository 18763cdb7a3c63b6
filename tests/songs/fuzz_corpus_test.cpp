/*
 * Runs the fuzz targets' checks inside the ordinary test suite. Each test loads the seed inputs of
 * one kind from the corpus folder, runs the checks on every seed unchanged, then on 20000
 * mutations of those seeds. The checks call std::abort on any broken rule, so a failure ends the
 * process instead of failing an assertion. The song-index seeds lose their trailing eight checksum
 * bytes before mutation, because CheckSongIndex tries each input both as given and with a fresh
 * checksum appended.
 */
#include "fuzz/fuzz_targets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace vx {
namespace {

namespace fs = std::filesystem;

using TCheck = void (*)(const uint8_t*, size_t);

// Reads every file in the kind's corpus folder in directory_iterator's order, which is
// unspecified, so that order decides which seed each random draw picks.
std::vector<std::string> Corpus(const std::string& kind) {
  std::vector<std::string> inputs;
  for (auto& entry : fs::directory_iterator(test::SourceDir() / "tests/songs/fuzz/corpus" / kind))
    inputs.push_back(test::ReadFile(entry.path()));
  return inputs;
}

void RunCheck(TCheck check, const std::string& bytes) {
  check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Random flips, cuts, splices and repeats of the seeds: a quick stand-in for
// the fuzzers in every test run, repeatable through the fixed seed.
void MutateAndCheck(TCheck check, const std::vector<std::string>& seeds, int rounds) {
  // One generator drives the seed choice, the edit count and every edit, so the same seed list in
  // the same order always yields the same inputs.
  std::mt19937 random(4242);
  const std::string specials[] = {"\r",
                                  "\n",
                                  "\r\n",
                                  " ",
                                  "  ",
                                  "-",
                                  "#",
                                  ":",
                                  "*",
                                  "F",
                                  "E",
                                  "0",
                                  "-1",
                                  "2147483647",
                                  "\xC3",
                                  "\xEF\xBB\xBF",
                                  "\x00\x00",
                                  "\xFF\xFF",
                                  "\x18",
                                  "\x20",
                                  "P1\n",
                                  "P 2\n",
                                  "R",
                                  "G",
                                  "#P1:",
                                  "#AUDIO:",
                                  "#RELATIVE:yes\n"};
  for (int round = 0; round < rounds; ++round) {
    std::string input = seeds[random() % seeds.size()];
    // Between 1 and 8 edits per input.
    int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      // The position runs from 0 to the input's size inclusive, so inserts can land after the last
      // byte.
      size_t at = input.empty() ? 0 : random() % (input.size() + 1);
      switch (random() % 5) {
      case 0:
        // Overwriting needs a byte at the position; when at equals the size the edit changes
        // nothing.
        if (!input.empty() && at < input.size())
          input[at] = static_cast<char>(random());
        break;
      case 1: input.insert(at, specials[random() % std::size(specials)]); break;
      // Truncates at the position, which can leave the input empty.
      case 2: input.resize(at); break;
      // Removes up to 15 bytes; erase stops at the end of the string.
      case 3: input.erase(at, random() % 16); break;
      // Copies up to 63 bytes starting at the position and inserts them there, so short runs of
      // structure repeat.
      default: input.insert(at, input.substr(at, random() % 64)); break;
      }
    }
    RunCheck(check, input);
  }
}

TEST(HostileInput, SongReaderCorpusAndMutations) {
  auto seeds = Corpus("song");
  ASSERT_GE(seeds.size(), 4u);
  for (const auto& seed : seeds)
    RunCheck(fuzz::CheckSongReader, seed);
  MutateAndCheck(fuzz::CheckSongReader, seeds, 20000);
}

TEST(HostileInput, CoversCacheCorpusAndMutations) {
  auto seeds = Corpus("covers");
  ASSERT_GE(seeds.size(), 3u);
  for (const auto& seed : seeds) {
    RunCheck(fuzz::CheckCoversCache, seed);
    RunCheck(fuzz::CheckCoversIndex, seed);
  }
  MutateAndCheck(fuzz::CheckCoversCache, seeds, 20000);
  MutateAndCheck(fuzz::CheckCoversIndex, seeds, 20000);
}

TEST(HostileInput, SongIndexCorpusAndMutations) {
  auto seeds = Corpus("index");
  ASSERT_GE(seeds.size(), 2u);
  for (const auto& seed : seeds) {
    // Every seed must be a valid index; a seed that fails to parse would only reach the rejection
    // path.
    ASSERT_TRUE(TSongIndex::Parse(seed)) << "a seed is a good index";
    RunCheck(fuzz::CheckSongIndex, seed);
  }
  // Without their checksums, so the mutations reach the fields behind it.
  std::vector<std::string> bodies;
  for (const auto& seed : seeds)
    bodies.push_back(seed.substr(0, seed.size() - 8));
  MutateAndCheck(fuzz::CheckSongIndex, bodies, 20000);
}

} // namespace
} // namespace vx
