#include "game/record_tone_source.h"

#include "audio/record.h"
#include "core/singletons.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "game/scoring.h"
#include "songs/song.h"
#include "support/scoped_global.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vx {
namespace {

void FillWithSine(TBuffer& buffer, double frequency, double amplitude) {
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
  EXPECT_DOUBLE_EQ(singing.Score.Score, 4000);
  ASSERT_EQ(singing.Sentence.size(), 1u);
  EXPECT_EQ(singing.Sentence[0].Nuta[0].Tone, 57);
  EXPECT_EQ(silent.Score.ScoreTotal(), 0);
  EXPECT_TRUE(silent.Sentence.empty());
}

} // namespace
} // namespace vx
