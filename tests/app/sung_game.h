#pragma once
// A game folder for runs in which a song is really sung: a copy of the
// staged game whose only song is a short one of our own (every note on one
// pitch, no golden notes), with profiles, a config.ini made for the run and
// a recording that the microphone hears.

#include "render/image.h"
#include "support/test_support.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

// How many times `part` stands in `text` (a log).
size_t Count(const std::string& text, const std::string& part);
// The log holds no error line.
void ExpectNoError(const std::string& log);
// The game's `number`-th screenshot (from 1) in game folder `game`, kept
// beside the tests as `keepAs`; nothing when it was not taken or cannot be
// read.
std::optional<TImage> KeptScreenshot(const std::filesystem::path& game, int number,
                                     const std::string& keepAs);

class TSungGame {
public:
  static constexpr const char* kArtist = "Vocalumen Tests";
  static constexpr const char* kTitle = "Steady Tone";
  static constexpr int32_t kRate = 44100;
  // The notes are all A (pitch 9); the voice sings the A above middle C.
  static constexpr double kToneHz = 440.0;
  static constexpr double kToneLevel = 0.25; // of full scale
  // The song: GAP 0.5 s, four notes at 60 BPM (a quarter beat is 0.25 s),
  // the last ending at 4.25 s, the song's end at 4.8 s, 5.5 s of audio.
  static constexpr double kSongSeconds = 5.5;

  TSungGame();

  // Replaces the song with another of our own: `songText` as the file
  // "song.txt" in folder `folder`, the accompaniment beside it as
  // "accompaniment.wav".
  void UseSong(const std::string& folder, const std::string& songText);

  // Creates the profiles; player n uses the n-th of them.
  void AddProfiles(const std::vector<std::string>& names);
  // config.ini for the run: low threshold, no beat click, no echo, no
  // version check, the players' profiles, plus `record` (a [Record]
  // section or nothing).
  void WriteConfig(const std::string& record);
  static std::string OneMicrophone() { return {}; }
  // Both channels of the offline sound's one device: singers 1 and 2.
  static std::string TwoMicrophonesOnOneCard();

  // Interleaved stereo frames at 44100 Hz.
  using TFrames = std::vector<int16_t>;
  // The steady tone on both channels, longer than the song.
  static TFrames SteadyVoice(double seconds = kSongSeconds + 1);
  // A steady tone of `leftHz` on the left channel and `rightHz` on the right.
  static TFrames TwoVoices(double leftHz, double rightHz, double seconds = kSongSeconds + 1);
  static TFrames Silence(double seconds = kSongSeconds + 1);
  // The accompaniment: a click at its very start, then a soft low hum.
  static TFrames Accompaniment();
  static std::string Wav(const TFrames& frames);
  // The frames of a WAV file that Wav wrote.
  static TFrames ReadWav(const std::filesystem::path& file);

  // Runs the whole game with `script` on the offline sound, the microphone
  // hearing `voice`; returns the log.
  std::string RunOffline(const std::string& script, const TFrames& voice);
  // Runs the whole game with `script` and these environment variables set.
  std::string Run(const std::string& script,
                  const std::vector<std::pair<const char*, std::string>>& environment);

  // The script's lines from the main menu through the set-up of one singer
  // on the first microphone at the level the screen offers first, to the
  // first song's sing screen.
  static std::string OneSingerToTheSong();
  // The same lines up to the song selection, its covers settled.
  static std::string OneSingerToTheSongSelection();
  // The script's lines from the sing screen's end through the score screen
  // and a screenshot of the top five to the screen after it.
  static std::string AfterTheSong();
  // How many result rows the `number`-th top five that AfterTheSong
  // photographed shows (its screenshot is kept beside the tests as
  // `keepAs`); -1 without a readable screenshot.
  int TopFiveRows(int number, const std::string& keepAs) const;

  std::filesystem::path Root() const { return FDir.path(); }
  std::filesystem::path Game() const { return FDir.path() / "game"; }
  std::filesystem::path Cwd() const { return FDir.path() / "cwd"; }
  std::filesystem::path ProfileFile(const std::string& name) const;
  int ExitCode() const { return FExitCode; }
  // The window the game opens ("800x600").
  std::string WindowSize = "800x600";
  double Seconds() const { return FSeconds; }

private:
  void AddSong();

  TempDir FDir;
  std::vector<std::string> FProfiles;
  int FExitCode = -1;
  double FSeconds = 0;
};

} // namespace vx::test
