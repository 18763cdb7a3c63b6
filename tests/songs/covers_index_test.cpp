// The cover cache indexes covers.cache at load and reads a cover's pixels
// only when it is asked for.
#include "songs/covers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {
namespace {

namespace fs = std::filesystem;

// A 128 x 128 x 24 record whose pixels follow a pattern of its own.
std::string Record(const std::string& name, uint8_t seed, uint16_t side = 128, uint8_t bits = 24) {
  // Pixel bytes are side × side × (bits / 8): 49152 for the default 128 × 128 × 24, and 48 for the
  // side-4 records used below.
  std::vector<uint8_t> pixels(size_t{side} * side * (bits / 8));
  // Each byte is i × 7 + seed, cut to eight bits, so records made with different seeds have
  // different pixels and a read from the wrong record shows up.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i * 7 + seed);
  TCoverList one;
  // The list is serialized with exactly one cover, so the result is one whole record (header,
  // name, pixels) that tests can join into a cache file.
  one.push_back(TCover::FromPixels(name, side, side, bits, pixels.data(), pixels.size()));
  return TCoversFile::Serialize(one);
}

// The cover of one record, pixels in memory.
std::unique_ptr<TCover> CoverOf(const std::string& record) {
  // Parse gives no value for malformed bytes; anything but exactly one cover yields null, and the
  // cover is moved out of the parsed list.
  auto list = TCoversFile::Parse(record);
  return list && list->size() == 1 ? std::move(list->front()) : nullptr;
}

std::string PixelsOf(const TCover& cover) {
  // Copying the pixels into a string lets EXPECT_EQ compare and print them.
  return std::string(cover.FData.begin(), cover.FData.end());
}

// Pixels as they are in a record made by Record().
std::string RecordPixels(const std::string& record, const std::string& name) {
  // The pixels start right after the fixed header and the name, which holds only for a string
  // holding a single record.
  return record.substr(TCoversFile::kRecordHeaderBytes + name.size());
}

// Remembers every byte range read from it.
class TRecordingSource : public TCoverSource {
public:
  explicit TRecordingSource(std::string bytes) : FBytes(std::move(bytes)) {}
  uint64_t Size() const override { return FBytes.size(); }
  bool ReadAt(uint64_t offset, void* out, size_t count) override {
    // The read is recorded before the bounds check, so failed reads count as touches too.
    Reads->push_back({offset, count});
    // The check is written as a subtraction so that offset + count cannot overflow.
    if (offset > FBytes.size() || FBytes.size() - offset < count)
      return false;
    std::memcpy(out, FBytes.data() + offset, count);
    return true;
  }
  struct TRead {
    uint64_t Offset;
    size_t Count;
  };
  // Shared, so the test keeps a handle on the log after the source has been moved into TCovers.
  std::shared_ptr<std::vector<TRead>> Reads = std::make_shared<std::vector<TRead>>();

private:
  std::string FBytes;
};

TEST(CoversIndex, LoadingReadsNoPixelsUntilACoverIsAskedFor) {
  const std::string names[] = {"/s/a.jpg", "/s/b.jpg", "/s/c.jpg"};
  std::string bytes;
  std::vector<std::pair<uint64_t, uint64_t>> pixelAreas; // [from, to)
  for (uint8_t i = 0; i < 3; ++i) {
    // This record's pixel area starts after everything written so far plus its header and name.
    uint64_t from = bytes.size() + TCoversFile::kRecordHeaderBytes + names[i].size();
    bytes += Record(names[i], i);
    pixelAreas.push_back({from, bytes.size()});
  }
  auto source = std::make_unique<TRecordingSource>(bytes);
  auto reads = source->Reads;
  // A cover counts as touched if any recorded read [Offset, Offset + Count) overlaps its pixel
  // area [from, to).
  auto touched = [&](size_t cover) {
    auto [from, to] = pixelAreas[cover];
    return std::any_of(reads->begin(), reads->end(),
                       [&](const auto& r) { return r.Offset < to && r.Offset + r.Count > from; });
  };
  TCovers covers;
  ASSERT_TRUE(covers.LoadFrom(std::move(source)));
  EXPECT_EQ(covers.GetCount(), 3);
  // Before OptimizeList a lookup ignores case; afterwards CoverExists is asked with the exact
  // spelling.
  EXPECT_TRUE(covers.CoverExists("/S/B.jpg"));
  covers.OptimizeList();
  EXPECT_TRUE(covers.CoverExists("/s/c.jpg"));
  // Loading read headers and names only, never a byte of any pixel area.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_FALSE(touched(i)) << names[i];

  // GetCover still finds a differently cased name after OptimizeList.
  const TCover* b = covers.GetCover("/s/B.JPG");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PixelsOf(*b), RecordPixels(Record(names[1], 1), names[1]));
  // Only b's pixel area has been read; a's and c's are still untouched.
  EXPECT_FALSE(touched(0));
  EXPECT_TRUE(touched(1));
  EXPECT_FALSE(touched(2));
  // Read once, kept.
  const size_t readsSoFar = reads->size();
  // The second request is served from memory, adding no read.
  covers.GetCover("/s/b.jpg");
  EXPECT_EQ(reads->size(), readsSoFar);
}

TEST(CoversIndex, PixelsComeFromTheFileWhenAskedForNotAtLoad) {
  test::TempDir dir;
  const std::string first = Record("/a.jpg", 1), second = Record("/b.jpg", 2);
  test::WriteFile(dir / "covers.cache", first + second);
  TCovers covers;
  covers.SetPath(dir.path().string());
  ASSERT_TRUE(covers.LoadList());
  // Change b's first pixel in place, after the load: the change is seen.
  int fd = ::open((dir / "covers.cache").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const char changed = '\x5A';
  // The offset is the whole first record plus the 7-byte header and the 6 bytes of "/b.jpg": b's
  // first pixel byte.
  ASSERT_EQ(::pwrite(fd, &changed, 1, static_cast<off_t>(first.size() + 7 + 6)), 1);
  ::close(fd);
  const TCover* b = covers.GetCover("/b.jpg");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->FData[0], 0x5A);
  // The neighbouring byte is unchanged, so the pixels were read from the file after the edit, not
  // kept from load time.
  EXPECT_EQ(b->FData[1], static_cast<uint8_t>(RecordPixels(second, "/b.jpg")[1]));
}

TEST(CoversIndex, SavingAfterAnAdditionKeepsEveryOldCoverByteForByte) {
  test::TempDir dir;
  // The middle record is 64 × 64 at 32 bits, so the later offsets are right only if each record's
  // own length is used.
  const std::string old =
      Record("/one.jpg", 1) + Record("/two.jpg", 2, 64, 32) + Record("/three.jpg", 3);
  test::WriteFile(dir / "covers.cache", old);
  TCovers covers;
  covers.SetPath(dir.path().string());
  ASSERT_TRUE(covers.LoadList());
  // One cover's pixels are in memory and the others only in the old file, so Save must copy the
  // unread ones from there.
  ASSERT_NE(covers.GetCover("/two.jpg"), nullptr); // one read, two not
  const std::string added = Record("/four.jpg", 4);
  ASSERT_TRUE(covers.AddCover(CoverOf(added)));
  ASSERT_TRUE(covers.Save());
  // The old bytes are unchanged, with the added record appended after them.
  EXPECT_EQ(test::ReadFile(dir / "covers.cache"), old + added);

  // The pixels now come from the new file, the added cover's too.
  const std::pair<const char*, std::string> expected[] = {
      {"/one.jpg", Record("/one.jpg", 1)},
      {"/two.jpg", Record("/two.jpg", 2, 64, 32)},
      {"/three.jpg", Record("/three.jpg", 3)},
      {"/four.jpg", added},
  };
  // After the save, every cover is read from the new file, including the unread ones and the added
  // one.
  for (const auto& [name, record] : expected) {
    const TCover* cover = covers.GetCover(name);
    ASSERT_NE(cover, nullptr) << name;
    EXPECT_EQ(PixelsOf(*cover), RecordPixels(record, name)) << name;
  }
  // Nothing new: the file is left alone.
  struct stat before {};
  ASSERT_EQ(::stat((dir / "covers.cache").c_str(), &before), 0);
  EXPECT_TRUE(covers.Save());
  struct stat after {};
  ASSERT_EQ(::stat((dir / "covers.cache").c_str(), &after), 0);
  // The same inode shows that Save had nothing new to write and left the file in place while still
  // returning true.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST(CoversIndex, ADamagedFileKeepsTheWholeRecordsBeforeTheDamage) {
  const std::string good = Record("/a.jpg", 1);
  const std::string next = Record("/b.jpg", 2);
  const struct {
    const char* Name;
    std::string Tail; // what follows the good record
  } cases[] = {
      {"pixels cut short", next.substr(0, next.size() - 1)},
      {"header cut short", next.substr(0, 5)},
      {"name cut short", next.substr(0, 9)},
      {"16-bit depth", std::string("\x01\x00\x01\x00\x10\x01\x00", 7) + "x" + "RG"},
      {"huge size claimed", std::string("\xFF\xFF\xFF\xFF\x20\x01\x00", 7) + "x" + "RGBA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TempDir dir;
    test::WriteFile(dir / "covers.cache", good + c.Tail);
    TCovers covers;
    covers.SetPath(dir.path().string());
    // LoadList reports the damage by returning false, yet keeps the whole record before it.
    EXPECT_FALSE(covers.LoadList());
    ASSERT_EQ(covers.GetCount(), 1);
    const TCover* a = covers.GetCover("/a.jpg");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(PixelsOf(*a), RecordPixels(good, "/a.jpg"));
    EXPECT_EQ(covers.GetCover("/b.jpg"), nullptr);
    // The next save drops the damage.
    EXPECT_TRUE(covers.Save());
    // Saving rewrites the file with only the good record.
    EXPECT_EQ(test::ReadFile(dir / "covers.cache"), good);
  }
}

TEST(CoversIndex, AFileCutShortAfterLoadingGivesNoCoverAndIsNotSavedWithIt) {
  test::TempDir dir;
  const std::string first = Record("/a.jpg", 1);
  test::WriteFile(dir / "covers.cache", first + Record("/b.jpg", 2));
  TCovers covers;
  covers.SetPath(dir.path().string());
  ASSERT_TRUE(covers.LoadList());
  // The file is cut to the first record plus 100 bytes, far short of b's 49152 pixel bytes.
  fs::resize_file(dir / "covers.cache", first.size() + 100);
  EXPECT_EQ(covers.GetCover("/b.jpg"), nullptr);
  ASSERT_NE(covers.GetCover("/a.jpg"), nullptr);
  ASSERT_TRUE(covers.AddCover(CoverOf(Record("/c.jpg", 3))));
  ASSERT_TRUE(covers.Save());
  EXPECT_EQ(test::ReadFile(dir / "covers.cache"), first + Record("/c.jpg", 3));
  // a and c only: b, whose pixels could not be read, is left out of the list and the saved file.
  EXPECT_EQ(covers.GetCount(), 2);
  EXPECT_FALSE(covers.CoverExists("/b.jpg"));
}

TEST(CoversIndex, OnlyThePixelsOfTheCoversReadLastStayInMemory) {
  test::TempDir dir;
  // Ten more covers than kKeptPixels are read, so at least ten sets of pixels must be dropped.
  const int count = int(TCovers::kKeptPixels) + 10;
  std::string file;
  for (int i = 0; i < count; ++i)
    file += Record("/s/" + std::to_string(i) + ".jpg", uint8_t(i), 4);
  test::WriteFile(dir / "covers.cache", file);
  TCovers covers;
  covers.SetPath(dir.path().string());
  ASSERT_TRUE(covers.LoadList());
  // An added cover is not in the file: its pixels are never dropped.
  ASSERT_TRUE(covers.AddCover(CoverOf(Record("/new.jpg", 99, 4))));
  std::vector<const TCover*> read;
  for (int i = 0; i < count; ++i) {
    const TCover* cover = covers.GetCover("/s/" + std::to_string(i) + ".jpg");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(PixelsOf(*cover), PixelsOf(*CoverOf(Record(cover->FName, uint8_t(i), 4))));
    read.push_back(cover);
  }
  int loaded = 0;
  for (const TCover* cover : read)
    loaded += cover->FDataLoaded ? 1 : 0;
  // Exactly kKeptPixels covers keep pixels: the earliest read has been dropped, the last read
  // kept.
  EXPECT_EQ(loaded, int(TCovers::kKeptPixels));
  EXPECT_FALSE(read.front()->FDataLoaded);
  EXPECT_TRUE(read.back()->FDataLoaded);
  // A dropped one is read again, the same.
  const TCover* first = covers.GetCover("/s/0.jpg");
  ASSERT_NE(first, nullptr);
  // A dropped cover is read again from the file with the same bytes.
  EXPECT_EQ(PixelsOf(*first), PixelsOf(*CoverOf(Record("/s/0.jpg", 0, 4))));
  const TCover* added = covers.GetCover("/new.jpg");
  ASSERT_NE(added, nullptr);
  // The added cover, which is not in the file, still has its pixels.
  EXPECT_EQ(PixelsOf(*added), PixelsOf(*CoverOf(Record("/new.jpg", 99, 4))));
  // And a save keeps every cover whole.
  ASSERT_TRUE(covers.Save());
  TCovers reloaded;
  reloaded.SetPath(dir.path().string());
  ASSERT_TRUE(reloaded.LoadList());
  // The reload finds count + 1 covers, so the save wrote the covers whose pixels had been dropped
  // as well.
  EXPECT_EQ(reloaded.GetCount(), count + 1);
  EXPECT_EQ(PixelsOf(*reloaded.GetCover("/s/5.jpg")), PixelsOf(*CoverOf(Record("/s/5.jpg", 5, 4))));
}

} // namespace
} // namespace vx
