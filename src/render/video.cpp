/*
 * Finds a song's video among the plain files of its folder and drives playback by passing open,
 * seek, update and close to a decoder. The decoder fills the shared frame config, and a TVideoDraw
 * built on that same config uploads and draws it. Update, View, Seek and CoversCanvas do nothing
 * until Open succeeds, because each checks IsOpen. Close resets the decoder, the frame config and
 * the engine together, so a file that fails during Update leaves nothing of it on screen.
 */
#include "render/video.h"

#include "core/files.h"
#include "core/log.h"
#include "render/draw_target.h"
#include "render/texture.h"
#include "render/video_ffmpeg.h"
#include "songs/collation.h"
#include "songs/song.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace vx {

TVideo* Video = nullptr;

namespace fs = std::filesystem;

namespace {

// The plain files of a song's folder (no folders, links or hidden files),
// by name, with their names folded for matching.
struct TFolderFile {
  std::string Name, Folded;
};

// Iteration stops quietly at the first directory error, so an unreadable folder yields an empty or
// partial list rather than a failure. Checking symlink_status keeps links out. Sorting by the
// unfolded name makes the first match in FindByStem the same on every run.
std::vector<TFolderFile> PlainFiles(const fs::path& dir) {
  std::vector<TFolderFile> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statusError;
    if (it->symlink_status(statusError).type() != fs::file_type::regular)
      continue;
    std::string name = PathToUtf8(it->path().filename());
    if (name.empty() || name[0] == '.')
      continue;
    files.push_back({name, UnicodeFoldCase(name)});
  }
  std::sort(files.begin(), files.end(),
            [](const TFolderFile& a, const TFolderFile& b) { return a.Name < b.Name; });
  return files;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The first file named `stem` + an extension (exactly, or with anything
// between them when `wildcard`), trying the extensions in order.
std::optional<std::string> FindByStem(const std::vector<TFolderFile>& files,
                                      const std::string& stem, bool wildcard) {
  const std::string folded = UnicodeFoldCase(stem);
  // Extensions form the outer loop, so an .avi of any name wins over an .mp4 that sorts first. The
  // size check keeps stem and extension from sharing characters: stem "Clip.mp" with ".mp4"
  // rejects "clip.mp4", since its 8 characters are fewer than 7 + 4.
  for (const std::string& ext : TVideo::Extensions())
    for (const TFolderFile& f : files) {
      const bool match = wildcard ? f.Folded.size() >= folded.size() + ext.size() &&
                                        f.Folded.compare(0, folded.size(), folded) == 0 &&
                                        EndsWith(f.Folded, ext)
                                  : f.Folded == folded + ext;
      if (match)
        return f.Name;
    }
  return std::nullopt;
}

} // namespace

const std::vector<std::string>& TVideo::Extensions() {
  static const std::vector<std::string> extensions = {".avi", ".mpg", ".mpeg",
                                                      ".mp4", ".mkv", ".webm"};
  return extensions;
}

std::string TVideo::FindVideo(const TSong& song) {
  // An empty folder name means the current directory; this folder is also the base for the
  // relative name returned.
  const fs::path dir = Utf8ToPath(song.Header2.Dir.empty() ? "." : song.Header2.Dir);
  if (!song.Header.Video.empty()) {
    // Confined to the song's folder: a name like "../../x" finds nothing.
    const std::string found = song.ResolveFile(song.Header.Video);
    std::error_code ec;
    // A header entry that names no existing regular file falls through to the folder scan instead
    // of ending the search.
    if (!found.empty() && fs::is_regular_file(Utf8ToPath(found), ec))
      return PathToUtf8(Utf8ToPath(found).lexically_relative(dir));
  }
  const std::vector<TFolderFile> files = PlainFiles(dir);
  const std::string artistTitle = song.Header.Artist + " - " + song.Header.Title;
  const std::string base = PathToUtf8(Utf8ToPath(song.Header2.FileName).stem());
  // Exact names come before wildcards, and artist - title comes before the song file's base name.
  // The last step's empty wildcard stem matches any file with a known extension.
  const std::pair<std::string, bool> steps[] = {
      {artistTitle, false}, {base, false}, {artistTitle, true}, {base, true}, {"", true}};
  for (const auto& [stem, wildcard] : steps) {
    // An exact empty stem would look for a file named just ".avi" and the like, which PlainFiles
    // has already dropped as hidden.
    if (!wildcard && stem.empty())
      continue;
    if (auto name = FindByStem(files, stem, wildcard))
      return *name;
  }
  return {};
}

TVideo::TVideo(std::unique_ptr<TVideoDecoder> decoder, TTextureDevice* device)
    : FDecoder(decoder ? std::move(decoder) : std::make_unique<TVideoFFmpeg>()) {
  // The texture manager's device is used only when the global Texture exists; with neither, the
  // drawer gets null and never draws.
  if (!device && Texture)
    device = Texture->Device();
  // FVideoConfig is declared before FVideoDraw, so it is built before the drawer that refers to it
  // and destroyed after it.
  FVideoDraw = std::make_unique<TVideoDraw>(FVideoConfig, device);
}

TVideo::~TVideo() = default;

bool TVideo::Open(const std::string& fileName) {
  // Closing first means a failed open leaves the player closed rather than still showing the
  // previous video.
  Close();
  std::string error;
  if (!FDecoder->Open(fileName, error)) {
    Log().Error("TVideo.Open: cannot play \"" + fileName + "\": " + error);
    return false;
  }
  FFileName = fileName;
  // The engine is set only after the decoder opened, and it alone makes IsOpen true.
  FEngine = FPreferedEngine;
  Log().Info("TVideo.Open: \"" + fileName + "\"");
  return true;
}

bool TVideo::Seek(float time) { return IsOpen() && FDecoder->Seek(time); }

void TVideo::Update(float time) {
  if (!IsOpen())
    return;
  std::string error;
  // The decoder's Update returns true at the end of the file, so the last frame stays; only a real
  // failure closes the video.
  if (FDecoder->Update(time, FVideoConfig, error))
    return;
  Log().Error("TVideo.Update: \"" + FFileName + "\" stops: " + error);
  Close();
}

void TVideo::View() {
  if (!IsOpen())
    return;
  const TDrawMetrics& m = DrawMetrics();
  // The canvas's width-to-height ratio chooses the crop; a view of zero height falls back to 4:3
  // instead of dividing by zero.
  FVideoDraw->Draw(m.View.H() > 0 ? m.View.W() / m.View.H() : 4.0f / 3.0f);
}

// Ready uploads a waiting frame as a side effect, so this check already does View's upload.
bool TVideo::CoversCanvas() { return IsOpen() && FVideoDraw->Ready(); }

void TVideo::Close() {
  FDecoder->Close();
  FVideoConfig.Reset();
  FEngine = TVideoEngine::veNone;
  FFileName.clear();
}

} // namespace vx
