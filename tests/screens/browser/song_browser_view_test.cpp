// The song browser's view on a small screen of its own, drawn from its
// model: the cover buttons and the pointer's focus following the selection,
// both layouts and the elements around them, the full cover's fade, the
// song's details and status texts, the cover cache, the texture budget and
// which covers are on screen and drawn.
#include "screens/browser/song_browser_view.h"
#include "screens/browser/song_covers.h"

#include "app/cover_link.h"
#include "audio/audio_test_util.h"
#include "audio/sound_engine.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/vxtime.h"
#include "render/draw_target.h"
#include "render/image.h"
#include "render/texture.h"
#include "screens/browser/screen_song_browser.h"
#include "songs/covers.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "support/recording_target.h"
#include "support/recording_texture_device.h"
#include "support/scoped_global.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "theme/theme_screens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sys/stat.h>

// Counts the allocations a test's own thread makes while the test asks for
// it (other threads, such as an audio device's, are not counted). Every
// plain form of new and delete is replaced, so each block is taken from and
// given back to malloc alike; a sanitizer build keeps its own allocator.
#if defined(__SANITIZE_ADDRESS__)
#define VX_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC marks an address-sanitized build with __SANITIZE_ADDRESS__, while Clang reports it only
// through __has_feature, so both checks are needed to switch the replacement operators off.
#define VX_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef VX_COUNT_ALLOCATIONS
// Neither check found a sanitizer, so counting is on and the replacement operators below are
// compiled.
#define VX_COUNT_ALLOCATIONS 1
#endif

namespace {
// Thread-local, so while one test thread sets it, allocations on other threads are not counted;
// AFrameAllocatesNothingOnceWarmedUp sets it only around the frames it measures.
thread_local bool gCountAllocations = false;
// Reset to 0 by the test before each measured stretch, then compared with 0 afterwards.
thread_local int64_t gAllocations = 0;

#if VX_COUNT_ALLOCATIONS
// A request of zero bytes asks malloc for one byte, because malloc(0) may return null and the
// throwing operator new would then take that for a failure.
void* CountedAllocation(size_t size) noexcept {
  if (gCountAllocations)
    ++gAllocations;
  return std::malloc(size ? size : 1);
}
// Kept out of line, so the compiler does not mistake the pairing for a
// new-expression freed with free().
[[gnu::noinline]] void CountedRelease(void* p) noexcept { std::free(p); }
#endif
} // namespace

#if VX_COUNT_ALLOCATIONS
// The throwing forms turn a null from malloc into std::bad_alloc, as the language requires of
// plain new; only the nothrow forms below may return null.
void* operator new(size_t size) {
  if (void* p = CountedAllocation(size))
    return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* p = CountedAllocation(size))
    return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size);
}
// Every delete form, sized or nothrow, ignores its extra argument and calls free, so a block from
// any replaced new can be given back through any of them.
void operator delete(void* p) noexcept { CountedRelease(p); }
void operator delete[](void* p) noexcept { CountedRelease(p); }
void operator delete(void* p, size_t) noexcept { CountedRelease(p); }
void operator delete[](void* p, size_t) noexcept { CountedRelease(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedRelease(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedRelease(p); }
#endif

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ScopedGlobal;

// The browser's elements, placed by hand; a chessboard 460 high and 680 wide
// gives 6 columns of 100 at 4 rows.
class TTestBrowser : public TScreenSongBrowser {
public:
  // Each fixed element the screen's code looks up by index gets a default theme entry, so the view
  // finds every text, icon, collection and button it expects.
  TTestBrowser() : TScreenSongBrowser("TestBrowser") {
    for (int32_t* text :
         {&TextArtist, &TextTitle, &TextYear, &TextNumber, &TextSorting, &TextFilter, &TextConsole})
      *text = AddText(TThemeText{});
    for (int32_t* icon : {&StaticHardDisk, &StaticLyrics, &StaticNotes, &StaticVideo})
      *icon = AddStatic(TThemeStatic{});
    // The information collection starts at X 20 with two statics; the chessboard test expects it
    // at X 0 with XS 10 and its second static hidden, and back at X 20 under the roulette.
    TThemeCollection info;
    info.X = 20;
    info.Static.resize(2);
    CollectionInfo = AddCollection(info);
    // With 460 by 680 and cells of 100, the board holds 6 columns and 4 rows; the roulette layout
    // sets this static's width to 800 instead.
    TThemeCollection board;
    board.Y = 50;
    board.Static.resize(1);
    board.Static[0].H = 460;
    board.Static[0].W = 680;
    CollectionChessboard = AddCollection(board);
    // Arrow buttons at x 10 and x 760; OnlyCoversOnScreenAreShown expects the left one hidden on
    // the chessboard and back at X 10 with the roulette.
    ButtonLeft = AddButton(10, 200, 30, 30, "");
    ButtonRight = AddButton(760, 200, 30, 30, "");
    ButtonCover = AddButton(300, 190, 200, 200, "");
    // Set after every fixed button, so the cover buttons that CreateButtons appends start at this
    // index; RemoveButtons must bring Button's size back to it.
    View().ButtonCoverStart = int32_t(Button.size());
  }
  TThemeCover Cover;
  // Returns the default-built Cover, which no test changes.
  const TThemeCover& CoverTheme() const override { return Cover; }

protected:
  // Stubs: no extra keys are handled, and confirming a song does nothing, so a test can select
  // songs without the screen acting on them.
  bool ParseOwnKey(uint32_t, char32_t, bool&) override { return false; }
  bool OnEscape() override { return true; }
  void OnSongConfirmed() override {}
};

// Every byte of all three channels is r, a grey picture to encode as a cover; for example,
// Solid(40, 30, 200) holds 40 * 30 * 3 = 3600 bytes of 200.
TImage Solid(int32_t w, int32_t h, uint8_t r) {
  TImage image;
  image.Width = w;
  image.Height = h;
  image.Channels = 3;
  image.Pixels.assign(size_t(w) * h * 3, r);
  return image;
}

class SongBrowserViewTest : public ::testing::Test {
protected:
  // The ScopedGlobal members are already in place here, so the screen is built while Options
  // points at Opts with the roulette layout chosen.
  SongBrowserViewTest() {
    Opts.Settings.SongDisplay = 0;
    Opts.Settings.Tabs = 0;
    Screen = std::make_unique<TTestBrowser>();
  }
  // The screen goes before any member is destroyed, so it never outlives the objects the globals
  // point at.
  ~SongBrowserViewTest() override { Screen.reset(); }

  TSongBrowserModel& M() { return Screen->Model(); }
  TSongBrowserView& V() { return Screen->View(); }

  // A song in its own folder; `files` are created there (empty content
  // unless given), the header names `mp3` and `cover`.
  TSong& AddSong(const std::string& artist, const std::string& title, const std::string& mp3 = "",
                 const std::string& cover = "") {
    // The folder defaults to the temporary directory's root; callers that give a song its own
    // folder overwrite Header2.Dir afterwards.
    auto song = std::make_unique<TSong>();
    song->Header.Artist = artist;
    song->Header.Title = title;
    song->Header.MP3 = mp3;
    song->Header.Cover = cover;
    song->Header.PreviewStart = -1;
    song->Header2.Dir = Dir.path().string();
    Library.Songs.push_back(std::move(song));
    // The reference stays valid as more songs are added, because the vector holds unique_ptrs and
    // the songs themselves never move.
    return *Library.Songs.back();
  }
  std::string SongFolder(const std::string& name) {
    // create_directories does nothing if the folder already exists.
    fs::create_directories(Dir / name);
    return (Dir / name).string();
  }
  void AddSongs(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      char artist[32];
      // Zero-padded numbers make the artist order the same as the numeric order, so catalog entry
      // i is song i; for example, entry 30 sits at row 30 / 6 = 5 of a six-column board.
      std::snprintf(artist, sizeof artist, "Artist %05d", i);
      AddSong(artist, "Title");
    }
  }
  void Build() {
    // The catalog must be rebuilt first, because the cover buttons are made for the entries it
    // holds.
    Cat.Rebuild(Library);
    V().CreateButtons();
  }
  void Frames(int32_t count, float step = 1.0f / 16) {
    // At the default step of 1/16 s, 16 frames make a second; Frames(60) advances the screen 3.75
    // s.
    for (int32_t i = 0; i < count; ++i)
      Screen->Step(step);
  }
  bool Playing() {
    TMusicBass* bass = Audio.Music.Bass();
    // Playing only when a Bass backend exists, its stream handle is nonzero and the engine reports
    // that stream active.
    return bass && bass->FBass != 0 && bass->Engine().IsActive(bass->FBass);
  }
  int32_t VisibleCoverButtons() {
    // Counts the buttons, across every catalog entry, whose theme is visible; the tests compare it
    // with OnScreen() to prove that nothing off screen is shown.
    int32_t visible = 0;
    for (int32_t i = 0; i < Cat.GetSongCount(); ++i)
      if (V().CoverButton(i)->FThemeButton.Visible)
        ++visible;
    return visible;
  }

  // Order matters: each ScopedGlobal follows the object it points its global at, and Screen comes
  // last so it is built after all of them.
  test::TempDir Dir;
  TOptions Opts;
  ScopedGlobal<TOptions> OptionsGlobal{Options, &Opts};
  test::OfflineMusic Audio;
  TSongs Library;
  ScopedGlobal<TSongs> SongsGlobal{Songs, &Library};
  TCatSongs Cat;
  ScopedGlobal<TCatSongs> CatGlobal{CatSongs, &Cat};
  std::unique_ptr<TTestBrowser> Screen;
};

TEST_F(SongBrowserViewTest, ThePointerFocusAndTheFrontCoverFollowTheSelection) {
  AddSongs(10);
  Build();
  // With 10 songs, the next visible song after entry 9 wraps around to entry 0.
  M().SelectSong(9, true);
  EXPECT_EQ(Screen->SelInteraction, V().CoverInteraction(9));
  M().SelectSongNextVisible(false, false);
  EXPECT_EQ(Screen->Selected(), 0);
  EXPECT_EQ(Screen->SelInteraction, V().CoverInteraction(0));
  EXPECT_TRUE(V().CoverButton(0)->SelectBool);
  EXPECT_FALSE(V().CoverButton(9)->SelectBool);
  // Once the scroll rests the new selection is the cover in front.
  Frames(60);
  // The front position, DX 200, is the same one ADrawnFrameDrawsTheCoversOnScreenOnly finds as the
  // quad from (200, 190) to (400, 390).
  const TThemeButton& front = V().CoverButton(0)->FThemeButton;
  EXPECT_EQ(front.DX, 200);
}

TEST_F(SongBrowserViewTest, TheChessboardKeepsTheSelectedRowInView) {
  Opts.Settings.SongDisplay = 1;
  AddSongs(40);
  Build();
  Frames(1);
  // The column count is known only after one frame has laid the board out.
  ASSERT_EQ(M().ChessCountW, 6);
  M().SelectSong(30, false);
  // 40 songs in 6 columns fill rows 0 to 6; entry 30 is on row 5, and the top line moves the least
  // that brings it into 4 visible rows: 5 - 4 + 1 = 2.
  EXPECT_EQ(M().FChessTopLine, 2);
  Frames(1);
  // Rows 2 to 5 are shown: entries 12 to 35.
  EXPECT_EQ(VisibleCoverButtons(), 24);
  EXPECT_FALSE(V().CoverButton(11)->FThemeButton.Visible);
  EXPECT_TRUE(V().CoverButton(12)->FThemeButton.Visible);
  EXPECT_TRUE(V().CoverButton(35)->FThemeButton.Visible);
  EXPECT_FALSE(V().CoverButton(36)->FThemeButton.Visible);
}

TEST_F(SongBrowserViewTest, TheChessboardEnlargesTheSelectionAndMovesTheInformation) {
  // The year text gets its own XS of 30 before the board is built, to show the chessboard shifts
  // it rather than overwriting it and that the roulette restores it.
  Screen->Text[size_t(Screen->TextYear)]->FThemeText.XS = 30;
  Opts.Settings.SongDisplay = 1;
  AddSongs(40);
  Build();
  M().SelectSong(8, true); // row 1, column 2
  Frames(1);
  // Cells of 100 from (40, 80); the selection one and a half times as big,
  // a quarter cell to the left and in front of every other cover.
  const TThemeButton& selected = V().CoverButton(8)->FThemeButton;
  // Column 2 and row 1 from (40, 80) give 40 + 2 * 100 = 240 and 80 + 1 * 100 = 180; the start
  // position, 215, is a quarter cell (25) further left.
  EXPECT_FLOAT_EQ(selected.DXS, 240);
  EXPECT_FLOAT_EQ(selected.DY, 180);
  EXPECT_FLOAT_EQ(selected.DW, 100);
  EXPECT_FLOAT_EQ(selected.SXS, 215);
  EXPECT_FLOAT_EQ(selected.SSize, 1.5f);
  EXPECT_FLOAT_EQ(selected.DInt, 0.6f);
  EXPECT_FLOAT_EQ(selected.SInt, 1);
  for (int32_t entry : V().OnScreen())
    if (entry != 8) {
      EXPECT_LT(V().CoverButton(entry)->FThemeButton.DZ, selected.SZ) << entry;
    }
  EXPECT_TRUE(V().CoverButton(8)->SelectBool);

  const TMenuCollection& info = *Screen->Collection[size_t(Screen->CollectionInfo)];
  EXPECT_EQ(info.FThemeCollection.X, 0);
  EXPECT_EQ(info.FThemeCollection.XS, 10);
  EXPECT_FALSE(info.Static[1]->FThemeStatic.Visible);
  // The artist text gets an offset of 110, and the year text the same 110 on top of its own 30,
  // giving 140.
  EXPECT_EQ(Screen->Text[size_t(Screen->TextArtist)]->FThemeText.XS, 110);
  EXPECT_EQ(Screen->Text[size_t(Screen->TextYear)]->FThemeText.XS, 140);

  // The roulette puts everything back where the theme has it.
  Opts.Settings.SongDisplay = 0;
  // One frame with the roulette restores the theme's positions and the second static.
  Frames(1);
  EXPECT_EQ(info.FThemeCollection.X, 20);
  EXPECT_EQ(info.FThemeCollection.XS, 0);
  EXPECT_TRUE(info.Static[1]->FThemeStatic.Visible);
  EXPECT_EQ(Screen->Text[size_t(Screen->TextArtist)]->FThemeText.XS, 0);
  EXPECT_EQ(Screen->Text[size_t(Screen->TextYear)]->FThemeText.XS, 30);
  const TMenuCollection& board = *Screen->Collection[size_t(Screen->CollectionChessboard)];
  EXPECT_EQ(board.Static[0]->FThemeStatic.W, 800);
  Opts.Settings.SongDisplay = 1;
  Frames(1);
  // Back on the chessboard, the width returns to 680 and the board again has 6 columns.
  EXPECT_EQ(board.Static[0]->FThemeStatic.W, 680);
  EXPECT_EQ(M().ChessCountW, 6);
}

struct TimingCase {
  bool Quorv;
  // With 1/16 s steps, 0.8 s is passed on the 13th step (0.8125 s) and 0.4 s on the 7th (0.4375
  // s), hence 12 and 6 steps without the full cover.
  int32_t StepsBeforeFullCover; // of 1/16 s
};

class SongBrowserViewTiming : public SongBrowserViewTest,
                              public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SongBrowserViewTiming, TheFullCoverLoadsOnceTheSelectionRestsAndFadesIn) {
  const TimingCase c = GetParam();
  TCommandLine switches(c.Quorv ? std::vector<std::string>{"vocalumen", "-quorv"}
                                : std::vector<std::string>{"vocalumen"});
  ScopedGlobal<TCommandLine> switchesGlobal(CommandLine, &switches);
  // The screen is rebuilt under the new command line, because the full cover's delay is read when
  // the screen is constructed.
  Screen = std::make_unique<TTestBrowser>();
  EXPECT_FLOAT_EQ(M().FFullCoverTime, c.Quorv ? 0.4f : 0.8f);

  fs::copy_file(test::AudioFixture("tone440_mono22k.mp3"), Dir / "song.mp3");
  AddSong("Artist", "Title", "song.mp3");
  Build();
  M().SelectSong(0, true);
  Frames(c.StepsBeforeFullCover);
  EXPECT_FALSE(V().FullCoverLoaded());
  TMenuButton& button = *V().CoverButton(0);
  // A negative alpha means the full cover's fade has not begun.
  EXPECT_LT(button.DrawObject2.Alpha, 0);
  Frames(1);
  ASSERT_TRUE(V().FullCoverLoaded());
  const float rested = float(c.StepsBeforeFullCover + 1) / 16;
  // The alpha rises 2 per second from the delay; in the plain case, 13 steps give 2 * (0.8125 -
  // 0.8) = 0.025, four more give 0.525, and four more would give 1.025, which the last check
  // expects held at 1.
  EXPECT_NEAR(button.DrawObject2.Alpha, 2 * (rested - M().FFullCoverTime), 1e-5);
  Frames(4);
  EXPECT_NEAR(button.DrawObject2.Alpha, 2 * (rested + 0.25f - M().FFullCoverTime), 1e-5);
  Frames(4);
  EXPECT_EQ(button.DrawObject2.Alpha, 1);

  // A new selection drops the full cover at once.
  M().SelectSongNextVisible(false, false);
  // The selection has moved to the next entry, so the loaded full cover and its second texture are
  // gone at once, without any frame.
  EXPECT_FALSE(V().FullCoverLoaded());
  EXPECT_TRUE(button.FThemeButton.Tex2.empty());
}

INSTANTIATE_TEST_SUITE_P(Switches, SongBrowserViewTiming,
                         ::testing::Values(TimingCase{false, 12}, TimingCase{true, 6}),
                         [](const auto& info) { return info.param.Quorv ? "Quorv" : "Plain"; });

TEST_F(SongBrowserViewTest, AFilterHidingTheSelectionSelectsTheFirstAndRestartsThePreview) {
  for (const char* name : {"Alpha", "Beta", "Gamma"}) {
    const std::string folder = SongFolder(name);
    fs::copy_file(test::AudioFixture("tone440_mono22k.mp3"), fs::path(folder) / "song.mp3");
    // Each song gets its own folder, so the music's file name shows which song is loaded; sorted
    // by artist, entry 1 is Beta.
    AddSong(name, "Song", "song.mp3").Header2.Dir = folder;
  }
  Build();
  M().SelectSong(1, true);
  // Eight frames are 0.5 s, the SongTime the next filter must keep.
  Frames(8);
  ASSERT_TRUE(Playing());
  EXPECT_EQ(Screen->TextOf(Screen->TextArtist), "Beta");

  // A filter that keeps the selection keeps its timers and its audio.
  M().FilterStr = "a";
  // Alpha, Beta and Gamma each contain an "a", so all three stay listed and Beta stays selected.
  M().UpdateFilter();
  EXPECT_EQ(Screen->Selected(), 1);
  EXPECT_FLOAT_EQ(M().SongTime, 0.5f);
  EXPECT_TRUE(Playing());

  M().FilterStr = "gam";
  // Only Gamma matches, so the selection moves to its catalog entry 2, the timers restart and
  // Gamma's file is loaded but not yet playing; after five more frames (0.3125 s) the preview
  // plays.
  M().UpdateFilter();
  EXPECT_EQ(Screen->Selected(), 2);
  EXPECT_EQ(M().SongTime, 0);
  EXPECT_EQ(fs::path(Audio.Music.FileName()).parent_path().filename(), "Gamma");
  EXPECT_FALSE(Playing());
  EXPECT_EQ(M().SongTarget, 0);
  EXPECT_EQ(Screen->TextOf(Screen->TextArtist), "Gamma");
  EXPECT_EQ(Screen->TextOf(Screen->TextNumber), "1/1");
  Frames(5);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(Screen->TextOf(Screen->TextFilter), "SING_SONG_SELECTION_FILTER: gam");
}

TEST_F(SongBrowserViewTest, NothingFoundShowsNoCounts) {
  AddSongs(3);
  Build();
  // No artist matches, so the list is empty and the title shows the not-found text instead of any
  // song.
  M().FilterStr = "nothing like this";
  M().UpdateFilter();
  EXPECT_EQ(Screen->TextOf(Screen->TextTitle), "SING_SONG_NO_SONG_FOUND");
  EXPECT_EQ(Screen->TextOf(Screen->TextArtist), "");
  EXPECT_EQ(Screen->TextOf(Screen->TextNumber), "");
  Frames(20);
  // Moving to the next song and picking a random one on an empty list must leave every cover
  // hidden and no 0/0 count in any text.
  M().SelectSongNextVisible(false, false);
  M().SelectSongRandom();
  EXPECT_EQ(VisibleCoverButtons(), 0);
  for (const auto& text : Screen->Text)
    EXPECT_EQ(text->FTextFull.find("0/0"), std::string::npos) << text->FTextFull;
}

TEST_F(SongBrowserViewTest, AnEntryOutsideTheListIsHarmless) {
  AddSongs(5);
  Build();
  M().SelectSong(4, true);
  Frames(20);
  // The list shrinks under the view.
  Library.Songs.resize(2);
  // The library shrinks from 5 songs to 2 while entry 4 is still selected; each call below must
  // cope with entries 2 to 4 no longer existing.
  Cat.Rebuild(Library);
  Frames(20);
  V().RebuildSongInformation();
  V().UnloadFullCover();
  M().SelectSongNextVisible(false, false);
  EXPECT_LT(Screen->Selected(), 2);
  V().RemoveButtons();
  // Removing the cover buttons resets the selection to 0 and leaves only the fixed buttons.
  EXPECT_EQ(Screen->Selected(), 0);
  EXPECT_EQ(int32_t(Screen->Button.size()), V().ButtonCoverStart);
  Frames(5);
  M().SelectSong(1, false);
}

TEST_F(SongBrowserViewTest, OneCoverOnTheChessboardHasAFiniteDepth) {
  Opts.Settings.SongDisplay = 1;
  AddSongs(1);
  Build();
  Frames(2);
  const TThemeButton& t = V().CoverButton(0)->FThemeButton;
  EXPECT_TRUE(t.Visible);
  // With a single entry, the depth and position must still come out as finite numbers.
  EXPECT_EQ(t.DZ, 0);
  EXPECT_TRUE(std::isfinite(t.SZ));
  EXPECT_TRUE(std::isfinite(t.DXS) && std::isfinite(t.DY));
}

TEST_F(SongBrowserViewTest, ASortKeepsTheSelectedSong) {
  AddSong("Zed", "Apple");
  AddSong("Abe", "Zoo");
  AddSong("Moe", "Mango");
  Build();
  // Sorted by artist, the order is Abe, Moe, Zed, so Zed is entry 2.
  ASSERT_EQ(Cat.Entry(2)->Header.Artist, "Zed");
  M().SelectSong(2, true);
  // By title the order becomes Apple (Zed), Mango (Moe), Zoo (Abe), so the kept selection moves to
  // entry 0.
  M().Sort(sTitle);
  EXPECT_EQ(Cat.Entry(Screen->Selected())->Header.Artist, "Zed");
  EXPECT_EQ(Screen->Selected(), 0);
  EXPECT_EQ(M().SongCurrent, 0);
  M().SortNext(false); // Title -> Artist
  EXPECT_EQ(Cat.SortOrder(), sArtist);
  EXPECT_EQ(Screen->Selected(), 2);
  Frames(1);
  EXPECT_EQ(Screen->TextOf(Screen->TextSorting), "SING_SONG_SORTING_BY_ARTIST");
}

// --- covers -------------------------------------------------------------------

class SongBrowserViewCovers : public SongBrowserViewTest {
protected:
  SongBrowserViewCovers() {
    // The cache path ends in a slash, so the cache file lands at Dir/covers.cache, where
    // CacheInode looks.
    Skins.LoadSkin("Lumen");
    CoverCache.SetPath(Dir.path().string() + "/");
  }
  ino_t CacheInode() const {
    struct stat info {};
    // Returns 0 when the file is missing; a file written anew through a new file gets a new inode,
    // which ASortDoesNotRewriteTheCache relies on.
    return ::stat((Dir / "covers.cache").c_str(), &info) == 0 ? info.st_ino : 0;
  }

  TSkin Skins{(test::SourceDir() / "data" / "Skins").string() + "/"};
  ScopedGlobal<TSkin> SkinGlobal{Skin, &Skins};
  TCovers CoverCache;
  ScopedGlobal<TCovers> CoversGlobal{Covers, &CoverCache};
};

TEST_F(SongBrowserViewCovers, ADamagedCoverIsNotCachedAndShowsTheDefault) {
  // Cutting the JPEG to half its bytes gives a file that cannot be fully decoded; sorted by
  // artist, Bad is entry 0 and Good entry 1.
  const std::string good = EncodeJpeg(Solid(40, 30, 200), 90);
  const std::string goodFolder = SongFolder("Good"), badFolder = SongFolder("Bad");
  test::WriteFile(fs::path(goodFolder) / "cover.jpg", good);
  test::WriteFile(fs::path(badFolder) / "cover.jpg", good.substr(0, good.size() / 2));
  for (const std::string& folder : {goodFolder, badFolder}) {
    TSong& song = AddSong(fs::path(folder).filename().string(), "Song", "", "cover.jpg");
    song.Header2.Dir = folder;
    song.Header2.CoverExists = true;
  }
  const std::string defaultCover = Skins.GetTextureFileName("SongCover");
  ASSERT_FALSE(defaultCover.empty());
  Build();
  const std::string goodPath = (fs::path(goodFolder) / "cover.jpg").string();
  const std::string badPath = (fs::path(badFolder) / "cover.jpg").string();
  ASSERT_EQ(Cat.Entry(0)->Header.Artist, "Bad");
  EXPECT_TRUE(CoverCache.CoverExists(goodPath));
  EXPECT_FALSE(CoverCache.CoverExists(badPath));
  EXPECT_EQ(V().CoverButton(0)->FThemeButton.Tex, defaultCover);
  EXPECT_EQ(V().CoverButton(1)->FThemeButton.Tex, goodPath);
  // The cache file is written even though one cover was refused.
  EXPECT_NE(CacheInode(), 0u);
}

TEST_F(SongBrowserViewCovers, ASortDoesNotRewriteTheCache) {
  for (int32_t i = 0; i < 3; ++i) {
    const std::string folder = SongFolder("Song" + std::to_string(i));
    test::WriteFile(fs::path(folder) / "cover.jpg", EncodeJpeg(Solid(16, 16, uint8_t(i * 50)), 90));
    // Titles run in the opposite order to the artists, so sorting by title really reorders the
    // entries.
    TSong& song =
        AddSong("Artist " + std::to_string(i), "Title " + std::to_string(2 - i), "", "cover.jpg");
    song.Header2.Dir = folder;
    song.Header2.CoverExists = true;
  }
  Build();
  const ino_t written = CacheInode();
  ASSERT_NE(written, 0u);
  ASSERT_EQ(CoverCache.GetCount(), 3);
  M().Sort(sTitle);
  M().SortNext(true);
  EXPECT_EQ(CacheInode(), written);
  EXPECT_EQ(CoverCache.GetCount(), 3);
}

// 2,000 songs whose covers the cache holds (tiny pictures), drawn through a
// texture manager on a recording device.
class SongBrowserViewLibrary : public SongBrowserViewCovers {
protected:
  void AddCoveredSongs(int32_t count) {
    // The covers go straight into the cache from raw pixels (4 x 4 at 24 bits, 48 bytes of 128),
    // so the files written here are never decoded and only need to exist.
    ConnectCoverCache(Manager, CoverCache);
    const std::vector<uint8_t> pixels(4 * 4 * 3, 128);
    for (int32_t i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "cover%05d.jpg", i);
      test::WriteFile(Dir / name, "not decoded: the cache has it");
      CoverCache.AddCover(
          TCover::FromPixels((Dir / name).string(), 4, 4, 24, pixels.data(), pixels.size()));
      char artist[32];
      std::snprintf(artist, sizeof artist, "Artist %05d", i);
      AddSong(artist, "Title", "", name).Header2.CoverExists = true;
    }
  }
  // Every cover on screen can be drawn: its texture is there.
  void ExpectOnScreenTextured() {
    // For every cover on screen, the drawn object must name the button's texture and the manager
    // must hold that texture.
    for (int32_t entry : V().OnScreen()) {
      const TMenuButton& button = *V().CoverButton(entry);
      const TDrawObject& d = button.DrawObject;
      ASSERT_EQ(d.Name, button.FThemeButton.Tex) << entry;
      ASSERT_NE(Manager.FindTextureEntry(d.Name, d.FromCache), nullptr) << d.Name;
    }
  }

  test::TRecordingTextureDevice Device;
  // Declared after Device, which it points at, and before the global that points at it.
  TTextureManager Manager{&Device};
  ScopedGlobal<TTextureManager> TextureGlobal{Texture, &Manager};
};

TEST_F(SongBrowserViewLibrary, TheTextureBudgetHoldsWhileScrollingThroughTwoThousandCovers) {
  AddCoveredSongs(2000);
  Build();
  constexpr int32_t kBudget = 40;
  // 40 cover textures against 2000 songs forces the view to drop textures while scrolling.
  V().CoverTextures().SetBudget(kBudget);
  size_t most = 0;
  auto check = [&] {
    EXPECT_LE(V().CoverTextures().Count(), kBudget);
    // The budget, the default cover and one full cover at most.
    EXPECT_LE(Manager.Count(), size_t(kBudget) + 2);
    most = std::max(most, Manager.Count());
    ExpectOnScreenTextured();
  };
  // 400 steps of 3 frames at 0.3 s each give every move 0.9 s to settle; a jump to entry 1000 and
  // 60 chessboard pages follow.
  for (int32_t step = 0; step < 400; ++step) {
    M().SelectSongNextVisible(step % 7 == 6, false);
    Frames(3, 0.3f);
    check();
  }
  M().SelectSong(1000, false);
  Frames(10, 0.1f);
  check();
  Opts.Settings.SongDisplay = 1;
  for (int32_t step = 0; step < 60; ++step) {
    M().SelectChessPageDown();
    Frames(2, 0.5f);
    check();
  }
  // A peak above half the budget shows that many textures were in use, so the limit was tested.
  EXPECT_GT(most, size_t(kBudget / 2)); // the budget was reached, not avoided
}

// The loading screen makes the first covers' textures before any button
// exists; the buttons that come on screen must still show those pictures.
TEST_F(SongBrowserViewLibrary, CoversPreloadedBeforeTheButtonsExistAreShown) {
  AddCoveredSongs(200);
  // The textures are made before Build, so no cover button exists yet when they are loaded.
  EXPECT_GT(PreloadCovers(Library, V().CoverTextures(), {}), 0);
  Build();
  for (int32_t display : {0, 1}) {
    SCOPED_TRACE(display);
    Opts.Settings.SongDisplay = display;
    M().SelectSong(3, true);
    Frames(2);
    ASSERT_FALSE(V().OnScreen().empty());
    ExpectOnScreenTextured();
  }
}

TEST_F(SongBrowserViewLibrary, AFrameAllocatesNothingOnceWarmedUp) {
  // In a sanitizer build the replaced operators are absent, so the counter would stay 0 and prove
  // nothing.
  if (!VX_COUNT_ALLOCATIONS)
    GTEST_SKIP() << "the sanitizer's allocator is not counted";
  AddCoveredSongs(2000);
  Build();
  for (int32_t display : {0, 1}) {
    SCOPED_TRACE(display);
    Opts.Settings.SongDisplay = display;
    M().SelectSong(700, false);
    // 40 frames are 2.5 s, enough for the scroll to settle and the full cover and the preview to
    // be loaded.
    Frames(40); // the scroll settles, the full cover and the preview come
    gAllocations = 0;
    gCountAllocations = true;
    // The counter itself counts.
    static std::string* volatile probe = nullptr;
    // A 100-character string does not fit a short string's inline buffer, so it must allocate; the
    // volatile static pointer keeps the pair from being optimised away.
    probe = new std::string(100, 'x');
    delete probe;
    ASSERT_GT(gAllocations, 0);
    gAllocations = 0;
    Frames(20);
    gCountAllocations = false;
    // 20 settled frames at 1/16 s must make no allocation on this thread.
    EXPECT_EQ(gAllocations, 0);
  }
}

TEST_F(SongBrowserViewLibrary, ADrawnFrameDrawsTheCoversOnScreenOnly) {
  AddCoveredSongs(2000);
  Build();
  M().SelectSong(1000, true);
  Frames(2);
  test::TRecordingTarget target;
  SetDrawTarget(&target);
  // The step lays the frame out; drawing only draws.
  Screen->Step(1.0f / 16);
  // The layout is taken after a step, so the draw that follows can be checked for leaving it
  // unchanged.
  const std::vector<int32_t> laidOut = V().OnScreen();
  Screen->Draw();
  EXPECT_EQ(V().OnScreen(), laidOut);
  SetDrawTarget(nullptr);
  ASSERT_FALSE(V().OnScreen().empty());
  // One quad per cover on screen: nothing off screen is drawn, and nothing twice.
  EXPECT_EQ(target.Quads.size(), V().OnScreen().size());
  EXPECT_TRUE(test::DrewQuadAt(target, 200, 190, 400, 390)); // the front cover
  for (int32_t entry : V().OnScreen()) {
    const TThemeButton& t = V().CoverButton(entry)->FThemeButton;
    EXPECT_TRUE(test::DrewQuadAt(target, t.DX, t.DY, t.DX + t.DW, t.DY + t.DH)) << entry;
  }
}

TEST_F(SongBrowserViewLibrary, OnlyCoversOnScreenAreShown) {
  AddCoveredSongs(2000);
  Build();
  M().SelectSong(1000, true);
  Frames(2);
  const int32_t shown = VisibleCoverButtons();
  EXPECT_EQ(size_t(shown), V().OnScreen().size());
  EXPECT_GT(shown, 0);
  // Fewer than 60 of the 2000 covers may be shown, and each must overlap the 800-wide screen.
  EXPECT_LT(shown, 60);
  for (int32_t entry : V().OnScreen()) {
    const TThemeButton& t = V().CoverButton(entry)->FThemeButton;
    EXPECT_TRUE(t.DX + t.DW >= 0 && t.DX <= 800) << entry;
  }
  const TThemeButton& front = V().CoverButton(1000)->FThemeButton;
  ASSERT_TRUE(front.Visible);
  EXPECT_EQ(front.DX, 200);
  EXPECT_FALSE(V().CoverButton(500)->FThemeButton.Visible);
  // The mouse finds the front cover.
  EXPECT_EQ(Screen->InteractAt(front.DX + 100, front.DY + 100), V().CoverInteraction(1000));

  // Elsewhere: what was on screen is hidden again.
  M().SelectSong(1500, true);
  // The covers shown around entry 1000 are hidden once the view has moved away.
  Frames(1);
  EXPECT_FALSE(V().CoverButton(1000)->FThemeButton.Visible);
  EXPECT_TRUE(V().CoverButton(1500)->FThemeButton.Visible);
  EXPECT_EQ(size_t(VisibleCoverButtons()), V().OnScreen().size());

  // The chessboard shows its rows only.
  Opts.Settings.SongDisplay = 1;
  Frames(1);
  // Exactly a full board is shown, and entry 1500's row (1500 / 6 = 250 with 6 columns) must lie
  // among its visible rows.
  EXPECT_EQ(VisibleCoverButtons(), M().ChessCountW * M().ChessCountH);
  const int32_t row = 1500 / M().ChessCountW;
  EXPECT_LE(M().FChessTopLine, row);
  EXPECT_GT(M().FChessTopLine + M().ChessCountH, row);
  for (int32_t entry : V().OnScreen()) {
    const int32_t r = entry / M().ChessCountW - M().FChessTopLine;
    EXPECT_TRUE(r >= 0 && r < M().ChessCountH) << entry;
  }
  // The arrows step aside on the chessboard and come back with the roulette.
  EXPECT_FALSE(Screen->Button[size_t(Screen->ButtonLeft)]->FThemeButton.Visible);
  Opts.Settings.SongDisplay = 0;
  Frames(1);
  EXPECT_TRUE(Screen->Button[size_t(Screen->ButtonLeft)]->FThemeButton.Visible);
  EXPECT_EQ(Screen->Button[size_t(Screen->ButtonLeft)]->FThemeButton.X, 10);
}

} // namespace
} // namespace vx
