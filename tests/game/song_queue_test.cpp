/*
 * Tests the song queue: the per-phone and whole-queue limits, who may remove an entry, reordering
 * and taking the front, the cleaning of singer names and song paths, and saving to and loading
 * from a JSON file. Each queue is built in memory, or for file tests through a fixture that keeps
 * a temporary folder and counts the log lines that mention TSongQueue. Load takes a predicate that
 * says whether a song still exists, and most tests pass one that accepts every song. Broken and
 * hostile files are table cases, and each must leave a working queue that holds only whole entries
 * and has logged at least one line.
 */
#include "game/song_queue.h"

#include "core/log.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <mutex>

namespace vx {
namespace {

// Phone number for the host's own adds. The host is held only to the whole-queue limit and may
// remove any entry.
constexpr int32_t kHost = TSongQueue::kHost;

// Entry ids in queue order, so that order checks can compare plain vectors.
std::vector<uint64_t> Ids(const TSongQueue& queue) {
  std::vector<uint64_t> ids;
  for (const TQueueEntry& e : queue.Entries())
    ids.push_back(e.Entry);
  return ids;
}

// Adds with the singer Anna and expects success. A refusal is reported with its error text but the
// test goes on, and the returned id is then 0.
uint64_t AddOk(TSongQueue& queue, const std::string& song, int32_t phone) {
  TQueueAddResult added = queue.Add(song, "Anna", phone);
  EXPECT_TRUE(added.Entry) << added.Error;
  return added.Entry.value_or(0);
}

// 5 entries from phone 1, 1 from phone 2 and 94 from the host make exactly 100, the whole-queue
// limit. Phone 1's sixth entry gets kPhoneFull first; past 100, both the host and a phone with
// room left get kQueueFull.
TEST(SongQueueTest, EachPhoneHasFiveEntriesTheHostIsHeldOnlyToTheWholeQueue) {
  TSongQueue queue;
  for (int i = 0; i < 5; ++i)
    AddOk(queue, "A/song" + std::to_string(i) + ".txt", 1);
  TQueueAddResult sixth = queue.Add("A/more.txt", "Anna", 1);
  EXPECT_FALSE(sixth.Entry);
  EXPECT_EQ(sixth.Error, queue_error::kPhoneFull);
  AddOk(queue, "B/other.txt", 2); // another phone still may
  for (int i = 0; i < 94; ++i)
    AddOk(queue, "H/" + std::to_string(i) + ".txt", kHost);
  ASSERT_EQ(queue.Entries().size(), TSongQueue::kMaxEntries);
  EXPECT_EQ(queue.Add("H/x.txt", "Bo", kHost).Error, queue_error::kQueueFull);
  EXPECT_EQ(queue.Add("B/y.txt", "Bo", 2).Error, queue_error::kQueueFull);
}

// Removing one of phone 3's five entries puts it under the limit again. Remove reports success as
// an empty error string.
TEST(SongQueueTest, RemovedEntriesMakeRoomForThePhoneAgain) {
  TSongQueue queue;
  std::vector<uint64_t> ids;
  for (int i = 0; i < 5; ++i)
    ids.push_back(AddOk(queue, "s" + std::to_string(i) + ".txt", 3));
  EXPECT_EQ(queue.Remove(ids[2], 3), "");
  AddOk(queue, "again.txt", 3);
}

// A phone may remove only entries it added, so the host's entries are off-limits to it too. A
// second removal of the same id gives kNoEntry, and the host may remove any phone's entry.
TEST(SongQueueTest, APhoneRemovesOnlyItsOwnTheHostAny) {
  TSongQueue queue;
  const uint64_t mine = AddOk(queue, "a.txt", 1);
  const uint64_t theirs = AddOk(queue, "b.txt", 2);
  const uint64_t host = AddOk(queue, "c.txt", kHost);
  EXPECT_EQ(queue.Remove(theirs, 1), queue_error::kNotYours);
  EXPECT_EQ(queue.Remove(host, 1), queue_error::kNotYours);
  EXPECT_EQ(queue.Remove(mine, 1), "");
  EXPECT_EQ(queue.Remove(mine, 1), queue_error::kNoEntry);
  EXPECT_EQ(queue.Remove(theirs, kHost), "");
  EXPECT_EQ(Ids(queue), std::vector<uint64_t>{host});
}

// Move takes an entry id and a target position. From [a, b, c], moving c to 0 gives [c, a, b], a
// position past the end puts it last, and moving a to 1 gives [b, a, c]. An unknown id returns
// false. TakeFront pops the first entry, changes Revision, and returns nothing once the queue is
// empty.
TEST(SongQueueTest, MoveAndTakeFront) {
  TSongQueue queue;
  const uint64_t a = AddOk(queue, "a.txt", kHost), b = AddOk(queue, "b.txt", kHost),
                 c = AddOk(queue, "c.txt", kHost);
  EXPECT_TRUE(queue.Move(c, 0));
  EXPECT_EQ(Ids(queue), (std::vector<uint64_t>{c, a, b}));
  EXPECT_TRUE(queue.Move(c, 99)); // past the end: to the end
  EXPECT_EQ(Ids(queue), (std::vector<uint64_t>{a, b, c}));
  EXPECT_TRUE(queue.Move(a, 1));
  EXPECT_EQ(Ids(queue), (std::vector<uint64_t>{b, a, c}));
  EXPECT_FALSE(queue.Move(12345, 0));
  const uint64_t before = queue.Revision();
  std::optional<TQueueEntry> front = queue.TakeFront();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->Entry, b);
  EXPECT_EQ(front->SongFile, "b.txt");
  EXPECT_NE(queue.Revision(), before);
  queue.TakeFront();
  queue.TakeFront();
  EXPECT_FALSE(queue.TakeFront());
}

// One row of the name table: the raw input and the cleaned name expected.
struct NameCase {
  const char* Given;
  const char* Kept; // null: refused
};

class SingerNameTable : public ::testing::TestWithParam<NameCase> {};

// CleanSingerName returns the trimmed name or nothing. On a wrong acceptance, the kept value is
// printed beside the input.
TEST_P(SingerNameTable, TrimmedOrRefused) {
  const NameCase& c = GetParam();
  std::optional<std::string> kept = CleanSingerName(c.Given);
  if (c.Kept) {
    ASSERT_TRUE(kept) << c.Given;
    EXPECT_EQ(*kept, c.Kept);
  } else {
    EXPECT_FALSE(kept) << c.Given << " -> " << kept.value_or("");
  }
}

// Leading and trailing spaces are trimmed, including the non-ASCII kinds the comment names. The
// limit is 24 characters counted as code points: 24 digits pass and 25 are refused, while 24
// two-byte characters, 48 bytes, still pass. Empty or blank names, line breaks, escape sequences
// and each other row with a null result are refused outright rather than stripped. The last row
// keeps its inner ordinary space.
INSTANTIATE_TEST_SUITE_P(
    Names, SingerNameTable,
    ::testing::Values(NameCase{"Anna", "Anna"}, NameCase{"  Anna Maria \t", "Anna Maria"},
                      NameCase{"\xC2\xA0Zo\xC3\xAB\xE3\x80\x80",
                               "Zo\xC3\xAB"}, // no-break and ideographic spaces
                      NameCase{"123456789012345678901234", "123456789012345678901234"},
                      NameCase{"1234567890123456789012345", nullptr},
                      // 24 code points of two bytes each are 24 characters
                      NameCase{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                               "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                               "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                               "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                               "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                               "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
                      NameCase{"", nullptr}, NameCase{"   ", nullptr}, NameCase{"An\nna", nullptr},
                      NameCase{"Anna\x1B[31m", nullptr},
                      NameCase{"A\xC2\x85"
                               "b",
                               nullptr}, // NEL
                      NameCase{"A\xE2\x80\xA8"
                               "b",
                               nullptr}, // line separator
                      NameCase{"Ann\xFF", nullptr}, NameCase{"\xC0\xAF", nullptr},
                      // invisible format characters inside a name
                      NameCase{"Anna\xE2\x80\xAE"
                               "annA",
                               nullptr},                     // right-to-left override
                      NameCase{"Anna\xE2\x80\xAA", nullptr}, // left-to-right embedding
                      NameCase{"\xE2\x81\xA6"
                               "Anna",
                               nullptr}, // left-to-right isolate
                      NameCase{"An\xE2\x81\xA9"
                               "na",
                               nullptr}, // pop directional isolate
                      NameCase{"An\xE2\x80\x8D"
                               "na",
                               nullptr}, // zero-width joiner
                      NameCase{"An\xE2\x80\x8C"
                               "na",
                               nullptr}, // zero-width non-joiner
                      NameCase{"An\xC2\xAD"
                               "na",
                               nullptr}, // soft hyphen
                      NameCase{"Zo\xC3\xAB \xE5\xB0\x8F", "Zo\xC3\xAB \xE5\xB0\x8F"}));

// A song path and whether IsQueueableSongFile must accept it.
struct SongFileCase {
  const char* File;
  bool Kept;
};

class QueueableSongFileTable : public ::testing::TestWithParam<SongFileCase> {};

TEST_P(QueueableSongFileTable, StaysInsideTheSongsFolder) {
  EXPECT_EQ(IsQueueableSongFile(GetParam().File), GetParam().Kept) << GetParam().File;
}

// Relative paths made of plain folder and file names are accepted, including non-ASCII names.
// Empty, absolute, parent-step, dot, doubled-slash, backslash and line-break paths are refused,
// and so is the last row.
INSTANTIATE_TEST_SUITE_P(
    Files, QueueableSongFileTable,
    ::testing::Values(SongFileCase{"Artist - Title/Artist - Title.txt", true},
                      SongFileCase{"Caf\xC3\xA9/song.txt", true}, SongFileCase{"", false},
                      SongFileCase{"/etc/passwd", false}, SongFileCase{"../outside.txt", false},
                      SongFileCase{"a/../../b.txt", false}, SongFileCase{"a/./b.txt", false},
                      SongFileCase{"a//b.txt", false}, SongFileCase{"a\\..\\b.txt", false},
                      SongFileCase{"a/b\n.txt", false}, SongFileCase{"a/\xFF.txt", false}));

// Fixture for the file tests: a temporary folder that holds queue.json, and a count of log lines
// that mention TSongQueue.
class SongQueueFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The captured lines are guarded by FMutex because LogLines reads them under the same lock.
    // Only lines naming TSongQueue are kept, so log output from other parts does not count.
    Log().SetLineObserver([this](std::string_view line) {
      if (line.find("TSongQueue") != std::string_view::npos) {
        std::lock_guard lock(FMutex);
        FLines.emplace_back(line);
      }
    });
  }
  // Clearing the observer stops later log lines from reaching this fixture once it is destroyed.
  void TearDown() override { Log().SetLineObserver({}); }
  size_t LogLines() {
    std::lock_guard lock(FMutex);
    return FLines.size();
  }
  // Loads `text` as queue.json with every song present.
  TSongQueue LoadText(const std::string& text) {
    test::WriteFile(File, text);
    TSongQueue queue(File);
    queue.Load([](const std::string&) { return true; });
    return queue;
  }

  test::TempDir Dir;
  std::filesystem::path File = Dir / "queue.json";

private:
  std::mutex FMutex;
  std::vector<std::string> FLines;
};

// The first queue lives in its own scope, so it is gone before the second one reads the file. The
// entry with the highest id is removed before the save, yet the next id after loading must still
// be above it.
TEST_F(SongQueueFileTest, SavedQueueLoadsAlikeAndIdsKeepIncreasing) {
  uint64_t last = 0;
  {
    TSongQueue queue(File);
    AddOk(queue, "A/a.txt", 1);
    AddOk(queue, "B/b.txt", kHost);
    last = AddOk(queue, "C/c.txt", 2);
    queue.Remove(last, 2); // the highest id is gone before the save
    ASSERT_TRUE(queue.Save());
  }
  TSongQueue again(File);
  again.Load([](const std::string&) { return true; });
  ASSERT_EQ(again.Entries().size(), 2u);
  EXPECT_EQ(again.Entries()[0].SongFile, "A/a.txt");
  EXPECT_EQ(again.Entries()[0].Singer, "Anna");
  EXPECT_EQ(again.Entries()[1].SongFile, "B/b.txt");
  // Sessions end with the game: a phone after the restart does not own these.
  EXPECT_EQ(again.Entries()[0].Phone, kHost);
  EXPECT_GT(AddOk(again, "D/d.txt", 1), last);
}

// Load asks the predicate about each saved song. Only kept.txt is reported present, so gone.txt is
// dropped and at least one line is logged.
TEST_F(SongQueueFileTest, EntriesOfSongsThatAreGoneAreDroppedWithALogLine) {
  {
    TSongQueue queue(File);
    AddOk(queue, "kept.txt", kHost);
    AddOk(queue, "gone.txt", kHost);
    ASSERT_TRUE(queue.Save());
  }
  TSongQueue again(File);
  again.Load([](const std::string& song) { return song == "kept.txt"; });
  ASSERT_EQ(again.Entries().size(), 1u);
  EXPECT_EQ(again.Entries()[0].SongFile, "kept.txt");
  EXPECT_GE(LogLines(), 1u);
  // The dropped entry's id is not handed out again.
  EXPECT_GT(AddOk(again, "new.txt", kHost), 2u);
}

// With no file, the queue is empty and nothing is logged.
TEST_F(SongQueueFileTest, AMissingFileIsAnEmptyQueueWithoutComplaint) {
  TSongQueue queue(File);
  queue.Load([](const std::string&) { return true; });
  EXPECT_TRUE(queue.Entries().empty());
  EXPECT_EQ(LogLines(), 0u);
}

// Name labels the generated test, Text is the whole file, and EntriesKept is how many entries must
// survive the load.
struct BrokenFileCase {
  const char* Name;
  std::string Text;
  size_t EntriesKept;
};

// Joins the file fixture with a table parameter, so each broken file gets its own temporary folder
// and its own log count.
class SongQueueBrokenFile : public SongQueueFileTest,
                            public ::testing::WithParamInterface<BrokenFileCase> {};

// Besides the kept count, every surviving entry must pass the song-path check and have an id below
// kMaxEntryId, and a fresh Add must succeed.
TEST_P(SongQueueBrokenFile, GivesALogLineAndKeepsOnlyWholeEntries) {
  TSongQueue queue = LoadText(GetParam().Text);
  EXPECT_EQ(queue.Entries().size(), GetParam().EntriesKept);
  EXPECT_GE(LogLines(), 1u);
  for (const TQueueEntry& e : queue.Entries()) {
    EXPECT_TRUE(IsQueueableSongFile(e.SongFile)) << e.SongFile;
    EXPECT_LT(e.Entry, TSongQueue::kMaxEntryId);
  }
  // Whatever the file held, the queue still works.
  EXPECT_TRUE(queue.Add("fine.txt", "Bo", kHost).Entry);
}

// A well-formed entry with id 3. It is appended after the bad rows, so each case checks that the
// bad rows are dropped without losing it.
const std::string kGood = R"({"entry":3,"song":"a/b.txt","singer":"Bo"})";

// A file cut off mid-string, an empty file, a top-level array and entries that are not a list keep
// nothing. In wrong_types, a string id, a numeric song, a null singer, a negative or fractional id
// and a bare string are each dropped, leaving kGood. huge_numbers sets next to the largest 64-bit
// value and drops ids at or past it, yet Add must still work. Two entries with id 3 keep one.
// 100000 levels of nesting keep nothing. A file padded with 2u << 20 = 2097152 bytes is refused
// whole, good entry included.
INSTANTIATE_TEST_SUITE_P(
    Files, SongQueueBrokenFile,
    ::testing::Values(
        BrokenFileCase{"truncated", R"({"version":1,"next":4,"entries":[{"entry":3,"song":"a/)", 0},
        BrokenFileCase{"empty", "", 0}, BrokenFileCase{"array", "[1,2,3]", 0},
        BrokenFileCase{"entries_not_a_list", R"({"entries":{"entry":3}})", 0},
        BrokenFileCase{"wrong_types",
                       R"({"entries":[{"entry":"3","song":"a.txt","singer":"Bo"},
                          {"entry":4,"song":7,"singer":"Bo"},{"entry":5,"song":"b.txt","singer":null},
                          {"entry":-6,"song":"c.txt","singer":"Bo"},{"entry":7.5,"song":"d.txt","singer":"Bo"},
                          "text", )" +
                           kGood + "]}",
                       1},
        BrokenFileCase{"huge_numbers",
                       R"({"next":18446744073709551615,"entries":[
                          {"entry":18446744073709551615,"song":"a.txt","singer":"Bo"},
                          {"entry":1e300,"song":"b.txt","singer":"Bo"},
                          {"entry":99999999999999999999999999,"song":"c.txt","singer":"Bo"},)" +
                           kGood + "]}",
                       1},
        BrokenFileCase{"path_like_songs",
                       R"({"entries":[{"entry":1,"song":"../../etc/passwd","singer":"Bo"},
                          {"entry":2,"song":"/etc/passwd","singer":"Bo"},
                          {"entry":3,"song":"a\\..\\..\\b","singer":"Bo"},
                          {"entry":4,"song":"a/b.txt","singer":"Bo"}]})",
                       1},
        BrokenFileCase{"hostile_names",
                       R"({"entries":[{"entry":1,"song":"a.txt","singer":"line\nbreak"},
                          {"entry":2,"song":"b.txt","singer":""},)" +
                           kGood + "]}",
                       1},
        BrokenFileCase{"same_id_twice", "{\"entries\":[" + kGood + "," + kGood + "]}", 1},
        BrokenFileCase{"deeply_nested", std::string(100000, '[') + std::string(100000, ']'), 0},
        BrokenFileCase{
            "two_mebibytes",
            R"({"entries":[)" + kGood + R"(],"pad":")" + std::string(2u << 20, 'x') + "\"}", 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// 150 entries with ids 1 to 150 load as the first 100 in file order, so the front keeps id 1.
TEST_F(SongQueueFileTest, AFileOfOverAHundredEntriesKeepsTheFirstHundred) {
  std::string text = R"({"entries":[)";
  for (int i = 1; i <= 150; ++i)
    text += (i > 1 ? "," : "") + std::string(R"({"entry":)") + std::to_string(i) +
            R"(,"song":"s.txt","singer":"Bo"})";
  TSongQueue queue = LoadText(text + "]}");
  ASSERT_EQ(queue.Entries().size(), TSongQueue::kMaxEntries);
  EXPECT_EQ(queue.Entries().front().Entry, 1u);
}

} // namespace
} // namespace vx
