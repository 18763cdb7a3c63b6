#pragma once
// What the screens see of the phone companion: the queue the party fills,
// the pairing service, and how phones reach the game. The application owns
// all of it (app/companion_link.h) and publishes it here while Phones is On;
// the song selection and the phones screen read it, never start or stop it.

#include "game/song_queue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class TProfile;
class TSong;

namespace companion {
class TCompanionService;
}

struct TCompanionPanel {
  companion::TCompanionService* Service = nullptr;
  TSongQueue* Queue = nullptr;
  // The machine's address on the local network and the server's port.
  std::string Host = "127.0.0.1";
  uint16_t Port = 0;
  // Why the server is not running (as the server said it), or empty while
  // it runs.
  std::string Error;
  // Set by the phones screen ("play this one now"): the song selection
  // starts the queue's first entry when it is shown next.
  bool StartFrontWhenShown = false;
  // The queue entry being sung or played now; the application tells the
  // phones, and clears it once the song is over.
  std::optional<TQueueEntry> NowPlaying;
  // The capture device a phone sings into (its place among the game's
  // devices), while it streams its microphone.
  std::function<std::optional<int32_t>(int32_t phone)> PhoneDevice;
  // Tells a singing phone which singer it is now (from 1): its page shows
  // that singer's colour.
  std::function<void(int32_t phone, int32_t singer)> PhoneSings;

  // "https://<host>:<port>/"
  std::string Address() const;
  // The address the QR code carries, with the current one-time token.
  std::string PairingAddress() const;
};

// The published panel, null while Phones is Off.
TCompanionPanel* CompanionPanel();
void SetCompanionPanel(TCompanionPanel* panel);

// Finds the library's song of a queue entry (null when it is gone).
using TQueuedSongLookup = std::function<const TSong*(const std::string& songFile)>;

// What "Up next" shows: at most `count` lines "Singer: Artist - Title" of
// the queue's first entries; an entry whose song is not in the library shows
// its file name.
std::vector<std::string> UpNextLines(const TSongQueue& queue, size_t count,
                                     const TQueuedSongLookup& lookup);

// The song file as the queue names it (relative to the first of the song
// folders that holds it), or empty for a song outside them.
std::string QueueFileOf(const TSong& song, const std::vector<std::string>& songFolders);
// The song of the library (vx::Songs) a queue entry names, or null.
TSong* SongOfQueueFile(const std::string& songFile);
// Where the queue's front song stands in `entries` (the song list shown),
// dropping on the way the entries whose songs are not there any more; -1
// when the queue runs out.
int32_t FrontQueuedEntry(TSongQueue& queue, const std::vector<TSong*>& entries);

// The profile a queued singer sings as: the one of that name, else a new one
// made for it. -1 when the name can be no profile's (the caller keeps the
// singer's own).
int32_t ProfileForSinger(TProfile& profiles, const std::string& singer);

} // namespace vx
