#pragma once
// Button layouts of the number-choice screens and power-of-two rounding.

#include <cstdint>
#include <string>

namespace vx {

struct TButtonData1Line {
  float XS = 0, Y = 0, WS = 0;
  std::string Text;
  int KeyLeft = -1, KeyUp = -1, KeyRight = -1, KeyDown = -1;
};

struct TButtonData2Lines {
  float XS = 0, Y = 0;
  std::string Text;
};

class THelper {
public:
  // Number of buttons a layout code gives; 0 for an unknown code.
  static int GetButtonCount(const std::string& typ);
  // Position, width, caption and arrow-key targets of one button in a single
  // row. Returns false (and leaves `data` alone) for a code with no buttons.
  static bool GetButtonData1Line(const std::string& typ, int buttonNumber, TButtonData1Line& data);
  // Position and caption of one button in rows of at most three.
  static bool GetButtonData2Lines(const std::string& typ, int buttonNumber,
                                  TButtonData2Lines& data);
  // The smallest power of two at or above `number`; 1 for 0 or less, and
  // 2^30 (the largest an int32 holds) for anything above it.
  static int32_t NearestUp2(int32_t number);

  // Caption of button n of a layout code (empty for unknown codes).
  static std::string ButtonCaption(const std::string& typ, int buttonNumber);
};

// The game's helper texts: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern THelper* Helper;

} // namespace vx
