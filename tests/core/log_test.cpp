/*
 * Tests the file logger and the shared benchmark timer. The areas covered are line format, level
 * filtering, the line cap, retried file creation, switching files, whole lines under threads, and
 * the line observer. Each test logs into a fresh folder from test::TempDir and reads the file back
 * with test::ReadFile. Lines then splits the text so that whole lines can be counted and matched.
 */
#include "core/log.h"

#include "support/test_support.h"

#include <atomic>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace vx {
namespace {

// Keeps only lines ended by '\n', so an unterminated tail is dropped and empty text gives no
// lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
    lines.push_back(text.substr(start, at - start));
  return lines;
}

// The level is padded to five characters, so INFO gets one trailing space; WARNING is longer and
// is kept whole rather than cut.
TEST(Log, LineFormatPadsTheLevelAndKeepsLongWordsWhole) {
  EXPECT_EQ("D T | INFO  | hello", TLog::FormatLine("INFO", "hello", "D T"));
  EXPECT_EQ("D T | ERROR | x", TLog::FormatLine("ERROR", "x", "D T"));
  EXPECT_EQ("D T | WARNING | x", TLog::FormatLine("WARNING", "x", "D T"));
}

TEST(Log, OneCallIsOneLineAndTextIsNeverAFormat) {
  // CR and LF are escaped to backslash sequences so that one call stays on one line, and printf
  // markers pass through as plain text.
  EXPECT_EQ("t | INFO  | a\\r\\nb %s %n", TLog::FormatLine("INFO", "a\r\nb %s %n", "t"));
}

TEST(Log, TimestampAlwaysCarriesTheTime) {
  std::string stamp = TLog::Timestamp();
  // The stamp must end in a space and HH:MM:SS.mmm, with milliseconds always three digits.
  EXPECT_TRUE(std::regex_search(stamp, std::regex(" \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"))) << stamp;
}

// A second logger on the same path empties the file, so "first run" is gone. Debug lines need both
// SetEnabled(true) and level llDebug. Raising the level to llWarning hides Info but keeps Error,
// which leaves exactly three lines.
TEST(Log, SecondRunEmptiesTheFileAndLevelsFilter) {
  test::TempDir dir;
  auto file = (dir / "Vocalumen.log").string();
  {
    TLog first(file);
    first.Info("first run");
  }
  TLog log(file);
  log.Info("info");
  log.Debug("hidden: not enabled");
  log.SetEnabled(true);
  log.Debug("hidden: level too low");
  log.SetLevel(llDebug);
  log.Debug("debug");
  log.SetLevel(llWarning);
  log.Info("hidden: level lowered");
  log.Error("error");
  auto lines = Lines(test::ReadFile(file));
  ASSERT_EQ(3u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find(" | INFO  | info"));
  EXPECT_NE(std::string::npos, lines[1].find(" | DEBUG | debug"));
  EXPECT_NE(std::string::npos, lines[2].find(" | ERROR | error"));
}

// Once kMaxLines lines are written, further lines are dropped both from the file and from
// LineCount.
TEST(Log, StopsAtTheLineCap) {
  test::TempDir dir;
  auto file = (dir / "cap.log").string();
  TLog log(file);
  for (int i = 0; i < TLog::kMaxLines; ++i)
    log.Error("x");
  log.Error("the line past the cap");
  EXPECT_EQ(TLog::kMaxLines, log.LineCount());
  auto text = test::ReadFile(file);
  EXPECT_EQ(std::string::npos, text.find("past the cap"));
  EXPECT_EQ(static_cast<size_t>(TLog::kMaxLines), Lines(text).size());
}

// A line that cannot be written because its folder does not exist yet is lost, and the next line
// tries to create the file again.
TEST(Log, CreationIsRetriedWithTheNextLine) {
  test::TempDir dir;
  auto folder = dir / "later";
  TLog log((folder / "game.log").string());
  log.Info("lost: folder missing");
  std::filesystem::create_directory(folder);
  log.Info("kept");
  auto lines = Lines(test::ReadFile(folder / "game.log"));
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("kept"));
}

// SetFileName restarts the line count, so the one line written afterwards gives 1, and the old
// file keeps its content.
TEST(Log, ANewFileNameStartsThatFileAndLeavesTheOldOneWhole) {
  test::TempDir dir;
  TLog log((dir / "portable.log").string());
  log.Info("one");
  // An installed game moves its log into the player's folder before it writes.
  log.SetFileName((dir / "installed.log").string());
  log.Info("two");
  EXPECT_EQ((dir / "installed.log").string(), log.FileName());
  EXPECT_EQ(1, log.LineCount());
  auto old = Lines(test::ReadFile(dir / "portable.log"));
  auto now = Lines(test::ReadFile(dir / "installed.log"));
  ASSERT_EQ(1u, old.size());
  ASSERT_EQ(1u, now.size());
  EXPECT_NE(std::string::npos, old[0].find("one"));
  EXPECT_NE(std::string::npos, now[0].find("two"));
}

// Four threads writing 500 lines each must give exactly 2000 lines, each matching the full
// pattern, so no two lines interleave.
TEST(Log, LinesFromSeveralThreadsStayWhole) {
  test::TempDir dir;
  auto file = (dir / "threads.log").string();
  TLog log(file);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 500; ++i)
        log.Info("thread " + std::to_string(t) + " line " + std::to_string(i) + " end");
    });
  for (auto& thread : threads)
    thread.join();
  auto lines = Lines(test::ReadFile(file));
  ASSERT_EQ(2000u, lines.size());
  std::regex whole(".* \\| INFO  \\| thread \\d line \\d+ end$");
  for (const auto& line : lines)
    ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

// The observer gets each line that was written and never a filtered one. It may log from inside
// the callback without deadlocking. After it is removed with nullptr, the file holds four lines
// while the observer saw three.
TEST(Log, ObserverSeesEveryWrittenLineAndMayLogItself) {
  test::TempDir dir;
  TLog log((dir / "observed.log").string());
  std::vector<std::string> seen;
  log.SetLineObserver([&](std::string_view line) {
    seen.emplace_back(line);
    if (line.find("trigger") != std::string_view::npos)
      log.Info("answer"); // must not deadlock
  });
  log.Info("first");
  log.Debug("filtered: debug not enabled");
  log.Error("trigger");
  log.SetLineObserver(nullptr);
  log.Info("after removal");
  auto lines = Lines(test::ReadFile(dir / "observed.log"));
  ASSERT_EQ(3u, seen.size());
  EXPECT_NE(std::string::npos, seen[0].find(" | INFO  | first"));
  EXPECT_NE(std::string::npos, seen[1].find(" | ERROR | trigger"));
  EXPECT_NE(std::string::npos, seen[2].find(" | INFO  | answer"));
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(lines[0], seen[0]); // the observer gets the line exactly as written
}

TEST(Log, ObserverIsCalledFromEveryLoggingThread) {
  test::TempDir dir;
  TLog log((dir / "observed.log").string());
  std::atomic<int> count{0};
  // The counter is atomic because the observer runs on each logging thread concurrently.
  log.SetLineObserver([&](std::string_view) { ++count; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&log] {
      for (int i = 0; i < 250; ++i)
        log.Info("line");
    });
  // Replacing the observer while others log is safe.
  log.SetLineObserver([&](std::string_view) { ++count; });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(1000, count.load());
}

// Benchmark() uses the shared logger, which opens its file in the current folder, so
// ScopedCurrentDir points that folder at the temporary one. Stop writes the elapsed seconds with
// exactly three decimals.
TEST(Benchmark, WritesStartAndStopWithThreeDecimals) {
  test::TempDir dir;
  test::ScopedCurrentDir cwd(dir.path());
  // The process-wide log opens Vocalumen.log in the current folder on its first line.
  Benchmark().Start("unit");
  Benchmark().Stop("unit");
  auto text = test::ReadFile(dir / "Vocalumen.log");
  EXPECT_NE(std::string::npos, text.find("| INFO  | Benchmark (unit) start"));
  EXPECT_TRUE(std::regex_search(text, std::regex("Benchmark \\(unit\\) stop: \\d+\\.\\d{3} s")));
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// StartNewFile truncates the current file and resets the count to 0, so earlier lines vanish and
// the next line counts as 1.
TEST(Log, StartingANewFileEmptiesItAndCountsAnew) {
  test::TempDir dir;
  TLog log((dir / "run.log").string());
  log.Info("first run");
  log.Info("first run again");
  log.StartNewFile();
  EXPECT_EQ(log.LineCount(), 0);
  log.Info("second run");
  std::string text = test::ReadFile(dir / "run.log");
  EXPECT_EQ(text.find("first run"), std::string::npos);
  EXPECT_NE(text.find("second run"), std::string::npos);
  EXPECT_EQ(log.LineCount(), 1);
}

} // namespace
} // namespace vx
