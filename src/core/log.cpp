/*
 * Writes timestamped, level-tagged lines to a log file that is opened and emptied lazily on the
 * first line, with one mutex guarding the file, its name, the line count and the observer. Each
 * line is formatted before the lock is taken and handed to the observer before it is written, so
 * the observer still sees lines when the file cannot be opened or the line limit is reached. Log()
 * and Benchmark() hand out process-wide instances built on first use.
 */
#include "core/log.h"

#include "core/numbers.h"
#include "core/text.h"
#include "core/vxtime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace vx {

TLog::TLog(std::string fileName) : FFileName(std::move(fileName)) {}

TLog::~TLog() {
  if (FFile)
    std::fclose(FFile);
}

// Resetting FOpened and the count makes the next WriteLine reopen the file with "w", which empties
// it.
void TLog::StartNewFile() {
  std::lock_guard lock(FMutex);
  if (FFile)
    std::fclose(FFile);
  FFile = nullptr;
  FOpened = false;
  FLineCount = 0;
}

void TLog::SetFileName(std::string fileName) {
  // StartNewFile takes the mutex itself, so it is locked here only after that call returns;
  // std::mutex is not recursive.
  StartNewFile();
  std::lock_guard lock(FMutex);
  FFileName = std::move(fileName);
}

int32_t TLog::LineCount() const {
  std::lock_guard lock(FMutex);
  return FLineCount;
}

// Errors are written whatever the level and enabled flag; Info depends on the level only, Debug on
// both.
void TLog::Error(std::string_view text) { WriteLine("ERROR", text); }

void TLog::Info(std::string_view text) {
  if (FLevel >= llInfo)
    WriteLine("INFO", text);
}

void TLog::Debug(std::string_view text) {
  if (FEnabled && FLevel >= llDebug)
    WriteLine("DEBUG", text);
}

std::string TLog::Timestamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  // The date follows the user's locale (LC_TIME from the environment); the
  // time part is always written, midnight included.
  char date[64];
  // strftime returns 0 when the date does not fit, so the buffer is cleared and the line then
  // starts with a space.
  if (std::strftime(date, sizeof date, "%x", &local) == 0)
    date[0] = '\0';
  char time[32];
  // Example: 7.045 s past 12:03 prints "12:03:07.045".
  std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return std::string(date) + " " + time;
}

std::string TLog::FormatLine(std::string_view level, std::string_view text,
                             const std::string& timestamp) {
  std::string padded(level);
  // Levels shorter than five characters are padded, so "INFO" becomes "INFO " and lines read
  // "<time> | INFO  | text".
  if (padded.size() < 5)
    padded.append(5 - padded.size(), ' ');
  return timestamp + " | " + padded + " | " + EscapeLineBreaks(text);
}

void TLog::SetLineObserver(TLineObserver observer) {
  std::lock_guard lock(FMutex);
  // Held as a shared_ptr to const so WriteLine can copy it under the lock and call it outside; an
  // observer replaced meanwhile stays alive until that call ends.
  if (observer)
    FObserver = std::make_shared<const TLineObserver>(std::move(observer));
  else
    FObserver.reset();
  // The flag lets WriteLine skip the lock when no observer is set; the pointer itself is only read
  // under the lock.
  FHasObserver.store(FObserver != nullptr, std::memory_order_release);
}

void TLog::WriteLine(std::string_view level, std::string_view text) {
  std::string line = FormatLine(level, text, Timestamp());
  if (FHasObserver.load(std::memory_order_acquire)) {
    std::shared_ptr<const TLineObserver> observer;
    {
      std::lock_guard lock(FMutex);
      observer = FObserver;
    }
    if (observer)
      (*observer)(line);
  }
  std::lock_guard lock(FMutex);
  // Once kMaxLines lines are written, further lines are dropped until StartNewFile or SetFileName
  // resets the count.
  if (FLineCount >= kMaxLines)
    return;
  if (!FOpened) {
    FFile = std::fopen(FFileName.c_str(), "w");
    if (!FFile)
      return; // try again with the next line
    FOpened = true;
  }
  line.push_back('\n');
  // A failed write must never stop the game; the line is simply lost.
  std::fwrite(line.data(), 1, line.size(), FFile);
  // Flushing each line keeps what was written in the file even if the process dies right after.
  std::fflush(FFile);
  ++FLineCount;
}

TLog& Log() {
  // A function-local static is built once, thread-safely, on the first call.
  static TLog log;
  return log;
}

void TBenchmark::Start(std::string_view name) {
  Log().Info("Benchmark (" + std::string(name) + ") start");
  // One start time serves all names, so a second Start before Stop restarts the clock.
  FTimeStart = TVXTime::GetTime();
}

void TBenchmark::Stop(std::string_view name) {
  long double elapsed = TVXTime::GetTime() - FTimeStart;
  Log().Info("Benchmark (" + std::string(name) +
             ") stop: " + FormatFixed(static_cast<double>(elapsed), 3) + " s");
}

TBenchmark& Benchmark() {
  static TBenchmark benchmark;
  return benchmark;
}

} // namespace vx
