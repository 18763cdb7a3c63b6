// CurrentSong points into the song lists; it must never outlive the entry
// it names (a freed song read by the score screen after a rescan, or by
// anything after shut-down), and must not be dropped while its song lives.

#include "songs/collation.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "support/scoped_global.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace vx {
namespace {

// Title, genre, edition and language are the same for every song, so the artist is the only field
// that tells the two songs apart.
void AddSong(TSongs& songs, const std::string& artist) {
  auto song = std::make_unique<TSong>();
  song->Header.Artist = artist;
  song->Header.Title = "T";
  song->Header.Genre = song->Header.Edition = song->Header.Language = "Unknown";
  songs.Songs.push_back(std::move(song));
}

// Two songs, each under its own artist category (so the list has category
// entries of its own) and both shown.
struct TLibrary {
  TLibrary() {
    AddSong(*Songs, "Alpha");
    AddSong(*Songs, "Beta");
    Cat->SetUseTabs(true);
    Cat->SetSortOrder(sArtist);
    Cat->Rebuild(*Songs);
  }
  TSong* FirstSong() const { return Songs->Songs.front().get(); }
  // Returns the first browser entry with Main set, which the ACategory cases make current; the
  // result is nullptr when there is none, and the test's ASSERT_NE stops on that.
  TSong* FirstCategory() const {
    for (TSong* entry : Cat->Entries())
      if (entry->Main)
        return entry;
    return nullptr;
  }
  // Both lists are held through unique_ptr so an Event can destroy either one alone. As members,
  // Cat is destroyed before Songs when a TLibrary ends.
  std::unique_ptr<TSongs> Songs = std::make_unique<TSongs>();
  std::unique_ptr<TCatSongs> Cat = std::make_unique<TCatSongs>();
};

// One case: Current picks what CurrentSong points at, Event changes the lists, and Kept says
// whether CurrentSong must then still hold the same pointer.
struct TCase {
  const char* Name;
  // elsewhere is a song owned by the test body and held in no list.
  std::function<TSong*(TLibrary&, TSong& elsewhere)> Current;
  std::function<void(TLibrary&)> Event;
  bool Kept;
};
// Lets gtest show a case by its name in failure messages.
void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

class CurrentSongTest : public ::testing::TestWithParam<TCase> {
protected:
  void SetUp() override { SetSongCollationLocale("en_US"); }
  test::ScopedGlobal<TSong> FGuard{CurrentSong, nullptr};
};

TEST_P(CurrentSongTest, IsClearedExactlyWhenItsEntryGoes) {
  const TCase& c = GetParam();
  // Declared before library, so it outlives every Event and the lists themselves, which the
  // OtherSong cases rely on.
  TSong elsewhere;
  TLibrary library;
  CurrentSong = c.Current(library, elsewhere);
  ASSERT_NE(CurrentSong, nullptr);
  // Saved so the Kept cases check for the very same pointer, not just that one is still set.
  TSong* const before = CurrentSong;
  c.Event(library);
  EXPECT_EQ(CurrentSong, c.Kept ? before : nullptr);
}

TSong* ASongOfTheList(TLibrary& library, TSong&) { return library.FirstSong(); }
TSong* ACategory(TLibrary& library, TSong&) { return library.FirstCategory(); }
TSong* ASongOfNoList(TLibrary&, TSong& elsewhere) { return &elsewhere; }

void ShutDown(TLibrary& library) {
  library.Cat.reset();
  library.Songs.reset();
}
void Rescan(TLibrary& library) {
  library.Cat->ClearSongs();
  library.Songs->Clear();
}
void Resort(TLibrary& library) {
  library.Cat->SetSortOrder(sTitle);
  library.Cat->Rebuild(*library.Songs);
}
// Dropping the song list alone must clear a current song, while dropping only Cat must leave it in
// place.
void DropTheSongList(TLibrary& library) { library.Songs.reset(); }
void DropTheBrowserList(TLibrary& library) { library.Cat.reset(); }

// Each case's Name becomes the test name's suffix, so names hold only letters and digits, as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(
    Lists, CurrentSongTest,
    ::testing::Values(TCase{"SongAtShutDown", ASongOfTheList, ShutDown, false},
                      TCase{"SongAtRescan", ASongOfTheList, Rescan, false},
                      TCase{"SongWhenItsListGoes", ASongOfTheList, DropTheSongList, false},
                      TCase{"SongOutlivesTheBrowserList", ASongOfTheList, DropTheBrowserList, true},
                      TCase{"SongOutlivesAResort", ASongOfTheList, Resort, true},
                      TCase{"CategoryAtShutDown", ACategory, ShutDown, false},
                      TCase{"CategoryAtResort", ACategory, Resort, false},
                      TCase{"CategoryWhenItsListGoes", ACategory, DropTheBrowserList, false},
                      TCase{"OtherSongAtShutDown", ASongOfNoList, ShutDown, true},
                      TCase{"OtherSongAtRescan", ASongOfNoList, Rescan, true}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vx
