#pragma once
// Incremental decoding of one audio file to 44100 Hz stereo 16-bit through
// FFmpeg, with a sample-exact position and seek.

#include <cstdint>
#include <memory>
#include <string>

namespace vx {

class TAudioDecoder {
public:
  static constexpr int32_t kRate = 44100;

  // Opens `path` as a plain local file. Only the local file protocol and a
  // list of audio formats are allowed, so a crafted file cannot make FFmpeg
  // open other files, playlists or the network. Null on failure, with the
  // reason in `error`.
  static std::unique_ptr<TAudioDecoder> Open(const std::string& path, std::string* error = nullptr);

  ~TAudioDecoder();
  TAudioDecoder(const TAudioDecoder&) = delete;
  TAudioDecoder& operator=(const TAudioDecoder&) = delete;

  // Up to `frames` interleaved stereo frames; fewer only at the end.
  int64_t Read(int16_t* out, int64_t frames);
  // Moves so that the next frame read is frame `frame` of the decoded
  // stream, exactly as if decoded from the start. False when the file
  // cannot be read there; the position is then at the end.
  bool SeekTo(int64_t frame);
  // Frames of the whole stream, or -1 when the file does not tell.
  int64_t Length() const { return FLength; }
  // The frame the next Read starts with.
  int64_t Position() const { return FPosition; }
  bool AtEnd() const;

  struct TState;

private:
  TAudioDecoder();
  bool DecodeMore();
  bool SeekByTimestamp(int64_t frame);
  bool SeekFromStart(int64_t frame);
  void SkipTo(int64_t frame);

  std::unique_ptr<TState> F;
  int64_t FLength = -1;
  int64_t FPosition = 0;
};

} // namespace vx
