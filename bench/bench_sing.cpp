// The sing screen at its busiest, on the machine's OpenGL (run under
// xvfb-run): six singers, a long song of many short notes with golden ones,
// the zoom lyric style and a 720p video behind it, drawn into an 800 x 600
// window. The offline sound devices drive the frames, 1/60 s of music each,
// and the six singers' capture is fed with a voice singing every note, so
// their notes, stars, line ratings and sparkles all show.
//
// Figures: the median and 99th percentile of the time one frame takes (the
// screen's model and drawing and the buffer swap); the difference between
// the song position the notes are drawn at and the position of the music
// the sound device has played by then, read back from the played samples
// themselves (the song's music counts its own samples); and what one video
// frame costs to decode and convert and to upload to its texture, for 720p
// and 1080p. To tell where a frame's time goes: the CPU time of all threads
// (the software renderer draws on threads of its own), how many pixels each
// kind of quad fills, and what sets the slowest frames apart.
//
// VX_BENCH_SING_SECONDS sets the song's length (90 s by default);
// VX_BENCH_SING_SWITCHES passes the game's switches ("-draweffectsoff",
// "-drawfgoff"). The song and its video are made once in a folder under the
// system's temporary folder and reused.

#include "audio/backend_offline.h"
#include "audio/music.h"
#include "audio/record.h"
#include "audio/sound_engine.h"
#include "config/options.h"
#include "core/log.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "game/scoring.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/image.h"
#include "render/text.h"
#include "render/texture.h"
#include "render/video.h"
#include "render/video_ffmpeg.h"
#include "screens/shell/screen_registry.h"
#include "screens/sing/screen_sing.h"
#include "screens/sing/sing_model.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "support/gl_context.h"
#include "support/scoped_global.h"
#include "support/screen_harness.h"
#include "support/test_support.h"
#include "ui/display.h"
#include "ui/widget_support.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr int32_t kRate = vx::TSoundEngine::kRate;
constexpr int32_t kFramesPerTick = kRate / 60; // one game frame of music
constexpr int32_t kSingers = 6;
constexpr int32_t kCaptureDevices = 3; // two singers each, left and right
constexpr int32_t kWidth = 800, kHeight = 600;
// The song: 200 in the file is 800 beats a minute, 75 ms a beat.
constexpr int32_t kFileBpm = 200;
constexpr int32_t kGapMs = 2000;
constexpr double kBeatSeconds = 60.0 / (kFileBpm * 4);

double Milliseconds(TClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the whole process (the rasteriser's threads too), in ms.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The machine's load: frame times on a shared machine rise with it.
std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five;
  file >> one >> five;
  return one + " " + five;
}

// ------------------------------------------------------------------ the song

// The music counts its own samples: sample i holds i's low 15 bits on the
// left and the next 15 on the right, so any stretch of the played output
// tells which part of the music it was.
std::string CountingWav(double seconds) {
  const uint32_t frames = uint32_t(std::lrint(seconds * kRate));
  std::vector<int16_t> samples(size_t(frames) * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    samples[2 * i] = int16_t(i & 0x7FFF);
    samples[2 * i + 1] = int16_t((i >> 15) & 0x7FFF);
  }
  return vx::test::StereoWav(samples, kRate);
}

// The music position after the last frame of `stereo`, or nothing when the
// samples are not the counting music played straight (silence, a sound
// effect mixed in).
std::optional<double> PlayedPosition(const std::vector<int16_t>& stereo) {
  const size_t frames = stereo.size() / 2;
  if (frames < 2)
    return std::nullopt;
  auto index = [&](size_t f) {
    return int64_t(stereo[2 * f]) | (int64_t(stereo[2 * f + 1]) << 15);
  };
  for (size_t f = 1; f < frames; ++f)
    if (index(f) != index(f - 1) + 1)
      return std::nullopt;
  return double(index(frames - 1) + 1) / kRate;
}

// Lines of sixteen notes of two beats each, back to back, every fifth note
// golden, a short rest between lines, for `seconds` of song after the gap.
std::string DenseSongText(double seconds) {
  static const char* const kSyllables[] = {" Sun",  "light", " on",   " the", " wa",  "ter",
                                           " we",   " are",  " sing", "ing",  " all", " night",
                                           " long", " and",  " ev",   "er"};
  static const int kMelody[] = {0, 2, 4, 5, 7, 5, 4, 2, 0, 4, 7, 9, 7, 4, 2, 0};
  std::string text = "#TITLE:Dense Lights\n#ARTIST:Bench Choir\n#MP3:music.wav\n"
                     "#VIDEO:video.mp4\n#VIDEOGAP:0\n#BPM:" +
                     std::to_string(kFileBpm) + "\n#GAP:" + std::to_string(kGapMs) + "\n";
  const int32_t lastBeat = int32_t((seconds - kGapMs / 1000.0 - 2) / kBeatSeconds);
  int32_t beat = 0;
  for (int32_t line = 0; beat + 32 < lastBeat; ++line) {
    if (line > 0) {
      text += "- " + std::to_string(beat) + "\n";
      beat += 4;
    }
    for (int n = 0; n < 16; ++n) {
      const int pitch = kMelody[n] + (line % 3) * 2;
      text += std::string(n % 5 == 4 ? "*" : ":") + " " + std::to_string(beat) + " 2 " +
              std::to_string(pitch) + " " + kSyllables[n] + "\n";
      beat += 2;
    }
  }
  return text + "E\n";
}

// A video of the moving test picture at 25 frames a second, made by the
// ffmpeg program once; empty when that fails.
std::string MakeVideo(const fs::path& file, int width, int height, double seconds) {
  if (fs::exists(file))
    return file.string();
  const fs::path partial = file.string() + ".part.mp4";
  const std::string command =
      "ffmpeg -v error -y -nostdin -f lavfi -i testsrc2=s=" + std::to_string(width) + "x" +
      std::to_string(height) + ":r=25:d=" + std::to_string(int(std::ceil(seconds))) +
      " -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 '" + partial.string() + "'";
  if (std::system(command.c_str()) != 0)
    return {};
  fs::rename(partial, file);
  return file.string();
}

// The song's folder (song file, counting music, 720p video) in the library
// `root`, made unless it is there already.
bool MakeSong(const fs::path& root, double seconds) {
  const fs::path dir = root / "Bench Choir - Dense Lights";
  const fs::path done = dir / ".complete";
  if (fs::exists(done))
    return true;
  fs::create_directories(dir);
  std::fprintf(stderr, "making a song of %.0f s with its 720p video in %s\n", seconds, dir.c_str());
  vx::test::WriteFile(dir / "song.txt", DenseSongText(seconds));
  vx::test::WriteFile(dir / "music.wav", CountingWav(seconds));
  if (MakeVideo(dir / "video.mp4", 1280, 720, seconds).empty())
    return false;
  vx::test::WriteFile(done, "");
  return true;
}

// The game's command-line switches from VX_BENCH_SING_SWITCHES: with
// "-draweffectsoff" or "-drawfgoff" a run shows what the particles or the
// screen's widgets (notes, scores, statics) cost.
std::vector<std::string> Switches() {
  std::vector<std::string> switches;
  const char* value = std::getenv("VX_BENCH_SING_SWITCHES");
  std::istringstream words(value ? value : "");
  for (std::string word; words >> word;)
    switches.push_back(word);
  return switches;
}

// ---------------------------------------------------------------- the window

// An 800 x 600 window with an OpenGL 2.1 context, one unit per pixel, y
// downwards, swapped without waiting for the display.
class TBenchWindow {
public:
  TBenchWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      FError = std::string("no video: ") + SDL_GetError();
      return;
    }
    FVideo = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    FWindow = SDL_CreateWindow("bench_sing", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               kWidth, kHeight, SDL_WINDOW_OPENGL);
    if (!FWindow) {
      FError = std::string("no window: ") + SDL_GetError();
      return;
    }
    FContext = SDL_GL_CreateContext(FWindow);
    if (!FContext) {
      FError = std::string("no GL context: ") + SDL_GetError();
      return;
    }
    SDL_GL_SetSwapInterval(0);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, kHeight, 0, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
  }
  ~TBenchWindow() {
    if (FContext)
      SDL_GL_DeleteContext(FContext);
    if (FWindow)
      SDL_DestroyWindow(FWindow);
    if (FVideo)
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  TBenchWindow(const TBenchWindow&) = delete;
  TBenchWindow& operator=(const TBenchWindow&) = delete;

  bool Ok() const { return FContext != nullptr; }
  const std::string& Error() const { return FError; }
  void Swap() { SDL_GL_SwapWindow(FWindow); }
  // The back buffer, top row first, before it is swapped.
  vx::TImage Read() const {
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    vx::TImage image(kWidth, kHeight, 3);
    for (int32_t y = 0; y < kHeight; ++y)
      std::copy_n(&rgb[size_t(kHeight - 1 - y) * kWidth * 3], size_t(kWidth) * 3,
                  image.Pixel(0, y));
    return image;
  }

private:
  bool FVideo = false;
  SDL_Window* FWindow = nullptr;
  SDL_GLContext FContext = nullptr;
  std::string FError;
};

// ---------------------------------------------------------------- the singers

// Six singers on three stereo capture devices, each singing every note of
// the song. A voice reaches the scoring as late as the detection beat
// expects it from a microphone; the offline devices have no such delay, so
// the singers sing each note that much early instead: far enough ahead that
// the samples analysed at a detection beat (the newest 2048, taken in the
// frame the beat begins) all belong to its note.
class TSingers {
public:
  explicit TSingers(const vx::TSong& song) : FSong(song) {
    const double window = 2048.0 / kRate / kBeatSeconds;
    const double frame = double(kFramesPerTick) / kRate / kBeatSeconds;
    FLead = (window + 1 - frame) / 2;
  }

  // The samples the devices capture while the music plays from `from`
  // seconds for `frames` frames.
  void Sing(vx::TOfflineAudioBackend& devices, double from, int32_t frames) {
    std::vector<int16_t> stereo(size_t(frames) * 2);
    for (int32_t i = 0; i < frames; ++i) {
      const float v = Voice(from + double(i) / kRate);
      stereo[2 * size_t(i)] = stereo[2 * size_t(i) + 1] = int16_t(std::lrint(v * 16000));
    }
    for (int32_t d = 0; d < kCaptureDevices; ++d)
      devices.Deliver(d, stereo.data(), frames);
  }

private:
  float Voice(double time) {
    const double detection =
        vx::GetMidBeat(FSong, time - (FSong.Header.GAP + 106) / 1000.0) - 0.5 + FLead;
    const int32_t beat = int32_t(std::floor(detection));
    if (!FSong.Parts[0].IsNoteAtBeat(beat))
      return 0;
    const double pitch = FSong.Parts[0].GetNotePitchAtBeat(beat);
    // Scoring folds what it hears into the note's octave, so the singers
    // keep to C4 .. B4 (or the octave below for notes under C).
    const double hz = 130.81 * std::pow(2.0, (std::fmod(pitch, 12.0) + 12) / 12.0);
    FPhase = std::fmod(FPhase + 2 * M_PI * hz / kRate, 2 * M_PI);
    return float(std::sin(FPhase));
  }

  const vx::TSong& FSong;
  double FLead = 0.7;
  double FPhase = 0;
};

// ------------------------------------------------------------- the fill count

// What a frame asks the rasteriser to fill, by kind of quad: software GL
// spends its time per pixel, so these tell where a slow frame goes.
enum TFillKind { fkVideo, fkSparkle, fkNote, fkOtherTexture, fkPlain, fkKinds };
const char* const kFillNames[fkKinds] = {"video", "sparkles_stars", "notes_glows", "other_textures",
                                         "untextured"};

// Passes every quad on to the OpenGL target and adds up the canvas area it
// covers (canvas units are pixels in the 800 x 600 window).
class TFillCounter : public vx::TDrawTarget {
public:
  explicit TFillCounter(vx::TDrawTarget& next) : FNext(next) {}

  std::array<double, fkKinds> Area{};
  std::array<int32_t, fkKinds> Quads{};
  double BlendedArea = 0;
  // Canvas area by texture (0 untextured), over all frames.
  std::map<uint32_t, double> ByTexture;
  // The textures of each kind (besides those found by elimination).
  uint32_t VideoTexture = 0;
  std::vector<uint32_t> SparkleTextures, NoteTextures;

  void Reset() {
    Area.fill(0);
    Quads.fill(0);
    BlendedArea = 0;
  }

  void BindTexture(uint32_t texture) override {
    FTexture = texture;
    FNext.BindTexture(texture);
  }
  void SetTexturing(bool enabled) override {
    FTexturing = enabled;
    FNext.SetTexturing(enabled);
  }
  void SetBlending(bool enabled) override {
    FBlending = enabled;
    FNext.SetBlending(enabled);
  }
  void SetNearestFilter() override { FNext.SetNearestFilter(); }
  void SetWrapMode(vx::TWrapMode mode) override { FNext.SetWrapMode(mode); }
  void DrawLineStrip(const std::vector<vx::TPoint2>& points, const vx::TRGBA& color) override {
    FNext.DrawLineStrip(points, color);
  }
  void DrawQuad(const vx::TQuad& quad) override {
    const double area = CoveredArea(quad);
    const TFillKind kind = Kind();
    Area[kind] += area;
    ++Quads[kind];
    if (FBlending)
      BlendedArea += area;
    ByTexture[FTexturing ? FTexture : 0] += area;
    FNext.DrawQuad(quad);
  }

private:
  TFillKind Kind() const {
    if (!FTexturing)
      return fkPlain;
    if (FTexture == VideoTexture && VideoTexture != 0)
      return fkVideo;
    const auto in = [this](const std::vector<uint32_t>& list) {
      return std::find(list.begin(), list.end(), FTexture) != list.end();
    };
    return in(SparkleTextures) ? fkSparkle : in(NoteTextures) ? fkNote : fkOtherTexture;
  }

  // The quad's area, less the share of its bounding box outside the canvas.
  static double CoveredArea(const vx::TQuad& q) {
    double twice = 0, x0 = q[0].X, x1 = q[0].X, y0 = q[0].Y, y1 = q[0].Y;
    for (size_t i = 0; i < 4; ++i) {
      const auto& a = q[i];
      const auto& b = q[(i + 1) % 4];
      twice += double(a.X) * b.Y - double(b.X) * a.Y;
      x0 = std::min<double>(x0, a.X), x1 = std::max<double>(x1, a.X);
      y0 = std::min<double>(y0, a.Y), y1 = std::max<double>(y1, a.Y);
    }
    const double box = (x1 - x0) * (y1 - y0);
    if (!(box > 0))
      return 0;
    const double inside = std::max(0.0, std::min<double>(x1, kWidth) - std::max(x0, 0.0)) *
                          std::max(0.0, std::min<double>(y1, kHeight) - std::max(y0, 0.0));
    return std::fabs(twice) / 2 * inside / box;
  }

  vx::TDrawTarget& FNext;
  uint32_t FTexture = 0;
  bool FTexturing = false, FBlending = false;
};

// ------------------------------------------------------------------ the game

// The game around the sing screen, as the screen tests build it on a real
// context: the shipped theme and skin, the note textures, textures and
// fonts on the graphics card, the offline sound devices with three capture
// devices, and six singers.
class TSingBench {
public:
  explicit TSingBench(const fs::path& library) {
    GLTextures.ResourceLookup = vx::Texture->ResourceLookup;
    vx::Texture = &GLTextures;
    vx::CreateText(4.0f / 3.0f);
    Graphics.SkinTextureFile = [](const std::string& name) {
      return vx::widget::SkinTextureFile(name);
    };
    Graphics.LoadBasicTextures();
    Fill.SparkleTextures = {TextureOf(Graphics.Tex().NoteStar)};
    for (const auto* list :
         {&Graphics.Tex().NoteLeft, &Graphics.Tex().NoteMid, &Graphics.Tex().NoteRight,
          &Graphics.Tex().NoteBGLeft, &Graphics.Tex().NoteBGMid, &Graphics.Tex().NoteBGRight})
      for (const auto& entry : *list)
        Fill.NoteTextures.push_back(TextureOf(entry));
    vx::SetDrawTarget(&Fill);

    vx::TOptionsSettings& s = Game.Options().Settings;
    s.Difficulty = 0;
    s.LyricsEffect = 1; // zoom
    s.BeatClick = 0;
    s.Echo = 0;
    s.CardList.clear();
    std::vector<std::string> names;
    for (int32_t d = 0; d < kCaptureDevices; ++d) {
      names.push_back("Bench microphone " + std::to_string(d + 1));
      s.CardList.push_back({names.back(), 0, 2 * d + 1, 2 * d + 2, true});
    }
    auto backend = std::make_unique<vx::TOfflineAudioBackend>(names);
    Devices = backend.get();
    vx::Music->UseBackend(std::move(backend));
    vx::Music->Init();
    Mode.SetSingers(kSingers);
    vx::SetSingerCountSource([this] { return Mode.Singers(); });

    Game.UseLibrary(library.string());
    Game.Songs().LoadSongsFromDir(library.string());
    Cat.Rebuild(Game.Songs());
    vx::InstallScreenCreators(Game.Registry());
    while (Game.Registry().LoadNextScreen()) {
    }
    Game.Registry().ScreenSong = std::make_unique<vx::TScreen>("ScreenSong");
    Game.Registry().ScreenScore = nullptr;
  }
  ~TSingBench() {
    vx::SetSingerCountSource(nullptr);
    vx::SetDrawTarget(nullptr);
  }

  vx::TScreenSing& Sing() { return static_cast<vx::TScreenSing&>(*Game.Registry().ScreenSing); }

  void Start() {
    vx::TSingModel& s = Sing().State;
    s.ModJukebox = s.ModFreeplay = s.ModTranslate = false;
    s.ModLyrics = true;
    s.ScreenAfterQuit = 0;
    Cat.Selected = 0;
    Game.Show(&Game.Registry().ScreenSing);
  }

  static uint32_t TextureOf(const std::unique_ptr<vx::TTextureEntry>& entry) {
    return entry && entry->HasGraphicsTexture() ? uint32_t(entry->GrTexNum) : 0;
  }

  TFillCounter Fill{vx::DrawTarget()};
  // Before the harness, which frees the fonts and screens that use them.
  vx::test::TGLTextureDevice GLDevice;
  vx::TTextureManager GLTextures{&GLDevice};
  vx::test::TScreenHarness Game{Switches()};
  vx::TGraphics Graphics;
  vx::test::ScopedGlobal<vx::TGraphics> GraphicsGlobal{vx::Graphics, &Graphics};
  vx::TPlayers Players;
  vx::test::ScopedGlobal<vx::TPlayers> PlayersGlobal{vx::Players, &Players};
  vx::TScoring Scoring;
  vx::test::ScopedGlobal<vx::TScoring> ScoringGlobal{vx::Scoring, &Scoring};
  vx::TRecord Record;
  vx::test::ScopedGlobal<vx::TRecord> RecordGlobal{vx::Record, &Record};
  vx::TCatSongs Cat;
  vx::test::ScopedGlobal<vx::TCatSongs> CatGlobal{vx::CatSongs, &Cat};
  vx::TGameMode Mode;
  vx::test::ScopedGlobal<vx::TGameMode> ModeGlobal{vx::GameMode, &Mode};
  vx::test::ScopedGlobal<vx::TSong> CurrentGlobal{vx::CurrentSong, nullptr};
  vx::TOfflineAudioBackend* Devices = nullptr;
};

// ---------------------------------------------------------------- statistics

// The value at fraction `p` of the sorted values (nearest rank).
double Percentile(std::vector<double> values, double p) {
  if (values.empty())
    return std::nan("");
  std::sort(values.begin(), values.end());
  const size_t rank = size_t(std::ceil(p * double(values.size())));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values)
    sum += v;
  return values.empty() ? std::nan("") : sum / double(values.size());
}

// ------------------------------------------------------------------ the runs

struct TSongRun {
  std::vector<double> FrameMs;
  std::vector<double> FrameCpuMs;      // all threads
  std::vector<bool> NewVideoFrame;     // a video frame was decoded and shown
  std::vector<double> Particles;       // sparkles and stars alive after the frame
  std::vector<double> PositionErrorMs; // drawn minus played
  int32_t UnreadPositions = 0;
  int32_t PerfectLines = 0, Lines = 0;
  int32_t SungNotes = 0;
  size_t MostParticles = 0;
  bool VideoShown = false;
  // Per frame: the area filled by each kind of quad (megapixels), the
  // blended part of all, and the quads drawn.
  std::array<std::vector<double>, fkKinds> FillMp;
  std::vector<double> BlendedMp, QuadCount;
};

int32_t CountPerfectLines(const vx::TPlayers& players, int32_t& lines, int32_t& notes) {
  int32_t perfect = 0;
  lines = notes = 0;
  for (int32_t p = 0; p < kSingers; ++p)
    if (const vx::TPlayer* player = players.Player(p))
      for (const auto& line : player->Sentence) {
        ++lines;
        notes += int32_t(line.Nuta.size());
        perfect += line.LineBonusStage == 8;
      }
  return perfect;
}

// Plays the song on the sing screen to its end, one 1/60 s frame at a time.
TSongRun SingTheSong(TSingBench& bench, TBenchWindow& window, const fs::path& screenshot) {
  TSongRun run;
  bench.Start();
  vx::TSong& song = *vx::CurrentSong;
  TSingers singers(song);
  const double total = vx::SingClock.TotalTime;
  bool shot = false;
  double played = 0;
  for (int frame = 0; frame < int(total * 60) + 120; ++frame) {
    // The sound devices play this frame's music and capture the singers
    // meanwhile (their own threads in the game, not the frame's time).
    const std::optional<double> heard = PlayedPosition(bench.Devices->Render(kFramesPerTick));
    singers.Sing(*bench.Devices, played, kFramesPerTick);
    played = heard.value_or(played + double(kFramesPerTick) / kRate);

    bench.Fill.VideoTexture = vx::Video ? vx::Video->Drawer().TextureIdx() : 0;
    bench.Fill.Reset();
    const double videoFrame = vx::Video ? vx::Video->Decoder().FrameTime() : -1;
    const auto begin = TClock::now();
    const double cpu = ProcessCpuMs();
    bench.Game.Frame(1.0 / 60);
    TClock::duration readBack{};
    if (!shot && played > total * 0.4) {
      const auto read = TClock::now();
      vx::test::WriteFile(screenshot, vx::EncodeJpeg(window.Read(), 90));
      readBack = TClock::now() - read;
      shot = true;
    }
    window.Swap();
    glFinish();
    const double ms = Milliseconds(TClock::now() - begin - readBack);
    const double cpuMs = ProcessCpuMs() - cpu - Milliseconds(readBack);

    if (bench.Game.Display().Fading() || !bench.Sing().State.FSinging)
      break;
    run.FrameMs.push_back(ms);
    run.FrameCpuMs.push_back(cpuMs);
    run.NewVideoFrame.push_back(vx::Video && vx::Video->Decoder().FrameTime() != videoFrame);
    run.VideoShown |= vx::Video && vx::Video->Config().HasFrame;
    double quads = 0;
    for (int k = 0; k < fkKinds; ++k) {
      run.FillMp[size_t(k)].push_back(bench.Fill.Area[size_t(k)] / 1e6);
      quads += bench.Fill.Quads[size_t(k)];
    }
    run.BlendedMp.push_back(bench.Fill.BlendedArea / 1e6);
    run.QuadCount.push_back(quads);
    const size_t particles = bench.Sing().Effects ? bench.Sing().Effects->EffectArray.size() : 0;
    run.Particles.push_back(double(particles));
    run.MostParticles = std::max(run.MostParticles, particles);
    // The notes are drawn at the lyric beat of the frame.
    if (heard && vx::SingClock.MidBeat > 0) {
      const double drawn = vx::GetTimeFromBeat(song, vx::SingClock.MidBeat);
      run.PositionErrorMs.push_back((drawn - *heard) * 1000);
    } else if (!heard) {
      ++run.UnreadPositions;
    }
  }
  run.PerfectLines = CountPerfectLines(bench.Players, run.Lines, run.SungNotes);
  return run;
}

struct TVideoCost {
  std::vector<double> DecodeMs, UploadMs;
};

// Decodes and converts `frames` frames of `file` one by one as the game
// does, and replaces the used part of a texture of the next powers of two
// with each, as the video drawer does.
TVideoCost MeasureVideo(const std::string& file, int frames) {
  TVideoCost cost;
  vx::TVideoFFmpeg decoder;
  vx::TVideoConfig config;
  std::string error;
  if (!decoder.Open(file, error)) {
    std::fprintf(stderr, "cannot open %s: %s\n", file.c_str(), error.c_str());
    return cost;
  }
  decoder.Seek(0);
  vx::test::TGLTextureDevice device;
  uint32_t texture = 0;
  for (int k = 1; k <= frames; ++k) {
    const auto begin = TClock::now();
    if (!decoder.Update(float(k) / 25 + 0.001f, config, error))
      break;
    cost.DecodeMs.push_back(Milliseconds(TClock::now() - begin));
    if (!config.TextureNeedRefresh)
      continue;
    config.TextureNeedRefresh = false;
    if (texture == 0) {
      texture = device.GenerateTexture();
      const int32_t w = vx::NextPowerOfTwo(config.Width), h = vx::NextPowerOfTwo(config.Height);
      const std::vector<uint8_t> black(size_t(w) * size_t(h) * 3, 0);
      device.UploadTexture(w, h, vx::TPixelFormat::RGB, black.data(), false);
      glFinish();
    }
    const auto upload = TClock::now();
    device.UpdateSubTexture(texture, 0, 0, config.Width, config.Height, vx::TPixelFormat::RGB,
                            config.Bmp.data());
    glFinish();
    cost.UploadMs.push_back(Milliseconds(TClock::now() - upload));
  }
  if (texture != 0)
    device.DeleteTexture(texture);
  return cost;
}

void PrintFigure(const char* name, double value) { std::printf("%s: %.3f\n", name, value); }

// What sets the slow frames apart: a new video frame (decoded, converted and
// uploaded on the main thread) and the sparkles alive.
void PrintSlowFrames(const TSongRun& run) {
  std::vector<double> withVideo, without, slowParticles;
  const double slow = Percentile(run.FrameCpuMs, 0.99);
  int32_t slowWithVideo = 0;
  for (size_t i = 0; i < run.FrameCpuMs.size(); ++i) {
    (run.NewVideoFrame[i] ? withVideo : without).push_back(run.FrameCpuMs[i]);
    if (run.FrameCpuMs[i] >= slow) {
      slowParticles.push_back(run.Particles[i]);
      slowWithVideo += run.NewVideoFrame[i];
    }
  }
  PrintFigure("frame_cpu_median_with_new_video_frame_ms", Percentile(withVideo, 0.5));
  PrintFigure("frame_cpu_median_without_new_video_frame_ms", Percentile(without, 0.5));
  PrintFigure("particles_mean", Mean(run.Particles));
  PrintFigure("particles_mean_in_slowest_1_percent", Mean(slowParticles));
  std::printf("slowest_1_percent_with_new_video_frame: %d of %zu\n", slowWithVideo,
              slowParticles.size());
}

// The textures that filled the most, by the name the texture manager knows
// them by (fonts and the video are not in it).
void PrintTopTextures(TSingBench& bench, double frames) {
  std::vector<std::pair<double, uint32_t>> top;
  for (const auto& [texture, area] : bench.Fill.ByTexture)
    top.push_back({area, texture});
  std::sort(top.rbegin(), top.rend());
  for (size_t i = 0; i < top.size() && i < 8; ++i) {
    const uint32_t texture = top[i].second;
    const auto& stars = bench.Fill.SparkleTextures;
    std::string name = texture == 0                         ? "(untextured)"
                       : texture == bench.Fill.VideoTexture ? "(video)"
                       : std::find(stars.begin(), stars.end(), texture) != stars.end()
                           ? "(star)"
                           : "(font or other)";
    for (size_t e = 0; e < bench.GLTextures.Count(); ++e) {
      const vx::TTextureEntry* entry = bench.GLTextures.Entry(e);
      if (entry->HasGraphicsTexture() && uint32_t(entry->GrTexNum) == texture)
        name = fs::path(entry->Name).filename().string();
    }
    std::printf("fill_top%zu: %s %.3f\n", i + 1, name.c_str(), top[i].first / frames / 1e6);
  }
}

void PrintVideoCost(const std::string& prefix, const TVideoCost& cost) {
  const auto print = [&](const char* what, double value) {
    std::printf("%s_%s: %.3f\n", prefix.c_str(), what, value);
  };
  print("decode_convert_median_ms", Percentile(cost.DecodeMs, 0.5));
  print("decode_convert_mean_ms", Mean(cost.DecodeMs));
  print("upload_median_ms", Percentile(cost.UploadMs, 0.5));
  print("upload_mean_ms", Mean(cost.UploadMs));
  print("decode_convert_upload_mean_ms", Mean(cost.DecodeMs) + Mean(cost.UploadMs));
}

double SongSeconds() {
  const char* value = std::getenv("VX_BENCH_SING_SECONDS");
  const double seconds = value ? std::atof(value) : 90;
  return std::isfinite(seconds) && seconds >= 20 ? seconds : 90;
}

} // namespace

int main() {
  vx::Log().SetLevel(vx::llError);
  const double seconds = SongSeconds();
  const fs::path work = fs::temp_directory_path() / "vx_bench_sing";
  const fs::path library = work / ("songs_" + std::to_string(int(seconds)) + "s");
  if (!MakeSong(library, seconds)) {
    std::printf("error: cannot make the song's video (is ffmpeg there?)\n");
    return 1;
  }
  TBenchWindow window;
  if (!window.Ok()) {
    std::printf("error: %s (run under xvfb-run)\n", window.Error().c_str());
    return 1;
  }
  std::printf("load_average_before: %s\n", LoadAverage().c_str());
  std::printf("gl_renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  {
    TSingBench bench(library);
    const fs::path screenshot = work / "bench_sing_screenshot.jpg";
    const TSongRun run = SingTheSong(bench, window, screenshot);
    std::printf("song_seconds: %.0f\n", seconds);
    std::string switches;
    for (const std::string& s : Switches())
      switches += " " + s;
    std::printf("switches:%s\n", switches.empty() ? " none" : switches.c_str());
    std::printf("frames: %zu\n", run.FrameMs.size());
    PrintFigure("frame_median_ms", Percentile(run.FrameMs, 0.5));
    PrintFigure("frame_p99_ms", Percentile(run.FrameMs, 0.99));
    PrintFigure("frame_max_ms", Percentile(run.FrameMs, 1.0));
    PrintFigure("frame_cpu_all_threads_median_ms", Percentile(run.FrameCpuMs, 0.5));
    PrintFigure("frame_cpu_all_threads_p99_ms", Percentile(run.FrameCpuMs, 0.99));
    PrintSlowFrames(run);
    std::vector<double> absError;
    for (double e : run.PositionErrorMs)
      absError.push_back(std::fabs(e));
    PrintFigure("position_error_median_ms", Percentile(run.PositionErrorMs, 0.5));
    PrintFigure("position_error_max_abs_ms", Percentile(absError, 1.0));
    std::printf("position_frames_unread: %d\n", run.UnreadPositions);
    std::printf("perfect_lines: %d of %d\n", run.PerfectLines, run.Lines);
    std::printf("sung_notes: %d\n", run.SungNotes);
    std::printf("most_particles: %zu\n", run.MostParticles);
    std::printf("video_shown: %s\n", run.VideoShown ? "yes" : "no");
    double filled = 0;
    for (int k = 0; k < fkKinds; ++k) {
      const double mp = Mean(run.FillMp[size_t(k)]);
      filled += mp;
      std::printf("fill_%s_mean_megapixels: %.3f\n", kFillNames[k], mp);
    }
    PrintFigure("fill_mean_megapixels", filled);
    PrintFigure("fill_blended_mean_megapixels", Mean(run.BlendedMp));
    PrintFigure("quads_per_frame_mean", Mean(run.QuadCount));
    PrintTopTextures(bench, double(run.FrameMs.size()));
    std::printf("load_average_after: %s\n", LoadAverage().c_str());
    std::printf("screenshot: %s\n", screenshot.c_str());
  }

  PrintVideoCost(
      "video_720p",
      MeasureVideo((library / "Bench Choir - Dense Lights" / "video.mp4").string(), 100));
  const std::string full = MakeVideo(work / "video_1080p_5s.mp4", 1920, 1080, 5);
  PrintVideoCost("video_1080p", MeasureVideo(full, 100));
  std::fflush(stdout);
  return 0;
}
