/*
 * Picks the audio file that a song's preview plays and opens it on the shared music player at the
 * song's preview start. LoadMP3 and LoadMP3Preview look up the categorised list entry with EntryAt
 * and choose the file with PreviewFile, with or without the folder fallback. They hand that file
 * to OpenPreview, which opens it, seeks and sets the volume. RestartPreview stops the music first
 * and plays only when the preview opened.
 */
#include "screens/browser/song_preview.h"

#include "audio/music.h"
#include "config/options.h"
#include "core/files.h"
#include "songs/song.h"
#include "songs/songs.h"

#include <algorithm>
#include <vector>

namespace vx {

namespace {

TSong* EntryAt(int32_t index) { return CatSongs ? CatSongs->Entry(index) : nullptr; }

bool OpenPreview(const TSong& song, const std::string& file) {
  if (file.empty() || !Music || !Music->OpenMusic(file))
    return false;
  // A negative PreviewStart means the song names none. For example, a 200 second song then starts
  // its preview at 50 seconds.
  if (song.Header.PreviewStart >= 0)
    Music->MoveTo(song.Header.PreviewStart);
  else
    Music->MoveTo(Music->GetMusicLength() / 4);
  // Without options the preview volume is 7, which the division by 10 turns into 0.7.
  const int32_t volume = Options ? Options->Settings.PreviewVolume : 7;
  Music->SetMusicVolume(volume / 10.0);
  return true;
}

} // namespace

std::string PreviewFile(const TSong& song, bool withFallback) {
  // Category entries (Main) have no audio of their own, so they never get a preview file.
  if (song.Main)
    return {};
  std::string file = song.ResolveFile(song.Header.MP3);
  if (!file.empty() || !withFallback || song.Header2.Dir.empty())
    return file;
  std::vector<TSearchEntry> found =
      ListFolder(Utf8ToPath(song.Header2.Dir), "*.mp3", TListFilter::FilesOnly);
  // Sorting by name makes the fallback pick the same file on every run, whatever order the folder
  // lists its files in.
  std::sort(found.begin(), found.end(),
            [](const TSearchEntry& a, const TSearchEntry& b) { return a.Name < b.Name; });
  // Through the song's own lookup, so a link cannot lead out of its folder.
  for (const TSearchEntry& entry : found)
    if (std::string inside = song.ResolveFile(entry.Name); !inside.empty())
      return inside;
  return {};
}

bool LoadMP3(int32_t entry) {
  if (Music)
    Music->Close();
  const TSong* song = EntryAt(entry);
  return song && OpenPreview(*song, PreviewFile(*song, true));
}

bool LoadMP3Preview(int32_t entry) {
  const TSong* song = EntryAt(entry);
  return song && OpenPreview(*song, PreviewFile(*song, false));
}

void RestartPreview(int32_t entry) {
  if (!Music)
    return;
  Music->Stop();
  const TSong* song = EntryAt(entry);
  if (!song || song->Main)
    return;
  if (LoadMP3Preview(entry))
    Music->Play();
}

} // namespace vx
