#include "render/text.h"

#include "core/log.h"
#include "core/text.h"
#include "render/asset_scale.h"
#include "render/texture.h"

namespace vx {

TText* Text = nullptr;

void CreateText(float aspect, int32_t windowHeight) {
  FreeText();
  // The font atlases are stored pictures; without another source installed
  // they come from the Resources folder.
  if (Texture && !Texture->ResourceLookup)
    Texture->ResourceLookup = ReadProgramResource;
  const int32_t scale = AssetScaleForHeight(windowHeight);
  Log().Info("CreateText: " + std::to_string(scale) + "x fonts for a window " +
             std::to_string(windowHeight) + " pixels tall");
  Text = new TText(scale);
  if (aspect > 0)
    Text->SetDisplayAspect(aspect);
}

void FreeText() {
  delete Text;
  Text = nullptr;
}

TText::TText(int32_t fontScale) : FCharacters(std::make_unique<TCharacters>(fontScale)) {}

TText::TText(std::unique_ptr<TCharacters> characters) : FCharacters(std::move(characters)) {
  if (!FCharacters)
    FCharacters = std::make_unique<TCharacters>(nullptr);
}

TText::~TText() = default;

float TText::GetWidth(std::string_view text) const {
  float width = 0;
  for (size_t pos = 0; pos < text.size();)
    width += FCharacters->GetWidth(NextCodePoint(text, pos));
  return width;
}

void TText::Print(std::string_view text) {
  if (text.empty())
    return;
  FCharacters->SetPositionRelative(-GetWidth(text) * FPrint.Align / 2, 0);
  for (size_t pos = 0; pos < text.size();)
    FCharacters->Print(NextCodePoint(text, pos));
}

void TText::PrintSlide(std::string_view text, float done) {
  if (text.empty())
    return;
  const float total = GetWidth(text);
  FCharacters->SetPositionRelative(-total * FPrint.Align / 2, 0);
  if (!(total > 0)) { // no width to share out: all done or nothing done
    if (done <= 0)
      FCharacters->SetColor(FPrint.Color2);
    for (size_t pos = 0; pos < text.size();)
      FCharacters->Print(NextCodePoint(text, pos));
    return;
  }
  // Compared in width units against the running sum of the widths (summed
  // as GetWidth sums them), so a text that is all done is drawn all in the
  // first colour however the shares round.
  const float doneWidth = done * total;
  float consumed = 0;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t character = NextCodePoint(text, pos);
    const float width = FCharacters->GetWidth(character);
    const float end = consumed + width;
    if (doneWidth > consumed && doneWidth >= end) {
      FCharacters->Print(character);
    } else if (doneWidth > consumed) {
      const float split = (doneWidth - consumed) / width;
      FCharacters->PrintSlide(character, 0, split);
      FCharacters->SetColor(FPrint.Color2);
      FCharacters->PrintSlide(character, split, 1);
    } else {
      FCharacters->SetColor(FPrint.Color2);
      FCharacters->Print(character);
    }
    consumed = end;
  }
}

} // namespace vx
