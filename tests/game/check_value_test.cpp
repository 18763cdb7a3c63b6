#include "game/check_value.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// These values are part of every profile file ever written: if one of them
// changes, all stored scores are dropped as tampered at the next start.
// They were computed independently from the documented definition.
struct TVector {
  const char* Artist;
  const char* Title;
  uint64_t ID;
  int32_t Score;
  uint64_t Expected;
};

TEST(CheckValueTest, PinnedVectors) {
  const TVector vectors[] = {
      {"", "", 0, 0, 0x04C7154845F6E5A7ull},
      {"Artist", "Title", 0x0123456789ABCDEFull, 9000, 0x62839ACE8EEC1DBDull},
      {"AB", "C", 1, 1, 0xFDA86BA4265D4067ull},
      {"A", "BC", 1, 1, 0x236956218AE693EDull},
      {"Ёлка", "Песня", 0xFFFFFFFFFFFFFFFFull, -1, 0x65D740EFE1D6072Bull},
      {"The Band", "Song", 42, 10000, 0x53F6472000482D8Aull},
  };
  for (const TVector& v : vectors)
    EXPECT_EQ(MakeCheckValue(v.Artist, v.Title, v.ID, v.Score), v.Expected)
        << v.Artist << " / " << v.Title;
}

TEST(CheckValueTest, EveryInputChangesTheValue) {
  uint64_t base = MakeCheckValue("Artist", "Title", 7, 9000);
  EXPECT_NE(MakeCheckValue("Artist", "Title", 7, 9010), base);
  EXPECT_NE(MakeCheckValue("Artist", "Title", 8, 9000), base);
  EXPECT_NE(MakeCheckValue("artist", "Title", 7, 9000), base);
  EXPECT_NE(MakeCheckValue("Artist", "Title ", 7, 9000), base);
  // Moving text between artist and title is a different song.
  EXPECT_NE(MakeCheckValue("ArtistT", "itle", 7, 9000), base);
}

} // namespace
} // namespace vx
