#pragma once
// Start-up decisions that need no window: the screen size to open and the
// frame statistics. Kept apart from TMain so they can be tested alone.

#include "core/commandline.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct TScreenSize {
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TScreenSize&) const = default;
};

// Sizes a window may take: anything outside is refused as text from a file.
constexpr int32_t kMinScreenSide = 16;
constexpr int32_t kMaxScreenSide = 16384;

// "1280x720" -> 1280 x 720: digits, "x", digits, both sides within bounds.
std::optional<TScreenSize> ParseResolution(std::string_view text);
std::string ResolutionText(TScreenSize size);

// The index among `allowed` of the first of the desktop size and the usual
// sizes (1920x1080 down to 640x480) that is allowed; -1 when none is.
int32_t ChooseDefaultResolution(const std::vector<std::string>& allowed,
                                std::optional<TScreenSize> desktop);

// The resolutions the options offer: the desktop's size first, then the
// display's modes in their order, each size once. Without a desktop size the
// modes alone.
std::vector<TScreenSize> ResolutionChoices(const std::vector<TScreenSize>& modes,
                                           std::optional<TScreenSize> desktop);

// The display to open on, from config.ini's "[Graphics] Display": its index
// ("1") or its name as the system reports it. Nothing stored gives the
// primary display (0); an index or name that no longer exists gives it too,
// with FellBack set so the start-up can say so.
struct TDisplayChoice {
  int32_t Index = 0;
  bool FellBack = false;
  bool operator==(const TDisplayChoice&) const = default;
};
TDisplayChoice ChooseDisplay(std::string_view stored, const std::vector<std::string>& names);

// The size to open: the stored resolution, then the command-line overrides
// in their fixed order (a later one wins). An unreadable stored text gives
// 800 x 600 before the overrides.
TScreenSize ApplyResolution(const std::string& stored, const TCommandLineSettings& switches,
                            const std::string& firstArg);

// Frame-rate statistics, updated once per frame.
struct TFrameStats {
  float FPS = 0;
  float FPSAvg = 0;
  float FPSMin = 0, FPSMax = 0;
  float FPSMinCur = 0, FPSMaxCur = 0;
  double FPSTime = 0;

  void Start();
  // `timeSkip` is the frame's length in seconds, `now` the clock in seconds.
  void Update(double timeSkip, long double now);
};

} // namespace vx
