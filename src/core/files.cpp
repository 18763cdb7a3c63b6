#include "core/files.h"

#include "core/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

std::string PathToUtf8(const fs::path& path) { return path.string(); }

fs::path Utf8ToPath(std::string_view text) { return fs::path(std::string(text)); }

std::optional<std::string> ReadFileBytes(const fs::path& path, uint64_t maxBytes,
                                         std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error)
      *error = std::move(why);
    return std::nullopt;
  };
  // O_NONBLOCK keeps a FIFO planted under a file's name from blocking the
  // open; it is refused below as not regular.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return fail(std::strerror(errno));
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    return fail(std::strerror(errno));
  }
  if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    std::fclose(file);
    return fail("file too large");
  }
  std::string data;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    data.append(buffer, got);
    if (data.size() > maxBytes) {
      std::fclose(file);
      return fail("file too large");
    }
  }
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    return fail("read error");
  return data;
}

bool WriteFileAtomic(const fs::path& path, std::string_view data, std::string* error,
                     unsigned mode) {
  auto fail = [&](const std::string& why) {
    if (error)
      *error = why;
    return false;
  };
  fs::path folder = path.parent_path();
  if (folder.empty())
    folder = ".";
  std::random_device seed;
  std::string tempName = "." + path.filename().string() + ".tmp" + std::to_string(seed() % 1000000);
  fs::path temp = folder / tempName;

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0)
    return fail(std::string("cannot create temporary file: ") + std::strerror(errno));
  // Keep the permissions of a file we replace (a private profile stays private).
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0)
    ::fchmod(fd, old.st_mode & 07777);

  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t written = ::write(fd, p, left);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return fail("write failed: " + why);
    }
    p += written;
    left -= static_cast<size_t>(written);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return fail("flush failed: " + why);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return fail("rename failed: " + why);
  }
  return true;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..")
    return false;
  for (char c : name) {
    auto b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || b < 0x20 || b == 0x7F)
      return false;
  }
  return true;
}

namespace {
// Splits a name from a file into clean components, or nothing when it is
// absolute or climbs above its starting folder.
std::optional<std::vector<std::string>> CleanComponents(std::string_view name) {
  if (name.empty())
    return std::nullopt;
  std::string unified(name);
  std::replace(unified.begin(), unified.end(), '\\', '/');
  if (unified.front() == '/' || (unified.size() > 1 && unified[1] == ':'))
    return std::nullopt;
  std::vector<std::string> parts;
  for (auto& part : Split(unified, '/')) {
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      if (parts.empty())
        return std::nullopt;
      parts.pop_back();
      continue;
    }
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x20)
        return std::nullopt;
    parts.push_back(part);
  }
  if (parts.empty())
    return std::nullopt;
  return parts;
}
} // namespace

std::optional<fs::path> FindIgnoringCase(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  fs::path exact = folder / std::string(name);
  if (fs::exists(fs::symlink_status(exact, ec)))
    return exact;
  std::optional<fs::path> found;
  std::string bestName;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    // Several entries may differ only in case; pick the smallest for repeatable runs.
    if (EqualsIgnoreAsciiCase(candidate, name) && (!found || candidate < bestName)) {
      found = it->path();
      bestName = candidate;
    }
  }
  return found;
}

std::optional<fs::path> JoinInside(const fs::path& base, std::string_view relativeName) {
  auto parts = CleanComponents(relativeName);
  if (!parts)
    return std::nullopt;
  fs::path result = base;
  for (auto& part : *parts)
    result /= part;
  return result;
}

std::optional<fs::path> ResolveInside(const fs::path& base, std::string_view relativeName) {
  auto parts = CleanComponents(relativeName);
  if (!parts)
    return std::nullopt;
  fs::path current = base;
  for (auto& part : *parts) {
    auto next = FindIgnoringCase(current, part);
    if (!next)
      return std::nullopt;
    current = *next;
  }
  // A symbolic link inside the folder must not lead outside it.
  std::error_code ec;
  fs::path realBase = fs::weakly_canonical(base, ec);
  fs::path realTarget = fs::weakly_canonical(current, ec);
  if (ec)
    return std::nullopt;
  auto [baseEnd, targetIt] =
      std::mismatch(realBase.begin(), realBase.end(), realTarget.begin(), realTarget.end());
  if (baseEnd != realBase.end() && !(baseEnd->empty() && std::next(baseEnd) == realBase.end()))
    return std::nullopt;
  return current;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Iterative wildcard match with one back-tracking point for the last "*".
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

std::vector<TSearchEntry> ListFolder(const fs::path& folder, std::string_view pattern,
                                     TListFilter filter) {
  std::vector<TSearchEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    TSearchEntry entry;
    entry.Name = it->path().filename().string();
    if (!MatchesPattern(entry.Name, pattern))
      continue;
    entry.IsHidden = !entry.Name.empty() && entry.Name.front() == '.';
    std::error_code entryError;
    entry.IsDirectory = it->is_directory(entryError);
    if (entryError)
      continue;
    if (entry.IsHidden)
      continue;
    if (entry.IsDirectory && filter == TListFilter::FilesOnly)
      continue;
    if (!entry.IsDirectory) {
      entry.Size = it->file_size(entryError);
      if (entryError)
        continue;
    }
    entry.LastWrite = it->last_write_time(entryError);
    entries.push_back(std::move(entry));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TSearchEntry& a, const TSearchEntry& b) {
                     int folded = CompareIgnoreAsciiCase(a.Name, b.Name);
                     return folded != 0 ? folded < 0 : a.Name < b.Name;
                   });
  return entries;
}

fs::path ExecutablePath() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    return fs::current_path(ec);
  return self;
}

} // namespace vx
