/*
 * Keeps the queue of songs to sing: song paths and singer names are checked before any entry
 * enters, ids come from a counter that only grows, and the whole queue and each phone have their
 * own limits. Every change bumps the revision so that watchers can see it. ToJson and FromJson
 * turn the list into a versioned JSON document and back; Save writes it atomically, and Load reads
 * a size-limited file through FromJson, which applies the same checks again, drops duplicates and
 * songs that no longer exist, and gives every entry to the host.
 */
#include "game/song_queue.h"

#include "core/files.h"
#include "core/log.h"
#include "core/text.h"

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include <algorithm>

namespace vx {

namespace {
// Counted in code points after trimming, not in bytes.
constexpr size_t kMaxSingerCodePoints = 24;
constexpr size_t kMaxSongFileBytes = 1024;
constexpr int kFormatVersion = 1;

// C0 controls, DEL and the C1 range 0x80..0x9F.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Invisible characters that steer how text around them shows: bidi overrides
// and isolates, zero-width joiners and the like. A name holding them could
// show as another guest's name or spill its direction onto the whole list.
bool IsFormatCharacter(char32_t c) { return u_charType(UChar32(c)) == U_FORMAT_CHAR; }

std::string Quoted(std::string_view text) { return "\"" + EscapeLineBreaks(text) + "\""; }
} // namespace

// Invalid UTF-8 decodes to nothing and is refused like an empty name. Example: "  Ann  " becomes
// "Ann"; a name of only spaces, or of 25 letters after trimming, is refused.
std::optional<std::string> CleanSingerName(std::string_view name) {
  // Unicode white space at the ends goes too, not only ASCII.
  const std::u32string decoded = IsValidUtf8(name) ? DecodeUtf8(name) : std::u32string();
  if (decoded.empty())
    return std::nullopt;
  auto isSpace = [](char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B) ||
           c == 0x202F || c == 0x205F || c == 0xFEFF || c == 0x1680;
  };
  size_t first = 0, last = decoded.size();
  while (first < last && isSpace(decoded[first]))
    ++first;
  while (last > first && isSpace(decoded[last - 1]))
    --last;
  std::u32string_view kept(decoded.data() + first, last - first);
  if (kept.empty() || kept.size() > kMaxSingerCodePoints)
    return std::nullopt;
  if (std::any_of(kept.begin(), kept.end(), [](char32_t c) {
        return IsControl(c) || IsFormatCharacter(c) || c == 0x2028 ||
               c == 0x2029; // line and paragraph separators
      }))
    return std::nullopt;
  return EncodeUtf8(kept);
}

// Example: "rock/song.txt" passes; "/rock/song.txt", "rock\song.txt", "rock//song.txt" and
// "rock/../song.txt" are refused. The byte test refuses C0 controls and DEL; bytes from 0x80 up
// are left to the UTF-8 check.
bool IsQueueableSongFile(std::string_view songFile) {
  if (songFile.empty() || songFile.size() > kMaxSongFileBytes || !IsValidUtf8(songFile))
    return false;
  if (songFile.front() == '/' || songFile.find('\\') != std::string_view::npos)
    return false;
  for (char c : songFile)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return false;
  for (const std::string& part : Split(songFile, '/'))
    if (part.empty() || part == "." || part == "..")
      return false;
  return true;
}

TSongQueue::TSongQueue(std::filesystem::path file) : FFile(std::move(file)) {}

// Not found returns FEntries.size(), which every caller tests for.
size_t TSongQueue::IndexOf(uint64_t entry) const {
  auto found = std::find_if(FEntries.begin(), FEntries.end(),
                            [&](const TQueueEntry& e) { return e.Entry == entry; });
  return static_cast<size_t>(found - FEntries.begin());
}

// The checks run in this order, so a bad song is reported even when the queue is full. Ids come
// from the counter and are never reused, even after removal; once it reaches 2^53 the queue
// reports full.
TQueueAddResult TSongQueue::Add(std::string songFile, std::string singer, int32_t phone) {
  if (!IsQueueableSongFile(songFile))
    return {std::nullopt, queue_error::kBadSong};
  std::optional<std::string> name = CleanSingerName(singer);
  if (!name)
    return {std::nullopt, queue_error::kBadSinger};
  if (FEntries.size() >= kMaxEntries || FNextEntry >= kMaxEntryId)
    return {std::nullopt, queue_error::kQueueFull};
  if (phone != kHost &&
      size_t(std::count_if(FEntries.begin(), FEntries.end(),
                           [&](const TQueueEntry& e) { return e.Phone == phone; })) >= kMaxPerPhone)
    return {std::nullopt, queue_error::kPhoneFull};
  const uint64_t id = FNextEntry++;
  FEntries.push_back({id, std::move(songFile), std::move(*name), phone});
  Changed();
  return {id, {}};
}

// The host may remove any entry; a phone only an entry it added.
std::string TSongQueue::Remove(uint64_t entry, int32_t byPhone) {
  const size_t index = IndexOf(entry);
  if (index == FEntries.size())
    return queue_error::kNoEntry;
  if (byPhone != kHost && FEntries[index].Phone != byPhone)
    return queue_error::kNotYours;
  FEntries.erase(FEntries.begin() + static_cast<ptrdiff_t>(index));
  Changed();
  return {};
}

bool TSongQueue::Move(uint64_t entry, size_t newIndex) {
  const size_t index = IndexOf(entry);
  if (index == FEntries.size())
    return false;
  // The entry was found, so the list is not empty and size() - 1 cannot wrap. Insertion happens
  // after erasing, so `newIndex` counts in the shortened list: moving A of [A, B, C] to 2 gives
  // [B, C, A]. A move to the same place leaves the revision unchanged.
  newIndex = std::min(newIndex, FEntries.size() - 1);
  if (newIndex == index)
    return true;
  TQueueEntry moved = std::move(FEntries[index]);
  FEntries.erase(FEntries.begin() + static_cast<ptrdiff_t>(index));
  FEntries.insert(FEntries.begin() + static_cast<ptrdiff_t>(newIndex), std::move(moved));
  Changed();
  return true;
}

std::optional<TQueueEntry> TSongQueue::TakeFront() {
  if (FEntries.empty())
    return std::nullopt;
  TQueueEntry front = std::move(FEntries.front());
  FEntries.erase(FEntries.begin());
  Changed();
  return front;
}

// The phone is not written; Load gives every entry to the host. The replace handler writes invalid
// UTF-8 as replacement characters instead of throwing.
std::string TSongQueue::ToJson() const {
  nlohmann::json entries = nlohmann::json::array();
  for (const TQueueEntry& e : FEntries)
    entries.push_back({{"entry", e.Entry}, {"song", e.SongFile}, {"singer", e.Singer}});
  nlohmann::json root = {{"version", kFormatVersion}, {"next", FNextEntry}, {"entries", entries}};
  return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool TSongQueue::Save() const { return SaveJson(FFile, ToJson()); }

// An empty path means the queue is never stored, which counts as success. Static and free of
// members, so a ToJson text taken earlier can be written from another thread.
bool TSongQueue::SaveJson(const std::filesystem::path& file, const std::string& json) {
  if (file.empty())
    return true;
  std::string error;
  if (WriteFileAtomic(file, json, &error))
    return true;
  Log().Error("TSongQueue.Save cannot write " + Quoted(PathToUtf8(file)) + ": " + error);
  return false;
}

namespace {
// An entry of the file, or nothing (and a log line) when it is not one.
std::optional<TQueueEntry> ReadEntry(const nlohmann::json& item) {
  // Needs an unsigned integer "entry" and string "song" and "singer"; ids 0 and from 2^53 up are
  // refused, and song and singer pass the same checks as in Add, with the name kept in its cleaned
  // form.
  if (!item.is_object())
    return std::nullopt;
  auto id = item.find("entry");
  auto song = item.find("song");
  auto singer = item.find("singer");
  if (id == item.end() || !id->is_number_unsigned() || song == item.end() || !song->is_string() ||
      singer == item.end() || !singer->is_string())
    return std::nullopt;
  const uint64_t entry = id->get<uint64_t>();
  if (entry == 0 || entry >= TSongQueue::kMaxEntryId)
    return std::nullopt;
  const std::string file = song->get<std::string>();
  std::optional<std::string> name = CleanSingerName(singer->get<std::string>());
  if (!IsQueueableSongFile(file) || !name)
    return std::nullopt;
  return TQueueEntry{entry, file, *name, TSongQueue::kHost};
}
} // namespace

// The list is emptied, and the revision bumped, before parsing, so even a broken text leaves an
// empty queue. Parsing without exceptions returns a discarded value instead of throwing.
void TSongQueue::FromJson(std::string_view text, const TSongExists& songExists) {
  FEntries.clear();
  Changed();
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("entries") ||
      !root["entries"].is_array()) {
    Log().Error("TSongQueue.Load not a queue file: the queue starts empty");
    return;
  }
  // A stored "next" is used only when it is an unsigned number below the id limit; otherwise
  // counting starts at 1.
  uint64_t next = 1;
  if (auto stored = root.find("next"); stored != root.end() && stored->is_number_unsigned())
    if (stored->get<uint64_t>() < kMaxEntryId)
      next = stored->get<uint64_t>();
  for (const nlohmann::json& item : root["entries"]) {
    std::optional<TQueueEntry> entry = ReadEntry(item);
    if (!entry) {
      Log().Error("TSongQueue.Load drops an entry that is not one");
      continue;
    }
    if (IndexOf(entry->Entry) != FEntries.size()) {
      Log().Error("TSongQueue.Load drops a second entry " + std::to_string(entry->Entry));
      continue;
    }
    // A dropped entry's id is not given out again either.
    next = std::max(next, entry->Entry + 1);
    if (songExists && !songExists(entry->SongFile)) {
      Log().Error("TSongQueue.Load drops " + Quoted(entry->SongFile) + ": no such song any more");
      continue;
    }
    if (FEntries.size() >= kMaxEntries) {
      Log().Error("TSongQueue.Load keeps the first " + std::to_string(kMaxEntries) + " entries");
      break;
    }
    FEntries.push_back(std::move(*entry));
  }
  // The counter never goes down. Example: a counter of 1, a file with "next" 7 and entries 3 and 9
  // leaves it at 10.
  FNextEntry = std::max(FNextEntry, next);
}

// A missing path or file gives an empty queue with no log line; an error while testing for the
// file counts as missing. The read is capped at kMaxFileBytes and passes TFollowLinks::No.
void TSongQueue::Load(const TSongExists& songExists) {
  FEntries.clear();
  Changed();
  if (FFile.empty())
    return;
  std::error_code ec;
  if (!std::filesystem::exists(FFile, ec))
    return;
  std::string error;
  std::optional<std::string> text = ReadFileBytes(FFile, kMaxFileBytes, &error, TFollowLinks::No);
  if (!text) {
    Log().Error("TSongQueue.Load cannot read " + Quoted(PathToUtf8(FFile)) + ": " + error +
                "; the queue starts empty");
    return;
  }
  FromJson(*text, songExists);
}

} // namespace vx
