/*
 * Holds the published companion panel in a file-local pointer and supplies the helpers that map
 * between queue entries and library songs. A queue entry names its song by the path relative to a
 * song folder: QueueFileOf builds that name, SongOfQueueFile searches the library for it, and
 * FrontQueuedEntry uses that search to find the queue's front song in a shown list or drop it.
 * ProfileForSinger turns a queued singer's name into a profile number.
 */
#include "screens/phones/companion_panel.h"

#include "core/log.h"
#include "core/path.h"
#include "core/text.h"
#include "game/profile.h"
#include "net/companion/companion_service.h"
#include "songs/song.h"
#include "songs/songs.h"

#include <algorithm>

namespace vx {

namespace {
// Null until SetCompanionPanel stores a pointer; the setter takes no ownership.
TCompanionPanel* gPanel = nullptr;
} // namespace

TCompanionPanel* CompanionPanel() { return gPanel; }
void SetCompanionPanel(TCompanionPanel* panel) { gPanel = panel; }

std::string TCompanionPanel::Address() const {
  return "https://" + Host + ":" + std::to_string(Port) + "/";
}

std::string TCompanionPanel::PairingAddress() const {
  if (!Service)
    return Address();
  // Without a service no token is appended.
  return Address() + "#t=" + Service->Pairing().CurrentToken();
}

std::vector<std::string> UpNextLines(const TSongQueue& queue, size_t count,
                                     const TQueuedSongLookup& lookup) {
  std::vector<std::string> lines;
  for (const TQueueEntry& entry : queue.Entries()) {
    // Stops after count lines; a count of 0 gives none.
    if (lines.size() >= count)
      break;
    const TSong* song = lookup ? lookup(entry.SongFile) : nullptr;
    const std::string what =
        song ? song->Header.Artist + " - " + song->Header.Title : entry.SongFile;
    lines.push_back(entry.Singer + ": " + what);
  }
  return lines;
}

std::string QueueFileOf(const TSong& song, const std::vector<std::string>& songFolders) {
  // The song's full path: its directory with a trailing delimiter, then its file name.
  const std::string file = WithTrailingDelimiter(song.Header2.Dir) + song.Header2.FileName;
  for (const std::string& folder : songFolders) {
    if (folder.empty())
      continue;
    const std::string root = WithTrailingDelimiter(folder);
    // The first folder whose root prefixes the path wins: with "/" as delimiter, folder "songs"
    // and file "songs/a/b.txt" give "a/b.txt".
    if (StartsWith(file, root))
      return file.substr(root.size());
  }
  return {};
}

TSong* SongOfQueueFile(const std::string& songFile) {
  if (!Songs || !Path || songFile.empty())
    return nullptr;
  const std::vector<std::string> folders = Path->SongFolders();
  for (const auto& song : Songs->Songs)
    if (!song->Main && QueueFileOf(*song, folders) == songFile)
      return song.get();
  return nullptr;
}

int32_t FrontQueuedEntry(TSongQueue& queue, const std::vector<TSong*>& entries) {
  while (!queue.Entries().empty()) {
    // The front is read afresh on each pass, since the previous pass may have removed it.
    const TQueueEntry& front = queue.Entries().front();
    const TSong* song = SongOfQueueFile(front.SongFile);
    const auto at = song ? std::find(entries.begin(), entries.end(), song) : entries.end();
    if (at != entries.end())
      return int32_t(at - entries.begin());
    Log().Info("FrontQueuedEntry: a queued song is not in the library any more: " + front.SongFile);
    // Removed as the host, then the loop tries the new front.
    queue.Remove(front.Entry, TSongQueue::kHost);
  }
  return -1;
}

int32_t ProfileForSinger(TProfile& profiles, const std::string& singer) {
  if (const int32_t found = profiles.GetProfileNumber(singer); found >= 0)
    return found;
  // An invalid name or a failed creation yields -1.
  if (!TProfile::IsValidProfileName(singer) || !profiles.CreateProfile(singer)) {
    Log().Info("ProfileForSinger: no profile can be made for a queued singer; the singer's own "
               "profile stays");
    return -1;
  }
  // Looked up again because the number is only known after creation.
  return profiles.GetProfileNumber(singer);
}

} // namespace vx
