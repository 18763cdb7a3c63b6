#include "render/video_ffmpeg.h"

#include "core/log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <limits>

namespace vx {

namespace {

// Demuxers of video files; nothing that refers to other files or URLs
// (playlists, concat lists, HLS, image sequences).
constexpr const char* kFormatWhitelist =
    "avi,mpeg,mpegts,mpegvideo,m4v,mov,mp4,matroska,webm,flv,asf,ogg";
// Streams larger than this on a side are refused: their frames alone would
// take gigabytes.
constexpr int kMaxStreamSide = 16384;
// Decoder errors in a row after which the rest of the file counts as lost.
constexpr int kMaxErrorsInARow = 200;
// A frame this close after the target still counts as due: the song clock
// and the stream's time stamps round differently.
constexpr double kDueTolerance = 1e-3;
// Seeks that landed after their target are repeated this often, each time
// further back.
constexpr int kSeekRetries = 3;
// Frames dropped at most after a seek while waiting for a key frame, for
// streams whose decoder marks none.
constexpr int kMaxFramesBeforeKey = 250;
constexpr int kMaxUntimedAfterSeek = 12;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

} // namespace

struct TVideoFFmpeg::TState {
  AVFormatContext* Format = nullptr;
  AVCodecContext* Codec = nullptr;
  AVPacket* Packet = nullptr;
  // The frame shown last, the next one decoded (not yet due), and the one
  // being received.
  AVFrame* Shown = nullptr;
  AVFrame* Ahead = nullptr;
  SwsContext* Sws = nullptr;
  std::string FileName;
  int Stream = -1;
  AVRational TimeBase{1, 25};
  int64_t StartPts = 0;
  double Duration = 1.0 / 25;
  int32_t Width = 0, Height = 0;
  float Aspect = 0;

  bool HaveAhead = false;
  double AheadTime = 0;
  double ShownTime = -1;
  bool HaveShown = false;
  bool DemuxEnded = false;
  bool Drained = false;
  // After a seek: packets before the first key frame would decode smeared.
  bool WaitKey = false;
  // After a seek: frames shown before the key frame (the leading B-frames of
  // an open group of pictures) refer to pictures never decoded; this many
  // are dropped at most while waiting for it.
  int WaitKeyFrame = 0;
  // After a seek: the guess for a picture without its own time is wrong by
  // the reordering delay, so up to this many are dropped until one with a
  // time comes.
  int WaitTimed = 0;
  // The time of the last picture decoded, negative after a seek.
  double LastTime = -1;
  int ErrorsInARow = 0;
  // The target of the last seek, to check where it landed.
  double SeekTarget = -1;
  int SeekTries = 0;

  ~TState() { Release(); }

  void Release() {
    sws_freeContext(Sws);
    Sws = nullptr;
    av_frame_free(&Shown);
    av_frame_free(&Ahead);
    av_packet_free(&Packet);
    avcodec_free_context(&Codec);
    avformat_close_input(&Format);
    Stream = -1;
    Width = Height = 0;
    Aspect = 0;
    HaveAhead = HaveShown = DemuxEnded = Drained = WaitKey = false;
    WaitKeyFrame = WaitTimed = 0;
    LastTime = -1;
    ShownTime = -1;
    ErrorsInARow = 0;
    SeekTarget = -1;
    SeekTries = 0;
  }

  static int64_t TimestampOf(const AVFrame* frame) {
    return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp
                                                          : frame->pts;
  }

  // A picture stored without a presentation time (program streams and AVI
  // with B-frames store none for many) follows the one before it; only the
  // first of a file takes FFmpeg's guess from the decoding time.
  double TimeOf(const AVFrame* frame) const {
    int64_t ts = frame->pts;
    if (ts == AV_NOPTS_VALUE && LastTime >= 0)
      return LastTime + Duration;
    if (ts == AV_NOPTS_VALUE)
      ts = TimestampOf(frame);
    return ts == AV_NOPTS_VALUE ? 0 : double(ts - StartPts) * av_q2d(TimeBase);
  }

  // Sends the next packet of the video stream to the decoder; false when
  // the packet budget is spent. At the end of the file the decoder is told
  // to give out what it holds.
  bool Feed(int& budget) {
    if (DemuxEnded)
      return false;
    while (budget-- > 0) {
      const int read = av_read_frame(Format, Packet);
      if (read < 0) {
        DemuxEnded = true;
        avcodec_send_packet(Codec, nullptr);
        return true;
      }
      const bool wanted =
          Packet->stream_index == Stream && (!WaitKey || (Packet->flags & AV_PKT_FLAG_KEY) != 0);
      if (!wanted) {
        av_packet_unref(Packet);
        continue;
      }
      WaitKey = false;
      const int sent = avcodec_send_packet(Codec, Packet);
      av_packet_unref(Packet);
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        if (++ErrorsInARow > kMaxErrorsInARow) {
          DemuxEnded = Drained = true;
          return false;
        }
        continue;
      }
      ErrorsInARow = 0;
      return true;
    }
    return false;
  }

  // The next decoded frame into Ahead; false at the end or when this
  // update's packet budget is spent.
  bool NextFrame(int& budget) {
    while (!Drained) {
      const int got = avcodec_receive_frame(Codec, Ahead);
      if (got == 0) {
        const bool broken =
            Ahead->decode_error_flags != 0 || (Ahead->flags & AV_FRAME_FLAG_CORRUPT) != 0;
        if (broken || (WaitKeyFrame > 0 && !Ahead->key_frame)) {
          av_frame_unref(Ahead);
          if (!broken)
            --WaitKeyFrame;
          continue;
        }
        WaitKeyFrame = 0;
        if (LastTime < 0 && Ahead->pts == AV_NOPTS_VALUE && WaitTimed > 0) {
          --WaitTimed;
          av_frame_unref(Ahead);
          continue;
        }
        AheadTime = TimeOf(Ahead);
        LastTime = AheadTime;
        HaveAhead = true;
        return true;
      }
      if (got != AVERROR(EAGAIN)) {
        Drained = true;
        return false;
      }
      if (!Feed(budget))
        return false;
    }
    return false;
  }

  // Moves the reading position to the key frame at or before `time`.
  bool SeekTo(double time) {
    time = std::max(0.0, time);
    const int64_t ts = StartPts + int64_t(std::floor(time / av_q2d(TimeBase)));
    int result = av_seek_frame(Format, Stream, ts, AVSEEK_FLAG_BACKWARD);
    if (result < 0)
      result = avformat_seek_file(Format, Stream, std::numeric_limits<int64_t>::min(), ts, ts, 0);
    if (result < 0 && time <= 0)
      result = av_seek_frame(Format, -1, 0, AVSEEK_FLAG_BYTE);
    avcodec_flush_buffers(Codec);
    av_frame_unref(Ahead);
    HaveAhead = HaveShown = false;
    ShownTime = -1;
    DemuxEnded = Drained = false;
    WaitKey = true;
    WaitKeyFrame = kMaxFramesBeforeKey;
    // At the start of the file the guess is as good as when it was opened.
    WaitTimed = time > 0 ? kMaxUntimedAfterSeek : 0;
    LastTime = -1;
    ErrorsInARow = 0;
    return result >= 0;
  }
};

TVideoFFmpeg::TVideoFFmpeg() : F(std::make_unique<TState>()) {}
TVideoFFmpeg::~TVideoFFmpeg() = default;

bool TVideoFFmpeg::IsOpen() const { return F->Codec != nullptr; }
int32_t TVideoFFmpeg::FFWidth() const { return F->Width; }
int32_t TVideoFFmpeg::FFHeight() const { return F->Height; }
float TVideoFFmpeg::FFAspect() const { return F->Aspect; }
double TVideoFFmpeg::FrameDuration() const { return F->Duration; }
double TVideoFFmpeg::FrameTime() const { return F->HaveShown ? F->ShownTime : -1; }

void TVideoFFmpeg::Close() { F->Release(); }

bool TVideoFFmpeg::Open(const std::string& fileName, std::string& error) {
  Close();
  static const bool quiet = [] {
    // A broken file is reported once in our own log, not line by line.
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
  TState& s = *F;
  auto fail = [&](const std::string& why) {
    error = why;
    s.Release();
    return false;
  };
  s.FileName = fileName;
  s.Format = avformat_alloc_context();
  s.Packet = av_packet_alloc();
  s.Shown = av_frame_alloc();
  s.Ahead = av_frame_alloc();
  if (!s.Format || !s.Packet || !s.Shown || !s.Ahead)
    return fail("out of memory");
  s.Format->format_whitelist = av_strdup(kFormatWhitelist);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // The "file:" prefix makes any name, even one that looks like a URL, a
  // local path.
  const std::string url = "file:" + fileName;
  int result = avformat_open_input(&s.Format, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (result < 0) {
    s.Format = nullptr; // freed by FFmpeg on failure
    return fail("Couldn't open file. Error #" + std::to_string(result) + ": " + AvError(result));
  }
  if (avformat_find_stream_info(s.Format, nullptr) < 0)
    return fail("Couldn't find stream information");
  const AVCodec* codec = nullptr;
  s.Stream = av_find_best_stream(s.Format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (s.Stream == AVERROR_DECODER_NOT_FOUND)
    return fail("Unsupported codec!");
  if (s.Stream < 0)
    return fail("Couldn't find a video stream");
  const AVStream* stream = s.Format->streams[s.Stream];
  const AVCodecParameters* par = stream->codecpar;
  if (par->width <= 0 || par->height <= 0 || par->width > kMaxStreamSide ||
      par->height > kMaxStreamSide)
    return fail("Couldn't open a video stream: a picture of " + std::to_string(par->width) + " x " +
                std::to_string(par->height) + " pixels");
  s.Codec = avcodec_alloc_context3(codec);
  if (!s.Codec || avcodec_parameters_to_context(s.Codec, par) < 0)
    return fail("Couldn't open a video stream");
  s.Codec->max_pixels = int64_t(kMaxStreamSide) * 4096;
  s.Codec->thread_count = 0;
  // Frames the decoder knows to be broken are dropped, not shown smeared.
  s.Codec->flags &= ~AV_CODEC_FLAG_OUTPUT_CORRUPT;
  if (avcodec_open2(s.Codec, codec, nullptr) < 0)
    return fail("Unsupported codec!");

  s.TimeBase = stream->time_base.num > 0 && stream->time_base.den > 0 ? stream->time_base
                                                                      : AVRational{1, 25};
  s.StartPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  // Time 0 is the first picture: containers start their clocks anywhere
  // (a program stream late, AVI with B-frames one frame late).
  int budget = kPacketsPerUpdate;
  if (s.NextFrame(budget) && s.TimestampOf(s.Ahead) != AV_NOPTS_VALUE) {
    s.StartPts = s.TimestampOf(s.Ahead);
    s.AheadTime = s.LastTime = 0;
  }
  const AVRational rate =
      stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  s.Duration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
  if (!(s.Duration > 0 && s.Duration < 10))
    s.Duration = 1.0 / 25;
  s.Width = par->width;
  s.Height = par->height;
  const AVRational sar =
      av_guess_sample_aspect_ratio(s.Format, const_cast<AVStream*>(stream), nullptr);
  const double pixelShape = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
  s.Aspect = float(double(s.Width) * pixelShape / double(s.Height));
  return true;
}

bool TVideoFFmpeg::SeekEarlier(std::string& error) {
  TState& s = *F;
  const double target = s.SeekTarget;
  const double earlier = target - double(1 << ++s.SeekTries);
  if (s.SeekTries <= kSeekRetries && earlier > 0) {
    s.SeekTo(earlier);
    s.SeekTarget = target;
    return true;
  }
  return Reopen(error);
}

bool TVideoFFmpeg::Reopen(std::string& error) {
  const std::string fileName = F->FileName;
  if (!Open(fileName, error))
    return false;
  F->SeekTarget = -1;
  return true;
}

bool TVideoFFmpeg::Seek(double time) {
  if (!IsOpen())
    return false;
  F->SeekTarget = std::max(0.0, time);
  F->SeekTries = 0;
  return F->SeekTo(time);
}

bool TVideoFFmpeg::Update(double time, TVideoConfig& config, std::string& error) {
  if (!IsOpen() || !std::isfinite(time))
    return true;
  TState& s = *F;
  // Back by more than a frame (a rewind), or far ahead before the end: seek.
  // A little behind keeps the frame; at the end the last frame stays.
  const bool back = time < s.ShownTime - s.Duration - kDueTolerance;
  const bool farAhead = !s.Drained && time > s.ShownTime + kSeekAheadSeconds;
  if (s.HaveShown && (back || farAhead)) {
    s.SeekTarget = std::max(0.0, time);
    s.SeekTries = 0;
    s.SeekTo(time);
  }
  int budget = kPacketsPerUpdate;
  int frames = kFramesPerUpdate;
  bool due = false;
  while (s.HaveAhead || (frames-- > 0 && s.NextFrame(budget))) {
    // A seek that landed after its target goes back further and tries again.
    // Where even that fails (a program stream whose clock FFmpeg can only
    // guess), the file is opened again and decoded from its start.
    if (!s.HaveShown && !due && s.SeekTarget >= 0 && s.AheadTime > s.SeekTarget + kDueTolerance) {
      if (!SeekEarlier(error))
        return false;
      continue;
    }
    if (s.AheadTime > time + kDueTolerance)
      break;
    av_frame_unref(s.Shown);
    av_frame_move_ref(s.Shown, s.Ahead);
    s.HaveAhead = false;
    s.ShownTime = s.AheadTime;
    s.HaveShown = true;
    due = true;
  }
  // A seek that landed so late that no picture came before the end.
  if (!due && !s.HaveShown && s.Drained && s.SeekTarget > 0) {
    if (!SeekEarlier(error))
      return false;
    return Update(time, config, error);
  }
  if (due)
    s.SeekTarget = -1;
  return !due || Convert(config, error);
}

bool TVideoFFmpeg::Convert(TVideoConfig& config, std::string& error) {
  TState& s = *F;
  const AVFrame* frame = s.Shown;
  const TVideoSize out = FitVideoSize(frame->width, frame->height);
  if (out.Width <= 0 || frame->format < 0) {
    error = "No SWScale context";
    return false;
  }
  s.Sws = sws_getCachedContext(s.Sws, frame->width, frame->height,
                               static_cast<AVPixelFormat>(frame->format), out.Width, out.Height,
                               AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.Sws) {
    error = "No SWScale context";
    return false;
  }
  config.Bmp.resize(size_t(out.Width) * size_t(out.Height) * 3);
  uint8_t* planes[4] = {config.Bmp.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {out.Width * 3, 0, 0, 0};
  const int rows =
      sws_scale(s.Sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
  if (rows < 1) {
    error = "SWScale height to small: " + std::to_string(rows);
    return false;
  }
  config.Width = out.Width;
  config.Height = out.Height;
  config.Aspect =
      s.Aspect > 0 && std::isfinite(s.Aspect) ? s.Aspect : float(out.Width) / float(out.Height);
  config.TextureNeedRefresh = true;
  config.HasFrame = true;
  return true;
}

} // namespace vx
