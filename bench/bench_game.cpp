// Costs of the game rules on hot paths: judging one detection beat for six
// singers (analysis faked, so this is scoring alone), and reading and saving
// a profile that holds the scores of a thousand songs (start-up and the
// score screen).
#include "game/check_value.h"
#include "game/players.h"
#include "game/profile.h"
#include "game/scores.h"
#include "game/scoring.h"
#include "songs/song.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A tone source that reports a tone for every player without any sound analysis, so the benchmark
// times scoring alone: it returns {true, playerNum % 12}, for example 5.0 for player 5.
class SteadyTones : public vx::TToneSource {
public:
  vx::TDetectedTone DetectTone(int32_t playerNum) override {
    return {true, static_cast<float>(playerNum % 12)};
  }
};

// Builds 60 lines that start 40 beats apart, each holding 8 notes 4 beats apart and 3 beats long.
// A line therefore covers beats line*40 to line*40+31, and the last note ends at beat 2391. The
// fourth note of each line is marked "*", and the tones rise from 60 to 67.
vx::TSongPart LongSong() {
  vx::TSongPart part;
  for (int32_t line = 0; line < 60; ++line) {
    vx::TSentence sentence;
    sentence.Start = line * 40;
    for (int32_t n = 0; n < 8; ++n) {
      vx::TNote note;
      note.TypeChar = n == 3 ? "*" : ":";
      note.BeatStart = line * 40 + n * 4;
      note.BeatLength = 3;
      note.Tone = static_cast<float>(60 + n);
      sentence.Notes.push_back(note);
    }
    part.Sentences.push_back(sentence);
  }
  // This runs after every sentence is in place, because the benchmark reads ExtData.LastBeat.
  part.RefreshExtData();
  return part;
}

void BM_ScoreBeatSixSingers(benchmark::State& state) {
  vx::TSongPart song = LongSong();
  SteadyTones tones;
  vx::TScoring scoring;
  scoring.SetToneSource(&tones);
  std::vector<vx::TPlayer> players(6);
  int32_t beat = 0;
  for (auto _ : state) {
    for (int32_t p = 0; p < 6; ++p)
      scoring.NewNoteCheckPlayer(song, players[static_cast<size_t>(p)], p, beat, 1);
    // Walks the beat through the song and wraps it to 0 after LastBeat. On each wrap the players'
    // Sentence lists are cleared, so they do not grow from one pass to the next.
    beat = (beat + 1) % song.ExtData.LastBeat;
    if (beat == 0)
      for (vx::TPlayer& player : players)
        player.Sentence.clear();
  }
}
BENCHMARK(BM_ScoreBeatSixSingers);

// Holds one profile whose saved scores cover 1000 songs with 5 entries each: the fifth argument
// cycles 0,1,2,3,0 and the scores run 5000 to 5400. The destructor deletes the folder.
struct TThousandSongProfile {
  TThousandSongProfile() {
    folder = fs::temp_directory_path() / "vx-bench-profiles";
    // Removing the folder first keeps files left by an earlier run out of the scores.
    fs::remove_all(folder);
    fs::create_directories(folder);
    profile.SetFolder(folder.string());
    profile.CreateProfile("Singer");
    vx::TScores scores(&profile);
    for (int32_t song = 0; song < 1000; ++song)
      for (int32_t k = 0; k < 5; ++k)
        scores.AddScore(0, "Artist " + std::to_string(song), "Title " + std::to_string(song), "",
                        k % 4, 5000 + k * 100);
    scores.SaveScoresForProfile(0);
  }
  ~TThousandSongProfile() { fs::remove_all(folder); }

  fs::path folder;
  vx::TProfile profile;
};

void BM_LoadScores1000Songs(benchmark::State& state) {
  TThousandSongProfile fixture;
  vx::TScores scores(&fixture.profile);
  for (auto _ : state) {
    // Clearing before each load makes every iteration read into empty state rather than add to
    // what is already loaded.
    scores.ClearScoresForProfile(0);
    scores.LoadScoresForProfile(0);
  }
}
BENCHMARK(BM_LoadScores1000Songs)->Unit(benchmark::kMillisecond);

void BM_AddAndSaveScore1000Songs(benchmark::State& state) {
  TThousandSongProfile fixture;
  vx::TScores scores(&fixture.profile);
  scores.LoadScoresForProfile(0);
  int32_t score = 6000;
  for (auto _ : state) {
    // The pre-increment makes each added score new and higher (6001, 6002, ...). Each save writes
    // the whole profile, so its cost grows with the entries held.
    scores.AddScore(0, "Artist 500", "Title 500", "", 1, ++score);
    scores.SaveScoresForProfile(0);
  }
}
BENCHMARK(BM_AddAndSaveScore1000Songs)->Unit(benchmark::kMillisecond);

void BM_CheckValue(benchmark::State& state) {
  uint64_t id = 0;
  // Incrementing the id changes the input on every call, so the result cannot be computed once and
  // reused.
  for (auto _ : state)
    benchmark::DoNotOptimize(vx::MakeCheckValue("Some Artist", "Some Title", ++id, 9000));
}
BENCHMARK(BM_CheckValue);

} // namespace
