#pragma once
// The best five scores per song and level of every profile, kept in the
// profile's own "profile.vxp", one section per song:
//
//   [song00001]
//   artist=...            title=...            creator=...
//   imported=yes          (only for imported scores)
//   timesplayedM=3        (per level letter E, M, H, D, T)
//   scoreM1=9000          scoreM1ID=<16 hex digits>   scoreM1CS=<16 hex digits>
//   scoreM1Part=2         (only for a duet: the part sung, 1 or 2)
//
// Songs are numbered from 1 in list order and the first missing section ends
// the list. Every score carries a random ID and a check value
// (check_value.h); a score that does not match its check value is dropped
// when the file is read. Files written before duets have no part keys: their
// scores read as scores of a song of one part, and an older game reading a
// newer file simply passes the part keys by.

#include "game/profile.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

class TIniFile;

class TScores {
public:
  static constexpr int32_t kMaxScoresPerLevel = 5;

  // `profiles` defaults to the game's profile list.
  explicit TScores(TProfile* profiles = nullptr) : FProfiles(profiles) {}
  virtual ~TScores() = default;

  void ClearScoresForProfile(int32_t profileNum);
  void ClearScoresAllProfiles();
  // Appends the songs of the profile's file to its list (callers clear it
  // first). False (logged) when the file cannot be read; the profile's
  // scores are then never saved until a later load succeeds.
  bool LoadScoresForProfile(int32_t profileNum);
  void LoadScoresAllProfiles();
  // Records one result at `level` 0..4, sung in `part` of a duet (1 or 2;
  // 0 for a song of one part); false for a level or profile outside.
  bool AddScore(int32_t profileNum, const std::string& artist, const std::string& title,
                const std::string& creator, int32_t level, int32_t score, int32_t part = 0);
  void SortScoresForSong(int32_t profileNum, int32_t songNum);
  // Writes what differs from the file, keeping everything else in it.
  bool SaveScoresForProfile(int32_t profileNum);
  bool SaveScoresAll();
  // The best results of all profiles for a song, highest first, ties in
  // profile order, and with `top5Part` the part each was sung in. Returns how
  // many (0..5).
  int32_t GetTop5(const std::string& artist, const std::string& title, const std::string& creator,
                  int32_t level, std::array<int32_t, kMaxScoresPerLevel>& top5P,
                  std::array<int32_t, kMaxScoresPerLevel>& top5S,
                  std::array<int32_t, kMaxScoresPerLevel>* top5Part = nullptr) const;

  static char LevelLetter(int32_t level);
  static std::string SongSectionName(int32_t songNum);
  // 16 upper-case hexadecimal digits, most significant first.
  static std::string FormatHex64(uint64_t value);
  // Exactly 16 hexadecimal digits in either case; anything else is nothing.
  static std::optional<uint64_t> ParseHex64(std::string_view text);

private:
  TProfile* Profiles() const;
  TProfileEntry* Entry(int32_t profileNum) const;
  int32_t FindSong(const TProfileEntry& entry, const std::string& artist, const std::string& title,
                   const std::string& creator) const;
  static void ReadSongs(const TIniFile& ini, TProfileEntry& entry);
  static bool WriteSongs(TIniFile& ini, const std::vector<TProfileSong>& songs);

  TProfile* FProfiles;
};

// The high scores: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TScores* Scores;

} // namespace vx
