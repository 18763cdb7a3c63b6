/*
 * Computes start-up choices without a window: reading and printing "WxH" sizes, choosing a default
 * resolution and the list the options offer, matching a stored display to the system's, and
 * layering command-line overrides on the stored size. TFrameStats keeps a running frame-rate
 * average and, for each clock second, a minimum and maximum that Update publishes when the second
 * changes.
 */
#include "core/startup.h"

#include "core/numbers.h"

#include <algorithm>
#include <cmath>

namespace vx {

std::optional<TScreenSize> ParseResolution(std::string_view text) {
  size_t x = text.find('x');
  // The "x" can be neither first nor last: "x720" and "1280x" fail. Only the first "x" splits, so
  // "1x2x3" fails because "2x3" is not all digits.
  if (x == std::string_view::npos || x == 0 || x + 1 >= text.size())
    return std::nullopt;
  auto digitsOnly = [](std::string_view part) {
    // At most five digits, so ParseInt cannot overflow and the dereferences below always have a
    // value; 99999 is then refused by the bounds check.
    if (part.empty() || part.size() > 5)
      return false;
    for (char c : part)
      if (c < '0' || c > '9')
        return false;
    return true;
  };
  std::string_view w = text.substr(0, x), h = text.substr(x + 1);
  if (!digitsOnly(w) || !digitsOnly(h))
    return std::nullopt;
  TScreenSize size{*ParseInt(w), *ParseInt(h)};
  if (size.Width < kMinScreenSide || size.Width > kMaxScreenSide || size.Height < kMinScreenSide ||
      size.Height > kMaxScreenSide)
    return std::nullopt;
  return size;
}

std::string ResolutionText(TScreenSize size) {
  return std::to_string(size.Width) + "x" + std::to_string(size.Height);
}

int32_t ChooseDefaultResolution(const std::vector<std::string>& allowed,
                                std::optional<TScreenSize> desktop) {
  std::vector<std::string> candidates;
  if (desktop)
    candidates.push_back(ResolutionText(*desktop));
  for (const char* usual :
       {"1920x1080", "1600x900", "1280x720", "1024x768", "1024x600", "800x600", "640x480"})
    candidates.emplace_back(usual);
  // Candidates form the outer loop, so the desktop size beats the usual ones. Example: allowed
  // {"800x600", "1280x720"} with no desktop returns 1 for 1280x720.
  for (const auto& candidate : candidates)
    for (size_t i = 0; i < allowed.size(); ++i)
      if (allowed[i] == candidate)
        return static_cast<int32_t>(i);
  return -1;
}

std::vector<TScreenSize> ResolutionChoices(const std::vector<TScreenSize>& modes,
                                           std::optional<TScreenSize> desktop) {
  std::vector<TScreenSize> choices;
  // Sizes that are zero or negative are dropped; a mode equal to the desktop size is not listed
  // twice.
  if (desktop && desktop->Width > 0 && desktop->Height > 0)
    choices.push_back(*desktop);
  for (const TScreenSize& mode : modes)
    if (mode.Width > 0 && mode.Height > 0 &&
        std::find(choices.begin(), choices.end(), mode) == choices.end())
      choices.push_back(mode);
  return choices;
}

TDisplayChoice ChooseDisplay(std::string_view stored, const std::vector<std::string>& names) {
  if (stored.empty())
    return {};
  // Up to three digits are read as an index, so ParseInt cannot fail; longer digit strings are
  // matched as names.
  const bool digits = stored.size() <= 3 && std::all_of(stored.begin(), stored.end(), [](char c) {
                        return c >= '0' && c <= '9';
                      });
  if (digits) {
    const int32_t index = *ParseInt(stored);
    // An index past the end, including any index when `names` is empty, falls back to display 0.
    if (index < static_cast<int32_t>(names.size()))
      return {index, false};
    return {0, true};
  }
  for (size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty() && names[i] == stored)
      return {static_cast<int32_t>(i), false};
  return {0, true};
}

TScreenSize ApplyResolution(const std::string& stored, const TCommandLineSettings& s,
                            const std::string& firstArg) {
  TScreenSize size = ParseResolution(stored).value_or(TScreenSize{800, 600});
  const struct {
    bool Active;
    TScreenSize Size;
  } overrides[] = {
      {firstArg == "-fsblack", {1024, 768}}, {s.Resolution320x240, {320, 240}},
      {s.Resolution512x386, {512, 386}},     {s.Resolution640x480, {640, 480}},
      {s.Resolution800x600, {800, 600}},     {s.Resolution1024x600, {1024, 600}},
      {s.Resolution1024x768, {1024, 768}},   {s.Resolution1280x720, {1280, 720}},
      {s.Resolution1920x1080, {1920, 1080}}, {s.Resolution1280x1024, {1280, 1024}},
      {s.Resolution1440x900, {1440, 900}},   {s.Resolution1024x300, {1024, 300}},
  };
  // Later entries overwrite earlier ones: -fsblack together with the 1280x720 switch gives 1280 x
  // 720.
  for (const auto& o : overrides)
    if (o.Active)
      size = o.Size;
  return size;
}

void TFrameStats::Start() {
  FPSAvg = 60.0f;
  FPSMin = 1000.0f;
  FPSMax = 1.0f;
}

void TFrameStats::Update(double timeSkip, long double now) {
  // A frame of no measurable length (or a clock hiccup) would make the rate
  // infinite and the average NaN for the rest of the run: skip the sample.
  if (timeSkip > 0 && std::isfinite(timeSkip)) {
    FPS = static_cast<float>(1.0 / timeSkip);
    // A moving average with weight 1/40: average 60 and a 0.02 s frame (50 fps) give 60 + (50 -
    // 60) / 40 = 59.75.
    FPSAvg = FPSAvg + (FPS - FPSAvg) / 40.0f;
    if (FPSMinCur > FPS)
      FPSMinCur = FPS;
    if (!(FPSMaxCur >= FPS))
      FPSMaxCur = FPS;
  }
  // The clock rounded to the nearest second; when it changes, the current minimum and maximum are
  // published and reset to 10000 and 0 so the next frame replaces both.
  double second = std::nearbyint(static_cast<double>(now));
  if (second != FPSTime) {
    FPSTime = second;
    FPSMin = FPSMinCur;
    FPSMinCur = 10000;
    FPSMax = FPSMaxCur;
    FPSMaxCur = 0;
  }
}

} // namespace vx
