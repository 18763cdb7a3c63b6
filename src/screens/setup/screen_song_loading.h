#pragma once
// A short pause between the song menu and the singing, with one of the
// game's credits: a picture and its text. Only with the -velkor8 switch;
// after four seconds it goes on to the sing screen by itself.

#include "theme/theme_records.h"
#include "ui/screen.h"

#include <array>
#include <cstdint>
#include <string>

namespace vx {

class TScreenSongLoading : public TScreen {
public:
  static constexpr int32_t kCredits = 25;
  // The credit pictures: "1.png" ... "25.png" in this folder of the skin,
  // known to the skin as "Credit1" ... "Credit25".
  static constexpr const char* kPictureFolder = "Credits/";
  static constexpr const char* kPictureTexture = "Credit";
  static constexpr double kShowSeconds = 4;

  TScreenSongLoading();

  void OnShow(bool fast) override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  // The credit's time runs out here (and the sing screen takes over).
  void Step(float seconds) override;
  void ModelSelf(float timeSkip) override;

  // Shows credit `number` (0 ... kCredits - 1; others are brought into range).
  void ShowCredit(int32_t number);
  // The text of credit `number`; lines are split by carriage returns.
  static const std::string& CreditText(int32_t number);
  // Whether the skin has the picture of credit `number`.
  bool HasPicture(int32_t number) const;

  int32_t StaticImage = -1, TextDesc = -1;
  double Timer = 0, TimerOld = 0;

private:
  void RegisterPictures();

  TThemeStatic FImage;
  std::array<bool, kCredits> FPicture{};
  // Set when the player steps back: the timer then leads nowhere.
  bool FLeaving = false;
};

} // namespace vx
