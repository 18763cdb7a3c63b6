#pragma once
// Music and sound-effect playback, output set-up and capture devices.
// Foundation stage: the operations exist and do nothing.

#include <string>

namespace vx {

class TMusic {
public:
  TMusic() = default;
  virtual ~TMusic() = default;
  void SetSoundsPath(const std::string& folder) { FSoundsPath = folder; }
  void Init() {}
  void SetBufferSize(int /*bufferSize*/) {}
  int GetSoundCardCount() const { return 0; }
  std::string GetSoundCardDescription(int /*deviceNum*/) const { return {}; }

private:
  std::string FSoundsPath;
};

// The menu-music player.
class TMusicVocalumen {
public:
  TMusicVocalumen() = default;
  virtual ~TMusicVocalumen() = default;
};

} // namespace vx
