#pragma once
// A phone's microphone, heard over the network. The phone sends its samples
// in frames of 10 to 20 ms, each with a sequence number and the time of its
// first sample on the phone's own clock; they come late, out of order, twice
// or never. TPhoneVoice places every frame on the game's clock (the offset
// between the two clocks comes from ping exchanges) and plays the voice out
// at 44100 Hz a fixed time behind the game's clock, silence where nothing
// came, so a capture buffer fed from it holds the voice where it was sung,
// late by that fixed time only, like a sound card's.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// The offset of the game's clock from a phone's, from pings: the phone
// sends its time, the game answers with its own, the phone notes when the
// answer came. The ping with the shortest round trip of the last few gives
// the offset; its error is at most half that round trip.
class TPhoneClock {
public:
  static constexpr size_t kWindow = 16;
  static constexpr double kMaxRoundTrip = 2.0; // seconds; longer pings tell nothing

  // One ping: sent at `sent` and answered at `back` on the phone's clock;
  // the game's clock read `game` in between. False (and nothing learnt) for
  // a ping that cannot be right.
  bool Add(double sent, double game, double back);
  // game time - phone time; nothing before the first ping.
  std::optional<double> Offset() const;
  // The round trip of the ping the offset comes from.
  double RoundTrip() const;

private:
  struct TPing {
    double Offset, RoundTrip;
  };
  std::deque<TPing> FPings;
};

struct TPhoneFrame {
  uint32_t Seq = 0;
  double PhoneTime = 0; // seconds on the phone's clock, of the first sample
  int32_t Rate = 0;     // samples per second
  std::vector<int16_t> Samples;
};

class TPhoneVoice {
public:
  static constexpr int32_t kRate = 44100;
  static constexpr int32_t kMinRate = 8000, kMaxRate = 96000;
  static constexpr double kMaxFrameSeconds = 0.05;
  // How far behind the game's clock the voice is played: room for the
  // network's jitter. What a phone's microphone adds is measured per phone.
  static constexpr double kPlayoutDelay = 0.12;
  // Frames further ahead of the voice played than this are refused: a phone
  // cannot fill the game's memory with frames from its future.
  static constexpr double kMaxAhead = 2.0;
  // A pull covers at most this much: after a long stall of the game the
  // voice goes on from now rather than replaying what is past.
  static constexpr double kMaxPull = 0.5;

  struct TCounts {
    int64_t Frames = 0;     // taken
    int64_t Duplicates = 0; // a frame taken already
    int64_t Late = 0;       // came after its time was played
    int64_t Refused = 0;    // malformed, or too far ahead
    int64_t Silent = 0;     // samples played as silence: nothing had come
  };

  TPhoneClock& Clock() { return FClock; }
  const TPhoneClock& Clock() const { return FClock; }

  // Takes a frame. False for a malformed one (a rate or a length out of
  // range, a time that is no number): the phone sending it misbehaves.
  bool Add(TPhoneFrame frame);
  // The voice at 44100 Hz from where the last pull ended to
  // `gameNow - kPlayoutDelay`, appended to `out`. Nothing before the clock's
  // first ping. The first pull starts the voice at its end.
  void Pull(double gameNow, std::vector<int16_t>& out);
  // The game time of the next sample Pull gives (none before the first pull).
  std::optional<double> Cursor() const;
  const TCounts& Counts() const { return FCounts; }
  // Forgets every frame and where the voice was (the phone stopped singing).
  void Reset();

private:
  // Frames by the phone time of their first sample, in microseconds.
  using TFrames = std::map<int64_t, TPhoneFrame>;
  // The voice at `phoneTime`, from the frame `hint` or one after it (moved
  // on to it); nothing when no frame holds that moment.
  std::optional<int16_t> SampleAt(double phoneTime, TFrames::const_iterator& hint) const;
  void Forget(double beforePhoneTime);

  TPhoneClock FClock;
  TFrames FFrames;
  // The next sample's game time is FOrigin + FPlayed / kRate: counted in
  // whole samples, so no rounding adds up over a song.
  std::optional<double> FOrigin;
  int64_t FPlayed = 0;
  TCounts FCounts;
};

} // namespace vx
