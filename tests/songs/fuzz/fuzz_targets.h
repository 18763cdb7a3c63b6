#pragma once
// Checks run on every input by the fuzz targets and by the corpus test: the
// reader must never crash, hang or produce broken text, whatever the bytes.

#include "core/text.h"
#include "songs/covers.h"
#include "songs/simfile.h"
#include "songs/song.h"
#include "songs/song_index.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace vx::fuzz {

inline void Require(bool condition) {
  if (!condition)
    std::abort();
}

inline void CheckSongReader(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bool error = false;
  TSong song;
  song.Header = TSimFile::ParseHeader(bytes, error);
  Require(IsValidUtf8(song.Header.Artist) && IsValidUtf8(song.Header.Title) &&
          IsValidUtf8(song.Header.Cover) && IsValidUtf8(song.Header.MP3));
  Require(error == (song.Header.Artist.empty() || song.Header.Title.empty()));
  Require(song.Header.Resolution >= 1);
  Require(IsValidUtf8(song.Header.PartNames[0]) && IsValidUtf8(song.Header.PartNames[1]) &&
          IsValidUtf8(song.Header.Audio) && IsValidUtf8(song.Header.Tags));
  for (bool relative : {false, true}) {
    song.Parts = TSimFile::ParseAllParts(bytes, relative);
    Require(song.Parts.size() == 1 || song.Parts.size() == 2);
    // A duet is known from the header alone, as the scan reads it.
    Require(song.Header.Duet == (song.Parts.size() == 2));
    song.RefreshExtData();
    for (const TSongPart& part : song.Parts) {
      for (const TSentence& sentence : part.Sentences)
        for (const TNote& note : sentence.Notes)
          Require(IsValidUtf8(note.Text) && note.ExtData.NoteValue >= 0);
      Require(part.ExtData.Value >= 0);
      for (int32_t beat : {part.ExtData.FirstBeat, part.ExtData.LastBeat, 0, -1}) {
        int32_t index = part.GetSentenceNumAtBeat(beat);
        Require(part.Sentences.empty() ? index == 0
                                       : (index >= 0 && index < part.GetSentencesCount()));
        part.GetNotePitchAtBeat(beat);
        part.GetBeatValueAtBeat(beat);
        part.IsRapAtBeat(beat);
        Require(std::isfinite(GetTimeFromBeat(song, beat)));
      }
    }
    Require(std::isfinite(GetMidBeat(song, 12.5)));
  }
}

inline void CheckCoversCache(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto covers = TCoversFile::Parse(bytes);
  if (!covers)
    return;
  uint64_t pixels = 0;
  for (const auto& cover : *covers) {
    Require(cover->FBits == 24 || cover->FBits == 32);
    Require(cover->FData.size() == cover->GetSize());
    pixels += cover->FData.size();
  }
  Require(pixels <= size);
  // An accepted file is written back byte for byte.
  Require(TCoversFile::Serialize(*covers) == bytes);
}

// The index the cache loads by: whole records before any damage, each of
// whose pixels can then be read, written back as the valid part of the input.
inline void CheckCoversIndex(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  auto source = MemoryCoverSource(bytes);
  TCoverIndex index = TCoversFile::Index(*source);
  Require(index.ValidBytes <= size);
  Require(index.Damaged == (index.ValidBytes < size));
  for (auto& cover : index.Covers)
    Require(TCoversFile::ReadPixels(*source, *cover) && cover->FData.size() == cover->GetSize());
  Require(TCoversFile::Serialize(index.Covers) == bytes.substr(0, index.ValidBytes));
  Require(TCoversFile::Parse(bytes).has_value() == !index.Damaged);
}

// The scan's index: a file is either rejected whole or read into entries
// whose names all lead down from the song folder, and written back byte for
// byte. The bytes are also tried with a valid checksum, so that what lies
// behind it is reached.
inline void CheckSongIndexBytes(std::string_view bytes) {
  auto index = TSongIndex::Parse(bytes);
  if (!index)
    return;
  for (const TSongIndexEntry& entry : index->Entries()) {
    Require(TSongIndex::IsSafeName(entry.Name));
    Require(entry.Header.BPM.size() <= TSongIndex::kMaxTempos);
  }
  for (const TSongIndexFolder& folder : index->Folders()) {
    Require(folder.Name.empty() || TSongIndex::IsSafeName(folder.Name));
    for (const auto* names : {&folder.Files, &folder.Folders})
      for (const std::string& name : *names)
        Require(TSongIndex::IsSafeName(name) && name.find('/') == std::string::npos);
  }
  Require(index->Serialize() == bytes);
}

inline void CheckSongIndex(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckSongIndexBytes(bytes);
  const uint64_t sum = TSongIndex::Checksum(bytes);
  for (int i = 0; i < 8; ++i)
    bytes.push_back(char((sum >> (8 * i)) & 0xFF));
  CheckSongIndexBytes(bytes);
}

} // namespace vx::fuzz
