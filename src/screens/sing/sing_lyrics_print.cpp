/*
 * Prints a batch of lyric texts through the shared text renderer inside one shader effect, each
 * with its own font, size, style, place and colours, and wipes slide texts by their done share.
 */
#include "screens/sing/sing_lyrics_print.h"

#include "render/text.h"
#include "ui/widget_support.h"

namespace vx {

void PrintLyrics(const std::vector<TLyricsPrint>& prints, std::string_view effect, float squeeze) {
  if (!Text || prints.empty())
    return;
  // Saved so that the renderer's second colour and alignment can be restored once the loop ends.
  const TRGBA color2 = Text->PrintData().Color2;
  const float align = Text->PrintData().Align;
  widget::StartShader(effect);
  Text->SetAlign(0);
  Text->SetScaleWidth(squeeze);
  for (const TLyricsPrint& p : prints) {
    Text->SetFont(p.Font);
    Text->SetSize(p.Size);
    Text->SetItalic(p.Italic);
    Text->SetPosition(p.X, p.Y);
    Text->SetColor(p.Color);
    if (p.Slide) {
      Text->SetColor2(p.Color2);
      Text->PrintSlide(p.Text, p.Done);
    } else {
      Text->Print(p.Text);
    }
  }
  Text->SetScaleWidth(1);
  Text->SetItalic(false);
  Text->SetFont(0);
  Text->SetColor2(color2);
  Text->SetAlign(align);
  widget::StopShader(effect);
}

} // namespace vx
