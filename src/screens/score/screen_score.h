#pragma once
// The score screen after a song: the song's artist and title and the
// difficulty, one box per singer (score_menu.h), and the song playing on
// from its preview point. Showing it stores every singer's result in the
// singer's profile; a result that cannot be stored is logged and named on
// the screen. A confirming key leads on to the top five.

#include "ui/screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TMenuScore;

// "SING_" and the name of a difficulty (0 .. 3) in capitals.
std::string DifficultyKey(int32_t difficulty);

class TScreenScore : public TScreen {
public:
  TScreenScore();
  ~TScreenScore() override;

  void OnShow(bool fast) override;
  void OnShowFinish() override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  // Fades to the top five, once per showing.
  void ActionContinue();

  int32_t FTextArtist = -1, FTextTitle = -1, FTextArtistTitle = -1, FTextDifficultyLevel = -1;
  int32_t FTextSaveError = -1;

  TMenuScore* MenuScore() const { return FScoreMenu; }
  // The names of the singers whose result the last showing could not store.
  const std::vector<std::string>& Unsaved() const { return FUnsaved; }

private:
  int32_t TextFor(const TThemeText& themeText);
  void SetTexts();
  void StoreScores();
  bool StoreScore(int32_t singer, int32_t total);
  void ShowUnsaved();

  TMenuScore* FScoreMenu = nullptr; // owned by FMenuScore
  std::vector<std::string> FUnsaved;
  bool FContinued = false;
};

} // namespace vx
