// The menu music the shipped theme names: in every skin of the theme, inside
// the skin folder, small, and decoded by the game's own decoder into a piece
// that is never silent, never clips and loops without a jump.

#include "audio/decoder.h"
#include "audio/music.h"
#include "render/colors.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "theme/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vx {
namespace {

namespace fs = std::filesystem;

fs::path DataDir() { return test::SourceDir() / "data"; }

TEST(ShippedMenuMusic, EverySkinOfTheThemeHasItAndItDecodes) {
  TColors colors;
  colors.SetThemeColor(0);
  TTheme theme;
  theme.SetColors(&colors);
  theme.SetLanguage(nullptr);
  theme.SetFolder((DataDir() / "Themes").string() + "/");
  theme.LoadList();
  ASSERT_FALSE(theme.Themes.empty());
  const std::string themeName = theme.Themes[0].Name;
  ASSERT_TRUE(theme.LoadTheme(themeName, 0));
  ASSERT_FALSE(theme.Main.Music.empty()) << "the main menu names no music";

  TSkin skins;
  skins.SetOptions(nullptr);
  skins.SetTheme(&theme);
  skins.LoadList((DataDir() / "Skins").string() + "/");
  int checked = 0;
  for (const auto& entry : skins.Skin) {
    if (entry.Theme != themeName)
      continue;
    SCOPED_TRACE(entry.Name);
    TSkin skin;
    skin.SetOptions(nullptr);
    skin.LoadList((DataDir() / "Skins").string() + "/");
    ASSERT_TRUE(skin.LoadSkin(entry.Name));
    const auto file = TMusicVocalumen::MenuMusicFile(skin.SkinPath, theme.Main.Music);
    ASSERT_TRUE(file.has_value()) << skin.SkinPath << theme.Main.Music;
    EXPECT_LT(fs::file_size(*file), 1u << 20);

    std::string error;
    auto decoder = TAudioDecoder::Open(*file, &error);
    ASSERT_TRUE(decoder) << error;
    constexpr int64_t kRate = TAudioDecoder::kRate;
    const int64_t length = decoder->Length();
    EXPECT_GE(length, 30 * kRate);
    EXPECT_LE(length, 60 * kRate);
    std::vector<int16_t> all;
    std::vector<int16_t> second(2 * kRate);
    int64_t frames = 0;
    int quietSeconds = 0;
    for (int64_t got; (got = decoder->Read(second.data(), kRate)) > 0; frames += got) {
      double sum = 0;
      for (int64_t i = 0; i < 2 * got; ++i)
        sum += double(second[i]) * second[i];
      if (got == kRate && std::sqrt(sum / (2.0 * got)) < 1000) // about -30 dB
        ++quietSeconds;
      all.insert(all.end(), second.begin(), second.begin() + 2 * got);
    }
    EXPECT_EQ(frames, length);
    EXPECT_EQ(quietSeconds, 0) << "the menu must not fall silent";
    int peak = 0;
    for (int16_t v : all)
      peak = std::max(peak, std::abs(int(v)));
    EXPECT_LT(peak, 32000) << "clips";
    // Played again from the start, the last frame runs on into the first.
    ASSERT_GE(all.size(), 4u);
    for (int channel = 0; channel < 2; ++channel)
      EXPECT_LT(std::abs(all[all.size() - 2 + channel] - all[channel]), 2000) << channel;
    ++checked;
  }
  EXPECT_GE(checked, 1);
}

} // namespace
} // namespace vx
