#pragma once
// The microphone settings: the capture device, its input, which singer
// each of its channels carries, and the microphone delay with its
// measurement. The devices and their inputs come from the audio layer at run
// time; the input and channel selects edit the chosen device's entry of the
// card list. The screen cannot be left while two singers share a channel.

#include "screens/options/options_column.h"

#include <memory>
#include <string>

namespace vx {

class TMicDelayCalibration;
struct TSoundCard;

class TScreenOptionsRecord : public TOptionsColumnScreen {
public:
  // The microphone delay steps by this many milliseconds.
  static constexpr int32_t kMicDelayStep = 5;

  TScreenOptionsRecord();
  ~TScreenOptionsRecord() override;

  void OnShow(bool fast) override;
  void OnHide(bool fast) override;
  // A running calibration is polled once a frame.
  void Step(float seconds) override;
  // Leaves when no two singers share a channel; otherwise says why on the
  // console line and stays.
  bool HandleBack() override;

  // Plays the clicks and listens on the chosen device; the result arrives
  // over the next frames (PollCalibration).
  void StartCalibration();
  void PollCalibration();
  bool Calibrating() const;
  const TMicDelayCalibration* Calibration() const { return FCalibration.get(); }

  const std::string& ConsoleText() const { return TextOf(FTextConsole); }

  // Select indices.
  int32_t FSelectCard = -1, FSelectInput = -1, FSelectChannelL = -1, FSelectChannelR = -1,
          FSelectMicDelay = -1;
  int32_t FTextConsole = -1;
  // Interaction of the measuring button.
  int32_t FCalibrateInteraction = -1;

protected:
  void OnSelectStepped(int32_t i) override;
  bool OnButton(int32_t i) override;

private:
  void FillSoundCards();
  void FillInputs();
  void UpdateSoundCard();
  void AddMicDelaySelect();
  void ShowConsole(const std::string& text);

  std::unique_ptr<TMicDelayCalibration> FCalibration;
};

} // namespace vx
