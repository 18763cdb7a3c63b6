// The menu music: the theme's file from the skin folder, played once and
// left alone while it plays, and nothing outside the skin folder.

#include "audio/decoder.h"
#include "audio/music.h"
#include "core/log.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::AudioFixture;
using test::AudioGlobals;
using test::OfflineMusic;
using test::Silent;

// Collects the lines the game's log writes while it lives.
class LogLines {
public:
  // The observer lambda captures this, so the destructor must clear it; otherwise a log line
  // written after the test would call into a destroyed object.
  LogLines() {
    Log().SetLineObserver([this](std::string_view line) {
      // The mutex serialises the observer's appends with Has and Count, which read the same vector
      // from the test thread.
      std::lock_guard lock(FMutex);
      FLines.emplace_back(line);
    });
  }
  ~LogLines() { Log().SetLineObserver(nullptr); }
  // Matches any substring of any collected line, so a test can check one phrase without knowing
  // the rest of the message.
  bool Has(std::string_view text) {
    std::lock_guard lock(FMutex);
    return std::any_of(FLines.begin(), FLines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  }
  size_t Count() {
    std::lock_guard lock(FMutex);
    return FLines.size();
  }

private:
  std::mutex FMutex;
  std::vector<std::string> FLines;
};

// A skin folder holding "menu.flac" (the three-second sweep), with a file
// of the same kind next to it, outside the folder.
struct SkinFolder {
  // Both files are copies of the same fixture, so a refused outside.flac plays no differently from
  // menu.flac and can only be refused for where it lies; the empty sub folder lets names like
  // sub/../x resolve.
  SkinFolder() {
    fs::create_directories(Dir / "Skin" / "sub");
    fs::copy_file(AudioFixture("sweep.flac"), Dir / "Skin" / "menu.flac");
    fs::copy_file(AudioFixture("sweep.flac"), Dir / "outside.flac");
  }
  // The folder string ends in a slash and is handed to PlayMenuMusic and MenuMusicSource
  // separately from the file name.
  std::string Path() const { return (Dir / "Skin").string() + "/"; }
  std::string Menu() const { return (Dir / "Skin" / "menu.flac").string(); }
  test::TempDir Dir;
};

// Holds two interleaved samples per frame; when Open yields nothing the vector stays all zero, so
// a comparison fails instead of reading from a null decoder.
std::vector<int16_t> DecodedStart(const std::string& file, int32_t frames) {
  auto decoder = TAudioDecoder::Open(file);
  std::vector<int16_t> samples(2 * static_cast<size_t>(frames));
  if (decoder)
    decoder->Read(samples.data(), frames);
  return samples;
}

// Installs a global callback that the argument-less PlayMenuMusic asks for folder and name; the
// destructor clears it so a later test, such as WithoutASourceNothingPlays, sees no source.
class MenuMusicSource {
public:
  MenuMusicSource(std::string folder, std::string name) {
    TMusicVocalumen::SetMenuMusicSource([folder, name] { return std::pair(folder, name); });
  }
  ~MenuMusicSource() { TMusicVocalumen::SetMenuMusicSource(nullptr); }
};

TEST(MenuMusic, PlaysTheThemesFileFromTheSkinFolderOnce) {
  AudioGlobals globals;
  globals.Settings().PreviewVolume = 7;
  OfflineMusic m;
  SkinFolder skin;
  MenuMusicSource source(skin.Path(), "menu.flac");
  TMusicVocalumen menu;
  menu.PlayMenuMusic();
  EXPECT_EQ(m.Music.FileName(), skin.Menu());
  EXPECT_FALSE(m.Music.Finished());
  // At full volume, not seven times louder.
  EXPECT_EQ(m.Devices->Render(2000), DecodedStart(skin.Menu(), 2000));
  menu.PlayMenuMusic(); // already playing: goes on
  // 2000 frames at 44100 Hz is about 0.0454 s, so the second call neither reopened the file nor
  // seeked back to zero.
  EXPECT_DOUBLE_EQ(m.Music.Position(), 2000.0 / 44100);
  // Once it has ended it starts again.
  m.Devices->Render(3 * 44100);
  EXPECT_TRUE(m.Music.Finished());
  menu.PlayMenuMusic();
  EXPECT_FALSE(m.Music.Finished());
  EXPECT_EQ(m.Music.Position(), 0);
}

TEST(MenuMusic, ReplacesAnotherStream) {
  AudioGlobals globals;
  OfflineMusic m;
  SkinFolder skin;
  ASSERT_TRUE(m.Music.OpenMusic(AudioFixture("sweep.ogg")));
  m.Music.Play();
  TMusicVocalumen().PlayMenuMusic(skin.Path(), "menu.flac");
  EXPECT_EQ(m.Music.FileName(), skin.Menu());
  EXPECT_FALSE(m.Music.Finished());
}

TEST(MenuMusic, NamesThatLeaveTheSkinFolderAreRefused) {
  AudioGlobals globals;
  SkinFolder skin;
  // escape.flac is a file link to outside.flac and up is a folder link to the temporary root, so
  // up/outside.flac resolves to the same outside file.
  fs::create_symlink(skin.Dir / "outside.flac", skin.Dir / "Skin" / "escape.flac");
  fs::create_directory_symlink(skin.Dir.path(), skin.Dir / "Skin" / "up");
  struct Case {
    std::string Name, Logged;
  };
  const std::string absolute = (skin.Dir / "outside.flac").string();
  // The first four names leave the folder as written text (parent steps, a backslash form, an
  // absolute path); the last two only leave it once their links are followed.
  for (const Case& c :
       {Case{"../outside.flac", "leaves the skin folder"},
        Case{"sub/../../outside.flac", "leaves the skin folder"},
        Case{"..\\outside.flac", "leaves the skin folder"},
        Case{absolute, "leaves the skin folder"}, Case{"escape.flac", "link that leads out"},
        Case{"up/outside.flac", "link that leads out"}}) {
    SCOPED_TRACE(c.Name);
    OfflineMusic m;
    // A preview was playing: the menu does not keep it.
    ASSERT_TRUE(m.Music.OpenMusic(AudioFixture("sweep.ogg")));
    m.Music.Play();
    LogLines log;
    TMusicVocalumen().PlayMenuMusic(skin.Path(), c.Name);
    EXPECT_TRUE(log.Has(c.Logged));
    // The earlier stream's name is still reported, yet Finished and the silent render show that
    // the preview was stopped.
    EXPECT_EQ(m.Music.FileName(), AudioFixture("sweep.ogg")); // nothing else was opened
    EXPECT_TRUE(m.Music.Finished());
    EXPECT_TRUE(Silent(m.Devices->Render(2000)));
  }
}

TEST(MenuMusic, ALinkInsideTheFolderIsPlayed) {
  AudioGlobals globals;
  OfflineMusic m;
  SkinFolder skin;
  // The link target is relative, so it resolves inside Skin; the name's sub/.. step also stays
  // inside, so both the name and the link are accepted.
  fs::create_symlink("menu.flac", skin.Dir / "Skin" / "alias.flac");
  TMusicVocalumen().PlayMenuMusic(skin.Path(), "sub/../alias.flac");
  EXPECT_FALSE(m.Music.Finished());
  EXPECT_FALSE(Silent(m.Devices->Render(2000)));
}

TEST(MenuMusic, MissingOrUnnamedMusicIsLoggedAndSilent) {
  AudioGlobals globals;
  SkinFolder skin;
  // A folder named like an audio file exists, so opening it fails as "cannot play" rather than "is
  // missing".
  fs::create_directory(skin.Dir / "Skin" / "folder.ogg");
  struct Case {
    std::string Folder, Name, Logged;
  };
  for (const Case& c : {Case{skin.Path(), "gone.ogg", "is missing"},
                        Case{skin.Path(), "sub/gone.ogg", "is missing"},
                        Case{(skin.Dir / "NoSkin").string() + "/", "menu.flac", "is missing"},
                        Case{skin.Path(), "folder.ogg", "cannot play"},
                        Case{skin.Path(), "", "names no menu music"}}) {
    SCOPED_TRACE(c.Folder + c.Name);
    OfflineMusic m;
    LogLines log;
    TMusicVocalumen().PlayMenuMusic(c.Folder, c.Name);
    EXPECT_TRUE(log.Has(c.Logged));
    EXPECT_TRUE(m.Music.Finished());
    EXPECT_TRUE(Silent(m.Devices->Render(2000)));
  }
}

TEST(MenuMusic, WithoutASourceNothingPlays) {
  AudioGlobals globals;
  OfflineMusic m;
  LogLines log;
  TMusicVocalumen().PlayMenuMusic();
  EXPECT_TRUE(log.Has("nothing tells where the menu music lies"));
  EXPECT_TRUE(m.Music.Finished());
}

TEST(MenuMusic, NoMenuMusicWithTheSwitch) {
  AudioGlobals globals;
  SkinFolder skin;
  MenuMusicSource source(skin.Path(), "menu.flac");
  // With -nobgmusic both forms of PlayMenuMusic leave no stream open at all.
  OfflineMusic m({"Mic"}, {"vocalumen", "-nobgmusic"});
  LogLines log;
  TMusicVocalumen menu;
  menu.PlayMenuMusic();
  menu.PlayMenuMusic(skin.Path(), "menu.flac");
  EXPECT_TRUE(m.Music.Finished());
  EXPECT_EQ(m.Music.FileName(), "");
  EXPECT_TRUE(Silent(m.Devices->Render(2000)));
  // Unlike every refusal above, the switch suppresses the music without writing any log line.
  EXPECT_EQ(log.Count(), 0u);
}

} // namespace
} // namespace vx
