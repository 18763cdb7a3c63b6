#pragma once
// A small song for the lyric lines' tests: a song file with a freestyle
// word, and song parts made on the spot.

#include "songs/song.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {

// Two lines; the second begins with a freestyle word.
inline constexpr const char* kSongFile = "#TITLE:Lanterns\n#ARTIST:Harbour Choir\n#MP3:music.wav\n"
                                         "#BPM:300\n#GAP:0\n"
                                         ": 0 4 5 Shi\n: 4 4 7 ning \n: 8 8 9 lights\n"
                                         "- 18\n"
                                         "F 20 4 0 hey \n: 24 4 5 h\xC3\xB6\n"
                                         "E\n";

inline TSong LoadFixture(const TempDir& dir) {
  const auto file = dir.path() / "song.txt";
  WriteFile(file, kSongFile);
  TSong song;
  EXPECT_TRUE(song.LoadFromFile(file.string()));
  song.RefreshExtData();
  return song;
}

inline TNote Note(int32_t start, int32_t length, const std::string& text, const char* type = ":") {
  TNote note;
  note.TypeChar = type;
  note.BeatStart = start;
  note.BeatLength = length;
  note.Text = text;
  return note;
}

// One line per entry, each word one note of four beats, lines eight beats apart.
inline TSongPart PartOf(const std::vector<std::vector<std::string>>& lines) {
  TSongPart part;
  int32_t beat = 0;
  for (const auto& words : lines) {
    TSentence sentence;
    sentence.Start = beat;
    for (const std::string& word : words) {
      sentence.AddNote(Note(beat, 4, word));
      beat += 4;
    }
    part.AddSentence(std::move(sentence));
    beat += 8;
  }
  part.RefreshExtData();
  return part;
}

} // namespace vx::test
