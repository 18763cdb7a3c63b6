#include "audio/decoder.h"

#include "core/log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace vx {

namespace {

// Demuxers of audio formats; nothing that refers to other files or URLs
// (playlists, concat lists, HLS, image sequences).
constexpr const char* kFormatWhitelist = "mp3,ogg,wav,flac,mp4,m4a,aac,matroska,webm,aiff,w64";
// Frames decoded before the target of a seek and thrown away: the mp3
// decoder needs a few frames of history (bit reservoir, overlap) to be
// exact again.
constexpr int64_t kSeekPreroll = 8192;
// Undecodable packets in a row after which a file counts as ended.
constexpr int kMaxErrorsInARow = 500;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

} // namespace

struct TAudioDecoder::TState {
  std::string Path;
  AVFormatContext* Format = nullptr;
  AVCodecContext* Codec = nullptr;
  SwrContext* Swr = nullptr;
  AVPacket* Packet = nullptr;
  AVFrame* Frame = nullptr;
  int Stream = -1;
  AVRational TimeBase{1, 1};
  int64_t StartPts = AV_NOPTS_VALUE;
  // The converter's input, to notice a stream that changes format.
  int SwrRate = 0;
  int SwrFormat = -1;
  AVChannelLayout SwrLayout{};

  bool DemuxEnded = false;
  bool Drained = false;
  bool SyncPending = false;
  bool SyncFailed = false;
  // Decoded frames not read yet; PendingStart is the index of the first.
  std::vector<int16_t> Pending;
  size_t PendingOffset = 0; // in samples
  int64_t PendingStart = 0;
  std::vector<int16_t> Converted;

  ~TState() {
    swr_free(&Swr);
    av_channel_layout_uninit(&SwrLayout);
    av_frame_free(&Frame);
    av_packet_free(&Packet);
    avcodec_free_context(&Codec);
    avformat_close_input(&Format);
  }

  int64_t PendingFrames() const { return static_cast<int64_t>(Pending.size() - PendingOffset) / 2; }

  void DropPending(int64_t frames) {
    PendingOffset += static_cast<size_t>(frames) * 2;
    PendingStart += frames;
    if (PendingOffset == Pending.size()) {
      Pending.clear();
      PendingOffset = 0;
    }
  }

  bool ConfigureConverter(const AVFrame* frame) {
    if (Swr && frame->sample_rate == SwrRate && frame->format == SwrFormat &&
        av_channel_layout_compare(&frame->ch_layout, &SwrLayout) == 0)
      return true;
    swr_free(&Swr);
    av_channel_layout_uninit(&SwrLayout);
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
      av_channel_layout_default(&SwrLayout, std::max(frame->ch_layout.nb_channels, 1));
    else
      av_channel_layout_copy(&SwrLayout, &frame->ch_layout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&Swr, &stereo, AV_SAMPLE_FMT_S16, kRate, &SwrLayout,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                            nullptr) < 0 ||
        swr_init(Swr) < 0) {
      swr_free(&Swr);
      return false;
    }
    SwrRate = frame->sample_rate;
    SwrFormat = frame->format;
    return true;
  }

  void AppendConverted(int frames) {
    if (frames <= 0)
      return;
    if (PendingFrames() == 0) {
      Pending.clear();
      PendingOffset = 0;
    }
    Pending.insert(Pending.end(), Converted.begin(), Converted.begin() + 2 * frames);
  }

  // False when the frame cannot be used to place the stream after a seek.
  bool AppendFrame(const AVFrame* frame) {
    if (SyncPending) {
      int64_t pts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE || StartPts == AV_NOPTS_VALUE) {
        SyncFailed = true;
        return false;
      }
      PendingStart = av_rescale_q(pts - StartPts, TimeBase, AVRational{1, kRate});
      SyncPending = false;
    }
    if (!ConfigureConverter(frame))
      return false;
    int room = swr_get_out_samples(Swr, frame->nb_samples);
    if (room <= 0)
      return true;
    Converted.resize(static_cast<size_t>(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(Converted.data());
    int made = swr_convert(Swr, &out, room, const_cast<const uint8_t**>(frame->extended_data),
                           frame->nb_samples);
    AppendConverted(made);
    return true;
  }

  void FlushConverter() {
    if (!Swr)
      return;
    int room = swr_get_out_samples(Swr, 0);
    if (room <= 0)
      return;
    Converted.resize(static_cast<size_t>(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(Converted.data());
    AppendConverted(swr_convert(Swr, &out, room, nullptr, 0));
  }

  void ResetDecoding() {
    avcodec_flush_buffers(Codec);
    swr_free(&Swr);
    av_channel_layout_uninit(&SwrLayout);
    Pending.clear();
    PendingOffset = 0;
    DemuxEnded = Drained = SyncPending = SyncFailed = false;
  }
};

TAudioDecoder::TAudioDecoder() : F(std::make_unique<TState>()) {}
TAudioDecoder::~TAudioDecoder() = default;

std::unique_ptr<TAudioDecoder> TAudioDecoder::Open(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<TAudioDecoder> {
    if (error)
      *error = why;
    return nullptr;
  };
  static const bool quiet = [] {
    // Broken files are reported once in our own log, not line by line.
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
  std::unique_ptr<TAudioDecoder> decoder(new TAudioDecoder());
  TState& s = *decoder->F;
  s.Path = path;
  s.Format = avformat_alloc_context();
  if (!s.Format)
    return fail("out of memory");
  s.Format->format_whitelist = av_strdup(kFormatWhitelist);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // The "file:" prefix makes any name, even one that looks like a URL, a
  // local path.
  std::string url = "file:" + path;
  int result = avformat_open_input(&s.Format, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (result < 0) {
    s.Format = nullptr; // freed by FFmpeg on failure
    return fail(AvError(result));
  }
  if ((result = avformat_find_stream_info(s.Format, nullptr)) < 0)
    return fail(AvError(result));
  const AVCodec* codec = nullptr;
  s.Stream = av_find_best_stream(s.Format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (s.Stream < 0 || !codec)
    return fail("no audio stream");
  AVStream* stream = s.Format->streams[s.Stream];
  s.TimeBase = stream->time_base;
  s.Codec = avcodec_alloc_context3(codec);
  if (!s.Codec || avcodec_parameters_to_context(s.Codec, stream->codecpar) < 0)
    return fail("codec set-up failed");
  s.Codec->pkt_timebase = stream->time_base;
  if ((result = avcodec_open2(s.Codec, codec, nullptr)) < 0)
    return fail(AvError(result));
  for (unsigned i = 0; i < s.Format->nb_streams; ++i)
    if (static_cast<int>(i) != s.Stream)
      s.Format->streams[i]->discard = AVDISCARD_ALL;
  s.Packet = av_packet_alloc();
  s.Frame = av_frame_alloc();
  if (!s.Packet || !s.Frame)
    return fail("out of memory");

  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    decoder->FLength = av_rescale_q(stream->duration, stream->time_base, AVRational{1, kRate});
  else if (s.Format->duration != AV_NOPTS_VALUE && s.Format->duration > 0)
    decoder->FLength = av_rescale_q(s.Format->duration, AV_TIME_BASE_Q, AVRational{1, kRate});

  // The first frame tells where frame 0 lies on the file's time line, so
  // that a seek can place itself by the timestamps that follow.
  s.SyncPending = false;
  s.PendingStart = 0;
  if (!decoder->DecodeMore() && s.PendingFrames() == 0)
    return fail("no decodable audio");
  return decoder;
}

bool TAudioDecoder::DecodeMore() {
  TState& s = *F;
  int errors = 0;
  const int64_t before = s.PendingFrames();
  while (true) {
    if (s.Drained)
      return s.PendingFrames() > before;
    int result = avcodec_receive_frame(s.Codec, s.Frame);
    if (result == 0) {
      if (s.StartPts == AV_NOPTS_VALUE && s.PendingStart == 0 && s.PendingFrames() == 0 &&
          FPosition == 0)
        s.StartPts = s.Frame->pts != AV_NOPTS_VALUE ? s.Frame->pts : s.Frame->best_effort_timestamp;
      bool used = s.AppendFrame(s.Frame);
      av_frame_unref(s.Frame);
      if (!used && s.SyncFailed)
        return false;
      if (s.PendingFrames() > before)
        return true;
      continue;
    }
    if (result == AVERROR_EOF) {
      s.FlushConverter();
      s.Drained = true;
      continue;
    }
    if (result != AVERROR(EAGAIN)) {
      if (++errors > kMaxErrorsInARow) {
        Log().Error("TAudioDecoder: giving up on " + s.Path + ": " + AvError(result));
        s.Drained = true;
      }
      continue;
    }
    if (s.DemuxEnded) {
      // The end of the file was sent and the decoder still wants input:
      // nothing more can come.
      s.Drained = true;
      continue;
    }
    result = av_read_frame(s.Format, s.Packet);
    if (result < 0) {
      s.DemuxEnded = true;
      avcodec_send_packet(s.Codec, nullptr);
      continue;
    }
    if (s.Packet->stream_index == s.Stream) {
      int sent = avcodec_send_packet(s.Codec, s.Packet);
      if (sent < 0 && sent != AVERROR(EAGAIN) && ++errors > kMaxErrorsInARow) {
        Log().Error("TAudioDecoder: giving up on " + s.Path + ": " + AvError(sent));
        s.Drained = true;
      }
    }
    av_packet_unref(s.Packet);
  }
}

int64_t TAudioDecoder::Read(int16_t* out, int64_t frames) {
  TState& s = *F;
  int64_t done = 0;
  while (done < frames) {
    int64_t ready = s.PendingFrames();
    if (ready == 0) {
      if (!DecodeMore())
        break;
      continue;
    }
    int64_t take = std::min(ready, frames - done);
    std::memcpy(out + 2 * done, s.Pending.data() + s.PendingOffset,
                sizeof(int16_t) * 2 * static_cast<size_t>(take));
    s.DropPending(take);
    done += take;
  }
  FPosition += done;
  return done;
}

bool TAudioDecoder::AtEnd() const { return F->Drained && F->PendingFrames() == 0; }

void TAudioDecoder::SkipTo(int64_t frame) {
  TState& s = *F;
  while (s.PendingStart < frame) {
    int64_t ready = s.PendingFrames();
    if (ready == 0) {
      if (!DecodeMore())
        break;
      continue;
    }
    s.DropPending(std::min(ready, frame - s.PendingStart));
  }
  FPosition = s.PendingStart;
}

bool TAudioDecoder::SeekByTimestamp(int64_t frame) {
  TState& s = *F;
  if (s.StartPts == AV_NOPTS_VALUE)
    return false;
  int64_t from = std::max<int64_t>(0, frame - kSeekPreroll);
  int64_t ts = s.StartPts + av_rescale_q(from, AVRational{1, kRate}, s.TimeBase);
  if (av_seek_frame(s.Format, s.Stream, ts, AVSEEK_FLAG_BACKWARD) < 0)
    return false;
  s.ResetDecoding();
  s.SyncPending = true;
  s.PendingStart = 0;
  FPosition = -1; // keeps DecodeMore from taking this frame as the first
  if (!DecodeMore() || s.SyncPending || s.PendingStart > frame)
    return false;
  SkipTo(frame);
  return true;
}

bool TAudioDecoder::SeekFromStart(int64_t frame) {
  std::string error;
  auto fresh = Open(F->Path, &error);
  if (!fresh) {
    Log().Error("TAudioDecoder: cannot reopen " + F->Path + ": " + error);
    F->Pending.clear();
    F->PendingOffset = 0;
    F->Drained = true;
    return false;
  }
  F = std::move(fresh->F);
  FPosition = 0;
  SkipTo(frame);
  return true;
}

bool TAudioDecoder::SeekTo(int64_t frame) {
  frame = std::max<int64_t>(frame, 0);
  TState& s = *F;
  // Within what is already decoded, just move forward.
  if (frame >= s.PendingStart && frame <= s.PendingStart + s.PendingFrames() && FPosition >= 0 &&
      FPosition == s.PendingStart) {
    SkipTo(frame);
    return true;
  }
  // Near the start, decoding from the beginning is as quick and keeps the
  // encoder's start padding trimmed as on the first run.
  if (frame >= kSeekPreroll && SeekByTimestamp(frame))
    return true;
  return SeekFromStart(frame);
}

} // namespace vx
