#pragma once
// The screens that set up a game, built with the rest of the game's screens
// around a small song library, with a recorder of the menu sounds and a
// step helper that tells where a key press faded to.

#include "screens/song_screens_fixture.h"

#include "audio/music.h"
#include "ui/display.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vx::test {

using TSlot = std::unique_ptr<TScreen> TScreens::*;

class SetupFixture {
public:
  explicit SetupFixture(int32_t songs = SongScreensFixture::kSongs) : F("", songs) {
    Music->OnMenuSound = [this](TMenuSound sound) { Sounds.push_back(sound); };
  }
  ~SetupFixture() { Music->OnMenuSound = nullptr; }

  TScreens& Registry() { return F.Game.Registry(); }
  PScreen Slot(TSlot slot) { return &(Registry().*slot); }
  template <class T> T& Screen(TSlot slot) { return static_cast<T&>(*(Registry().*slot)); }
  // Makes the screen current as a fade to it would: the screen left is
  // hidden and the new one shown afresh, even when it was current already.
  void Show(TSlot slot) {
    if (TScreen* current = F.Game.Current())
      current->Hide(true);
    if (TScreen* next = Slot(slot)->get())
      next->Hide(true);
    F.Game.Show(Slot(slot));
  }

  // What one key press did: the screen a fade it started goes to (null
  // when none started) and the menu sounds it played. The fade is then
  // run to its end.
  struct TStep {
    PScreen Fade = nullptr;
    std::vector<TMenuSound> Sounds;
  };
  TStep Press(uint32_t key, uint32_t modifiers = 0) {
    Sounds.clear();
    F.Game.Press(key, 0, modifiers);
    TStep step{F.Game.Display().NextScreen, Sounds};
    F.Game.FinishFade();
    return step;
  }

  TGameMode& Mode() { return F.Mode; }

  SongScreensFixture F;
  std::vector<TMenuSound> Sounds;
};

// The captions of a screen's buttons, in order.
inline std::vector<std::string> Captions(const TScreen& screen) {
  std::vector<std::string> captions;
  for (const auto& button : screen.Button)
    captions.push_back(button->Text.empty() ? "" : button->Text.front()->FTextFull);
  return captions;
}

} // namespace vx::test
