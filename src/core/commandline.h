#pragma once
// Command-line switches, read once at start-up.

#include <string>
#include <vector>

namespace vx {

struct TCommandLineSettings {
  bool OpenGL = false, Direct3D = false;
  bool Resolution320x240 = false, Resolution512x386 = false, Resolution640x480 = false,
       Resolution800x600 = false, Resolution1024x768 = false, Resolution1024x600 = false,
       Resolution1024x300 = false, Resolution1280x720 = false, Resolution1280x1024 = false,
       Resolution1440x900 = false, Resolution1920x1080 = false;
  bool FilteringVeryLow = false, FilteringLow = false, FilteringMedium = false,
       FilteringHigh = false, FilteringVeryHigh = false;
  bool NoBGMusic = false;
  // "-window": a window rather than full screen, whatever the settings say.
  bool Windowed = false;
  bool EditWaveVolume25 = false, EditWaveVolume33 = false, EditWaveVolume50 = false,
       EditWaveVolume75 = false, EditWaveVolume85 = false;
  bool EditMidiDelay50 = false, EditMidiDelay100 = false, EditMidiDelay150 = false,
       EditMidiDelay250 = false, EditMidiDelay500 = false;
  bool MouseOff = false, Random = false, Velkor8 = false, Quorv = false, ThemeDebug = false,
       NoErrors = false, DrawBGOff = false, DrawFGOff = false, DrawEffectsOff = false,
       ForceClearBackground = false, SlowAnimations = false, LogSongErrors = false,
       LogSongWarnings = false, LogSpeed = false;
};

class TCommandLine {
public:
  // `args` is the whole argument vector, the program name first.
  explicit TCommandLine(std::vector<std::string> args);

  TCommandLineSettings Settings;

  // The argument vector as given, kept for a restart.
  const std::vector<std::string>& Args() const { return FArgs; }
  // The first argument after the program name, compared as written by the
  // few switches that only count in first place ("-fsblack", "-black",
  // "-debug", "-nosfx"); empty when there is none.
  std::string FirstArg() const { return FArgs.size() > 1 ? FArgs[1] : std::string(); }

private:
  void Parse();
  std::vector<std::string> FArgs;
};

// The argument vector of a restarted copy: the same arguments plus "-restart".
std::vector<std::string> RestartArguments(const std::vector<std::string>& args);

// The parsed command line: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TCommandLine* CommandLine;

} // namespace vx
