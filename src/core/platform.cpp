/*
 * Wraps the operating-system and SDL services: an SDL mutex owned by TGlobalMutex and reached
 * through a settable global pointer, message boxes that fall back to the log and stderr, ignoring
 * SIGXFSZ, replacing the process with the executable, and reading memory use from /proc.
 */
#include "core/platform.h"

#include "core/files.h"
#include "core/log.h"

#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vx {

// SDL_CreateMutex may return null; Lock and Unlock then return -1 instead of calling SDL.
TGlobalMutex::TGlobalMutex() : FMutex(SDL_CreateMutex()) {}

TGlobalMutex::~TGlobalMutex() {
  if (FMutex)
    SDL_DestroyMutex(FMutex);
}

int TGlobalMutex::Lock() { return FMutex ? SDL_LockMutex(FMutex) : -1; }

int TGlobalMutex::Unlock() { return FMutex ? SDL_UnlockMutex(FMutex) : -1; }

namespace {
TGlobalMutex* gGlobalMutex = nullptr;
}

TGlobalMutex* GlobalMutex() { return gGlobalMutex; }
void SetGlobalMutex(TGlobalMutex* mutex) { gGlobalMutex = mutex; }

bool MessageBoxesAllowed() {
  const char* suppress = std::getenv("VX_NO_MESSAGE_BOXES");
  // Any non-empty value other than "0" turns boxes off.
  if (suppress && *suppress && std::strcmp(suppress, "0") != 0)
    return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

void ShowMessage(const std::string& title, const std::string& text) {
  // A box that SDL fails to show also falls through to the log and stderr.
  if (MessageBoxesAllowed() &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0)
    return;
  Log().Error(title + ": " + text);
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

std::string ExecSelf(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::string exe = ExecutablePath().string();
  ::execv(exe.c_str(), argv.data());
  // execv returns only on failure, with errno set.
  return std::strerror(errno);
}

int64_t ProcessMemoryBytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (!file)
    return 0;
  long long pages = 0, resident = 0;
  const bool read = std::fscanf(file, "%lld %lld", &pages, &resident) == 2;
  std::fclose(file);
  // The second field of statm counts resident pages, so it is scaled by the page size.
  return read ? resident * int64_t(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace vx
