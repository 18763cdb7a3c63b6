// Drawing the line-bonus pop-ups: the rating's box in its colour with the
// rating's word over it.
#include "screens/sing/sing_line_bonus.h"

#include "game/players.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/text.h"
#include "render/texture.h"

#include <cmath>

namespace vx {

void DrawLineBonus(const TPlayer& player) {
  const TLineBonusColor& c = player.LineBonus_Color;
  if (!(c.A > 0) || !Text)
    return;
  // The square root keeps the pop-up brighter while it fades: an alpha of 0.25 is drawn at 0.5.
  const float alpha = std::sqrt(std::min(c.A, 1.0f));
  Text->SetFont(2);
  Text->SetAlign(0);
  Text->SetSize(7);
  Text->SetItalic(false);
  const float width = Text->GetWidth(player.LineBonus_Text);
  const TLineBonusBox box = LineBonusBox(player.LineBonus_PosX, player.LineBonus_PosY, width);

  TDrawTarget& target = DrawTarget();
  const TTextureEntry* picture = Graphics ? Graphics->Tex().LineBonus.get() : nullptr;
  // Without a loaded picture, the box is drawn as a plain tinted quad.
  const bool textured = picture && picture->HasGraphicsTexture();
  target.SetTexturing(textured);
  target.SetBlending(true);
  if (textured)
    target.BindTexture(uint32_t(picture->GrTexNum));
  const TRGBA tint{c.R, c.G, c.B, alpha};
  const float y0 = player.LineBonus_PosY, y1 = y0 + 50;
  TQuad q;
  // The box is 50 units tall, and the texture is sampled horizontally from 0.03125 to 0.96875,
  // leaving out a sliver at each side.
  q[0] = {box.X, y0, 0, 0.03125f, 0, tint};
  q[1] = {box.X, y1, 0, 0.03125f, 1, tint};
  q[2] = {box.X + box.Width, y1, 0, 0.96875f, 1, tint};
  q[3] = {box.X + box.Width, y0, 0, 0.96875f, 0, tint};
  target.DrawQuad(q);
  // Texturing is switched back on for the text printed next.
  target.SetTexturing(true);

  Text->SetPosition(box.TextX, box.TextY);
  Text->SetColor({1, 1, 1, alpha});
  Text->Print(player.LineBonus_Text);
  // Font 0 is restored for whoever prints afterwards.
  Text->SetFont(0);
}

} // namespace vx
