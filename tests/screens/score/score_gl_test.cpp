// The score screen and the top five drawn on a real OpenGL context. The
// frames are saved next to the tests for a person to look at; the checks make
// sure the bars stand at the singers' levels and the rows light up.
#include "score_fixture.h"

#include "render/draw_target.h"
#include "render/image.h"
#include "render/text.h"
#include "render/texture.h"
#include "support/gl_context.h"
#include "support/pixels.h"

#include <array>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace vx {
namespace {

// Mean of each channel over the rectangle.
std::array<double, 3> MeanColour(const TImage& image, const TRect& r) {
  std::array<double, 3> sum{};
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      for (int c = 0; c < 3; ++c)
        sum[size_t(c)] += image.Pixel(x, y)[c];
  for (double& s : sum)
    s /= double((r.Right - r.Left) * (r.Bottom - r.Top));
  return sum;
}

TImage GoldPicture() {
  TImage picture(64, 64, 3);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = picture.Pixel(x, y);
      p[0] = 250, p[1] = 200, p[2] = 60;
    }
  return picture;
}

using test::BrightPixels;

// The screens built on the OpenGL context: pictures and fonts go to the
// graphics card and the drawing goes there.
struct TGLGame {
  test::TGLTextureDevice GLDevice;
  TTextureManager GLTextures{&GLDevice};
  test::TScreenHarness Game;
  bool OnGL = UseGL();
  test::ScoreFixture F{Game};

  bool UseGL() {
    test::UseGLTextures(GLTextures);
    return true;
  }
};

class ScoreScreensGL : public ::testing::Test {
protected:
  void SetUp() override {
    if (!Context.Ok())
      VX_SKIP_WITHOUT_GL("no OpenGL 2.1 context: " + Context.Error());
    G = std::make_unique<TGLGame>();
    Frame = std::make_unique<test::TOffscreen>(800, 600, true);
    ASSERT_TRUE(Frame->Complete());
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void TearDown() override {
    Frame.reset();
    G.reset();
  }
  TImage Shoot(const std::string& name) {
    TImage image = Frame->ReadImage();
    test::WriteFile(std::filesystem::current_path() / ("score_" + name + ".jpg"),
                    EncodeJpeg(image, 90));
    return image;
  }

  test::TGLTestContext Context;
  std::unique_ptr<TGLGame> G;
  std::unique_ptr<test::TOffscreen> Frame;
};

TEST_F(ScoreScreensGL, TwoSingersBarsRiseToTheirLevels) {
  test::ScoreFixture& F = G->F;
  F.MakeProfiles({"Anna", "Björn"});
  // Anna's own picture: a bright square; Björn keeps the default avatar.
  test::WriteFile(F.Profiles.ProfileFolder(0) / "me.jpg", EncodeJpeg(GoldPicture(), 95));
  F.Profiles.Profile[0].AvatarName = "me.jpg";
  F.Sing({7500, 3000}, 0);
  F.ShowScore();
  G->Game.Tick(4.0);
  const TImage image = Shoot("two_singers");
  // Boxes at x 18 and 387; each bar 24 wide at x + 316, from y 200 to 494.
  // Anna's blue fill reaches y 276, Björn's red one y 414.
  const int bar0 = 18 + 316, bar1 = 387 + 316;
  const auto empty0 = MeanColour(image, {bar0 + 6, 215, bar0 + 18, 255});
  const auto filled0 = MeanColour(image, {bar0 + 6, 300, bar0 + 18, 480});
  const auto empty1 = MeanColour(image, {bar1 + 6, 300, bar1 + 18, 400});
  const auto filled1 = MeanColour(image, {bar1 + 6, 430, bar1 + 18, 485});
  EXPECT_GT(filled0[2], empty0[2] + 40) << filled0[2] << " " << empty0[2];
  EXPECT_GT(filled1[0], empty1[0] + 12) << filled1[0] << " " << empty1[0];
  // Anna's golden picture replaces the default avatar at the box's top left.
  const auto avatar = MeanColour(image, {40, 152, 76, 188});
  EXPECT_GT(avatar[0], avatar[2] + 60) << avatar[0] << " " << avatar[2];
  // The totals are drawn.
  EXPECT_GT(BrightPixels(image, {18 + 200, 130 + 190, 18 + 300, 130 + 230}, 600), 40);
}

TEST_F(ScoreScreensGL, AFailedSaveIsShownOnTheScreen) {
  test::ScoreFixture& F = G->F;
  F.Sing({5000}, 0);
  F.Mode.SetPlayerNowPlayingData(0, 3, "Nobody"); // no such profile
  F.ShowScore();
  G->Game.Tick(1.0);
  const TImage image = Shoot("not_saved");
  EXPECT_GT(BrightPixels(image, {200, 530, 600, 556}, 400), 60);
}

TEST_F(ScoreScreensGL, TheTopFiveShowsItsRows) {
  test::ScoreFixture& F = G->F;
  F.MakeProfiles({"Anna", "Björn", "Chiara"});
  F.SetDifficulty(3);
  const TSongHeader& h = F.Song.Header;
  const int32_t scores[] = {7250000, 9125000, 8000000};
  for (int32_t p = 0; p < 3; ++p) {
    F.TheScores.AddScore(p, h.Artist, h.Title, h.Creator, 3, scores[p]);
    ASSERT_TRUE(F.TheScores.SaveScoresForProfile(p));
  }
  // Anna's golden picture takes the place of her rank.
  test::WriteFile(F.Profiles.ProfileFolder(0) / "me.jpg", EncodeJpeg(GoldPicture(), 95));
  F.Profiles.Profile[0].AvatarName = "me.jpg";
  F.ShowTop5();
  G->Game.Tick(1.5);
  const TImage image = Shoot("top5");
  const auto badge = MeanColour(image, {158, 300, 182, 324});
  EXPECT_GT(badge[0], badge[2] + 60) << badge[0] << " " << badge[2];
  // The list stands at (150, 190); rows 50 apart; names from x 212, scores
  // end at x 634.
  for (int row = 0; row < 3; ++row) {
    const int y = 190 + 50 * row;
    EXPECT_GT(BrightPixels(image, {212, y + 8, 400, y + 34}, 600), 40) << row;
    EXPECT_GT(BrightPixels(image, {520, y + 8, 634, y + 34}, 600), 40) << row;
  }
  EXPECT_EQ(BrightPixels(image, {212, 348, 634, 374}, 600), 0);  // no fourth row
  EXPECT_GT(BrightPixels(image, {250, 110, 550, 135}, 600), 60); // artist and title
}

// On a duet each row says after the singer's name which part was sung; the
// same results of a song of one part leave that place dark.
TEST_F(ScoreScreensGL, TheTopFiveOfADuetShowsThePartOfEachRow) {
  test::ScoreFixture& F = G->F;
  F.MakeProfiles({"Al", "Bea", "Cy"});
  F.SetDifficulty(1);
  F.Song.Parts.resize(2);
  F.Song.Header.Duet = true;
  F.Song.Header.PartNames = {"Ann", ""};
  const TSongHeader& h = F.Song.Header;
  const int32_t scores[] = {9000, 8000, 7000};
  const int32_t parts[] = {1, 2, 2};
  for (int32_t p = 0; p < 3; ++p) {
    F.TheScores.AddScore(p, h.Artist, h.Title, h.Creator, 1, scores[p], parts[p]);
    ASSERT_TRUE(F.TheScores.SaveScoresForProfile(p));
  }
  F.ShowTop5();
  G->Game.Tick(1.5);
  const TImage duet = Shoot("top5_duet");
  // The short names end well before x 270; the part follows them.
  for (int row = 0; row < 3; ++row) {
    const int y = 190 + 50 * row;
    EXPECT_GT(BrightPixels(duet, {270, y + 8, 480, y + 34}, 600), 40) << row;
  }

  F.Song.Parts.resize(1);
  F.Song.Header.Duet = false;
  F.ShowTop5();
  G->Game.Tick(1.5);
  const TImage solo = Shoot("top5_one_part");
  for (int row = 0; row < 3; ++row) {
    const int y = 190 + 50 * row;
    EXPECT_EQ(BrightPixels(solo, {270, y + 8, 480, y + 34}, 600), 0) << row;
  }
}

} // namespace
} // namespace vx
