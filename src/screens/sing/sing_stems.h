#pragma once
// A song's separate stems: its instrumental (the song without the voice)
// played as the music, and its voice alone mixed into that music as a guide
// the singer can turn off and on. A song with its voice alone but no
// instrumental plays its audio file as usual: that holds the voice already.

#include <string>

namespace vx {

class TMusic;
class TSong;

// Opens the instrumental the song names as the music (keeps it when it is
// open already). False, logged, when the song names none or the one it
// names is not in its folder or cannot be played: then its audio file is
// to be played instead.
bool OpenInstrumental(TMusic& music, const TSong& song);

// Gives the music that is open the song's voice alone as its guide when the
// instrumental plays and the song names its voice; takes away a guide it
// should not have. The guide is heard as the GuideVoice setting says. A
// voice that is not in the song's folder or cannot be played is logged;
// the music plays on without a guide.
void SetUpGuideVoice(TMusic& music, const TSong& song, bool instrumentalPlays);

// The GuideVoice setting: on (the default, also without settings) or off.
bool GuideVoiceOn();

// Turns the guide voice of the music playing off or on (the sing screen's
// V key), and the setting with it, so the next song keeps the choice. Does
// nothing while no guide plays.
void ToggleGuideVoice();

} // namespace vx
