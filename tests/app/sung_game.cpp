/*
 * Builds a throwaway game folder for whole-game runs and drives the game in it. The constructor
 * copies the staged game, empties Songs and Profiles, and writes the one test song with its
 * generated accompaniment. A test then calls AddProfiles before WriteConfig, because the config
 * names the profiles it recorded, and then RunOffline or Run. These start TMain in the folder's
 * cwd with the script and environment set, and return the log. Sound is interleaved 16-bit stereo
 * at kRate, written as WAV, and TopFiveRows reads the top-five screenshots afterwards.
 */
#include "app/sung_game.h"

#include "app/main_app.h"
#include "audio/offline_audio.h"
#include "game/profile.h"
#include "render/image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace vx::test {

namespace fs = std::filesystem;

namespace {

// The constructor's folder for the default song; UseSong deletes it with every other song.
constexpr const char* kSongFolder = "Vocalumen Tests - Steady Tone";

// 60 BPM in the file: four quarter beats a second. Two lines of two notes,
// every one an A, none golden; the last ends at beat 15 (4.25 s with the
// GAP) and the song ends 0.55 s later.
const char* const kSongText = "#TITLE:Steady Tone\n"
                              "#ARTIST:Vocalumen Tests\n"
                              "#CREATOR:Vocalumen\n"
                              "#MP3:accompaniment.wav\n"
                              "#BPM:60\n"
                              "#GAP:500\n"
                              "#END:4800\n"
                              ": 0 3 9 Stea\n"
                              ": 4 3 9 dy\n"
                              "- 8\n"
                              ": 8 3 9 to\n"
                              ": 12 3 9 ne\n"
                              "E\n";

// Clamps to [-1, 1] before scaling so loud values clip rather than wrap; e.g. 0.25 gives
// lrint(8191.75) = 8192.
int16_t Sample(double value) { return int16_t(std::lrint(std::clamp(value, -1.0, 1.0) * 32767)); }

// The accompaniment's first sound: ten milliseconds of a loud 2 kHz burst
// from frame `at`.
void AddClick(TSungGame::TFrames& frames, int64_t at) {
  // kRate / 100 is 441 frames; the loop's second test cuts the click short at the buffer's end
  // instead of writing past it.
  const int64_t length = TSungGame::kRate / 100;
  for (int64_t i = 0; i < length && 2 * (at + i) + 1 < int64_t(frames.size()); ++i) {
    const int16_t v = Sample(0.8 * std::sin(2 * M_PI * 2000.0 * double(i) / TSungGame::kRate));
    frames[size_t(2 * (at + i))] = frames[size_t(2 * (at + i) + 1)] = v;
  }
}

} // namespace

// Resuming the search at at + 1 counts overlapping matches, so "aa" in "aaa" counts 2.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

void ExpectNoError(const std::string& log) { EXPECT_EQ(0u, Count(log, "| ERROR |")) << log; }

std::optional<TImage> KeptScreenshot(const fs::path& game, int number, const std::string& keepAs) {
  char name[32];
  // Zero-padded to four digits: number 1 names "screenshot0001.jpg".
  std::snprintf(name, sizeof name, "screenshot%04d.jpg", number);
  const fs::path shot = game / "Screenshots" / name;
  if (!fs::exists(shot))
    return std::nullopt;
  // The copy is kept before decoding, so a picture that fails to decode is still there to look at.
  fs::copy_file(shot, fs::current_path() / keepAs, fs::copy_options::overwrite_existing);
  return DecodeJpeg(ReadFile(shot));
}

TSungGame::TSungGame() {
  // Symlinks are skipped, so the copy holds only real files and folders.
  fs::copy(GameDir(), Game(), fs::copy_options::recursive | fs::copy_options::skip_symlinks);
  for (const auto& entry : fs::directory_iterator(Game() / "Songs"))
    fs::remove_all(entry.path());
  // Profiles is recreated empty so only the profiles AddProfiles creates exist.
  fs::remove_all(Game() / "Profiles");
  fs::create_directories(Game() / "Profiles");
  // Run switches into this directory, so it must exist before the first run.
  fs::create_directories(Cwd());
  AddSong();
}

void TSungGame::AddSong() {
  const fs::path folder = Game() / "Songs" / kSongFolder;
  fs::create_directories(folder);
  WriteFile(folder / "Steady Tone.txt", kSongText);
  WriteFile(folder / "accompaniment.wav", Wav(Accompaniment()));
}

// Every song folder goes, the default one included, so the given song is the only one.
void TSungGame::UseSong(const std::string& folder, const std::string& songText) {
  for (const auto& entry : fs::directory_iterator(Game() / "Songs"))
    fs::remove_all(entry.path());
  const fs::path dir = Game() / "Songs" / folder;
  fs::create_directories(dir);
  WriteFile(dir / "song.txt", songText);
  WriteFile(dir / "accompaniment.wav", Wav(Accompaniment()));
}

void TSungGame::AddProfiles(const std::vector<std::string>& names) {
  TProfile profiles;
  profiles.SetFolder((Game() / "Profiles").string() + "/");
  for (const std::string& name : names) {
    // On a failed creation ASSERT_TRUE returns from this method, so later names are neither
    // created nor added to FProfiles.
    ASSERT_TRUE(profiles.CreateProfile(name)) << name;
    FProfiles.push_back(name);
  }
}

void TSungGame::WriteConfig(const std::string& record) {
  // The fixed sections come first and `record` last, after the [Name] lines P1, P2 and so on built
  // from FProfiles in creation order.
  std::string text = "[Sound]\nThreshold=5%\nBeatClick=Off\nEcho=Off\nClickAssist=Off\n"
                     "[Net]\nVersionCheck=Off\n[Name]\n";
  for (size_t i = 0; i < FProfiles.size(); ++i)
    text += "P" + std::to_string(i + 1) + "=" + FProfiles[i] + "\n";
  text += record;
  WriteFile(Game() / "config.ini", text);
}

std::string TSungGame::TwoMicrophonesOnOneCard() {
  return "[Record]\nDeviceName1=Offline capture\nInput1=0\nChannelL1=1\nChannelR1=2\n";
}

TSungGame::TFrames TSungGame::SteadyVoice(double seconds) {
  // Rounded frame count times two channels; the default 6.5 s gives 286650 frames, 573300 samples.
  TFrames frames(size_t(std::lrint(seconds * kRate)) * 2, 0);
  for (size_t i = 0; 2 * i + 1 < frames.size(); ++i)
    frames[2 * i] = frames[2 * i + 1] =
        Sample(kToneLevel * std::sin(2 * M_PI * kToneHz * double(i) / kRate));
  return frames;
}

TSungGame::TFrames TSungGame::TwoVoices(double leftHz, double rightHz, double seconds) {
  TFrames frames(size_t(std::lrint(seconds * kRate)) * 2, 0);
  for (size_t i = 0; 2 * i + 1 < frames.size(); ++i) {
    const double t = double(i) / kRate;
    frames[2 * i] = Sample(kToneLevel * std::sin(2 * M_PI * leftHz * t));
    frames[2 * i + 1] = Sample(kToneLevel * std::sin(2 * M_PI * rightHz * t));
  }
  return frames;
}

TSungGame::TFrames TSungGame::Silence(double seconds) {
  return TFrames(size_t(std::lrint(seconds * kRate)) * 2, 0);
}

TSungGame::TFrames TSungGame::Accompaniment() {
  // 5.5 s is 242550 frames of a quiet 98 Hz hum; the click then overwrites the first 441 frames.
  TFrames frames(size_t(std::lrint(kSongSeconds * kRate)) * 2, 0);
  for (size_t i = 0; 2 * i + 1 < frames.size(); ++i)
    frames[2 * i] = frames[2 * i + 1] =
        Sample(0.05 * std::sin(2 * M_PI * 98.0 * double(i) / kRate));
  // The click at frame 0 marks the song's first sound in the output.
  AddClick(frames, 0);
  return frames;
}

std::string TSungGame::Wav(const TFrames& frames) { return StereoWav(frames, kRate); }

TSungGame::TFrames TSungGame::ReadWav(const fs::path& file) {
  const std::string bytes = ReadFile(file);
  constexpr size_t kHeader = 44;
  // Assumes the plain 44-byte header that Wav writes; a file no longer than that gives no frames,
  // and an odd trailing byte is dropped.
  TFrames frames(bytes.size() > kHeader ? (bytes.size() - kHeader) / 2 : 0);
  for (size_t i = 0; i < frames.size(); ++i)
    frames[i] = int16_t(uint16_t(uint8_t(bytes[kHeader + 2 * i])) |
                        uint16_t(uint16_t(uint8_t(bytes[kHeader + 2 * i + 1])) << 8));
  return frames;
}

std::string TSungGame::RunOffline(const std::string& script, const TFrames& voice) {
  const fs::path recording = Root() / "voice.wav";
  WriteFile(recording, Wav(voice));
  // The recording is handed to the offline sound through its environment variable, not the config.
  return Run(script, {{TOfflineAudio::kEnvironmentVariable, recording.string()}});
}

std::string TSungGame::Run(const std::string& script,
                           const std::vector<std::pair<const char*, std::string>>& environment) {
  WriteFile(Root() / "script.txt", script);
  // The working directory, the script variable and every extra variable are set only while this
  // method runs.
  ScopedCurrentDir cwd(Cwd());
  ScopedEnv scriptFile("VX_INPUT_SCRIPT", (Root() / "script.txt").string());
  std::vector<std::unique_ptr<ScopedEnv>> set;
  for (const auto& [name, value] : environment)
    set.push_back(std::make_unique<ScopedEnv>(name, value));
  // The timing covers building, running and destroying the app.
  const auto started = std::chrono::steady_clock::now();
  {
    // No menu sounds: the output holds nothing but the music.
    TMain app({"vocalumen", "-nosfx", "-" + WindowSize, "-window"}, Game().string());
    FExitCode = app.Run();
  }
  FSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(0, FExitCode) << "the script did not run to its end";
  return ReadFile(Game() / "Vocalumen.log");
}

std::string TSungGame::OneSingerToTheSongSelection() {
  // Return on each set-up screen takes its first choice; the closing wait lets the song list
  // settle.
  return R"(wait-screen ScreenMain
key Return
wait-screen ScreenMode
key Return
wait-screen ScreenMicrophoneCount
key Return
wait-screen ScreenName
key Return
wait-screen ScreenLevel
key Return
wait-screen ScreenSong
wait 0.5
)";
}

std::string TSungGame::OneSingerToTheSong() {
  // The first Return picks the song and the second starts it, 0.3 s apart.
  return OneSingerToTheSongSelection() +
         "key Return\nwait 0.3\nkey Return\nwait-screen ScreenSing\n";
}

std::string TSungGame::AfterTheSong() {
  return "wait-screen ScreenScore\nwait 0.5\nkey Return\nwait-screen ScreenTop5\nwait 1\n"
         "screenshot\nkey Return\n";
}

int TSungGame::TopFiveRows(int number, const std::string& keepAs) const {
  const std::optional<TImage> image = KeptScreenshot(Game(), number, keepAs);
  // The probe points below are fixed pixel positions, so anything but 800 x 600 fails at once.
  if (!image || image->Width != 800 || image->Height != 600) {
    ADD_FAILURE() << keepAs << ": the screenshot is not an 800 x 600 picture ("
                  << (image ? std::to_string(image->Width) + "x" + std::to_string(image->Height)
                            : std::string("unreadable"))
                  << ")";
    return -1;
  }
  auto brightness = [&](int x, int y) {
    // Three bytes a pixel, rows top to bottom; the sum runs from 0 to 765.
    const size_t i = (size_t(y) * size_t(image->Width) + size_t(x)) * 3;
    return int(image->Pixels[i]) + image->Pixels[i + 1] + image->Pixels[i + 2];
  };
  // Each row's light round badge stands at the list's left edge (x 154 to
  // 186, its rank in the middle), 50 units below the one before, over the
  // screen's dark background.
  int rows = 0;
  for (int row = 0; row < 5; ++row) {
    // Rows are probed at y 211, 261, 311, 361 and 411, and one counts when x 160 is more than 120
    // brighter than x 140.
    const int y = 211 + 50 * row;
    if (brightness(160, y) > brightness(140, y) + 120)
      ++rows;
  }
  return rows;
}

fs::path TSungGame::ProfileFile(const std::string& name) const {
  // Each profile has its own folder named after it, holding profile.vxp.
  return Game() / "Profiles" / name / "profile.vxp";
}

} // namespace vx::test
