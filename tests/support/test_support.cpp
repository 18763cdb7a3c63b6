/*
 * Provides helpers for the tests: a temporary folder that is removed with its object, whole-file
 * write and read, folder paths taken from the environment with compiled-in fallbacks, and guards
 * that restore an environment variable or the current folder when they go out of scope. RunInChild
 * forks, runs a body in the child and reports how the child ended. A child can then call
 * KillOnWritesPast so that a large write kills it. A static initializer gives the audio and
 * message-box variables defaults before any test runs, without overriding values that are already
 * set.
 */
#include "support/test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vx::test {

namespace fs = std::filesystem;

// create_directory returns false when the name already exists, and the error_code overload keeps a
// failed attempt from throwing. The constructor therefore tries up to 100 random names and throws
// only after all of them fail.
TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("vx-test-" + std::to_string(random()));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      FPath = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Gives the owner full rights back before removing, so a folder a test made read-only or
  // unlistable is still deleted. Errors are swallowed because a destructor must not throw.
  fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(FPath, ec);
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  // Creates any missing parent folders. This overload throws on failure, unlike the error_code
  // calls in TempDir.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state after write covers both a failed open and a short write.
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty string rather than an exception, because the
  // stream simply yields no characters.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static fs::path FromEnv(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so "VX_GAME_DIR=" also falls back to the compiled-in
  // default.
  return fs::path(value && *value ? value : fallback);
}

fs::path SourceDir() { return FromEnv("VX_SOURCE_DIR", VX_DEFAULT_SOURCE_DIR); }
fs::path GameDir() { return FromEnv("VX_GAME_DIR", VX_DEFAULT_GAME_DIR); }

namespace {
// Tests never play through the machine's speakers unless they ask for a driver.
[[maybe_unused]] const bool kQuietAudio = [] {
  // The third argument 0 keeps any value already in the environment, so a run can still choose a
  // real driver. This runs during static initialization, before any test.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VX_NO_MESSAGE_BOXES", "1", 0);
  return true;
}();
} // namespace

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : FName(name) {
  // The pointer from getenv may not survive the setenv below, so the old value is copied into FOld
  // first.
  if (const char* old = std::getenv(name))
    FOld = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::ScopedEnv(const char* name, std::nullopt_t) : FName(name) {
  if (const char* old = std::getenv(name))
    FOld = old;
  unsetenv(name);
}

// An absent old value removes the variable instead of setting it empty. FName holds the caller's
// pointer, so the name string must outlive the object.
ScopedEnv::~ScopedEnv() {
  if (FOld)
    setenv(FName, FOld->c_str(), 1);
  else
    unsetenv(FName);
}

bool GLRequired() {
  const char* value = std::getenv("VX_REQUIRE_GL");
  // Unset, "" and "0" give false; "1" or "no" give true.
  return value && *value && std::string_view(value) != "0";
}

// FPrevious is captured in the initializer list before the change so the destructor can go back.
// If current_path(dir) throws, the object never exists and the folder stays unchanged.
ScopedCurrentDir::ScopedCurrentDir(const fs::path& dir) : FPrevious(fs::current_path()) {
  fs::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ec;
  fs::current_path(FPrevious, ec);
}

TChildEnd RunInChild(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child < 0)
    throw std::runtime_error("cannot fork");
  // In the child, _exit skips atexit handlers, static destructors and stream flushing, so gtest
  // results and buffered output in the child's copy of memory are dropped.
  if (child == 0)
    ::_exit(body()); // never the test's own exit handlers or destructors
  int status = 0;
  // Retries while a signal interrupts the wait; any other error throws.
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR)
      throw std::runtime_error("cannot wait for the child");
  TChildEnd end;
  // Only one field is filled and the other keeps its default. A body returning 3 gives Signal 0
  // and ExitCode 3; death by SIGXFSZ gives Signal SIGXFSZ and ExitCode -1.
  if (WIFSIGNALED(status))
    end.Signal = WTERMSIG(status);
  else if (WIFEXITED(status))
    end.ExitCode = WEXITSTATUS(status);
  return end;
}

void KillOnWritesPast(uint64_t bytes) {
  // Restores the default action so an oversized write kills the process. Without this, an
  // inherited ignore would make the write fail with EFBIG instead. The core limit of 0 keeps the
  // kill from leaving a core file.
  std::signal(SIGXFSZ, SIG_DFL);
  rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  // Reads the current limits first so that only the soft limit changes and the hard limit keeps
  // its value.
  rlimit size{};
  ::getrlimit(RLIMIT_FSIZE, &size);
  size.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &size);
}

// Splits on '\n' and drops every '\r' anywhere, not only before '\n'. A last line without '\n' is
// kept, but no empty trailing piece is added: "a\r\nb\n" gives {"a","b"} and "a\n\nb" gives
// {"a","","b"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

} // namespace vx::test
