#include "screens/screen_loading.h"

#include "core/singletons.h"
#include "theme/theme.h"

#include <cmath>

namespace vx {

TScreenLoading::TScreenLoading() : TScreen("ScreenLoading") {
  if (!Theme)
    return;
  LoadBasic(Theme->Loading);
  FStaticProgress = AddStatic(Theme->Loading.StaticProgress);
  FTextProgress = AddText(Theme->Loading.TextProgress);
  FProgressW = Theme->Loading.StaticProgress.W;
  SetProgress(0);
}

void TScreenLoading::SetProgress(float progress) {
  FProgress = std::isfinite(progress) ? std::fmin(std::fmax(progress, 0.0f), 1.0f) : 0.0f;
  if (FStaticProgress >= 0)
    Static[size_t(FStaticProgress)]->FDrawObject.W = FProgressW * FProgress;
  if (FTextProgress >= 0)
    Text[size_t(FTextProgress)]->SetTextOld(std::to_string(std::lrint(FProgress * 100)) + "%");
}

} // namespace vx
