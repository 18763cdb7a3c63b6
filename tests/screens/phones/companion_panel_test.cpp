// What the song selection takes from the phones' queue: the "Up next" lines
// and the profile a queued singer sings as.
#include "screens/phones/companion_panel.h"

#include "game/profile.h"
#include "songs/song.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace vx {
namespace {

TEST(UpNext, TheFirstEntriesWithSingerArtistAndTitle) {
  TSong anna, bo;
  anna.Header.Artist = "Anna Artist";
  anna.Header.Title = "First Song";
  bo.Header.Artist = "Bo Band";
  bo.Header.Title = "Ballad";
  const std::map<std::string, const TSong*> library = {{"A/first.txt", &anna},
                                                       {"B/ballad.txt", &bo}};
  auto lookup = [&](const std::string& file) -> const TSong* {
    const auto found = library.find(file);
    return found == library.end() ? nullptr : found->second;
  };
  TSongQueue queue;
  // An empty queue gives no lines at all, whatever the limit.
  EXPECT_TRUE(UpNextLines(queue, 3, lookup).empty());
  queue.Add("A/first.txt", "Zoe", TSongQueue::kHost);
  // This file is not in the library, so the lookup returns nullptr and the line falls back to the
  // queued file name: "Yan: gone/old.txt".
  queue.Add("gone/old.txt", "Yan", 3);
  queue.Add("B/ballad.txt", "Xia", 4);
  // Wil is the fourth entry, so with a limit of 3 he is not in the lines, though his file is
  // known.
  queue.Add("A/first.txt", "Wil", TSongQueue::kHost);
  EXPECT_EQ((std::vector<std::string>{"Zoe: Anna Artist - First Song", "Yan: gone/old.txt",
                                      "Xia: Bo Band - Ballad"}),
            UpNextLines(queue, 3, lookup));
  EXPECT_EQ(1u, UpNextLines(queue, 1, lookup).size());
  // Removing Zoe from the front makes Yan's unknown file the first line.
  queue.TakeFront();
  EXPECT_EQ("Yan: gone/old.txt", UpNextLines(queue, 3, lookup).front());
}

TEST(UpNext, QueueFileIsRelativeToTheFirstSongFolderHoldingIt) {
  TSong song;
  song.Header2.Dir = "/home/p/Songs/Band - Song";
  song.Header2.FileName = "song.txt";
  // "/other/" does not hold the song, so the next folder is used, and it matches without a
  // trailing slash.
  EXPECT_EQ("Band - Song/song.txt", QueueFileOf(song, {"/other/", "/home/p/Songs"}));
  // Both folders hold the song; the one listed first wins, so the path keeps "Songs/".
  EXPECT_EQ("Songs/Band - Song/song.txt", QueueFileOf(song, {"/home/p/", "/home/p/Songs/"}));
  EXPECT_EQ("", QueueFileOf(song, {"/home/p/Song"})) << "a folder is no prefix of a name";
  EXPECT_EQ("", QueueFileOf(song, {}));
}

TEST(QueuedSinger, PicksTheProfileOfTheNameOrMakesOne) {
  test::TempDir dir;
  TProfile profiles;
  profiles.SetFolder(dir.path().string() + "/");
  ASSERT_TRUE(profiles.CreateProfile("Ada"));
  ASSERT_TRUE(profiles.CreateProfile("Zoe"));

  // Profiles are numbered in the order they were created, so Zoe, made second, is 1.
  EXPECT_EQ(1, ProfileForSinger(profiles, "Zoe"));
  EXPECT_EQ(2, profiles.GetProfilesCount()) << "nothing new for a known name";

  // An unknown name makes a new profile, saves its file and returns its index.
  const int32_t made = ProfileForSinger(profiles, "Bruno");
  ASSERT_GE(made, 0);
  EXPECT_EQ(3, profiles.GetProfilesCount());
  EXPECT_EQ("Bruno", profiles.Profile[size_t(made)].Name);
  EXPECT_TRUE(std::filesystem::exists(profiles.ProfileFile(made)));
  EXPECT_EQ(made, ProfileForSinger(profiles, "Bruno")) << "the second time it is found";

  // A fresh store on the same folder shows that the profile was written to disk, not only kept in
  // memory.
  TProfile reread;
  reread.SetFolder(dir.path().string() + "/");
  reread.LoadProfiles();
  EXPECT_GE(reread.GetProfileNumber("Bruno"), 0) << "the new profile is on disk";
}

TEST(QueuedSinger, ANameNoProfileMayHaveKeepsTheSingersOwn) {
  test::TempDir dir;
  TProfile profiles;
  profiles.SetFolder(dir.path().string() + "/");
  // Both names are refused with -1, and the count check after the loop shows none of them made a
  // profile.
  for (const char* name : {"..", "a/b"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(-1, ProfileForSinger(profiles, name));
  }
  EXPECT_EQ(0, profiles.GetProfilesCount());
}

} // namespace
} // namespace vx
