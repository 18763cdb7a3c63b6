// When the lyric lines show: after a long instrumental gap a line fades in
// shortly before it is sung, the next line hides behind a long gap, and the
// lines fade out after the last note.
#include "screens/sing/sing_lyrics_fade.h"
#include "songs/song.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// One beat a second: the first note at 10 s, a second line opened at 20 s
// whose first note waits until 40 s, and a last line right after it.
TSong GappedSong(const test::TempDir& dir) {
  const auto file = dir.path() / "song.txt";
  test::WriteFile(file, "#TITLE:Gaps\n#ARTIST:Tide\n#MP3:x.wav\n#BPM:15\n#GAP:0\n"
                        ": 10 2 0 one\n- 20\n: 40 1 0 two\n- 42\n: 43 1 0 three\nE\n");
  TSong song;
  EXPECT_TRUE(song.LoadFromFile(file.string()));
  song.RefreshExtData();
  return song;
}

TEST(LyricFade, LinesFadeInBeforeTheirFirstNoteAfterALongGapAndOutAfterTheLast) {
  test::TempDir dir;
  const TSong song = GappedSong(dir);
  ASSERT_EQ(3, song.Parts[0].GetSentencesCount());
  ASSERT_TRUE(song.Header.Lyrics);
  struct TCase {
    int32_t Line;
    float Beat;
    float Main, Sub, Translate, Statics;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},          // 10 s before the first note: hidden, statics too
      {0, 3, 0.5f, 0, 0.5f, 0.5f}, // 7 s before: half way (the next line waits)
      {0, 5, 1, 0, 1, 1},          // 5 s before: shown
      {0, 11, 1, 0, 1, 1},         // sung; the next line, 20 s from its note, stays hidden
      {1, 30, 0, 0, 0, 1}, // 10 s before the second line's note: the line below fades with it
      {1, 33, 0.5f, 0.5f, 0.5f, 1},
      {1, 41, 1, 1, 1, 1},
      {2, 44.5f, 1, 1, 1, 1}, // half a second after the last note
      {2, 45.5f, 0.5f, 1, 0.5f, 0.5f},
      {2, 47, 0, 1, 0, 0},
  };
  for (const TCase& c : cases) {
    const TLyricFade f = LyricFadeAt(song, c.Line, c.Beat, true);
    EXPECT_NEAR(c.Main, f.Main, 1e-4) << c.Line << " at " << c.Beat;
    EXPECT_NEAR(c.Sub, f.Sub, 1e-4) << c.Line << " at " << c.Beat;
    EXPECT_NEAR(c.Translate, f.Translate, 1e-4) << c.Line << " at " << c.Beat;
    EXPECT_NEAR(c.Statics, f.Statics, 1e-4) << c.Line << " at " << c.Beat;
  }
}

TEST(LyricFade, NothingShowsWithLyricsOffOrOutsideTheSong) {
  test::TempDir dir;
  const TSong song = GappedSong(dir);
  for (const auto& [line, on] : {std::pair{1, false}, std::pair{-1, true}, std::pair{3, true}}) {
    const TLyricFade f = LyricFadeAt(song, line, 41, on);
    EXPECT_EQ(0, f.Main + f.Sub + f.Translate + f.Statics) << line << on;
  }
}

} // namespace
} // namespace vx
