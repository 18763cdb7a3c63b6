/*
 * Parses the command line once, in the constructor: each argument after the program name is
 * lowercased and matched against a table of switches, each tied to a bool member of
 * TCommandLineSettings. It also builds the argument vector for a restarted copy.
 */
#include "core/commandline.h"

#include "core/text.h"

#include <utility>

namespace vx {

TCommandLine* CommandLine = nullptr;

namespace {
// A switch paired with a pointer-to-member, so one loop can set any flag.
struct SwitchFlag {
  const char* Switch;
  bool TCommandLineSettings::*Flag;
};

using S = TCommandLineSettings;
// Several spellings share a flag, such as "-720" and "-720p". A match must be exact after
// lowercasing, so "-WINDOW" sets Windowed but "-window=1" sets nothing.
constexpr SwitchFlag kSwitches[] = {
    {"-direct3d", &S::Direct3D},
    {"-320x240", &S::Resolution320x240},
    {"-512x386", &S::Resolution512x386},
    {"-640x480", &S::Resolution640x480},
    {"-800x600", &S::Resolution800x600},
    {"-1024x768", &S::Resolution1024x768},
    {"-1024x600", &S::Resolution1024x600},
    {"-1024x300", &S::Resolution1024x300},
    {"-1280x720", &S::Resolution1280x720},
    {"-1280x1024", &S::Resolution1280x1024},
    {"-1440x900", &S::Resolution1440x900},
    {"-1920x1080", &S::Resolution1920x1080},
    {"-720", &S::Resolution1280x720},
    {"-720p", &S::Resolution1280x720},
    {"-filteringverylow", &S::FilteringVeryLow},
    {"-filtering0", &S::FilteringVeryLow},
    {"-filteringlow", &S::FilteringLow},
    {"-filtering1", &S::FilteringLow},
    {"-filteringmedium", &S::FilteringMedium},
    {"-filtering2", &S::FilteringMedium},
    {"-filteringhigh", &S::FilteringHigh},
    {"-filtering3", &S::FilteringHigh},
    {"-filteringveryhigh", &S::FilteringVeryHigh},
    {"-filtering4", &S::FilteringVeryHigh},
    {"-nobgmusic", &S::NoBGMusic},
    {"-window", &S::Windowed},
    {"-velkor8", &S::Velkor8},
    {"-quorv", &S::Quorv},
    {"-themedebug", &S::ThemeDebug},
    {"-noerrors", &S::NoErrors},
    {"-drawbgoff", &S::DrawBGOff},
    {"-drawfgoff", &S::DrawFGOff},
    {"-draweffectsoff", &S::DrawEffectsOff},
    {"-forceclearbackground", &S::ForceClearBackground},
    {"-slowanimations", &S::SlowAnimations},
    {"-slowanimation", &S::SlowAnimations},
};
} // namespace

TCommandLine::TCommandLine(std::vector<std::string> args) : FArgs(std::move(args)) {
  Settings.Random = false;
  Settings.Velkor8 = false;
  Parse();
}

void TCommandLine::Parse() {
  // Starts at 1 to skip the program name. Unknown arguments are ignored, and a repeated switch is
  // harmless because flags are only ever set to true.
  for (size_t i = 1; i < FArgs.size(); ++i) {
    std::string lower = AsciiLower(FArgs[i]);
    for (const auto& entry : kSwitches)
      if (lower == entry.Switch)
        Settings.*entry.Flag = true;
  }
}

// "-restart" is not in the switch table, so Parse ignores it in the restarted copy.
std::vector<std::string> RestartArguments(const std::vector<std::string>& args) {
  std::vector<std::string> result = args;
  result.push_back("-restart");
  return result;
}

} // namespace vx
