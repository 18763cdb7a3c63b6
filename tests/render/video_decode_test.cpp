// The FFmpeg video decoder on real files in the formats songs come with:
// the frame shown at a time is the newest one due, jumps back and forward
// land on the right frame, a video larger than the texture is shrunk, and
// broken or hostile files fail with a reason instead of crashing or hanging.

#include "render/video_ffmpeg.h"

#include "video_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace vx {
namespace {

using test::ColourAt;
using test::ColourOfSecond;
using test::FrameNumberOf;
using test::VideoFixture;

// The frame due at `time`: the newest one not later than it.
int32_t DueFrame(double time) { return int32_t(std::floor(time * 25 + 1e-6)); }

class VideoDecode : public ::testing::TestWithParam<const char*> {
protected:
  void OpenFixture() {
    std::string error;
    ASSERT_TRUE(Decoder.Open(VideoFixture(GetParam()), error)) << error;
  }
  // Shows the frame for `time` and checks its number and colour.
  void ExpectFrameAt(double time, const char* how) {
    std::string error;
    ASSERT_TRUE(Decoder.Update(time, Config, error)) << error;
    const int32_t due = DueFrame(time);
    EXPECT_EQ(FrameNumberOf(Config), due) << how << " at " << time << " s";
    EXPECT_EQ(ColourAt(Config, 64, 64), ColourOfSecond(due / 25)) << how << " at " << time;
    EXPECT_NEAR(Decoder.FrameTime(), due / 25.0, 1e-3) << how << " at " << time;
  }

  TVideoFFmpeg Decoder;
  TVideoConfig Config;
};

TEST_P(VideoDecode, OpensWithTheStreamsSizeAndShape) {
  OpenFixture();
  EXPECT_EQ(Decoder.FFWidth(), 128);
  EXPECT_EQ(Decoder.FFHeight(), 96);
  EXPECT_FLOAT_EQ(Decoder.FFAspect(), 4.0f / 3.0f);
  EXPECT_NEAR(Decoder.FrameDuration(), 0.04, 1e-6);
  EXPECT_FALSE(Config.HasFrame);
}

// Song time moving on by frames of the game, with steps that fall between
// video frames, exactly on them, and over several at once.
TEST_P(VideoDecode, ShowsTheNewestFrameDueAsTimeMovesOn) {
  OpenFixture();
  ASSERT_TRUE(Decoder.Seek(0));
  for (double t : {0.0, 0.017, 0.04, 0.07, 0.5, 0.99, 1.0, 1.37, 2.0, 2.51, 2.96})
    ExpectFrameAt(t, "playing");
}

// Forward by a jump the decoder reaches by seeking, back for a rewind, and
// an explicit seek each way: never a smeared frame from before a key frame.
TEST_P(VideoDecode, JumpsAndSeeksLandOnTheFrameDue) {
  OpenFixture();
  ASSERT_TRUE(Decoder.Seek(0));
  ExpectFrameAt(0.1, "start");
  ExpectFrameAt(2.7, "forward jump");
  ExpectFrameAt(1.13, "back");
  ExpectFrameAt(0.3, "back to the first second");
  ASSERT_TRUE(Decoder.Seek(2.25));
  ExpectFrameAt(2.25, "after a seek forward");
  ASSERT_TRUE(Decoder.Seek(0.62));
  ExpectFrameAt(0.62, "after a seek back");
  ExpectFrameAt(0.9, "playing on after the seek");
}

TEST_P(VideoDecode, TheSameTimeAgainConvertsNothing) {
  OpenFixture();
  Decoder.Seek(1);
  ExpectFrameAt(1.05, "first");
  Config.TextureNeedRefresh = false;
  std::string error;
  ASSERT_TRUE(Decoder.Update(1.05, Config, error));
  ASSERT_TRUE(Decoder.Update(1.07, Config, error)); // still frame 26
  EXPECT_FALSE(Config.TextureNeedRefresh);
  ASSERT_TRUE(Decoder.Update(1.08, Config, error));
  EXPECT_TRUE(Config.TextureNeedRefresh);
  EXPECT_EQ(FrameNumberOf(Config), 27);
}

// The last frame stays; the time running on past the end costs nothing.
TEST_P(VideoDecode, AfterTheEndTheLastFrameStays) {
  OpenFixture();
  Decoder.Seek(2.5);
  ExpectFrameAt(2.5, "near the end");
  std::string error;
  for (double t : {3.5, 7.0, 12.0, 30.0}) {
    ASSERT_TRUE(Decoder.Update(t, Config, error)) << error;
    EXPECT_EQ(FrameNumberOf(Config), 74) << t;
  }
  Config.TextureNeedRefresh = false;
  ASSERT_TRUE(Decoder.Update(31.0, Config, error));
  EXPECT_FALSE(Config.TextureNeedRefresh);
}

// Before the first frame is due nothing shows.
TEST_P(VideoDecode, NothingShowsBeforeTheFirstFrameIsDue) {
  OpenFixture();
  Decoder.Seek(0);
  std::string error;
  ASSERT_TRUE(Decoder.Update(-0.5, Config, error));
  EXPECT_FALSE(Config.HasFrame);
  ExpectFrameAt(0.0, "at zero");
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoDecode,
                         ::testing::Values("colours.avi", "colours.mpg", "colours.mp4",
                                           "colours.mkv", "colours.webm"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(name.find('.') + 1);
                         });

TEST(VideoDecodeSize, AVideoWiderThanTheTextureIsShrunkKeepingItsShape) {
  TVideoFFmpeg decoder;
  TVideoConfig config;
  std::string error;
  ASSERT_TRUE(decoder.Open(VideoFixture("wide2560.mp4"), error)) << error;
  EXPECT_EQ(decoder.FFWidth(), 2560);
  decoder.Seek(0);
  ASSERT_TRUE(decoder.Update(0.5, config, error)) << error;
  EXPECT_EQ(config.Width, 2048);
  EXPECT_EQ(config.Height, 38);
  EXPECT_FLOAT_EQ(config.Aspect, 2560.0f / 48.0f);
  ASSERT_EQ(config.Bmp.size(), size_t(2048) * 38 * 3);
  EXPECT_EQ(ColourAt(config, 2000, 20), "red");
}

TEST(VideoDecodeSize, FitTable) {
  struct TCase {
    int32_t W, H, FitW, FitH;
  };
  const TCase cases[] = {
      {64, 48, 64, 48},        {2048, 2048, 2048, 2048}, {4096, 2160, 2048, 1080},
      {1080, 3840, 576, 2048}, {100000, 2, 2048, 1},     {0, 48, 0, 0},
      {64, -1, 0, 0}};
  for (const TCase& c : cases) {
    const TVideoSize s = FitVideoSize(c.W, c.H);
    EXPECT_EQ(s.Width, c.FitW) << c.W << " x " << c.H;
    EXPECT_EQ(s.Height, c.FitH) << c.W << " x " << c.H;
  }
}

// Files that cannot be played say why; none of them may open a second file
// (the playlist names a real video next to it) or the network.
TEST(VideoDecodeBroken, FilesThatCannotBePlayedFailToOpenWithAReason) {
  struct TCase {
    const char* File;
    const char* Reason;
  };
  const TCase cases[] = {
      {"not_video.avi", "Couldn't open file. Error #"},
      {"playlist.mpg", "Couldn't open file. Error #"},
      {"sound_only.mkv", "Couldn't find a video stream"},
      {"missing.avi", "Couldn't open file. Error #"},
  };
  for (const TCase& c : cases) {
    TVideoFFmpeg decoder;
    std::string error;
    EXPECT_FALSE(decoder.Open(VideoFixture(c.File), error)) << c.File;
    EXPECT_NE(error.find(c.Reason), std::string::npos) << c.File << ": " << error;
    EXPECT_FALSE(decoder.IsOpen()) << c.File;
    TVideoConfig config;
    EXPECT_FALSE(decoder.Seek(1)) << c.File;
    EXPECT_TRUE(decoder.Update(1, config, error)) << c.File;
    EXPECT_FALSE(config.HasFrame) << c.File;
  }
}

// A file cut short or overwritten in the middle plays what it can: every
// frame shown is a whole one, and no update takes long.
TEST(VideoDecodeBroken, DamagedFilesPlayWhatTheyCanWithoutHanging) {
  for (const char* file : {"truncated.avi", "damaged.avi"}) {
    TVideoFFmpeg decoder;
    TVideoConfig config;
    std::string error;
    if (!decoder.Open(VideoFixture(file), error))
      continue; // refusing is fine too
    decoder.Seek(0);
    int shown = 0;
    for (double t = 0; t < 4; t += 0.13) {
      const auto start = std::chrono::steady_clock::now();
      if (!decoder.Update(t, config, error))
        break;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << file;
      if (config.TextureNeedRefresh) {
        config.TextureNeedRefresh = false;
        ++shown;
        const int32_t number = FrameNumberOf(config);
        EXPECT_GE(number, 0) << file << " at " << t;
        EXPECT_LE(number, DueFrame(t)) << file << " at " << t;
      }
    }
    EXPECT_GT(shown, 0) << file;
    // Back to the start of a damaged file, then far beyond its end.
    decoder.Update(0.2, config, error);
    decoder.Update(100, config, error);
  }
}

} // namespace
} // namespace vx
