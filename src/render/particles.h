#pragma once
// Particle effects: short-lived sparkles that drift, shrink and fade, drawn
// from the note-star animation strip.

#include "render/colors.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

enum TEffectType { etNone, etMenu, etSongPrev, etSongNext, etNote, etLinePerfect };

struct TEffect {
  TEffectType Typ = etNone;
  int32_t ParamI1 = 0;
  int32_t Screen = -1; // monitor, -1 = every monitor
  float X = 0, dX = 0, X2 = -1;
  float Y = 0, dY = 0, Y2 = -1;
  float A = 0, dA = 0;
  float W = 0;
  float WS = 0, dW = 0;
  float H = 0, dH = 0;
  TRGB RGB;
  float Frame = 0, dFrame = 0;
};

// The box round one notes frame whose singer sang a line perfectly.
struct TPerfectLineBox {
  int32_t Screen = -1;
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

class TEffects {
public:
  // More sparkles than this in one list are not added: a flood of requests
  // (a very high emission rate, a stuck frame clock) must not eat memory.
  static constexpr size_t kMaxEffects = 5000;
  static constexpr int32_t kMaxNoteEffects = 1000;

  // Uniform numbers in [0, 1); tests inject their own.
  using TRandomSource = std::function<double()>;
  // The boxes of every notes frame whose singer sang sentence `sentence` of
  // the song's part `part` perfectly. Installed by the singing view, which
  // knows the frames.
  using TPerfectLineBoxes =
      std::function<std::vector<TPerfectLineBox>(int32_t part, int32_t sentence)>;
  static TPerfectLineBoxes PerfectLineBoxes;

  TEffects();
  virtual ~TEffects() = default;

  void SetRandomSource(TRandomSource source) { FRandom = std::move(source); }

  // Appends one sparkle; one that could never fade out (its opacity does not
  // fall) is not added.
  void AddEffect(TEffectType type, int32_t paramI1, int32_t screen, float x, float dx, float x2,
                 float y, float dy, float y2, float a, float da, const TRGB& rgb);
  void AddNoteEffect(int32_t noteNum, bool golden, float x1, float x2, float y1, float y2, float a,
                     float da);
  void AddScoreBarEffect(int32_t screen, float x1, float y1, float x2, float y2, int32_t playerNum);
  void AddPerfectLineSimpleEffectAllFrames(int32_t sentenceNum, int32_t part = 0);
  // How many random events fall into `time` seconds at `chance` per second.
  int32_t GetRandom(float time, float chance);
  int32_t CountEffects(TEffectType type, int32_t paramI1) const;
  void RemoveEffect(int32_t effectNum);
  void Optimize();
  // Advances by the frame time (TimeSkip) or by `seconds`.
  void UpdateAnimation();
  void UpdateAnimation(double seconds);
  void Draw(float alpha);
  void Clear() { EffectArray.clear(); }

  std::vector<TEffect> EffectArray;

  // Star frame 0..15 shown for an effect of that age.
  static int32_t StarFrame(float frame);

private:
  void AddPerfectLineSparkles(int32_t screen, float x1, float y1, float x2, float y2);
  void DrawAllEffects(float alpha);
  double Random();
  int32_t Random(int32_t k);

  TRandomSource FRandom;
};

// The particle effects: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TEffects* Effects;

} // namespace vx
