/*
 * Loads, keeps and saves each profile's best scores per song and level, stored as "songNNNNN"
 * sections in the profile's file. Loading reads consecutive song sections from 1 until one lacks
 * artist or title, keeping only scores whose check value matches. Saving writes the songs back by
 * position through TProfile::EditProfileFile, moving a section that holds another song out of the
 * way. AddScore adds a score with a random ID, sorts and trims it to kMaxScoresPerLevel, and
 * GetTop5 merges the scores of all profiles for one song. The profile list is FProfiles when set,
 * otherwise the global Profile.
 */
#include "game/scores.h"

#include "config/inifile.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/text.h"
#include "game/check_value.h"
#include "game/profile.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vx {

TScores* Scores = nullptr;

namespace {

// One letter per level index for key names, plus room for the terminating null: the third score of
// level 2 is "scoreH3".
constexpr char kLevelLetters[kScoreLevels + 1] = "EMHDT";

uint64_t NewScoreID() {
  // The static makes sodium_init run once, on the first call.
  static const bool ready = sodium_init() >= 0;
  (void)ready; // randombytes works without it, only slower to start
  uint64_t id = 0;
  randombytes_buf(&id, sizeof id);
  return id;
}

// level is not range-checked; callers pass 0..kScoreLevels-1.
std::string ScoreKey(int32_t level, int32_t k) {
  return std::string("score") + kLevelLetters[level] + std::to_string(k);
}

std::string TimesPlayedKey(int32_t level) {
  return std::string("timesplayed") + kLevelLetters[level];
}

std::optional<std::string> TrimmedValue(const TIniFile& ini, const std::string& section,
                                        const std::string& key) {
  // Keeps an absent key (nothing) apart from a blank one (empty string).
  std::optional<std::string> value = ini.Get(section, key);
  if (value)
    return std::string(Trim(*value));
  return std::nullopt;
}

constexpr int32_t kParts = 2;

// 1 and 2 pass unchanged; 0, 3 or -1 become 0.
int32_t ValidPart(int32_t part) { return part >= 1 && part <= kParts ? part : 0; }

// The duet part a score was sung in; 0 when the key is absent (a song of
// one part, or a file from before duets) or holds anything but 1 or 2.
int32_t ReadPart(const TIniFile& ini, const std::string& section, const std::string& key) {
  std::optional<std::string> text = TrimmedValue(ini, section, key + "Part");
  if (!text)
    return 0;
  // A value that is not a number parses as 0, so "x" and "3" are both logged and read as 0.
  const int32_t part = ValidPart(ParseInt(*text).value_or(0));
  if (part == 0)
    Log().Error("TScores: " + section + " " + key + "Part is not a part of a duet: " +
                EscapeLineBreaks(*text) + ", read as a song of one part");
  return part;
}

// A stored score, or nothing when it is malformed or fails its check value.
std::optional<TProfileSongScore> ReadScore(const TIniFile& ini, const std::string& section,
                                           const std::string& key, const TProfileSong& song) {
  // Score, ID and CS must all parse, ID and CS as exactly 16 hex digits; the check value is
  // recomputed from the song's artist and title, the ID and the score, and any mismatch drops the
  // score.
  std::optional<int32_t> score = ParseInt(TrimmedValue(ini, section, key).value_or(""));
  std::optional<uint64_t> id =
      TScores::ParseHex64(TrimmedValue(ini, section, key + "ID").value_or(""));
  std::optional<uint64_t> cs =
      TScores::ParseHex64(TrimmedValue(ini, section, key + "CS").value_or(""));
  if (!score || !id || !cs || MakeCheckValue(song.Artist, song.Title, *id, *score) != *cs)
    return std::nullopt;
  return TProfileSongScore{*score, *id, *cs, ReadPart(ini, section, key)};
}

void ReadLevel(const TIniFile& ini, const std::string& section, int32_t level, TProfileSong& song) {
  std::optional<int32_t> played =
      ParseInt(TrimmedValue(ini, section, TimesPlayedKey(level)).value_or(""));
  // A negative or unreadable count becomes 0.
  song.TimesPlayed[level] = std::max(played.value_or(0), 0);
  // Keys are read from 1 until the first absent one; a present but invalid score is skipped
  // without ending the loop.
  for (int32_t k = 1; k <= TScores::kMaxScoresPerLevel; ++k) {
    std::string key = ScoreKey(level, k);
    if (!ini.ValueExists(section, key))
      break;
    if (std::optional<TProfileSongScore> score = ReadScore(ini, section, key, song))
      song.Score[level].push_back(*score);
  }
}

bool SectionHoldsSong(const TIniFile& ini, const std::string& section, const TProfileSong& song) {
  // Artist and title must exist and match; a missing creator counts as empty.
  return ini.Get(section, "artist") == song.Artist && ini.Get(section, "title") == song.Title &&
         ini.Get(section, "creator").value_or("") == song.Creator;
}

// The number of a song section ("song" + digits), or nothing.
std::optional<int64_t> SongSectionNumber(std::string_view name) {
  // "song" in any case followed by 1..12 characters parsed as a number: "Song00007" gives 7,
  // "song" alone nothing.
  if (name.size() <= 4 || name.size() > 4 + 12 || !EqualsIgnoreAsciiCase(name.substr(0, 4), "song"))
    return std::nullopt;
  return ParseInt64(name.substr(4));
}

// A number for a song section that is free and lies after every song
// section and after the `songCount` sections this save writes, or, when that
// would pass the largest number, the first free one after the `songCount`.
std::optional<int32_t> FreeSongNumber(const TIniFile& ini, size_t songCount) {
  // Starting at songCount keeps the result after the sections this save fills.
  int64_t highest = static_cast<int64_t>(songCount);
  for (const std::string& name : ini.Sections())
    if (std::optional<int64_t> number = SongSectionNumber(name); number && *number > 0)
      highest = std::max(highest, *number);
  constexpr int64_t kLast = std::numeric_limits<int32_t>::max();
  // With sections 1..3 and five songs to write, highest is 5 and the search starts at 6; only when
  // a section already uses the largest int32 does it restart at songCount + 1.
  int64_t first = highest < kLast ? highest + 1 : static_cast<int64_t>(songCount) + 1;
  // Each taken number is one section of the file, so this ends quickly.
  for (int64_t n = first; n <= kLast; ++n)
    if (!ini.HasSection(TScores::SongSectionName(static_cast<int32_t>(n))))
      return static_cast<int32_t>(n);
  return std::nullopt;
}

// A section in the way of song n belongs to another song (one that sat
// behind a gap or a broken section and was never read). It moves to a free
// number after the songs being written so that no score is written into it
// and none of its data is lost. False (logged) when there is no free number:
// the caller must then leave that section alone.
bool MoveSectionAside(TIniFile& ini, const std::string& section, size_t songCount) {
  std::optional<int32_t> number = FreeSongNumber(ini, songCount);
  if (!number) {
    Log().Error("TScores.SaveScoresForProfile: section " + section +
                " holds another song and no free section number is left, song not saved");
    return false;
  }
  std::string target = TScores::SongSectionName(*number);
  // Every key is copied before the old section is erased, so nothing of the other song is lost.
  for (const std::string& key : ini.Keys(section))
    ini.Set(target, key, ini.Get(section, key).value_or(""));
  ini.EraseSection(section);
  Log().Info("TScores.SaveScoresForProfile: section " + section + " held another song, moved to " +
             target);
  return true;
}

bool SetIfDifferent(TIniFile& ini, const std::string& section, const std::string& key,
                    const std::string& value) {
  // An absent key never equals a value, so it is written.
  if (ini.Get(section, key) == value)
    return false;
  ini.Set(section, key, value);
  return true;
}

// The part key of a score slot: written for a duet's score, and gone for a
// score of a song of one part (the slot may have held a duet's score before).
bool WritePart(TIniFile& ini, const std::string& section, const std::string& key, int32_t part) {
  const std::string partKey = key + "Part";
  if (ValidPart(part) != 0)
    return SetIfDifferent(ini, section, partKey, std::to_string(part));
  if (!ini.ValueExists(section, partKey))
    return false;
  ini.EraseKey(section, partKey);
  return true;
}

bool WriteLevel(TIniFile& ini, const std::string& section, int32_t level,
                const TProfileSong& song) {
  bool changed = false;
  // A zero count is never written and an existing key is left as it is.
  if (song.TimesPlayed[level] > 0)
    changed |= SetIfDifferent(ini, section, TimesPlayedKey(level),
                              std::to_string(song.TimesPlayed[level]));
  int32_t k = 1;
  for (const TProfileSongScore& score : song.Score[level]) {
    std::string key = ScoreKey(level, k++);
    std::string text = std::to_string(score.Score);
    std::string id = TScores::FormatHex64(score.ID);
    std::string cs = TScores::FormatHex64(score.CS);
    // The part key is handled apart so it is corrected even when score, ID and CS are unchanged.
    changed |= WritePart(ini, section, key, score.Part);
    if (ini.Get(section, key) == text && ini.Get(section, key + "ID") == id &&
        ini.Get(section, key + "CS") == cs)
      continue;
    ini.Set(section, key, text);
    ini.Set(section, key + "ID", id);
    ini.Set(section, key + "CS", cs);
    changed = true;
  }
  return changed;
}

} // namespace

char TScores::LevelLetter(int32_t level) {
  // Any level outside 0..kScoreLevels-1 gives '?'.
  return level >= 0 && level < kScoreLevels ? kLevelLetters[level] : '?';
}

std::string TScores::SongSectionName(int32_t songNum) {
  char name[32];
  // At least five digits, zero-padded: 1 gives "song00001" and 123456 gives "song123456".
  std::snprintf(name, sizeof name, "song%05d", songNum);
  return name;
}

std::string TScores::FormatHex64(uint64_t value) {
  char text[17];
  // Always 16 uppercase digits, the form ParseHex64 requires: 255 gives "00000000000000FF".
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

std::optional<uint64_t> TScores::ParseHex64(std::string_view text) {
  // Exactly 16 digits of either case, no prefix or sign; each shifts in 4 bits, so
  // "000000000000001A" gives 26.
  if (text.size() != 16)
    return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return value;
}

TProfile* TScores::Profiles() const { return FProfiles ? FProfiles : vx::Profile; }

TProfileEntry* TScores::Entry(int32_t profileNum) const {
  TProfile* profiles = Profiles();
  // Null when there is no profile list or the number is out of range, which every caller checks.
  if (!profiles || !profiles->IsValidPosition(profileNum))
    return nullptr;
  return &profiles->Profile[static_cast<size_t>(profileNum)];
}

void TScores::ClearScoresForProfile(int32_t profileNum) {
  if (TProfileEntry* entry = Entry(profileNum))
    entry->Song.clear();
}

void TScores::ClearScoresAllProfiles() {
  if (TProfile* profiles = Profiles())
    for (TProfileEntry& entry : profiles->Profile)
      entry.Song.clear();
}

bool TScores::LoadScoresForProfile(int32_t profileNum) {
  TProfileEntry* entry = Entry(profileNum);
  if (!entry)
    return false;
  std::filesystem::path file = Profiles()->ProfileFile(profileNum);
  std::string error;
  std::optional<TIniFile> ini = TProfile::LoadProfileIni(file, &error);
  if (!ini) {
    // The flag decides whether SaveScoresForProfile may write this profile.
    entry->ScoresReadable = false;
    Log().Error("TScores.LoadScoresForProfile: cannot read the scores of " +
                EscapeLineBreaks(entry->Name) + ": " + error);
    return false;
  }
  entry->ScoresReadable = true;
  // ReadSongs appends to entry.Song; ClearScoresForProfile empties it.
  ReadSongs(*ini, *entry);
  return true;
}

void TScores::ReadSongs(const TIniFile& ini, TProfileEntry& entry) {
  // Sections after the first one without artist or title are never read, which is why WriteSongs
  // moves such sections aside.
  for (int32_t n = 1; n < std::numeric_limits<int32_t>::max(); ++n) {
    std::string section = SongSectionName(n);
    std::optional<std::string> artist = ini.Get(section, "artist");
    std::optional<std::string> title = ini.Get(section, "title");
    if (!artist || !title)
      break;
    TProfileSong song;
    song.Artist = *artist;
    song.Title = *title;
    song.Creator = ini.Get(section, "creator").value_or("");
    song.Imported = ini.Get(section, "imported") == "yes";
    for (int32_t level = 0; level < kScoreLevels; ++level)
      ReadLevel(ini, section, level, song);
    entry.Song.push_back(std::move(song));
  }
}

void TScores::LoadScoresAllProfiles() {
  TProfile* profiles = Profiles();
  if (!profiles)
    return;
  // One unreadable profile does not stop the others.
  for (int32_t i = 0; i < profiles->GetProfilesCount(); ++i)
    LoadScoresForProfile(i);
}

int32_t TScores::FindSong(const TProfileEntry& entry, const std::string& artist,
                          const std::string& title, const std::string& creator) const {
  for (size_t i = 0; i < entry.Song.size(); ++i) {
    const TProfileSong& song = entry.Song[i];
    if (song.Artist == artist && song.Title == title && song.Creator == creator)
      return static_cast<int32_t>(i);
  }
  return -1;
}

bool TScores::AddScore(int32_t profileNum, const std::string& artist, const std::string& title,
                       const std::string& creator, int32_t level, int32_t score, int32_t part) {
  TProfileEntry* entry = Entry(profileNum);
  if (!entry || level < 0 || level >= kScoreLevels)
    return false;
  uint64_t id = NewScoreID();
  // The random ID and the check value let ReadScore verify the score on the next load.
  TProfileSongScore stored{score, id, MakeCheckValue(artist, title, id, score), ValidPart(part)};
  int32_t songNum = FindSong(*entry, artist, title, creator);
  // A new song starts with one play and one score, so no sort is needed.
  if (songNum < 0) {
    TProfileSong song;
    song.Artist = artist;
    song.Title = title;
    song.Creator = creator;
    song.TimesPlayed[level] = 1;
    song.Score[level].push_back(stored);
    entry->Song.push_back(std::move(song));
    return true;
  }
  TProfileSong& song = entry->Song[static_cast<size_t>(songNum)];
  song.Score[level].push_back(stored);
  // The count stops at the largest int32 instead of overflowing.
  if (song.TimesPlayed[level] < std::numeric_limits<int32_t>::max())
    ++song.TimesPlayed[level];
  // Sorted before trimming so the lowest score drops: 900, 800, 700, 600, 500 plus a new 650 keeps
  // 900, 800, 700, 650, 600.
  SortScoresForSong(profileNum, songNum);
  if (song.Score[level].size() > kMaxScoresPerLevel)
    song.Score[level].resize(kMaxScoresPerLevel);
  return true;
}

void TScores::SortScoresForSong(int32_t profileNum, int32_t songNum) {
  TProfileEntry* entry = Entry(profileNum);
  if (!entry || songNum < 0 || static_cast<size_t>(songNum) >= entry->Song.size())
    return;
  // Stable: a new score equal to an old one ranks after it.
  for (auto& scores : entry->Song[static_cast<size_t>(songNum)].Score)
    std::stable_sort(
        scores.begin(), scores.end(),
        [](const TProfileSongScore& a, const TProfileSongScore& b) { return a.Score > b.Score; });
}

bool TScores::WriteSongs(TIniFile& ini, const std::vector<TProfileSong>& songs) {
  bool changed = false;
  for (size_t i = 0; i < songs.size(); ++i) {
    const TProfileSong& song = songs[i];
    // Song i goes to section i + 1, so the file follows the order of entry.Song.
    std::string section = SongSectionName(static_cast<int32_t>(i + 1));
    // A section holding another song is moved first; when it cannot be moved this song is left out
    // of the save.
    if (ini.HasSection(section) && !SectionHoldsSong(ini, section, song)) {
      if (!MoveSectionAside(ini, section, songs.size()))
        continue;
      changed = true;
    }
    // A new section gets the song's identifying keys once.
    if (!ini.HasSection(section)) {
      ini.Set(section, "artist", song.Artist);
      ini.Set(section, "title", song.Title);
      ini.Set(section, "creator", song.Creator);
      changed = true;
    }
    // Imported is only ever set to "yes" here, never removed.
    if ((song.Imported || song.BeImported) && ini.Get(section, "imported") != "yes") {
      ini.Set(section, "imported", "yes");
      changed = true;
    }
    for (int32_t level = 0; level < kScoreLevels; ++level)
      changed |= WriteLevel(ini, section, level, song);
  }
  return changed;
}

bool TScores::SaveScoresForProfile(int32_t profileNum) {
  TProfileEntry* entry = Entry(profileNum);
  if (!entry)
    return false;
  // Saving partial scores over an unreadable file would lose the scores never read.
  if (!entry->ScoresReadable) {
    Log().Error("TScores.SaveScoresForProfile: the scores of " + EscapeLineBreaks(entry->Name) +
                " could not be read, so they are not saved over");
    return false;
  }
  const std::vector<TProfileSong>& songs = entry->Song;
  // The lambda runs inside EditProfileFile, so the reference to songs stays valid.
  return Profiles()->EditProfileFile(
      profileNum, [&](TIniFile& ini) { return WriteSongs(ini, songs); },
      "TScores.SaveScoresForProfile");
}

bool TScores::SaveScoresAll() {
  TProfile* profiles = Profiles();
  if (!profiles)
    return false;
  bool allSaved = true;
  for (int32_t i = 0; i < profiles->GetProfilesCount(); ++i)
    allSaved = SaveScoresForProfile(i) && allSaved;
  return allSaved;
}

int32_t TScores::GetTop5(const std::string& artist, const std::string& title,
                         const std::string& creator, int32_t level,
                         std::array<int32_t, kMaxScoresPerLevel>& top5P,
                         std::array<int32_t, kMaxScoresPerLevel>& top5S,
                         std::array<int32_t, kMaxScoresPerLevel>* top5Part) const {
  // Parts are collected locally and copied out only when the caller asks.
  std::array<int32_t, kMaxScoresPerLevel> parts{};
  TProfile* profiles = Profiles();
  // Returns 0 with the output arrays untouched.
  if (!profiles || level < 0 || level >= kScoreLevels)
    return 0;
  int32_t count = 0;
  for (int32_t p = 0; p < profiles->GetProfilesCount(); ++p) {
    const TProfileEntry& entry = profiles->Profile[static_cast<size_t>(p)];
    int32_t songNum = FindSong(entry, artist, title, creator);
    if (songNum < 0)
      continue;
    for (const TProfileSongScore& score : entry.Song[static_cast<size_t>(songNum)].Score[level]) {
      int32_t place = 0;
      // The >= places a score after earlier equal ones: with 900 and 800 kept, a new 800 lands at
      // place 2.
      while (place < count && top5S[place] >= score.Score)
        ++place;
      // Place 5 means lower than all five kept scores, so it is dropped.
      if (place >= kMaxScoresPerLevel)
        continue;
      // Shifting from the end pushes the old fifth score out when the list is full.
      count = std::min(count + 1, kMaxScoresPerLevel);
      for (int32_t i = count - 1; i > place; --i) {
        top5S[i] = top5S[i - 1];
        top5P[i] = top5P[i - 1];
        parts[i] = parts[i - 1];
      }
      top5S[place] = score.Score;
      // top5P holds profile positions, not names.
      top5P[place] = p;
      parts[place] = score.Part;
    }
  }
  if (top5Part)
    *top5Part = parts;
  return count;
}

} // namespace vx
