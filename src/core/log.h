#pragma once
// The game's log file, the stopwatch that writes to it and the frame clock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vx {

enum TLogLevel { llError, llWarning, llInfo, llDebug, llTrace };

class TLog {
public:
  static constexpr int32_t kMaxLines = 200000;

  explicit TLog(std::string fileName = "Vocalumen.log");
  ~TLog();
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  void Error(std::string_view text);
  void Info(std::string_view text);
  void Debug(std::string_view text);

  // Accepted for callers' convenience; they write nothing.
  void Warn(std::string_view) {}
  void LogError(std::string_view) {}
  void LogInfo(std::string_view) {}
  void LogDebug(std::string_view) {}
  void EnterProcedure(std::string_view) {}
  void ExitProcedure(std::string_view) {}

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled) { FEnabled = enabled; }
  TLogLevel Level() const { return FLevel; }
  void SetLevel(TLogLevel level) { FLevel = level; }
  const std::string& FileName() const { return FFileName; }
  // Closes the file; the next line starts `fileName` anew.
  void SetFileName(std::string fileName);
  int32_t LineCount() const;
  // Closes the file; the next line empties and opens it anew (relative to
  // the current folder then), as at the start of a run.
  void StartNewFile();

  // Called with every line that passes the level filter, as written to the
  // file (without the line break), on the thread that logs it and outside the
  // log's lock, so the observer may log too. An empty function removes it;
  // unset, logging pays one atomic load.
  using TLineObserver = std::function<void(std::string_view line)>;
  void SetLineObserver(TLineObserver observer);

  // The text of one line without the line break (exposed for tests).
  static std::string FormatLine(std::string_view level, std::string_view text,
                                const std::string& timestamp);
  // The current local date and time as written at the start of a line.
  static std::string Timestamp();

private:
  void WriteLine(std::string_view level, std::string_view text);

  mutable std::mutex FMutex; // audio and video threads log too
  bool FEnabled = false;
  TLogLevel FLevel = llInfo;
  std::string FFileName;
  std::FILE* FFile = nullptr;
  bool FOpened = false;
  int32_t FLineCount = 0;
  std::atomic<bool> FHasObserver{false};
  std::shared_ptr<const TLineObserver> FObserver; // guarded by FMutex
};

// The process-wide log, created on first use.
TLog& Log();

class TBenchmark {
public:
  void Start(std::string_view name);
  void Stop(std::string_view name);

private:
  long double FTimeStart = 0;
};

// The process-wide stopwatch, created on first use.
TBenchmark& Benchmark();

} // namespace vx
