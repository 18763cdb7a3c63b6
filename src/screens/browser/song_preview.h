#pragma once
// The preview of a song in the browser: which audio file it plays and
// opening it at the song's preview start.

#include <cstdint>
#include <string>

namespace vx {

class TSong;

// The audio file a preview of `song` plays, or empty. With the fallback a
// song whose named file is missing plays the first mp3 of its folder.
std::string PreviewFile(const TSong& song, bool withFallback);

// Opens the audio of categorised list entry `entry` for the preview (not
// playing yet) at its preview start, a quarter in when it names none; false
// when there is no such file or it did not open. LoadMP3 closes what played
// before and takes the fallback, LoadMP3Preview does neither.
bool LoadMP3(int32_t entry);
bool LoadMP3Preview(int32_t entry);

// Stops the music and plays the preview of list entry `entry`; an entry
// that is no song or whose audio does not open leaves the music stopped.
void RestartPreview(int32_t entry);

} // namespace vx
