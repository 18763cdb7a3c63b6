/*
 * Builds the sound options column from the theme's layout, with one select per setting of the
 * "Sound" section, and passes the Buffer setting to the music player whenever its select is
 * stepped. BufferLength turns a value index into milliseconds by parsing that value's ini name,
 * and UpdateBuffer hands the result to Music. Without the global Theme and Options the constructor
 * builds nothing.
 */
#include "screens/options/screen_options_sound.h"

#include "audio/music.h"
#include "config/options.h"
#include "core/log.h"
#include "theme/theme.h"

#include <charconv>

namespace vx {

TScreenOptionsSound::TScreenOptionsSound() : TOptionsColumnScreen("ScreenOptionsSound") {
  if (!Theme || !Options)
    return;
  const TThemeOptionsSound& theme = Theme->OptionsSound;
  auto& s = Options->Settings;
  LoadBasic(theme);
  // Buffer is the seventh select added here, the place kSelectBuffer counts from zero as 6, so
  // reordering these calls must keep the constants in step.
  AddOptionSelect(theme.SelectMicBoost, s.MicBoost, "Sound", "MicBoost");
  AddOptionSelect(theme.SelectClickAssist, s.ClickAssist, "Sound", "ClickAssist");
  AddOptionSelect(theme.SelectBeatClick, s.BeatClick, "Sound", "BeatClick");
  AddOptionSelect(theme.SelectThreshold, s.Threshold, "Sound", "Threshold");
  AddOptionSelect(theme.SelectEcho, s.Echo, "Sound", "Echo");
  AddOptionSelect(theme.SelectPreviewVolume, s.PreviewVolume, "Sound", "PreviewVolume");
  AddOptionSelect(theme.SelectBuffer, s.Buffer, "Sound", "Buffer");
  AddOptionSelect(theme.SelectGuideVoice, s.GuideVoice, "Sound", "GuideVoice");
  AddExitButton(theme.ButtonExit);
  SetInteraction(0);
}

int32_t TScreenOptionsSound::BufferLength(int32_t valueIndex) {
  // Index 0 never reaches the name lookup; it always means the automatic length.
  if (valueIndex <= 0 || !Options)
    return -1;
  const std::string name = Options->GetSettingIniName("Sound", "Buffer", valueIndex);
  int32_t ms = 0;
  // The whole name must parse: a name "100" gives 100, while "100ms" stops before "ms", so end
  // falls short and the result is -1.
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), ms);
  // An index past the list has no name: the automatic length, never 0 ms.
  if (error != std::errc() || end != name.data() + name.size() || ms <= 0)
    return -1;
  return ms;
}

void TScreenOptionsSound::UpdateBuffer() {
  if (!Options || !Music)
    return;
  const int32_t ms = BufferLength(Options->Settings.Buffer);
  Log().Debug("TScreenOptionsSound.UpdateBuffer: " + std::to_string(ms));
  // Gets -1 whenever BufferLength found no length.
  Music->SetBufferSize(ms);
}

void TScreenOptionsSound::OnSelectStepped(int32_t i) {
  // Only the buffer applies at once; the other selects just change their setting.
  if (SelectOf(i) == kSelectBuffer)
    UpdateBuffer();
}

} // namespace vx
