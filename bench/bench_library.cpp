// A large library, end to end: the real game (TMain) started on the bundled
// songs, on 1,000 and on 10,000 generated songs with cover pictures, at
// 800 x 600 on the machine's GL (run under xvfb-run). For each library:
// the first (cold) start, which fills the cover cache and the song index;
// then a warm start to the main menu, opening the song screen, the frame
// times while scrolling the roulette and the chessboard through the whole
// library, and the resident memory at the main menu and after scrolling.
// A warm start with 10,000 songs should cost at most 1.25 times the start
// with the bundled songs.
//
// The libraries are generated once into $VX_BENCH_LIBRARY_DIR, or a folder
// under the system's temporary folder, and reused while their completion
// marker is there. Each start runs in a child process of its own, so the
// memory figures are those of one game.
#include "app/main_app.h"
#include "core/files.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/vxtime.h"
#include "render/image.h"
#include "songs/songs.h"
#include "ui/display.h"
#include "ui/input.h"

#include "config/options.h"
#include "screens/browser/screen_song.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr const char* kCompleteMarker = ".complete-v1";

double Seconds(TClock::time_point from) {
  return std::chrono::duration<double>(TClock::now() - from).count();
}

double ResidentMegabytes() { return double(vx::ProcessMemoryBytes()) / (1024.0 * 1024.0); }

// ---------------------------------------------------------------- generation

const std::vector<std::string> kGenres = {"Pop",  "Rock",    "Folk",     "Jazz",  "Electronic",
                                          "Soul", "Chanson", "Schlager", "Metal", "Country"};
const std::vector<std::string> kWords = {
    "light",       "road",    "night", "heart",  "river", "stone", "dream",
    "fire",        "rain",    "song",  "blue",   "gold",  "north", "paper",
    "wild",        "morning", "dance", "silver", "ocean", "1999",  "\xC3\xA9t\xC3\xA9",
    "\xC3\x84pfel"};

std::string Capitalised(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
    word[0] = char(word[0] - 'a' + 'A');
  return word;
}

const std::string& Pick(std::mt19937& random, const std::vector<std::string>& list) {
  return list[random() % list.size()];
}

// 3 x 5 digits, one row of bits per entry, the top row first.
constexpr std::array<std::array<uint8_t, 5>, 10> kDigits = {{{7, 5, 5, 5, 7},
                                                             {2, 6, 2, 2, 7},
                                                             {7, 1, 7, 4, 7},
                                                             {7, 1, 7, 1, 7},
                                                             {5, 5, 7, 1, 1},
                                                             {7, 4, 7, 1, 7},
                                                             {7, 4, 7, 5, 7},
                                                             {7, 1, 1, 1, 1},
                                                             {7, 5, 7, 5, 7},
                                                             {7, 5, 7, 1, 7}}};

// A 200 x 200 gradient in colours of its own with the song's number on it.
std::string CoverPicture(int number) {
  constexpr int kSize = 200, kScale = 8;
  vx::TImage image;
  image.Width = image.Height = kSize;
  image.Channels = 3;
  image.Pixels.resize(size_t(kSize) * kSize * 3);
  const int hue = (number * 47) % 256;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      uint8_t* p = &image.Pixels[(size_t(y) * kSize + size_t(x)) * 3];
      p[0] = uint8_t((hue + x) % 256);
      p[1] = uint8_t((y * 255) / kSize);
      p[2] = uint8_t((255 - hue + x / 2 + y / 2) % 256);
    }
  const std::string digits = std::to_string(number);
  int left = 12;
  for (char c : digits) {
    const auto& rows = kDigits[size_t(c - '0')];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (rows[size_t(row)] & (4 >> col))
          for (int dy = 0; dy < kScale; ++dy)
            for (int dx = 0; dx < kScale; ++dx) {
              const int x = left + col * kScale + dx, y = 140 + row * kScale + dy;
              if (x < kSize && y < kSize)
                std::fill_n(&image.Pixels[(size_t(y) * kSize + size_t(x)) * 3], 3, uint8_t(255));
            }
    left += 4 * kScale;
  }
  return vx::EncodeJpeg(image, 85);
}

std::string SongText(std::mt19937& random, const std::string& artist, const std::string& title,
                     const std::string& genre) {
  std::string text =
      "#TITLE:" + title + "\n#ARTIST:" + artist +
      "\n#MP3:song.ogg\n#COVER:cover.jpg\n#BPM:" + std::to_string(80 + random() % 140) +
      "\n#GAP:" + std::to_string(random() % 9000) + "\n#GENRE:" + genre +
      "\n#YEAR:" + std::to_string(1960 + random() % 66) +
      "\n#EDITION:Bench Edition\n#LANGUAGE:English\n#PREVIEWSTART:5\n";
  int beat = 0;
  for (int i = 0; i < 200; ++i) {
    if (i > 0 && i % 8 == 0) {
      text += "- " + std::to_string(beat) + "\n";
      beat += 4;
    }
    const int length = 1 + int(random() % 4);
    text += ": " + std::to_string(beat) + " " + std::to_string(length) + " " +
            std::to_string(int(random() % 20) - 4) + " " + Pick(random, kWords) + "\n";
    beat += length + 1;
  }
  return text + "E\n";
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// `count` songs, each in its own folder below a genre folder, with a cover
// and (a link to one shared) audio file.
fs::path PrepareLibrary(const fs::path& root, int count, const fs::path& audio) {
  if (fs::exists(root / kCompleteMarker))
    return root;
  std::fprintf(stderr, "generating %d songs in %s\n", count, root.c_str());
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy_file(audio, root / "shared.ogg");
  std::mt19937 random(20261213u + unsigned(count));
  for (int i = 0; i < count; ++i) {
    const std::string genre = Pick(random, kGenres);
    const std::string artist =
        Capitalised(Pick(random, kWords)) + " " + Capitalised(Pick(random, kWords));
    const std::string title =
        Capitalised(Pick(random, kWords)) + " " + Pick(random, kWords) + " " + std::to_string(i);
    const fs::path folder = root / genre / (artist + " - " + title);
    fs::create_directories(folder);
    WriteText(folder / "song.txt", SongText(random, artist, title, genre));
    WriteText(folder / "cover.jpg", CoverPicture(i));
    std::error_code ec;
    fs::create_hard_link(root / "shared.ogg", folder / "song.ogg", ec);
    if (ec)
      fs::copy_file(root / "shared.ogg", folder / "song.ogg");
  }
  WriteText(root / kCompleteMarker, "");
  return root;
}

fs::path BuildGameFolder() {
  return fs::read_symlink("/proc/self/exe").parent_path() / ".." / "bin";
}

// A game folder of its own (the build's, without its songs) whose settings
// point at `songs`, and an empty current folder for its caches and log.
void PrepareRun(const fs::path& work, const fs::path& songs) {
  fs::remove_all(work);
  fs::create_directories(work / "cwd");
  const fs::path game = work / "game";
  fs::create_directories(game);
  for (const auto& entry : fs::directory_iterator(BuildGameFolder())) {
    if (entry.path().filename() == "Songs" || entry.path().filename() == "config.ini")
      continue;
    fs::copy(entry.path(), game / entry.path().filename(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  fs::create_directories(game / "Songs");
  WriteText(game / "config.ini", "[Path]\nSongs=" + songs.string() + "\n");
}

// ---------------------------------------------------------------- one start

bool ReachMainMenu(vx::TMain& app, double limitSeconds) {
  const auto start = TClock::now();
  while (Seconds(start) < limitSeconds) {
    if (vx::Display && vx::Screens && vx::Display->Current() == vx::Screens->ScreenMain.get() &&
        !vx::Display->Fading())
      return true;
    app.Frame();
  }
  return false;
}

// ---------------------------------------------------------------- song screen

struct TSongScreenFigures {
  bool Measured = false;
  double OpenMs = 0;        // building the view and drawing its first frame
  double OpenSettledMs = 0; // and the fade to it finished
  double RouletteMedianMs = 0, RouletteP99Ms = 0;
  double ChessMedianMs = 0, ChessP99Ms = 0;
  int32_t RouletteFrames = 0, ChessFrames = 0;
  std::string Note;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
  return values[i];
}

// One frame as the game draws it, at 60 frames a second of game time,
// waited for until the GL has finished it; its length in milliseconds.
double TimedFrame() {
  vx::TimeSkip = 1.0 / 60;
  const auto start = TClock::now();
  vx::Display->Model();
  vx::Display->View();
  glFinish();
  vx::Display->Present();
  return Seconds(start) * 1000;
}

// Scrolls the song screen with `key` pressed once a frame (faster than any
// held key repeats) and, to get through a large library in a bounded time,
// `steps` - 1 more steps of the browser a frame (as the wheel or the page
// keys take them: without the arrow sparkle a key press adds), for `frames`
// frames; the frame times.
std::vector<double> Scroll(vx::TScreenSong& screen, uint32_t key, int32_t steps, int32_t frames) {
  std::vector<double> times;
  times.reserve(size_t(frames));
  for (int32_t frame = 0; frame < frames; ++frame) {
    screen.ParseKeyboard(key, 0, true);
    for (int32_t i = 1; i < steps; ++i)
      screen.Model().SelectSongNextVisible(false, false);
    times.push_back(TimedFrame());
  }
  return times;
}

TSongScreenFigures MeasureSongScreen(vx::TMain&) {
  TSongScreenFigures figures;
  auto* screen =
      vx::Screens ? dynamic_cast<vx::TScreenSong*>(vx::Screens->ScreenSong.get()) : nullptr;
  if (!screen || !vx::Songs || vx::Songs->GetCount() == 0) {
    figures.Note = "no song screen or no songs";
    return figures;
  }
  // The roulette first, every song visible (no categories), as the main
  // menu's sing button opens it.
  vx::Options->Settings.SongDisplay = 0;
  vx::Options->Settings.Tabs = 0;
  const auto open = TClock::now();
  screen->Reset();
  vx::Display->RequestFade(&vx::Screens->ScreenSong);
  TimedFrame();
  figures.OpenMs = Seconds(open) * 1000;
  while (vx::Display->Fading() && Seconds(open) < 30)
    TimedFrame();
  figures.OpenSettledMs = Seconds(open) * 1000;

  // Through the whole library in at most about 2,500 frames.
  const int32_t songs = vx::Songs->GetCount();
  const int32_t steps = std::max(1, (songs + 2499) / 2500);
  const int32_t rouletteFrames = (songs + steps - 1) / steps;
  const auto roulette = Scroll(*screen, vx::keys::Right, steps, rouletteFrames);
  figures.RouletteMedianMs = Percentile(roulette, 0.5);
  figures.RouletteP99Ms = Percentile(roulette, 0.99);
  figures.RouletteFrames = int32_t(roulette.size());

  // The chessboard, from the first song, a row down every frame.
  vx::Options->Settings.SongDisplay = 1;
  screen->Model().SelectSong(0, true);
  for (int i = 0; i < 10; ++i)
    TimedFrame();
  const int32_t columns = screen->Model().ChessCountW;
  const int32_t rows = (songs + columns - 1) / columns;
  const auto chess = Scroll(*screen, vx::keys::Down, 1, rows);
  figures.ChessMedianMs = Percentile(chess, 0.5);
  figures.ChessP99Ms = Percentile(chess, 0.99);
  figures.ChessFrames = int32_t(chess.size());
  figures.Measured = true;
  return figures;
}

// The loading screen's own account of each step ("TScreenLoading.LoadSongs
// took 0.270 s, ..."), as "load_LoadSongs_s" figures.
class TStepLines {
public:
  TStepLines() {
    vx::Log().SetLineObserver([this](std::string_view line) {
      const std::string_view prefix = "TScreenLoading.";
      const size_t at = line.find(prefix), took = line.find(" took ");
      if (at == std::string_view::npos || took == std::string_view::npos || took < at)
        return;
      const std::string step(line.substr(at + prefix.size(), took - at - prefix.size()));
      Figures.emplace_back("load_" + step + "_s",
                           std::atof(std::string(line.substr(took + 6)).c_str()));
    });
  }
  ~TStepLines() { vx::Log().SetLineObserver({}); }
  std::vector<std::pair<std::string, double>> Figures;
};

enum class TRunKind { Cold, WarmStart, Warm };

// Runs in a child: one start of the game in the current folder. A cold
// start fills the caches; a warm start is timed; a full warm run measures
// everything.
int RunOnce(const std::string& game, TRunKind kind) {
  const char* prefix = kind == TRunKind::Cold ? "cold" : "warm";
  TStepLines steps;
  vx::TMain app({"vocalumen", "-800x600"}, game);
  const auto start = TClock::now();
  if (!app.Start()) {
    std::printf("error: the game did not start (is there a display?)\n");
    return 1;
  }
  const double started = Seconds(start);
  const bool menu = ReachMainMenu(app, 30);
  const double toMenu = Seconds(start);
  std::printf("songs: %d\n", vx::Songs ? vx::Songs->GetCount() : -1);
  std::printf("%s_startup_s: %.3f\n", prefix, started);
  if (menu)
    std::printf("%s_startup_to_menu_s: %.3f\n", prefix, toMenu);
  else
    std::printf("%s_startup_to_menu_s: n/a\n", prefix);
  if (kind != TRunKind::WarmStart)
    for (const auto& [name, value] : steps.Figures)
      std::printf("%s_%s: %.3f\n", prefix, name.c_str(), value);
  if (kind == TRunKind::Warm) {
    std::printf("rss_main_menu_mb: %.1f\n", ResidentMegabytes());
    TSongScreenFigures figures = MeasureSongScreen(app);
    auto print = [](const char* name, double value, bool known) {
      if (known)
        std::printf("%s: %.2f\n", name, value);
      else
        std::printf("%s: n/a\n", name);
    };
    print("song_screen_open_ms", figures.OpenMs, figures.Measured);
    print("song_screen_open_to_settled_ms", figures.OpenSettledMs, figures.Measured);
    print("roulette_frames", figures.RouletteFrames, figures.Measured);
    print("chess_frames", figures.ChessFrames, figures.Measured);
    print("roulette_frame_median_ms", figures.RouletteMedianMs, figures.Measured);
    print("roulette_frame_p99_ms", figures.RouletteP99Ms, figures.Measured);
    print("chess_frame_median_ms", figures.ChessMedianMs, figures.Measured);
    print("chess_frame_p99_ms", figures.ChessP99Ms, figures.Measured);
    print("rss_after_scrolling_mb", ResidentMegabytes(), figures.Measured);
    if (!figures.Note.empty())
      std::printf("song_screen_note: %s\n", figures.Note.c_str());
  }
  std::fflush(stdout);
  app.Stop();
  return 0;
}

// ---------------------------------------------------------------- driver

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs this program as `--run` in `work`/cwd; its "name: value" lines.
std::vector<std::pair<std::string, std::string>> RunChild(const fs::path& work, const char* kind) {
  const std::string command = "cd " + Quoted((work / "cwd").string()) + " && " +
                              Quoted(fs::read_symlink("/proc/self/exe").string()) + " --run " +
                              Quoted((work / "game").string()) + " " + kind;
  std::vector<std::pair<std::string, std::string>> lines;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return lines;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    const size_t colon = line.find(": ");
    if (colon != std::string::npos)
      lines.emplace_back(line.substr(0, colon), line.substr(colon + 2));
  }
  pclose(pipe);
  return lines;
}

} // namespace

int main(int argc, char** argv) {
  // No sound device is needed (and no version service is set).
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VX_NO_MESSAGE_BOXES", "1", 0);
  if (argc == 4 && std::string(argv[1]) == "--run") {
    const std::string kind = argv[3];
    return RunOnce(argv[2], kind == "cold"    ? TRunKind::Cold
                            : kind == "start" ? TRunKind::WarmStart
                                              : TRunKind::Warm);
  }

  const char* chosen = std::getenv("VX_BENCH_LIBRARY_DIR");
  const fs::path root = chosen ? fs::path(chosen) : fs::temp_directory_path() / "vx-bench-library";
  const fs::path bundled = BuildGameFolder() / "Songs";
  const fs::path audio = bundled / "Harbour Kids - Paper Boats" / "Paper Boats.ogg";
  const std::vector<std::pair<std::string, fs::path>> libraries = {
      {"bundled", bundled},
      {"songs_1000", PrepareLibrary(root / "songs-1000", 1000, audio)},
      {"songs_10000", PrepareLibrary(root / "songs-10000", 10000, audio)},
  };
  // A start is timed several times: the machine is shared, and one start
  // can be slowed by anything else running.
  constexpr int kTimedStarts = 5;
  std::map<std::string, double> warmStart;
  for (const auto& [name, songs] : libraries) {
    const fs::path work = root / ("run-" + name);
    PrepareRun(work, songs);
    auto lines = RunChild(work, "cold");
    std::vector<double> starts;
    for (int i = 0; i < kTimedStarts; ++i)
      for (const auto& [key, value] : RunChild(work, "start"))
        if (key == "warm_startup_s")
          starts.push_back(std::atof(value.c_str()));
    auto warm = RunChild(work, "warm");
    lines.insert(lines.end(), warm.begin(), warm.end());
    std::map<std::string, bool> printed;
    for (const auto& [key, value] : lines) {
      if (key == "songs" && printed[key])
        continue;
      printed[key] = true;
      std::printf("%s_%s: %s\n", name.c_str(), key.c_str(), value.c_str());
      if (key == "warm_startup_s")
        starts.push_back(std::atof(value.c_str()));
    }
    if (!starts.empty()) {
      std::sort(starts.begin(), starts.end());
      warmStart[name] = starts[starts.size() / 2];
      std::printf("%s_warm_startup_median_s: %.3f\n", name.c_str(), warmStart[name]);
      std::printf("%s_warm_startup_min_s: %.3f\n", name.c_str(), starts.front());
    }
    std::fflush(stdout);
  }
  if (warmStart["bundled"] > 0 && warmStart["songs_10000"] > 0)
    std::printf("warm_startup_median_ratio_10000_to_bundled: %.2f\n",
                warmStart["songs_10000"] / warmStart["bundled"]);
  return 0;
}
