// The video player around the decoder: which file of a song's folder is its
// video, which part of the picture fills the screen, and what reaches the
// texture and the screen (a recording device and draw target stand in for
// the graphics card).

#include "render/video.h"

#include "core/log.h"
#include "render/draw_target.h"
#include "songs/song.h"
#include "support/recording_target.h"
#include "support/recording_texture_device.h"
#include "video_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::VideoFixture;

// --- the part of the picture that fills the screen ----------------------------

TEST(VideoCrop, ThePictureFillsTheScreenWithItsMiddleShown) {
  struct TCase {
    const char* What;
    int32_t W, H;
    float Screen;
    TVideoTexRect Expected; // as fractions of the texture
  };
  const float s43 = 4.0f / 3, s169 = 16.0f / 9;
  // A 1280 x 720 video in a 2048 x 1024 texture, a 640 x 480 one in 1024 x 512.
  const float w720 = 1280.0f / 2048, h720 = 720.0f / 1024;
  const float w480 = 640.0f / 1024, h480 = 480.0f / 512;
  const TCase cases[] = {
      {"16:9 on 4:3: the middle 75 % of the width",
       1280,
       720,
       s43,
       {0.125f * w720, 0, 0.875f * w720, h720}},
      {"16:9 on 16:9: all of it", 1280, 720, s169, {0, 0, w720, h720}},
      {"4:3 on 4:3: all of it", 640, 480, s43, {0, 0, w480, h480}},
      {"4:3 on 16:9: the middle 75 % of the height",
       640,
       480,
       s169,
       {0, 0.125f * h480, w480, 0.875f * h480}},
  };
  for (const TCase& c : cases) {
    const int32_t texW = c.W == 1280 ? 2048 : 1024, texH = c.W == 1280 ? 1024 : 512;
    const TVideoTexRect r = VideoTexRect(TVideoDrawType::vdtCrop, c.W, c.H, texW, texH,
                                         float(c.W) / float(c.H), c.Screen);
    EXPECT_NEAR(r.Left, c.Expected.Left, 1e-5) << c.What;
    EXPECT_NEAR(r.Top, c.Expected.Top, 1e-5) << c.What;
    EXPECT_NEAR(r.Right, c.Expected.Right, 1e-5) << c.What;
    EXPECT_NEAR(r.Bottom, c.Expected.Bottom, 1e-5) << c.What;
  }
}

TEST(VideoCrop, StretchOrAnUnknownShapeShowsTheWholePicture) {
  for (float aspect : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const TVideoTexRect r =
        VideoTexRect(TVideoDrawType::vdtCrop, 1280, 720, 2048, 1024, aspect, 4.0f / 3);
    EXPECT_FLOAT_EQ(r.Left, 0);
    EXPECT_FLOAT_EQ(r.Right, 0.625f);
    EXPECT_FLOAT_EQ(r.Bottom, 720.0f / 1024);
  }
  const TVideoTexRect s =
      VideoTexRect(TVideoDrawType::vdtStretch, 1280, 720, 2048, 1024, 16.0f / 9, 4.0f / 3);
  EXPECT_FLOAT_EQ(s.Left, 0);
  EXPECT_FLOAT_EQ(s.Right, 0.625f);
  const TVideoTexRect none = VideoTexRect(TVideoDrawType::vdtCrop, 0, 0, 2048, 1024, 1, 1);
  EXPECT_FLOAT_EQ(none.Right, 0);
}

// --- which file is the song's video -------------------------------------------

class FindVideo : public ::testing::Test {
protected:
  void Files(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      test::WriteFile(Dir / name, "video");
  }
  std::string Find(const std::string& headerVideo = "") {
    TSong song;
    song.Header2.Dir = Dir.path().string();
    song.Header2.FileName = "Song File.txt";
    song.Header.Artist = "Artist";
    song.Header.Title = "Title";
    song.Header.Video = headerVideo;
    return TVideo::FindVideo(song);
  }
  test::TempDir Dir;
};

TEST_F(FindVideo, TheStepsComeInTheirOrder) {
  struct TCase {
    const char* What;
    std::vector<std::string> Files;
    std::string Header, Expected;
  };
  const TCase cases[] = {
      {"the header's video first", {"clip.avi", "Artist - Title.avi"}, "clip.avi", "clip.avi"},
      {"a header video of another extension", {"clip.ogv"}, "clip.ogv", "clip.ogv"},
      {"a missing header video falls through",
       {"Artist - Title.mpg"},
       "gone.avi",
       "Artist - Title.mpg"},
      {"artist - title before any wildcard",
       {"Artist - Title.mpg", "Artist - Title (live).avi", "a.avi"},
       "",
       "Artist - Title.mpg"},
      {"artist - title: the extensions in order",
       {"Artist - Title.webm", "Artist - Title.mpeg", "Artist - Title.mp4"},
       "",
       "Artist - Title.mpeg"},
      {"then the song file's name",
       {"Song File.mkv", "Artist - Title live.avi"},
       "",
       "Song File.mkv"},
      {"then artist - title and anything",
       {"Artist - Title live.mp4", "Song File 2.avi"},
       "",
       "Artist - Title live.mp4"},
      {"then the song file's name and anything",
       {"Song File (HD).mp4", "other.avi"},
       "",
       "Song File (HD).mp4"},
      {"then any video, .avi before .mpg", {"b.mpg", "z.avi", "notes.txt"}, "", "z.avi"},
      {"names match without regard to case", {"ARTIST - TITLE.MPEG"}, "", "ARTIST - TITLE.MPEG"},
      {"the extensions of today come after the old ones", {"a.webm", "b.mkv"}, "", "b.mkv"},
      {"no video at all", {"song.txt", "cover.jpg", "avi"}, "", ""},
  };
  for (const TCase& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(Dir.path()))
      std::filesystem::remove_all(entry.path());
    Files(c.Files);
    EXPECT_EQ(Find(c.Header), c.Expected) << c.What;
  }
}

TEST_F(FindVideo, OnlyPlainFilesInsideTheSongFolderCount) {
  std::filesystem::create_directory(Dir / "Artist - Title.avi"); // a folder
  Files({".hidden.avi"});
  test::TempDir outside;
  test::WriteFile(outside / "elsewhere.avi", "video");
  std::filesystem::create_symlink(outside / "elsewhere.avi", Dir / "link.avi");
  EXPECT_EQ(Find(), "");
  // The header may not climb out of the folder either.
  EXPECT_EQ(Find("../" + outside.path().filename().string() + "/elsewhere.avi"), "");
  EXPECT_EQ(Find(outside.path().string() + "/elsewhere.avi"), "");
}

// --- the player: decoder, texture and screen ----------------------------------

class VideoPlayer : public ::testing::Test {
protected:
  VideoPlayer() {
    SetDrawTarget(&Target);
    Log().SetLineObserver([this](std::string_view line) { Lines.emplace_back(line); });
  }
  ~VideoPlayer() override {
    Log().SetLineObserver({});
    SetDrawTarget(nullptr);
  }
  bool Logged(const std::string& text) const {
    for (const std::string& line : Lines)
      if (line.find(text) != std::string::npos)
        return true;
    return false;
  }

  test::TRecordingTarget Target;
  test::TRecordingTextureDevice Device;
  std::vector<std::string> Lines;
  TVideo Video{nullptr, &Device};
};

TEST_F(VideoPlayer, AFrameIsUploadedInPlaceAndDrawnOverTheCanvas) {
  ASSERT_TRUE(Video.Open(VideoFixture("colours.mp4")));
  EXPECT_EQ(Video.Engine(), TVideoEngine::veFFmpeg);
  ASSERT_TRUE(Video.Seek(1.5f));
  Video.Update(1.5f);
  Video.View();
  // One texture made black once; the frame replaces its top-left corner.
  ASSERT_EQ(Device.Uploads.size(), 1u);
  EXPECT_EQ(Device.Uploads[0].Width, 256);
  EXPECT_EQ(Device.Uploads[0].Height, 256);
  ASSERT_EQ(Device.SubUploads.size(), 1u);
  const auto& frame = Device.SubUploads[0];
  EXPECT_EQ(frame.Texture, Device.Uploads[0].Texture);
  EXPECT_EQ(frame.Width, 128);
  EXPECT_EQ(frame.Height, 96);
  EXPECT_EQ(test::FrameNumberOf(Video.Config()), 37);
  // Drawn opaque over the whole canvas with the picture's part of the texture.
  ASSERT_EQ(Target.Quads.size(), 1u);
  EXPECT_TRUE(test::DrewQuadAt(Target, 0, 0, 800, 600));
  const TQuad& q = Target.Quads[0];
  EXPECT_FLOAT_EQ(q[2].S, 0.5f);
  EXPECT_FLOAT_EQ(q[2].T, 96.0f / 256);
  EXPECT_TRUE(Target.Has("blend off"));
  EXPECT_EQ(Target.Events.back(), "blend on");

  // A later frame goes into the same texture; the same time uploads nothing.
  Video.Update(1.9f);
  Video.View();
  Video.View();
  EXPECT_EQ(Device.Uploads.size(), 1u);
  EXPECT_EQ(Device.SubUploads.size(), 2u);
  EXPECT_TRUE(Device.Deleted.empty());
}

// What lies under the video is left undrawn only when a frame of it will
// really be drawn over the whole canvas.
TEST_F(VideoPlayer, ItCoversTheCanvasOnlyWhenAFrameWillBeDrawn) {
  EXPECT_FALSE(Video.CoversCanvas()); // nothing open
  ASSERT_TRUE(Video.Open(VideoFixture("colours.mp4")));
  Video.Seek(0);
  EXPECT_FALSE(Video.CoversCanvas()); // no frame yet
  Video.Update(0.5f);
  EXPECT_TRUE(Video.CoversCanvas());
  // The frame went up for the question; drawing it uploads nothing more.
  EXPECT_EQ(Device.SubUploads.size(), 1u);
  Video.View();
  EXPECT_EQ(Device.SubUploads.size(), 1u);
  EXPECT_TRUE(test::DrewQuadAt(Target, 0, 0, 800, 600));
  Video.Close();
  EXPECT_FALSE(Video.CoversCanvas());

  // A frame larger than the graphics card's textures is never drawn.
  Device.MaxSize = 64;
  TVideo small{nullptr, &Device};
  ASSERT_TRUE(small.Open(VideoFixture("colours.mp4")));
  small.Update(0.5f);
  EXPECT_FALSE(small.CoversCanvas());
  Target.Clear();
  small.View();
  EXPECT_TRUE(Target.Quads.empty());
  // Nor is one without a texture device.
  TVideo headless{nullptr, nullptr};
  ASSERT_TRUE(headless.Open(VideoFixture("colours.mp4")));
  headless.Update(0.5f);
  EXPECT_FALSE(headless.CoversCanvas());
}

TEST_F(VideoPlayer, TheNextSongNeverShowsThePreviousSongsFrame) {
  ASSERT_TRUE(Video.Open(VideoFixture("colours.avi")));
  Video.Seek(0);
  Video.Update(2.2f);
  Video.View();
  ASSERT_EQ(Target.Quads.size(), 1u);
  ASSERT_TRUE(Video.Open(VideoFixture("colours.webm")));
  Video.Seek(0);
  Video.View();
  EXPECT_EQ(Target.Quads.size(), 1u) << "the old frame was drawn";
  Video.Update(0.3f);
  Video.View();
  EXPECT_EQ(Target.Quads.size(), 2u);
  EXPECT_EQ(test::FrameNumberOf(Video.Config()), 7);
}

TEST_F(VideoPlayer, AFileThatCannotBePlayedIsLoggedAndNothingShows) {
  for (const char* file : {"not_video.avi", "sound_only.mkv", "playlist.mpg"}) {
    Lines.clear();
    EXPECT_FALSE(Video.Open(VideoFixture(file))) << file;
    EXPECT_TRUE(Logged("TVideo.Open: cannot play")) << file;
    EXPECT_EQ(Video.Engine(), TVideoEngine::veNone);
    EXPECT_FALSE(Video.Seek(1));
    Video.Update(1);
    Video.View();
  }
  EXPECT_TRUE(Target.Quads.empty());
  EXPECT_TRUE(Device.Uploads.empty());
}

// A decoder that opens anything and breaks at its first conversion.
class TBreakingDecoder : public TVideoDecoder {
public:
  bool Open(const std::string&, std::string&) override { return FOpen = true; }
  void Close() override { FOpen = false; }
  bool IsOpen() const override { return FOpen; }
  bool Seek(double) override { return true; }
  bool Update(double, TVideoConfig&, std::string& error) override {
    error = "SWScale height to small: 0";
    return false;
  }
  double FrameTime() const override { return -1; }

private:
  bool FOpen = false;
};

TEST_F(VideoPlayer, AConversionErrorIsLoggedAndClosesTheVideo) {
  TVideo video{std::make_unique<TBreakingDecoder>(), &Device};
  ASSERT_TRUE(video.Open("song/clip.avi"));
  video.Update(0.5f);
  EXPECT_TRUE(Logged("TVideo.Update: \"song/clip.avi\" stops: SWScale height to small: 0"));
  EXPECT_FALSE(video.IsOpen());
  EXPECT_FALSE(video.Decoder().IsOpen());
  video.Update(0.6f);
  video.View();
  EXPECT_TRUE(Target.Quads.empty());
}

TEST_F(VideoPlayer, WithoutATextureDeviceNothingIsDrawn) {
  TVideo headless{nullptr, nullptr};
  ASSERT_TRUE(headless.Open(VideoFixture("colours.mp4")));
  headless.Update(0.5f);
  headless.View();
  EXPECT_TRUE(Target.Quads.empty());
  EXPECT_TRUE(headless.Config().HasFrame);
}

} // namespace
} // namespace vx
