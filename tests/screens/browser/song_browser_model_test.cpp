// The song browser's model without a screen or GL: keys move the selection
// (the model calls the keys make), a clock moves its time. The selection's
// moves and the carousel's wrap, hidden entries, the chessboard's moves, the
// filter and the sort keeping the selection, categories, the scroll target,
// the preview starting only once the selection rests, the full cover falling
// due, and the jukebox's playlist.
#include "screens/browser/song_browser_model.h"
#include "screens/browser/song_preview.h"

#include "audio/audio_test_util.h"
#include "audio/sound_engine.h"
#include "config/options.h"
#include "core/commandline.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

#include "core/path.h"
#include "screens/phones/companion_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ScopedGlobal;

// Stands in for the view: keeps what the model told it.
class TListenerRecord : public TSongBrowserListener {
public:
  void SelectionMoved(int32_t entry) override { Moves.push_back(entry); }
  void CoverDropped() override { ++Drops; }
  void Changed(bool information) override {
    ++Changes;
    Informations += information ? 1 : 0;
  }
  void ListRebuilding() override { Rebuilds.push_back("rebuilding"); }
  void ListRebuilt() override { Rebuilds.push_back("rebuilt"); }

  std::vector<int32_t> Moves;
  int32_t Drops = 0;
  int32_t Changes = 0;
  int32_t Informations = 0;
  std::vector<std::string> Rebuilds;
};

class SongBrowserModelTest : public ::testing::Test {
protected:
  SongBrowserModelTest() {
    Opts.Settings.SongDisplay = 0;
    Opts.Settings.Tabs = 0;
    M.SetListener(&View);
  }

  // A song in the test folder, naming `mp3` as its audio.
  TSong& AddSong(const std::string& artist, const std::string& title, const std::string& mp3 = "") {
    auto song = std::make_unique<TSong>();
    song->Header.Artist = artist;
    song->Header.Title = title;
    song->Header.MP3 = mp3;
    song->Header.PreviewStart = -1;
    song->Header2.Dir = Dir.path().string();
    Library.Songs.push_back(std::move(song));
    return *Library.Songs.back();
  }
  std::string SongFolder(const std::string& name) {
    fs::create_directories(Dir / name);
    return (Dir / name).string();
  }
  // A song with its own folder and a playable audio file.
  void AddPlayableSong(const std::string& artist) {
    const std::string folder = SongFolder(artist);
    fs::copy_file(test::AudioFixture("tone440_mono22k.mp3"), fs::path(folder) / "song.mp3");
    AddSong(artist, "Song", "song.mp3").Header2.Dir = folder;
  }
  void AddSongs(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      char artist[32];
      std::snprintf(artist, sizeof artist, "Artist %05d", i);
      AddSong(artist, "Title");
    }
  }
  void Build() { Cat.Rebuild(Library); }
  // The clock: `count` steps of `step` seconds.
  void Frames(int32_t count, float step = 1.0f / 16) {
    for (int32_t i = 0; i < count; ++i)
      M.Step(step);
  }
  bool Playing() {
    TMusicBass* bass = Audio.Music.Bass();
    return bass && bass->FBass != 0 && bass->Engine().IsActive(bass->FBass);
  }
  std::string PlayingFolder() {
    return fs::path(Audio.Music.FileName()).parent_path().filename().string();
  }

  test::TempDir Dir;
  TOptions Opts;
  ScopedGlobal<TOptions> OptionsGlobal{Options, &Opts};
  test::OfflineMusic Audio;
  TSongs Library;
  ScopedGlobal<TSongs> SongsGlobal{Songs, &Library};
  TCatSongs Cat;
  ScopedGlobal<TCatSongs> CatGlobal{CatSongs, &Cat};
  TListenerRecord View;
  TSongBrowserModel M;
};

TEST_F(SongBrowserModelTest, RightFromTheLastOfTenTurnsTheCarouselOn) {
  AddSongs(10);
  Build();
  M.SelectSong(9, true);
  EXPECT_EQ(M.SongTarget, 9);
  View.Drops = 0;
  M.SelectSongNextVisible(false, false);
  EXPECT_EQ(M.Selected(), 0);
  EXPECT_EQ(M.SongTarget, 0);
  EXPECT_EQ(M.SongCurrent, -1);
  // The view hears of the move: the old full cover goes, the focus follows.
  EXPECT_EQ(View.Drops, 1);
  EXPECT_EQ(View.Moves.back(), 0);
  // The scroll then comes to rest on the new front cover.
  Frames(60);
  EXPECT_NEAR(M.SongCurrent, 0, 1e-3);
}

TEST_F(SongBrowserModelTest, LeftFromTheFirstWrapsBackAndTheScrollGlidesTowardsTheTarget) {
  AddSongs(5);
  Build();
  M.SelectSong(0, true);
  M.SelectSongNextVisible(true, false);
  EXPECT_EQ(M.Selected(), 4);
  EXPECT_EQ(M.SongTarget, 4);
  EXPECT_EQ(M.SongCurrent, 5);
  // The glide moves a part of the way each step, never past the target.
  float last = M.SongCurrent;
  for (int32_t i = 0; i < 10; ++i) {
    M.Step(1.0f / 60);
    EXPECT_LE(M.SongCurrent, last);
    EXPECT_GE(M.SongCurrent, M.SongTarget);
    last = M.SongCurrent;
  }
  EXPECT_LT(M.SongCurrent, 5);
  // Not at once: the pointer's selection glides too.
  M.SelectSong(2, false);
  EXPECT_EQ(M.SongTarget, 2);
  EXPECT_GT(M.SongCurrent, 2);
}

TEST_F(SongBrowserModelTest, StepsSkipHiddenEntriesBothWays) {
  AddSongs(6);
  Build();
  M.FilterStr = "00003";
  M.UpdateFilter();
  ASSERT_EQ(M.VisibleEntries().size(), 1u);
  EXPECT_EQ(M.Selected(), 3);
  M.SelectSongNextVisible(false, false);
  EXPECT_EQ(M.Selected(), 3);
  M.SelectSongNextVisible(true, false);
  EXPECT_EQ(M.Selected(), 3);
  EXPECT_EQ(M.SongTarget, 0);
}

TEST_F(SongBrowserModelTest, ChessboardMovesClampAndRefreshOnce) {
  Opts.Settings.SongDisplay = 1;
  AddSongs(40);
  Build();
  M.SelectSong(37, true);
  View.Changes = 0;
  M.SelectChessPageDown();
  EXPECT_EQ(M.Selected(), 39);
  EXPECT_FALSE(M.FLocked);
  EXPECT_FALSE(M.FNeedRefresh);
  // Two steps, one refresh of the details and the layout.
  EXPECT_EQ(View.Changes, 1);
  EXPECT_EQ(View.Moves.back(), 39);
  M.SelectChessDown();
  EXPECT_EQ(M.Selected(), 39);
  M.SelectChessUp();
  EXPECT_EQ(M.Selected(), 33);
  M.SelectChessPageUp();
  EXPECT_EQ(M.Selected(), 9);
  M.SelectChessHome();
  EXPECT_EQ(M.Selected(), 0);
  M.SelectChessEnd();
  EXPECT_EQ(M.Selected(), 39);
  // The roulette has no chessboard moves.
  Opts.Settings.SongDisplay = 0;
  M.SelectChessHome();
  EXPECT_EQ(M.Selected(), 39);
}

TEST_F(SongBrowserModelTest, PreviewAudioFiles) {
  const std::string tone = test::AudioFixture("tone440_mono22k.mp3");
  // Named file present, next to another mp3.
  const std::string named = SongFolder("Named");
  fs::copy_file(tone, fs::path(named) / "song.mp3");
  fs::copy_file(tone, fs::path(named) / "aaa.mp3");
  TSong& a = AddSong("A", "Named", "song.mp3");
  a.Header2.Dir = named;
  a.Header.PreviewStart = 0.5;
  // Named file missing: the first mp3 of the folder.
  const std::string fallback = SongFolder("Fallback");
  fs::copy_file(tone, fs::path(fallback) / "second.mp3");
  fs::copy_file(tone, fs::path(fallback) / "first.mp3");
  test::WriteFile(fs::path(fallback) / "notes.txt", "x");
  TSong& b = AddSong("B", "Fallback", "gone.mp3");
  b.Header2.Dir = fallback;
  // Nothing to play.
  const std::string none = SongFolder("None");
  test::WriteFile(fs::path(none) / "notes.txt", "x");
  TSong& c = AddSong("C", "None", "gone.mp3");
  c.Header2.Dir = none;
  Build();

  ASSERT_TRUE(LoadMP3(0));
  EXPECT_EQ(fs::path(Audio.Music.FileName()).filename(), "song.mp3");
  EXPECT_NEAR(Audio.Music.Position(), 0.5, 0.05);
  EXPECT_FALSE(Playing());

  ASSERT_TRUE(LoadMP3(1));
  EXPECT_EQ(fs::path(Audio.Music.FileName()).filename(), "first.mp3");
  // Without PREVIEWSTART: a quarter of the length.
  const double length = Audio.Music.GetMusicLength();
  ASSERT_GT(length, 0.4);
  EXPECT_NEAR(Audio.Music.Position(), length / 4, 0.05);
  // The preview load takes no fallback.
  EXPECT_FALSE(LoadMP3Preview(1));

  EXPECT_FALSE(LoadMP3(2));
  EXPECT_EQ(Audio.Music.Bass()->FBass, 0u); // what played before is closed
}

struct TimingCase {
  bool Quorv;
  int32_t StepsBeforeFullCover; // of 1/16 s
};

class SongBrowserModelTiming : public SongBrowserModelTest,
                               public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SongBrowserModelTiming, ThePreviewAndTheFullCoverWaitForTheSelectionToRest) {
  const TimingCase c = GetParam();
  TCommandLine switches(c.Quorv ? std::vector<std::string>{"vocalumen", "-quorv"}
                                : std::vector<std::string>{"vocalumen"});
  ScopedGlobal<TCommandLine> switchesGlobal(CommandLine, &switches);
  TSongBrowserModel model;
  EXPECT_FLOAT_EQ(model.FFullCoverTime, c.Quorv ? 0.4f : 0.8f);
  EXPECT_FLOAT_EQ(model.FSongPreviewTime, 0.3f);

  fs::copy_file(test::AudioFixture("tone440_mono22k.mp3"), Dir / "song.mp3");
  AddSong("Artist", "Title", "song.mp3");
  Build();
  model.SelectSong(0, true);
  // A step opens no audio file: the preview's opens once the selection rests.
  EXPECT_TRUE(Audio.Music.FileName().empty());

  auto frames = [&model](int32_t count) {
    bool due = false;
    for (int32_t i = 0; i < count; ++i) {
      model.Step(1.0f / 16);
      due = model.TakeFullCoverDue() || due;
    }
    return due;
  };
  EXPECT_FALSE(frames(4)); // 0.25 s
  EXPECT_FALSE(Playing());
  EXPECT_TRUE(Audio.Music.FileName().empty());
  EXPECT_FALSE(frames(1)); // 0.3125 s: the preview has waited its 0.3 s
  EXPECT_TRUE(Playing());
  EXPECT_FALSE(Audio.Music.FileName().empty());

  EXPECT_FALSE(frames(c.StepsBeforeFullCover - 5));
  EXPECT_TRUE(frames(1)); // the full cover falls due once
  EXPECT_FALSE(model.TakeFullCoverDue());
  EXPECT_FALSE(frames(8));
}

INSTANTIATE_TEST_SUITE_P(Switches, SongBrowserModelTiming,
                         ::testing::Values(TimingCase{false, 12}, TimingCase{true, 6}),
                         [](const auto& info) { return info.param.Quorv ? "Quorv" : "Plain"; });

TEST_F(SongBrowserModelTest, SongsSteppedThroughOpenNoAudioOnlyTheOneRestedOnPlays) {
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
    AddPlayableSong(name);
  Build();
  M.SelectSong(0, true);
  Frames(8);
  ASSERT_TRUE(Playing());
  // A held key: a step every 0.2 s, each shorter than the preview's wait.
  for (int32_t i = 0; i < 3; ++i) {
    M.SelectSongNextVisible(false, false);
    EXPECT_FALSE(Playing()) << i;
    EXPECT_TRUE(Audio.Music.FileName().empty() || PlayingFolder() == "Alpha") << i;
    Frames(3);
    EXPECT_FALSE(Playing()) << i;
  }
  Frames(2);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(PlayingFolder(), Cat.Entry(M.Selected())->Header.Artist);
  // Shown again, the screen starts its own preview: the one owed is dropped
  // and no file is opened behind it.
  M.SelectSongNextVisible(false, false);
  const std::string before = Audio.Music.FileName();
  M.Shown();
  Frames(8);
  EXPECT_EQ(Audio.Music.FileName(), before);
  EXPECT_FALSE(Playing());
}

TEST_F(SongBrowserModelTest, AFilterKeepingTheSelectionKeepsItsTimersAndAudio) {
  for (const char* name : {"Alpha", "Beta", "Gamma"})
    AddPlayableSong(name);
  Build();
  M.SelectSong(1, true);
  Frames(8);
  ASSERT_TRUE(Playing());

  M.FilterStr = "a";
  M.UpdateFilter();
  EXPECT_EQ(M.Selected(), 1);
  EXPECT_FLOAT_EQ(M.SongTime, 0.5f);
  EXPECT_TRUE(Playing());

  // One hiding it selects the first shown, opens its preview and waits.
  View.Informations = 0;
  M.FilterStr = "gam";
  M.UpdateFilter();
  EXPECT_EQ(M.Selected(), 2);
  EXPECT_EQ(M.SongTime, 0);
  EXPECT_EQ(PlayingFolder(), "Gamma");
  EXPECT_FALSE(Playing());
  EXPECT_EQ(M.SongTarget, 0);
  EXPECT_EQ(View.Informations, 1);
  Frames(5);
  EXPECT_TRUE(Playing());

  // Cleared, the whole list shows again around the same song.
  M.FilterStr.clear();
  M.UpdateFilter();
  EXPECT_EQ(M.Selected(), 2);
  EXPECT_EQ(M.VisibleCount(), 3);
  EXPECT_EQ(M.SongTarget, 2);
}

TEST_F(SongBrowserModelTest, NothingFoundLeavesNothingToSelect) {
  AddSongs(3);
  Build();
  M.FilterStr = "nothing like this";
  M.UpdateFilter();
  EXPECT_EQ(M.VisibleCount(), 0);
  Frames(20);
  const size_t moves = View.Moves.size();
  M.SelectSongNextVisible(false, false);
  M.SelectSongRandom();
  EXPECT_EQ(View.Moves.size(), moves);
}

TEST_F(SongBrowserModelTest, ASortKeepsTheSelectedSong) {
  AddSong("Zed", "Apple");
  AddSong("Abe", "Zoo");
  AddSong("Moe", "Mango");
  Build();
  ASSERT_EQ(Cat.Entry(2)->Header.Artist, "Zed");
  M.SelectSong(2, true);
  M.FilterStr = "e";
  M.Sort(sTitle);
  EXPECT_EQ(Cat.Entry(M.Selected())->Header.Artist, "Zed");
  EXPECT_EQ(M.Selected(), 0);
  EXPECT_EQ(M.SongCurrent, 0);
  // The view's buttons go before the list is rebuilt and come after.
  EXPECT_EQ(View.Rebuilds, (std::vector<std::string>{"rebuilding", "rebuilt"}));
  M.SortNext(false); // Title -> Artist
  EXPECT_EQ(Cat.SortOrder(), sArtist);
  EXPECT_EQ(M.Selected(), 2);
  EXPECT_TRUE(M.FilterStr.empty()); // a new order starts unfiltered
}

TEST_F(SongBrowserModelTest, ReturnOnACategoryOpensItInPlaceAndASortOpensTheSelectedSongs) {
  Opts.Settings.Tabs = 1;
  Cat.SetUseTabs(true);
  for (const char* artist : {"Amber 1", "Amber 2", "Birch 1", "Birch 2", "Cedar 1"})
    AddSong(artist, "Song");
  Build();
  ASSERT_EQ(M.VisibleCount(), 3); // the categories A, B and C, closed
  int32_t b = 0;
  while (!(Cat.Entry(b)->Main && Cat.Entry(b)->ParentCatNum == 1))
    ++b;
  M.SelectSong(b, true);
  ASSERT_EQ(M.SongTarget, 1);
  View.Changes = 0;
  M.ToggleCategory(); // opens B: the category stays where it was
  EXPECT_EQ(M.VisibleCount(), 5);
  EXPECT_EQ(M.Selected(), b);
  EXPECT_EQ(M.SongTarget, float(M.VisibleRank(b)));
  EXPECT_EQ(View.Changes, 1);
  // Tab steps jump from category to category.
  M.SelectSongNextVisible(false, true);
  EXPECT_TRUE(Cat.Entry(M.Selected())->Main);
  EXPECT_NE(M.Selected(), b);

  // A song inside a closed category is shown again after a sort.
  M.SelectSong(b + 1, true);
  ASSERT_FALSE(Cat.Entry(M.Selected())->Main);
  const TSong* song = Cat.Entry(M.Selected());
  M.ToggleCategory(); // a song is no category: nothing happens
  EXPECT_EQ(Cat.Entry(M.Selected()), song);
  M.Sort(sArtist);
  EXPECT_EQ(Cat.Entry(M.Selected()), song);
  EXPECT_GE(M.VisibleRank(M.Selected()), 0);
}

TEST_F(SongBrowserModelTest, ARandomPickIsAlwaysAVisibleEntry) {
  AddSongs(12);
  Build();
  M.FilterStr = "0000";
  M.UpdateFilter(); // Artist 00000 to 00009
  ASSERT_EQ(M.VisibleCount(), 10);
  std::set<int32_t> picked;
  for (int32_t i = 0; i < 200; ++i) {
    M.SelectSongRandom();
    ASSERT_GE(M.VisibleRank(M.Selected()), 0);
    picked.insert(M.Selected());
  }
  EXPECT_GT(picked.size(), 1u);
}

TEST_F(SongBrowserModelTest, TheChessboardKeepsTheSelectedRowInView) {
  Opts.Settings.SongDisplay = 1;
  AddSongs(40);
  Build();
  ASSERT_EQ(M.ChessCountW, 6);
  M.SelectSong(30, false);
  EXPECT_EQ(M.FChessTopLine, 2);
  M.SelectSong(3, false);
  EXPECT_EQ(M.FChessTopLine, 0);
  // Fewer rows: the board moves so the row stays in view.
  M.ChessCountH = 2;
  M.SelectSong(20, true);
  Frames(1);
  EXPECT_EQ(M.FChessTopLine, 2);
}

// The jukebox's playback goes round the visible songs and hands the last one
// back to the browser.
TEST_F(SongBrowserModelTest, AsAPlaylistItStepsThroughTheVisibleSongsAndShowsTheLast) {
  for (const char* name : {"Alma", "Beta", "Gamma"})
    AddPlayableSong(name);
  Build();
  M.FilterStr = "ma"; // Beta is hidden
  M.UpdateFilter();
  TPlaylist& playlist = M;
  EXPECT_EQ(playlist.SongCount(), 2);
  Cat.Selected = 0;
  playlist.Advance(true);
  EXPECT_EQ(Cat.Selected, 2);
  EXPECT_EQ(PlayingFolder(), "Gamma"); // opened, not playing yet
  EXPECT_FALSE(Playing());
  playlist.Advance(true);
  EXPECT_EQ(Cat.Selected, 0);
  playlist.Advance(false);
  EXPECT_EQ(Cat.Selected, 2);
  playlist.Return();
  EXPECT_EQ(M.Selected(), 2);
  EXPECT_EQ(M.SongCurrent, M.SongTarget);
}

// With songs in the phones' queue the jukebox plays them first, in the
// queue's order, each leaving the queue as it starts; then it goes round.
TEST_F(SongBrowserModelTest, AsAPlaylistItPlaysThePhonesQueueFirst) {
  for (const char* name : {"Alma", "Beta", "Gamma"})
    AddPlayableSong(name);
  for (auto& song : Library.Songs)
    song->Header2.FileName = "song.txt";
  Build();
  TPath path(Dir.path().string() + "/");
  path.SongPath = Dir.path().string() + "/";
  ScopedGlobal<TPath> pathGlobal{Path, &path};
  TSongQueue queue;
  queue.Add("Gamma/song.txt", "Zoe", TSongQueue::kHost);
  queue.Add("Gone/song.txt", "Yuri", TSongQueue::kHost);
  queue.Add("Alma/song.txt", "Xia", 3);
  TCompanionPanel panel;
  panel.Queue = &queue;
  SetCompanionPanel(&panel);

  TPlaylist& playlist = M;
  Cat.Selected = 0;
  playlist.Advance(true);
  EXPECT_EQ("Gamma", PlayingFolder());
  ASSERT_TRUE(panel.NowPlaying);
  EXPECT_EQ("Zoe", panel.NowPlaying->Singer);
  playlist.Advance(true); // the gone song is skipped and dropped
  EXPECT_EQ("Alma", PlayingFolder());
  EXPECT_EQ("Xia", panel.NowPlaying->Singer);
  EXPECT_TRUE(queue.Entries().empty());
  playlist.Advance(true); // the library's own order again
  EXPECT_EQ("Beta", PlayingFolder());
  SetCompanionPanel(nullptr);
}

} // namespace
} // namespace vx
