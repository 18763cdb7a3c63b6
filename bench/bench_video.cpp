// What one video frame costs the main thread: decoding the next frame of an
// H.264 video of 720p and of 1080p and converting it to RGB, as every game
// frame of a song with a video does. The videos are made with the ffmpeg
// program in a temporary folder first.

#include "core/log.h"
#include "render/video_ffmpeg.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Five seconds of a moving test picture at 25 frames a second, or empty
// when ffmpeg is not there.
std::string MakeVideo(int width, int height) {
  const fs::path file =
      fs::temp_directory_path() / ("vx_bench_video_" + std::to_string(height) + "p.mp4");
  if (fs::exists(file))
    return file.string();
  const std::string command =
      "ffmpeg -v error -y -nostdin -f lavfi -i testsrc2=s=" + std::to_string(width) + "x" +
      std::to_string(height) + ":r=25:d=5 -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 " +
      file.string();
  return std::system(command.c_str()) == 0 ? file.string() : std::string();
}

void DecodeAndConvert(benchmark::State& state, int width, int height) {
  vx::Log().SetLevel(vx::llError);
  const std::string file = MakeVideo(width, height);
  vx::TVideoFFmpeg decoder;
  vx::TVideoConfig config;
  std::string error;
  if (file.empty() || !decoder.Open(file, error)) {
    state.SkipWithError(("no test video: " + error).c_str());
    return;
  }
  decoder.Seek(0);
  double time = 0;
  for (auto _ : state) {
    time += 1.0 / 25;
    if (time > 4.9) {
      state.PauseTiming();
      decoder.Seek(0);
      time = 0;
      decoder.Update(time, config, error);
      time += 1.0 / 25;
      state.ResumeTiming();
    }
    if (!decoder.Update(time, config, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["width"] = config.Width;
}

void BM_VideoFrame720p(benchmark::State& state) { DecodeAndConvert(state, 1280, 720); }
void BM_VideoFrame1080p(benchmark::State& state) { DecodeAndConvert(state, 1920, 1080); }
BENCHMARK(BM_VideoFrame720p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VideoFrame1080p)->Unit(benchmark::kMillisecond);

} // namespace
