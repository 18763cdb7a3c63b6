/*
 * Computes what the sing screen shows for scores and for the line-rating pop-up, and leaves the
 * drawing to DrawLineBonus. PlaceLineBonus sets a singer's start and target, and StartLineBonus
 * copies the start into the current position along with the line's rating text and colour.
 * AnimateLineBonus then moves and fades the pop-up each frame, and LineBonusBox sizes the box
 * around the text. All pop-up state lives in each TPlayer's LineBonus_ fields.
 */
#include "screens/sing/sing_line_bonus.h"

#include "config/language.h"
#include "core/text.h"
#include "game/players.h"
#include "songs/song.h"

namespace vx {

std::string SingScoreText(int32_t score, bool dynamic) {
  if (dynamic)
    return GroupThousands(score);
  std::string text = std::to_string(score);
  // Only shorter numbers are padded: 42 gives "00042", while 123456 is left as it is.
  if (text.size() < 5)
    text.insert(0, 5 - text.size(), '0');
  return text;
}

void PlaceLineBonus(TPlayer& player, float frameX, float frameY, float frameWidth) {
  // Start and target share one X, so the pop-up moves only vertically.
  player.LineBonus_StartX = player.LineBonus_TargetX = frameX + frameWidth - 110;
  player.LineBonus_StartY = frameY - 82;
  player.LineBonus_TargetY = frameY - 127;
}

namespace {

const char* RatingKey(int32_t stage) {
  static const char* const kKeys[] = {"POPUP_AWFUL",  "POPUP_POOR",    "POPUP_BAD",
                                      "POPUP_NOTBAD", "POPUP_NOTBAD",  "POPUP_GOOD",
                                      "POPUP_GREAT",  "POPUP_AWESOME", "POPUP_PERFECT"};
  // Stages 3 and 4 share a key, and any other stage gives null.
  return stage >= 0 && stage <= 8 ? kKeys[stage] : nullptr;
}

void StartPlayerLineBonus(TPlayer& player, int32_t sentenceNum) {
  if (sentenceNum < 0 || sentenceNum >= int32_t(player.Sentence.size()))
    return;
  const int32_t stage = player.Sentence[size_t(sentenceNum)].LineBonusStage;
  // A rating outside the scale keeps the text it had.
  if (const char* key = RatingKey(stage))
    player.LineBonus_Text = Language ? Language->Translate(key) : key;
  // Red falls and green rises with the stage: stage 0 gives (1, 0, 0) and stage 8 gives (0, 0.8,
  // 0). Alpha starts at 0.92, and AnimateLineBonus runs it down.
  player.LineBonus_Color = {float(8 - stage) / 8, float(stage) / 10, 0, 0.92f};
  player.LineBonus_PosX = player.LineBonus_StartX;
  player.LineBonus_PosY = player.LineBonus_StartY;
  player.LineBonus_Visible = true;
  player.ScoreLast = player.Score.ScoreTotal();
}

} // namespace

void StartLineBonus(const TSongPart& part, TPlayers& players, int32_t singers, int32_t sentenceNum,
                    int32_t partIndex) {
  if (sentenceNum < 0 || sentenceNum >= part.GetSentencesCount() ||
      part.Sentences[size_t(sentenceNum)].ExtData.Value <= 0)
    return;
  for (int32_t i = 0; i < singers; ++i)
    if (TPlayer* player = players.Player(i); player && player->SongPart == partIndex)
      StartPlayerLineBonus(*player, sentenceNum);
}

void AnimateLineBonus(TPlayers& players, int32_t singers, double timeSkip) {
  const TPlayer* first = players.Player(0);
  // The first player's visibility alone decides whether any pop-up moves this frame.
  if (singers <= 0 || !first || !first->LineBonus_Visible)
    return;
  // Each frame alpha drops by timeSkip / 1.5, and the position advances by the same share of the
  // start-to-target distance.
  const float step = float(timeSkip / 1.5);
  for (int32_t i = 0; i < singers; ++i) {
    TPlayer* p = players.Player(i);
    if (!p)
      continue;
    p->LineBonus_Color.A -= step;
    if (p->LineBonus_Color.A > 0) {
      p->LineBonus_PosX += step * (p->LineBonus_TargetX - p->LineBonus_StartX);
      p->LineBonus_PosY += step * (p->LineBonus_TargetY - p->LineBonus_StartY);
    } else {
      p->LineBonus_Visible = false;
    }
  }
}

TLineBonusBox LineBonusBox(float posX, float posY, float textWidth) {
  // Text up to 88 wide fits the 100-wide box. For example, width 120 gives extra 32: the box is
  // 132 wide from posX - 32, its right end stays at posX + 100, and the text is centred in it.
  const float extra = textWidth > 88 ? textWidth - 88 : 0;
  TLineBonusBox box;
  box.Width = 100 + extra;
  box.X = posX - extra;
  box.TextX = box.X + box.Width / 2 - textWidth / 2;
  box.TextY = posY + 12;
  return box;
}

} // namespace vx
