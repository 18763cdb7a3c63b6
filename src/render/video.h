#pragma once
// Video backgrounds: a song's music video, found in its folder, decoded in
// step with the music and drawn full screen behind the notes and lyrics,
// cropped to the screen's shape. The sing screen makes the one player on
// the first song that has a video and publishes it as `Video`.

#include "render/video_config.h"
#include "render/video_decoder.h"
#include "render/video_draw.h"

#include <memory>
#include <string>
#include <vector>

namespace vx {

class TSong;
class TTextureDevice;

enum class TVideoEngine { veNone, veAny, veSmpeg, veFFmpeg };

class TVideo {
public:
  // The extensions a video may have, in the order they are tried.
  static const std::vector<std::string>& Extensions();

  // Without a decoder, FFmpeg's; without a device, the texture manager's
  // (none: nothing is drawn).
  explicit TVideo(std::unique_ptr<TVideoDecoder> decoder = nullptr,
                  TTextureDevice* device = nullptr);
  ~TVideo();
  TVideo(const TVideo&) = delete;
  TVideo& operator=(const TVideo&) = delete;

  // The song's video file, relative to its folder, or empty: the header's
  // video when it exists, then artist - title and the song file's name with
  // each extension, then the first file starting with those names and last
  // any file with one of the extensions. Names match without regard to case
  // and only plain files inside the folder count.
  static std::string FindVideo(const TSong& song);

  // Closes a file still open and opens `fileName`; false, logged, when it
  // cannot be played.
  bool Open(const std::string& fileName);
  // Positions the video at `time` seconds; false when none is open.
  bool Seek(float time);
  // Shows the newest frame due at `time` seconds of video time. A file that
  // breaks on the way is logged and closed.
  void Update(float time);
  // Draws the current frame over the canvas.
  void View();
  // True when View will draw a frame (uploaded now if one waits): it hides
  // everything drawn under it, which then need not be drawn.
  bool CoversCanvas();
  // The video stands still while no updates come.
  void Pause() {}
  void Close();

  bool IsOpen() const { return FEngine == TVideoEngine::veFFmpeg; }
  TVideoEngine Engine() const { return FEngine; }
  TVideoConfig& Config() { return FVideoConfig; }
  TVideoDraw& Drawer() { return *FVideoDraw; }
  TVideoDecoder& Decoder() { return *FDecoder; }
  const std::string& FileName() const { return FFileName; }

private:
  TVideoConfig FVideoConfig;
  std::unique_ptr<TVideoDraw> FVideoDraw;
  std::unique_ptr<TVideoDecoder> FDecoder;
  TVideoEngine FPreferedEngine = TVideoEngine::veFFmpeg;
  TVideoEngine FEngine = TVideoEngine::veNone;
  std::string FFileName;
};

// The player of the sung song's video: the sing screen publishes its own
// while it has one (null otherwise).
extern TVideo* Video;

} // namespace vx
