/*
 * Checks TRecordToneSource, which detects a tone from a capture buffer of the global Record, and
 * its use by TScoring. The fixture installs a local TRecord as Record for each test, and
 * FillWithSine writes a sine at 44100 samples per second into one buffer. The tests pin that a 440
 * Hz sine is heard on its own singer only, that scoring reads the capture buffers without setup,
 * and that noise never earns points.
 */
#include "game/record_tone_source.h"

#include "audio/record.h"
#include "config/options.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "game/scoring.h"
#include "songs/song.h"
#include "support/scoped_global.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace vx {
namespace {

void FillWithSine(TBuffer& buffer, double frequency, double amplitude) {
  // The amplitudes used stay below 32767, so every rounded sample fits the int16 cast.
  for (int32_t i = 0; i < TBuffer::kLength; ++i)
    buffer.BufferArray[static_cast<size_t>(i)] = static_cast<int16_t>(
        std::lrint(amplitude * std::sin(2 * std::numbers::pi * frequency * i / 44100.0)));
}

class RecordToneSourceTest : public ::testing::Test {
protected:
  TRecord FRecord;
  test::ScopedGlobal<TRecord> FRecordGlobal{Record, &FRecord};
};

TEST_F(RecordToneSourceTest, HearsTheCaptureBufferOfEachSinger) {
  FillWithSine(*FRecord.Buffer[0], 440.0, 12000);
  TRecordToneSource source;
  TDetectedTone heard = source.DetectTone(0);
  EXPECT_TRUE(heard.Found);
  EXPECT_EQ(heard.Tone, 9); // A
  // Buffers of other singers stay zero, and indexes -1 and 6 find nothing.
  EXPECT_FALSE(source.DetectTone(1).Found) << "silence";
  EXPECT_FALSE(source.DetectTone(6).Found);
  EXPECT_FALSE(source.DetectTone(-1).Found);
}

TEST_F(RecordToneSourceTest, ScoringListensToTheCaptureBuffersByDefault) {
  FillWithSine(*FRecord.Buffer[0], 440.0, 12000);
  TSongPart song;
  TSentence line;
  TNote note;
  note.BeatStart = 0;
  note.BeatLength = 2;
  note.Tone = 57; // an octave below what is sung
  line.Notes.push_back(note);
  song.Sentences.push_back(line);
  song.RefreshExtData();

  TScoring scoring;
  TPlayer singing, silent;
  scoring.NewNoteCheckPlayer(song, singing, 0, 0, gmDifficultyHard);
  scoring.NewNoteCheckPlayer(song, silent, 1, 0, gmDifficultyHard);
  // The sung A is accepted for a note an octave lower, and the recorded note takes the song's tone
  // 57.
  EXPECT_DOUBLE_EQ(singing.Score.Score, 4000);
  ASSERT_EQ(singing.Sentence.size(), 1u);
  EXPECT_EQ(singing.Sentence[0].Nuta[0].Tone, 57);
  EXPECT_EQ(silent.Score.ScoreTotal(), 0);
  // The silent singer gets no points and no recorded line.
  EXPECT_TRUE(silent.Sentence.empty());
}

TEST_F(RecordToneSourceTest, NoiseNeverScoresFromBufferToPoints) {
  TOptions options;
  test::ScopedGlobal<TOptions> optionsGlobal{Options, &options};
  // Every note of the octave on one line, one beat each.
  TSongPart song;
  TSentence line;
  for (int32_t i = 0; i < 12; ++i) {
    TNote note;
    note.BeatStart = i;
    note.BeatLength = 1;
    note.Tone = 48.0f + i;
    line.Notes.push_back(note);
  }
  song.Sentences.push_back(line);
  song.RefreshExtData();
  // A fixed seed gives the same noise on every run.
  std::mt19937 random(23);
  // 3 noise levels, 4 boosts and 4 difficulties make 48 runs, each scored over the 12 one-beat
  // notes.
  for (double rms : {0.05, 0.25, 0.5}) {
    std::normal_distribution<double> noise(0, rms * 32767);
    for (int32_t boost = 0; boost <= 3; ++boost) {
      options.Settings.MicBoost = boost;
      for (int32_t difficulty = 0; difficulty <= 3; ++difficulty) {
        TScoring scoring;
        TPlayer player;
        for (int32_t beat = 0; beat < 12; ++beat) {
          for (auto& sample : FRecord.Buffer[0]->BufferArray)
            sample = static_cast<int16_t>(std::clamp(std::lrint(noise(random)), -32768L, 32767L));
          scoring.NewNoteCheckPlayer(song, player, 0, beat, difficulty);
        }
        EXPECT_EQ(player.Score.ScoreTotal(), 0) << rms << " " << boost << " " << difficulty;
      }
    }
  }
}

} // namespace
} // namespace vx
