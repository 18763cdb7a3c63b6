/*
 * Turns phone frames stamped on the phone's clock into a steady sample stream on the game's clock.
 * TPhoneClock keeps the last pings and takes the offset of the one with the shortest round trip.
 * TPhoneVoice stores frames keyed by their phone time in microseconds. Pull maps game time, a
 * fixed play-out delay behind now, back through that offset, interpolates the samples and fills
 * gaps with silence. Add judges each frame against the cursor that Pull has reached, and Forget
 * drops frames already played.
 */
#include "audio/phone_voice.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {
constexpr size_t kMaxFrames = 400; // 4 s of 10 ms frames

// Keys are rounded to the microsecond, so two frames whose starts round alike count as one and the
// second is a duplicate.
int64_t Micros(double seconds) { return int64_t(std::llround(seconds * 1e6)); }

double EndOf(const TPhoneFrame& frame) {
  return frame.PhoneTime + double(frame.Samples.size()) / frame.Rate;
}
} // namespace

// --- the clock ---------------------------------------------------------------

bool TPhoneClock::Add(double sent, double game, double back) {
  if (!std::isfinite(sent) || !std::isfinite(game) || !std::isfinite(back))
    return false;
  const double roundTrip = back - sent;
  if (roundTrip < 0 || roundTrip > kMaxRoundTrip)
    return false;
  // Assumes the game read its clock halfway through the trip: sent 10.0, back 10.2 and game 105.1
  // give a round trip of 0.2 and an offset of 95.0.
  FPings.push_back({game - (sent + back) / 2, roundTrip});
  // Only the last kWindow pings count, so an old fast ping ages out.
  if (FPings.size() > kWindow)
    FPings.pop_front();
  return true;
}

std::optional<double> TPhoneClock::Offset() const {
  if (FPings.empty())
    return std::nullopt;
  // The shortest round trip leaves the least room for uneven delays, so its offset is taken.
  return std::min_element(FPings.begin(), FPings.end(),
                          [](const TPing& a, const TPing& b) { return a.RoundTrip < b.RoundTrip; })
      ->Offset;
}

double TPhoneClock::RoundTrip() const {
  if (FPings.empty())
    return 0;
  return std::min_element(FPings.begin(), FPings.end(),
                          [](const TPing& a, const TPing& b) { return a.RoundTrip < b.RoundTrip; })
      ->RoundTrip;
}

// --- the voice ---------------------------------------------------------------

bool TPhoneVoice::Add(TPhoneFrame frame) {
  const bool wellFormed = frame.Rate >= kMinRate && frame.Rate <= kMaxRate &&
                          !frame.Samples.empty() &&
                          double(frame.Samples.size()) <= frame.Rate * kMaxFrameSeconds &&
                          std::isfinite(frame.PhoneTime) && std::fabs(frame.PhoneTime) < 1e9;
  if (!wellFormed) {
    ++FCounts.Refused;
    return false;
  }
  const auto offset = FClock.Offset();
  const auto cursor = Cursor();
  // Until the clock has an offset and Pull has set the cursor, no frame is judged late or too far
  // ahead.
  if (cursor && offset) {
    const double start = frame.PhoneTime + *offset;
    // A frame that ends at or before the cursor covers time already pulled; it is counted as late
    // and dropped.
    if (EndOf(frame) + *offset <= *cursor) {
      ++FCounts.Late;
      return true;
    }
    if (start > *cursor + kMaxAhead) {
      ++FCounts.Refused;
      return true;
    }
  }
  const int64_t key = Micros(frame.PhoneTime);
  if (FFrames.count(key)) {
    ++FCounts.Duplicates;
    return true;
  }
  // Without a place on the game's clock yet, the newest frames are kept.
  if (FFrames.size() >= kMaxFrames) {
    // A frame older than every kept one is refused rather than evicting a newer frame.
    if (key < FFrames.begin()->first) {
      ++FCounts.Refused;
      return true;
    }
    FFrames.erase(FFrames.begin());
  }
  FFrames.emplace(key, std::move(frame));
  ++FCounts.Frames;
  return true;
}

std::optional<int16_t> TPhoneVoice::SampleAt(double phoneTime, TFrames::const_iterator& it) const {
  // `it` carries over between calls, so one pull walks the frames only once. Frames ending before
  // phoneTime are skipped, and a frame starting after it means a gap.
  for (; it != FFrames.end(); ++it) {
    const TPhoneFrame& frame = it->second;
    if (phoneTime < frame.PhoneTime)
      return std::nullopt; // nothing came for this moment
    if (phoneTime >= EndOf(frame))
      continue;
    // Interpolates between neighbouring samples: position 12.25 gives samples[12] plus a quarter
    // of the step to samples[13], and the last sample pairs with itself.
    const double position = (phoneTime - frame.PhoneTime) * frame.Rate;
    const size_t i = std::min(size_t(position), frame.Samples.size() - 1);
    const double a = frame.Samples[i];
    const double b = i + 1 < frame.Samples.size() ? frame.Samples[i + 1] : a;
    return int16_t(std::lrint(a + (b - a) * (position - double(i))));
  }
  return std::nullopt;
}

std::optional<double> TPhoneVoice::Cursor() const {
  if (!FOrigin)
    return std::nullopt;
  return *FOrigin + double(FPlayed) / kRate;
}

void TPhoneVoice::Pull(double gameNow, std::vector<int16_t>& out) {
  const auto offset = FClock.Offset();
  if (!offset || !std::isfinite(gameNow))
    return;
  const double end = gameNow - kPlayoutDelay;
  // A cursor more than kMaxPull behind the end is moved up to kMaxPull behind it, so no pull
  // produces more than kMaxPull seconds.
  if (!FOrigin || end - *Cursor() > kMaxPull) {
    // The first pull, or a stall: the voice goes on from here.
    const bool first = !FOrigin;
    FOrigin = first ? end : end - kMaxPull;
    FPlayed = 0;
    if (first) {
      // The first pull only fixes the origin and drops frames already past; it yields no samples.
      Forget(end - *offset);
      return;
    }
  }
  // Up to the last whole sample before `end` (a hair's tolerance, so that
  // 50 ms is 2205 samples and not 2204.9999).
  const int64_t last = int64_t(std::floor((end - *FOrigin) * kRate + 1e-6));
  const int64_t count = last - FPlayed;
  if (count <= 0)
    return;
  const double phoneStart = *Cursor() - *offset;
  // upper_bound and one step back land on the frame starting at or before phoneStart, which may
  // still cover it.
  TFrames::const_iterator it = FFrames.upper_bound(Micros(phoneStart));
  if (it != FFrames.begin())
    --it;
  out.reserve(out.size() + size_t(count));
  for (int64_t k = 0; k < count; ++k) {
    const std::optional<int16_t> sample = SampleAt(phoneStart + double(k) / kRate, it);
    if (!sample)
      ++FCounts.Silent;
    out.push_back(sample.value_or(0));
  }
  FPlayed = last;
  // Forgetting up to the new cursor keeps only frames still to be played.
  Forget(*Cursor() - *offset);
}

// Drops the frames that end before `phoneTime`: their time is played.
void TPhoneVoice::Forget(double phoneTime) {
  while (!FFrames.empty() && EndOf(FFrames.begin()->second) <= phoneTime)
    FFrames.erase(FFrames.begin());
}

// The counts and the clock are left as they are; Start sets the clock right after it resets.
void TPhoneVoice::Reset() {
  FFrames.clear();
  FOrigin.reset();
  FPlayed = 0;
}

} // namespace vx
