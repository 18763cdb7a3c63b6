/*
 * Chooses what the music stream plays for a song with stems. OpenInstrumental swaps the open music
 * for the instrumental. SetUpGuideVoice, given that result, then attaches the voice-only guide to
 * the stream or removes it. The GuideVoice setting decides whether the guide is heard, and
 * ToggleGuideVoice flips it on the global Music. Failures are logged; the song's audio file, or a
 * stream without a guide, plays on.
 */
#include "screens/sing/sing_stems.h"

#include "audio/music.h"
#include "config/options.h"
#include "core/log.h"
#include "songs/song.h"

namespace vx {

namespace {

constexpr const char* kWho = "TScreenSing.LoadSong: ";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

} // namespace

bool OpenInstrumental(TMusic& music, const TSong& song) {
  const std::string& name = song.Header.Instrumental;
  if (name.empty())
    return false;
  const std::string file = song.ResolveFile(name);
  if (file.empty()) {
    Log().Error(kWho + std::string("the instrumental ") + Quoted(name) +
                " is not in the song's folder " + Quoted(song.Header2.Dir) +
                "; the audio file plays instead");
    return false;
  }
  const TMusicBass* bass = music.Bass();
  // The same file loaded already is kept, so a song sung again does not reopen its stream.
  if (bass && bass->Loaded() && music.FileName() == file)
    return true;
  // The current music is closed before the instrumental is opened; on failure the caller is to
  // open the audio file instead.
  music.Close();
  if (!music.OpenMusic(file)) {
    Log().Error(kWho + std::string("cannot open the instrumental ") + Quoted(file) +
                "; the audio file plays instead");
    return false;
  }
  return true;
}

namespace {

// The voice file to guide with, or empty for none.
std::string WantedGuide(const TSong& song, bool instrumentalPlays) {
  const std::string& name = song.Header.Vocals;
  // Without the instrumental the audio file plays, and it holds the voice already, so no guide is
  // wanted.
  if (!instrumentalPlays || name.empty())
    return {};
  const std::string file = song.ResolveFile(name);
  if (file.empty())
    Log().Error(kWho + std::string("the vocals ") + Quoted(name) +
                " are not in the song's folder " + Quoted(song.Header2.Dir) +
                "; the song plays without its guide voice");
  // A file that is not in the folder resolves to empty, which the caller reads as no guide.
  return file;
}

} // namespace

void SetUpGuideVoice(TMusic& music, const TSong& song, bool instrumentalPlays) {
  const std::string wanted = WantedGuide(song, instrumentalPlays);
  if (wanted.empty()) {
    // Only a stream that has a guide is told to close it.
    if (!music.GuideFileName().empty())
      music.CloseGuideVoice();
    return;
  }
  // The same song again keeps its guide: it is on the music stream already.
  if (music.GuideFileName() != wanted && !music.OpenGuideVoice(wanted)) {
    Log().Error(kWho + std::string("cannot open the vocals ") + Quoted(wanted) +
                "; the song plays without its guide voice");
    return;
  }
  const bool on = GuideVoiceOn();
  music.SetGuideVoiceHeard(on);
  Log().Info(kWho + std::string("guide voice ") + Quoted(wanted) + (on ? " on" : " off"));
}

// Without settings the guide counts as on.
bool GuideVoiceOn() { return !Options || Options->Settings.GuideVoice == 1; }

void ToggleGuideVoice() {
  if (!Music || Music->GuideFileName().empty() || !Options) {
    Log().Info("TScreenSing: no guide voice to turn off or on");
    return;
  }
  int32_t& setting = Options->Settings.GuideVoice;
  // Any value other than 1 counts as off and becomes 1.
  setting = setting == 1 ? 0 : 1;
  Music->SetGuideVoiceHeard(setting == 1);
  Log().Info(std::string("TScreenSing: guide voice ") + (setting == 1 ? "on" : "off"));
}

} // namespace vx
