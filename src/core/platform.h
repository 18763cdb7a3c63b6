#pragma once
// The few services the game needs from the operating system and SDL that do
// not belong to one subsystem: the global mutex, message boxes and restart.

#include <cstdint>
#include <string>
#include <vector>

struct SDL_mutex;

namespace vx {

// The one mutex that guards the state the main thread shares with the audio
// threads. The main thread holds it for the whole frame.
class TGlobalMutex {
public:
  TGlobalMutex();
  ~TGlobalMutex();
  TGlobalMutex(const TGlobalMutex&) = delete;
  TGlobalMutex& operator=(const TGlobalMutex&) = delete;

  bool Valid() const { return FMutex != nullptr; }
  // SDL's result: 0 on success, -1 on failure.
  int Lock();
  int Unlock();

private:
  SDL_mutex* FMutex = nullptr;
};

// The global mutex of the running game, or null outside a game (tests).
TGlobalMutex* GlobalMutex();
void SetGlobalMutex(TGlobalMutex* mutex);

// Whether message boxes may be shown at all: not without a display, and not
// when VX_NO_MESSAGE_BOXES is set (tests and other unattended runs).
bool MessageBoxesAllowed();

// A modal box with one OK button. When boxes are not allowed the text goes to
// the log (as ERROR) and to stderr instead, so nothing ever waits for a click.
void ShowMessage(const std::string& title, const std::string& text);

// Ignores SIGXFSZ for the whole process. Without this a file-size limit
// (ulimit -f) kills the game in the middle of a save; ignored, the write
// fails with EFBIG and the save reports an error, old file intact. Call once
// at start-up, before anything is written.
void IgnoreFileSizeSignal();

// The resident memory of this process, from /proc; 0 when it cannot be read.
int64_t ProcessMemoryBytes();

// Replaces this process with a new copy of the executable started with
// `args` (args[0] is the program name). Never goes through a shell. Returns
// only when exec failed, with the reason.
std::string ExecSelf(const std::vector<std::string>& args);

} // namespace vx
