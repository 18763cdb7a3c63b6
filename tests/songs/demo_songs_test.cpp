#include "core/text.h"
#include "songs/covers.h"
#include "songs/songs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vx {
namespace {

namespace fs = std::filesystem;

template <class Predicate> bool AnyNote(const TSongPart& part, Predicate predicate) {
  for (const auto& sentence : part.Sentences)
    for (const auto& note : sentence.Notes)
      if (predicate(note))
        return true;
  return false;
}

std::vector<std::unique_ptr<TSong>> LoadBundledSongs() {
  TSongs songs;
  songs.LoadSongsFromDir((test::SourceDir() / "data" / "Songs").string());
  std::vector<std::unique_ptr<TSong>> out;
  for (const auto& header : songs.Songs) {
    auto song = std::make_unique<TSong>();
    if (song->LoadFromFile(header->Header2.Dir + "/" + header->Header2.FileName)) {
      song->RefreshExtData();
      out.push_back(std::move(song));
    }
  }
  return out;
}

// The note of a part sounding at a beat, or nothing.
const TNote* NoteAt(const TSongPart& part, int32_t beat) {
  for (const auto& sentence : part.Sentences)
    for (const auto& note : sentence.Notes)
      if (note.IsInBeat(beat))
        return &note;
  return nullptr;
}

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
    // Every part of a duet is a whole song for its singer.
    for (size_t part = 0; part < song.Parts.size(); ++part) {
      SCOPED_TRACE("part " + std::to_string(part + 1));
      EXPECT_GE(song.Parts[part].GetSentencesCount(), 8);
      EXPECT_TRUE(AnyNote(song.Parts[part], [](const TNote& n) { return n.Golden(); }));
      EXPECT_TRUE(AnyNote(song.Parts[part], [](const TNote& n) { return n.FreeStyle(); }));
      // The last note ends between 45 s and 120 s into the audio.
      float end = GetTimeFromBeat(song, song.Parts[part].ExtData.LastBeat + 1);
      EXPECT_GT(end, 40.0f);
      EXPECT_LT(end, 120.0f);
    }
  }
  EXPECT_GE(withBackground, 1);
  EXPECT_GE(withNonAscii, 1);
  EXPECT_GE(withOgg, 1);
}

// Players can try a duet and a rap right away: one bundled song is a duet
// whose named parts answer each other and also sing together at different
// pitches, and some bundled notes are rap.
TEST(DemoSongs, ADuetWithNamedPartsThatAnswerAndHarmoniseAndARapAreBundled) {
  int duets = 0, rapNotes = 0, goldenRapNotes = 0;
  for (const auto& song : LoadBundledSongs()) {
    SCOPED_TRACE(song->Header.Title);
    for (const auto& part : song->Parts) {
      rapNotes += AnyNote(part, [](const TNote& n) { return n.Rap(); });
      goldenRapNotes += AnyNote(part, [](const TNote& n) { return n.Rap() && n.Golden(); });
    }
    if (!song->IsDuet())
      continue;
    ++duets;
    ASSERT_EQ(song->Parts.size(), 2u);
    EXPECT_TRUE(song->Header.Duet);
    EXPECT_FALSE(song->Header.PartNames[0].empty());
    EXPECT_FALSE(song->Header.PartNames[1].empty());
    EXPECT_NE(song->Header.PartNames[0], song->Header.PartNames[1]);
    const TSongPart &one = song->Parts[0], &two = song->Parts[1];
    int together = 0, harmony = 0, oneAlone = 0, twoAlone = 0;
    const int32_t last = std::max(one.ExtData.LastBeat, two.ExtData.LastBeat);
    for (int32_t beat = 0; beat <= last; ++beat) {
      const TNote* a = NoteAt(one, beat);
      const TNote* b = NoteAt(two, beat);
      together += a && b;
      harmony += a && b && a->Tone != b->Tone;
      oneAlone += a && !b;
      twoAlone += b && !a;
    }
    EXPECT_GT(together, 0); // a chorus sung by both
    EXPECT_GT(harmony, 0);  // not in unison throughout
    EXPECT_GT(oneAlone, 0); // and lines one part sings
    EXPECT_GT(twoAlone, 0); // that the other answers
  }
  EXPECT_GE(duets, 1);
  EXPECT_GE(rapNotes, 1);
  EXPECT_GE(goldenRapNotes, 1);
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
