#pragma once
// Helpers shared by the game tests: profile folders on disk and a failing disk.

#include "support/test_support.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/resource.h>

namespace vx::test {

// Writes `<profiles>/<folder>/profile.vxp`.
inline std::filesystem::path WriteProfileFile(const std::filesystem::path& profiles,
                                              std::string_view folder, std::string_view text) {
  std::filesystem::path file = profiles / std::string(folder) / "profile.vxp";
  WriteFile(file, text);
  return file;
}

// While alive, no file may grow beyond `bytes`: every larger write fails as
// on a full disk (works for root too, unlike permissions).
class ScopedFileSizeLimit {
public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &FOld);
    rlimit limit = FOld;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};

} // namespace vx::test
