#pragma once
// Small helpers shared by the tests.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace vx::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return FPath; }
  std::filesystem::path operator/(std::string_view name) const { return FPath / name; }

private:
  std::filesystem::path FPath;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// The source tree and the staged game folder, from the environment CTest sets.
std::filesystem::path SourceDir();
std::filesystem::path GameDir();

// The lines of a text file's contents, without their line ends (LF or CRLF).
std::vector<std::string> Lines(const std::string& text);

// Sets (or, given std::nullopt, unsets) an environment variable for the
// object's lifetime, then restores it.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::string& value);
  ScopedEnv(const char* name, std::nullopt_t);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* FName;
  std::optional<std::string> FOld;
};

// How a child process ended: killed by `Signal`, or exited with `ExitCode`.
struct TChildEnd {
  int Signal = 0;
  int ExitCode = -1;
};

// Runs `body` in a forked child and returns how it ended (exit code: the
// result of `body`). The child never returns into the test: files it writes
// stay, its memory and expectations do not.
TChildEnd RunInChild(const std::function<int()>& body);

// For a child of RunInChild: from now on a write that takes a file past
// `bytes` raises SIGXFSZ, whose default action kills the process on the spot
// (no core file), exactly like a kill in the middle of a save.
void KillOnWritesPast(uint64_t bytes);

// Runs `body` with the current folder changed, restoring it afterwards.
class ScopedCurrentDir {
public:
  explicit ScopedCurrentDir(const std::filesystem::path& dir);
  ~ScopedCurrentDir();

private:
  std::filesystem::path FPrevious;
};

// True when VX_REQUIRE_GL is set to anything but "0" (scripts/test sets it:
// there the virtual display is always there, so a missing one is a fault).
bool GLRequired();

// A stereo 16-bit WAV file of interleaved samples (left, right, left ...).
inline std::string StereoWav(const std::vector<int16_t>& samples, uint32_t rate = 44100) {
  const auto dataBytes = uint32_t(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(char((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&out](uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
  };
  out += "RIFF";
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1); // PCM
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  out += "data";
  u32(dataBytes);
  for (int16_t v : samples)
    u16(uint16_t(v));
  return out;
}

// A 44100 Hz stereo 16-bit WAV file of a sine of `freq` Hz.
inline std::string SineWav(double seconds, double freq) {
  const uint32_t frames = uint32_t(std::lrint(seconds * 44100));
  std::vector<int16_t> samples(size_t(frames) * 2);
  for (uint32_t i = 0; i < frames; ++i)
    samples[2 * i] = samples[2 * i + 1] =
        int16_t(std::lrint(8000 * std::sin(2 * M_PI * freq * i / 44100.0)));
  return StereoWav(samples);
}

} // namespace vx::test

// For tests that need a display or an OpenGL context: fails the test with
// `reason` when VX_REQUIRE_GL is set, skips it otherwise. Returns from the
// calling function like GTEST_SKIP().
#define VX_SKIP_WITHOUT_GL(reason)                                                                 \
  do {                                                                                             \
    if (::vx::test::GLRequired())                                                                  \
      GTEST_FAIL() << "VX_REQUIRE_GL is set, but: " << (reason);                                   \
    else                                                                                           \
      GTEST_SKIP() << (reason);                                                                    \
  } while (false)
