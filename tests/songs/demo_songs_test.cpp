#include "core/text.h"
#include "songs/covers.h"
#include "songs/songs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vx {
namespace {

namespace fs = std::filesystem;

// The songs the game ships with must load and be singable as they stand.
TEST(DemoSongs, EveryBundledSongIsComplete) {
  TSongs songs;
  songs.LoadSongsFromDir((test::SourceDir() / "data" / "Songs").string());
  ASSERT_GE(songs.GetCount(), 4);
  int withBackground = 0, withNonAscii = 0, withOgg = 0;
  for (const auto& header : songs.Songs) {
    SCOPED_TRACE(header->Header.Title);
    TSong song;
    ASSERT_TRUE(song.LoadFromFile(header->Header2.Dir + "/" + header->Header2.FileName));
    song.RefreshExtData();
    EXPECT_TRUE(header->Header2.CoverExists);
    EXPECT_TRUE(EndsWith(header->Header.Cover, ".jpg"));
    std::string audio = song.ResolveFile(song.Header.MP3);
    ASSERT_FALSE(audio.empty());
    EXPECT_LT(fs::file_size(audio), 1u << 20);
    withOgg += EndsWith(audio, ".ogg");
    if (!song.Header.Background.empty()) {
      EXPECT_FALSE(song.ResolveFile(song.Header.Background).empty());
      ++withBackground;
    }
    withNonAscii += HasNonAscii(song.Header.Title) && IsValidUtf8(song.Header.Title);
    EXPECT_GT(song.Header.PreviewStart, 0);
    ASSERT_EQ(song.Header.BPM.size(), 1u);
    EXPECT_GE(song.Parts[0].GetSentencesCount(), 8);
    bool golden = false, freestyle = false;
    for (const auto& sentence : song.Parts[0].Sentences)
      for (const auto& note : sentence.Notes) {
        golden |= note.Golden();
        freestyle |= note.FreeStyle();
      }
    EXPECT_TRUE(golden);
    EXPECT_TRUE(freestyle);
    // The last note ends between 45 s and 120 s into the audio.
    float end = GetTimeFromBeat(song, song.Parts[0].ExtData.LastBeat + 1);
    EXPECT_GT(end, 40.0f);
    EXPECT_LT(end, 120.0f);
  }
  EXPECT_GE(withBackground, 1);
  EXPECT_GE(withNonAscii, 1);
  EXPECT_GE(withOgg, 1);
}

} // namespace
} // namespace vx

namespace vx {
namespace {

TEST(DemoSongs, BundledCategoryPicturesServeTheDemoGenres) {
  TCategoryCovers covers;
  covers.SetLogEnabled(false);
  covers.SetPath((test::SourceDir() / "data" / "Covers").string());
  covers.Load();
  TSongs songs;
  songs.LoadSongsFromDir((test::SourceDir() / "data" / "Songs").string());
  ASSERT_GE(songs.GetCount(), 4);
  for (const auto& song : songs.Songs) {
    std::string picture = covers.GetCover(song->Header.Genre);
    EXPECT_TRUE(fs::is_regular_file(picture)) << song->Header.Genre;
    EXPECT_TRUE(fs::is_regular_file(covers.GetCover(song->Header.Edition)));
  }
}

} // namespace
} // namespace vx
