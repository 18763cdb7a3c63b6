#include "screens/browser/song_covers.h"

#include "core/files.h"
#include "core/log.h"
#include "core/text.h"
#include "render/image.h"
#include "screens/browser/cover_textures.h"
#include "songs/covers.h"
#include "songs/song.h"
#include "songs/songs.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

namespace vx {

namespace {

constexpr int32_t kStep = 10;
constexpr int32_t kSaveEvery = 1000;
// How far the decoders may run ahead of the songs being added: enough to
// keep every core busy, few enough thumbnails to cost no memory to speak of.
constexpr size_t kDecodeAhead = 32;
constexpr int32_t kMaxWorkers = 4;
constexpr int32_t kPreloadMax = 32;

void Report(const TCoverStep& step, int32_t index, int32_t count) {
  if (step && index % kStep == 0)
    step(index, count);
}

// One picture to turn into a thumbnail.
struct TThumbnailJob {
  std::string Path;
  std::optional<TImage> Thumbnail;
  std::string Error;
  bool Done = false;
};

void Decode(TThumbnailJob& job, int32_t width, int32_t height) {
  job.Thumbnail = LoadCoverThumbnail(Utf8ToPath(job.Path), width, height, &job.Error);
}

bool Store(const TThumbnailJob& job, TCovers& covers) {
  if (!job.Thumbnail) {
    Log().Error("TSongsDisplay.UpdateCoversCache: " + EscapeLineBreaks(job.Path) + ": " +
                job.Error);
    return false;
  }
  const TImage& image = *job.Thumbnail;
  return covers.AddCover(TCover::FromPixels(job.Path, uint16_t(image.Width), uint16_t(image.Height),
                                            24, image.Pixels.data(), image.Pixels.size()));
}

// Decodes the jobs in order on a few threads; the caller takes the results
// in the same order. Without threads (none wanted, or none could be
// started) the caller decodes each job itself when it asks for it.
class TThumbnailPool {
public:
  TThumbnailPool(std::vector<TThumbnailJob>& jobs, int32_t width, int32_t height, int32_t threads)
      : FJobs(jobs), FWidth(width), FHeight(height) {
    for (int32_t i = 0; i < threads && size_t(i) < jobs.size(); ++i) {
      try {
        FThreads.emplace_back([this] { Work(); });
      } catch (const std::system_error& e) {
        Log().Error(std::string("TSongsDisplay.UpdateCoversCache: no decoding thread: ") +
                    e.what());
        break;
      }
    }
  }

  ~TThumbnailPool() {
    {
      std::lock_guard lock(FMutex);
      FStop = true;
    }
    FChanged.notify_all();
    for (auto& thread : FThreads)
      thread.join();
  }

  // Job `i`, decoded; asked for in increasing order.
  TThumbnailJob& Take(size_t i) {
    if (FThreads.empty()) {
      Decode(FJobs[i], FWidth, FHeight);
      return FJobs[i];
    }
    std::unique_lock lock(FMutex);
    FTaken = i;
    FChanged.notify_all();
    FChanged.wait(lock, [&] { return FJobs[i].Done; });
    return FJobs[i];
  }

private:
  void Work() {
    std::unique_lock lock(FMutex);
    for (;;) {
      FChanged.wait(
          lock, [&] { return FStop || (FNext < FJobs.size() && FNext < FTaken + kDecodeAhead); });
      if (FStop)
        return;
      TThumbnailJob& job = FJobs[FNext++];
      lock.unlock();
      Decode(job, FWidth, FHeight);
      lock.lock();
      job.Done = true;
      FChanged.notify_all();
    }
  }

  std::vector<TThumbnailJob>& FJobs;
  const int32_t FWidth, FHeight;
  std::vector<std::thread> FThreads;
  std::mutex FMutex;
  std::condition_variable FChanged;
  size_t FNext = 0;  // the next job a worker takes
  size_t FTaken = 0; // the job the caller waits for
  bool FStop = false;
};

int32_t WorkerCount(int32_t wanted) {
  if (wanted > 0)
    return std::min(wanted, kMaxWorkers);
  const int32_t cores = int32_t(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMaxWorkers);
}

} // namespace

std::string SongCoverPath(const TSong& song) {
  if (song.Header.Cover.empty())
    return {};
  return song.ResolveFile(song.Header.Cover);
}

bool AddCoverToCache(const std::string& path, TCovers& covers) {
  if (path.empty() || covers.CoverExists(path))
    return false;
  TThumbnailJob job;
  job.Path = path;
  Decode(job, covers.FWidth, covers.FHeight);
  return Store(job, covers);
}

int32_t RefreshCoversCache(const TSongs& songs, TCovers& covers, const TCoverStep& step,
                           int32_t workers) {
  Log().Info("TSongsDisplay.UpdateCoversCache");
  const int32_t count = songs.GetCount();
  // The covers to make, in song order; a picture shared by several songs once.
  std::vector<TThumbnailJob> jobs;
  std::vector<int32_t> jobOfSong(size_t(count), -1);
  std::unordered_set<std::string> wanted; // A-Z folded, as the cache compares names
  for (int32_t k = 0; k < count; ++k) {
    const TSong& song = *songs.Songs[size_t(k)];
    // A cover cached already under the name the song gives needs no look at
    // the disk: at a warm start that is every song.
    if (IsPlainFileName(song.Header.Cover) &&
        covers.CoverExists(song.Header2.Dir + "/" + song.Header.Cover))
      continue;
    std::string path = SongCoverPath(song);
    if (path.empty() || covers.CoverExists(path) || !wanted.insert(AsciiLower(path)).second)
      continue;
    jobOfSong[size_t(k)] = int32_t(jobs.size());
    jobs.push_back({std::move(path), std::nullopt, {}, false});
  }
  TThumbnailPool pool(jobs, covers.FWidth, covers.FHeight, WorkerCount(workers));
  int32_t added = 0;
  int32_t saved = covers.GetCount();
  for (int32_t k = 0; k < count; ++k) {
    // Saved now and then, so a long first fill is not lost. Every save
    // writes the whole file, so it waits until the covers added since the
    // last one are as many as were saved then: the bytes written stay within
    // twice the final file, not the square of it.
    if (k > 0 && k % kSaveEvery == 0 && covers.Modified() &&
        covers.GetCount() - saved >= std::max(saved, kSaveEvery)) {
      covers.Save();
      saved = covers.GetCount();
    }
    Report(step, k, count);
    if (const int32_t j = jobOfSong[size_t(k)]; j >= 0) {
      TThumbnailJob& job = pool.Take(size_t(j));
      if (Store(job, covers))
        ++added;
      job.Thumbnail.reset();
    }
  }
  if (covers.Modified())
    covers.Save();
  return added;
}

int32_t PreloadCovers(const TSongs& songs, TCoverTextures& textures, const TCoverStep& step) {
  Log().Info("TSongsDisplay.PreloadCovers");
  // More than the budget would only be released again at once; and the
  // songs are in scan order, not in the browser's, so beyond a screenful
  // the time would be spent on covers the browser may not show first.
  const int32_t limit = std::min({songs.GetCount(), std::max(textures.Budget(), 0), kPreloadMax});
  int32_t made = 0;
  for (int32_t k = 0; k < songs.GetCount() && made < limit; ++k) {
    const std::string path = SongCoverPath(*songs.Songs[size_t(k)]);
    if (path.empty())
      continue;
    Report(step, made, limit);
    textures.Acquire(path);
    ++made;
  }
  return made;
}

} // namespace vx
