/*
 * Maps a layout code such as "2To5" to a button count and first caption through the kCodes table,
 * then derives each button's caption, position and arrow-key neighbours from the count. FindCode
 * is the only lookup; an unknown code gives count 0, which makes both layout getters return false.
 * Buttons are numbered from 0, positions are horizontal offsets (XS) around 0 on a row at y 400,
 * and the two-row layout moves each further row 70 lower.
 */
#include "core/helper.h"

#include <bit>
#include <cstring>
#include <string_view>

namespace vx {

THelper* Helper = nullptr;

namespace {
struct LayoutCode {
  const char* Code;
  int Buttons;
  int FirstCaption; // caption of button n is FirstCaption + n
};

// Example: "2To5" has 4 buttons captioned 2 to 5; "1To6No5" has 5 buttons whose captions skip 5
// (see ButtonCaption).
constexpr LayoutCode kCodes[] = {
    {"1", 1, 1},    {"2", 1, 2},       {"3", 1, 3},    {"4", 1, 4},    {"5", 1, 5},
    {"6", 1, 6},    {"1To2", 2, 1},    {"1To3", 3, 1}, {"1To4", 4, 1}, {"1To5", 5, 1},
    {"1To6", 6, 1}, {"1To6No5", 5, 1}, {"2To3", 2, 2}, {"2To4", 3, 2}, {"2To5", 4, 2},
    {"2To6", 5, 2}, {"3To6", 4, 3},    {"4To6", 3, 4}, {"5To6", 2, 5},
};

const LayoutCode* FindCode(const std::string& typ) {
  for (const auto& code : kCodes)
    if (typ == code.Code)
      return &code;
  return nullptr;
}

// XS of button n in one row, for each count (index 0 unused).
double OneLineXS(int count, int n) {
  // Buttons are spread symmetrically around 0. Example: count 3 gives -220, 0, 220; count 6 gives
  // -325 to 325 in steps of 130. Count 1 falls to the default, 0.
  switch (count) {
  case 2: return (n - 0.5) * 220;
  case 3: return (n % 3) * 220 - 220;
  case 4: return (n % 4 - 1.5) * 180;
  case 5: return (n % 5) * 150 - 300;
  case 6: return (n % 6 - 2.5) * 130;
  default: return 0;
  }
}

// Width shrinks as more buttons share the row; 1 to 3 buttons use 160.
double OneLineWS(int count) {
  switch (count) {
  case 4: return 130;
  case 5: return 115;
  case 6: return 105;
  default: return 160;
  }
}

// Rows hold at most three buttons. Example: count 5 puts buttons 0 to 2 at -220, 0, 220 on y 400
// and buttons 3 and 4 at -110 and 110 on y 470; count 4 forms two rows of two at -110 and 110.
void TwoLinesPosition(int count, int n, double& xs, double& y) {
  y = 400;
  switch (count) {
  case 1: xs = 0; break;
  case 2: xs = (n - 0.5) * 220; break;
  case 3: xs = (n % 3) * 220 - 220; break;
  case 4:
    xs = (n % 2 - 0.5) * 220;
    y = 400 + (n / 2) * 70;
    break;
  case 5:
    xs = n <= 2 ? (n % 3) * 220 - 220 : (n % 3 - 0.5) * 220;
    y = 400 + (n / 3) * 70;
    break;
  case 6:
    xs = (n % 3) * 220 - 220;
    y = 400 + (n / 3) * 70;
    break;
  default: xs = 0;
  }
}
} // namespace

int THelper::GetButtonCount(const std::string& typ) {
  const LayoutCode* code = FindCode(typ);
  return code ? code->Buttons : 0;
}

std::string THelper::ButtonCaption(const std::string& typ, int buttonNumber) {
  const LayoutCode* code = FindCode(typ);
  if (!code)
    return {};
  // A single-button code's caption is the code itself, e.g. "3".
  if (code->Buttons == 1)
    return code->Code;
  // Button 4 of "1To6No5" would be 1 + 4 = 5; it shows 6 instead.
  if (typ == "1To6No5" && buttonNumber == 4)
    return "6";
  return std::to_string(code->FirstCaption + buttonNumber);
}

bool THelper::GetButtonData1Line(const std::string& typ, int buttonNumber, TButtonData1Line& data) {
  int count = GetButtonCount(typ);
  if (count == 0)
    return false;
  data.XS = static_cast<float>(OneLineXS(count, buttonNumber));
  data.Y = 400;
  data.WS = static_cast<float>(OneLineWS(count));
  if (count == 1) {
    // A lone button has nowhere to move, so every key target is -1.
    data.KeyLeft = data.KeyUp = data.KeyRight = data.KeyDown = -1;
  } else {
    // Arrow keys wrap around the row. Example: with 3 buttons, button 0 has previous 2 and next 1.
    int previous = (buttonNumber + count - 1) % count;
    int next = (buttonNumber + 1) % count;
    data.KeyLeft = data.KeyUp = previous;
    data.KeyRight = data.KeyDown = next;
  }
  data.Text = ButtonCaption(typ, buttonNumber);
  return true;
}

bool THelper::GetButtonData2Lines(const std::string& typ, int buttonNumber,
                                  TButtonData2Lines& data) {
  int count = GetButtonCount(typ);
  if (count == 0)
    return false;
  double xs = 0, y = 0;
  TwoLinesPosition(count, buttonNumber, xs, y);
  data.XS = static_cast<float>(xs);
  data.Y = static_cast<float>(y);
  data.Text = ButtonCaption(typ, buttonNumber);
  return true;
}

int32_t THelper::NearestUp2(int32_t number) {
  if (number <= 1)
    return 1;
  // Above 2^30 the next power would be 2^31, which int32_t cannot hold, so the result clamps here.
  if (number > (1 << 30))
    return 1 << 30; // the largest power of two a signed 32-bit value holds
  // Example: 5 gives 8 and 64 stays 64.
  return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(number)));
}

} // namespace vx
