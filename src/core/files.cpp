/*
 * Provides file helpers built on POSIX calls and std::filesystem: size-bounded whole-file reads,
 * atomic replacement through a temporary file and a rename, removal of temporaries left by
 * interrupted saves, and resolving of names taken from data files so that they stay inside a base
 * folder. WriteFileAtomic and IsTempFileOf share the temporary-name shape "." + target + ".tmp" +
 * mkostemp suffix, which RemoveStaleTempFiles relies on to find leftovers. ResolveInside and
 * JoinInside both start from CleanComponents; ResolveInside then walks each component through
 * FindIgnoringCase and checks the canonical result against the base. ListFolder filters entries
 * with MatchesPattern and sorts them.
 */
#include "core/files.h"

#include "core/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

// On POSIX this returns the native narrow string of the path, that is, the bytes of the name.
std::string PathToUtf8(const fs::path& path) { return path.string(); }

fs::path Utf8ToPath(std::string_view text) { return fs::path(std::string(text)); }

std::optional<std::string> ReadFileBytes(const fs::path& path, uint64_t maxBytes,
                                         std::string* error, TFollowLinks links) {
  // Stores the reason only when the caller passed an error string, and yields the empty result so
  // each failure is a single return.
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error)
      *error = std::move(why);
    return std::nullopt;
  };
  // O_NONBLOCK keeps a FIFO planted under a file's name from blocking the
  // open; it is refused below as not regular.
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  // O_NOFOLLOW makes open fail with ELOOP when the last component is a symbolic link, reported
  // below as "a symbolic link"; links in earlier components are still followed.
  if (links == TFollowLinks::No)
    flags |= O_NOFOLLOW;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0)
    return fail(errno == ELOOP && links == TFollowLinks::No ? "a symbolic link"
                                                            : std::strerror(errno));
  // fstat on the open descriptor checks the very file that was opened, so renaming something else
  // onto the name after open cannot change what is read.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  // Once fdopen succeeds the FILE owns the descriptor and fclose closes it; only when it fails is
  // the descriptor closed directly.
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    return fail(std::strerror(errno));
  }
  // Refuses an oversized file before any read; the loop checks again because the file may grow
  // while it is read. Example: maxBytes 100 and st_size 150 fails here without allocating.
  if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    std::fclose(file);
    return fail("file too large");
  }
  std::string data;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    data.append(buffer, got);
    // The data may exceed maxBytes by less than one 64 KiB buffer before the read stops.
    if (data.size() > maxBytes) {
      std::fclose(file);
      return fail("file too large");
    }
  }
  // fread returning 0 means end of file or an error; ferror tells them apart and must be asked
  // before fclose releases the stream.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    return fail("read error");
  return data;
}

namespace {

// Shared by WriteFileAtomic and IsTempFileOf, so the names one makes are the names the other
// recognises.
constexpr std::string_view kTempInfix = ".tmp";
constexpr size_t kTempSuffixMax = 6; // mkstemp's six characters

// The process's umask, read without changing it (umask() itself would race
// with other threads creating files).
mode_t CurrentUmask() {
  // Parses the "Umask:" line of the process status file as octal; if the file cannot be opened or
  // has no such line, 022 is assumed.
  std::FILE* status = std::fopen("/proc/self/status", "re");
  mode_t mask = 022;
  if (!status)
    return mask;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    unsigned value;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value & 0777);
      break;
    }
  }
  std::fclose(status);
  return mask;
}

// The permission bits of the replacement. Only the file's own regular-file
// bits are kept: a link's target lends nothing, and set-user-ID,
// set-group-ID and sticky are never carried over.
mode_t ReplacementMode(const fs::path& path, unsigned mode, TFileModeRule rule) {
  // lstat describes the name itself: a symbolic link is not S_ISREG there, so it falls through to
  // `mode` just as a missing file does.
  struct stat old {};
  if (rule == TFileModeRule::KeepExisting && ::lstat(path.c_str(), &old) == 0 &&
      S_ISREG(old.st_mode))
    return old.st_mode & 0777;
  // fchmod ignores the umask, so it is applied here as open() would. Example: mode 0644 with umask
  // 027 gives 0640; with KeepExisting an existing 0600 file stays 0600.
  return static_cast<mode_t>(mode) & 0777 & ~CurrentUmask();
}

// Returns true only after every byte is written: write may take fewer bytes than asked, so the
// loop advances by what it took and retries a call interrupted by EINTR.
bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t written = ::write(fd, p, left);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    p += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// Makes a rename in `folder` durable: 0, or the errno of a failed flush. A
// folder we may not open, or a file system that cannot sync folders, does
// not fail a save that is already in place.
int SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  // EINVAL and EROFS are treated as done; any other fsync errno is returned to the caller.
  int result = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
  ::close(fd);
  return result;
}

} // namespace

bool WriteFileAtomic(const fs::path& path, std::string_view data, std::string* error, unsigned mode,
                     TFileModeRule rule) {
  auto fail = [&](const std::string& why) {
    if (error)
      *error = why;
    return false;
  };
  // A bare file name has an empty parent; "." keeps the temporary in the target's folder, so the
  // later rename stays on one file system.
  fs::path folder = path.parent_path();
  if (folder.empty())
    folder = ".";
  // mkstemp picks a name nobody has: no fixed pool of names to run out of.
  std::string temp =
      (folder / ("." + path.filename().string() + std::string(kTempInfix) + "XXXXXX")).string();
  // mkostemp replaces the trailing XXXXXX inside `temp` in place, hence the writable data(), and
  // creates the file exclusively with mode 0600. Example: "songs/a.txt" gives a name like
  // "songs/.a.txt.tmpAb12Cd", which IsTempFileOf accepts for target "a.txt".
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    return fail(std::string("cannot create temporary file: ") + std::strerror(errno));
  // Until the rename the target is untouched: undo and report.
  auto abandon = [&](const char* what) {
    // The reason is built from errno before close or unlink can overwrite it.
    std::string why = std::string(what) + ": " + std::strerror(errno);
    // fd is -1 once the descriptor has been closed below, so a failed close or rename does not
    // close it a second time.
    if (fd >= 0)
      ::close(fd);
    ::unlink(temp.c_str());
    return fail(why);
  };
  // The final mode is set on the descriptor, so the file already has it when the rename exposes it
  // under the target name.
  if (::fchmod(fd, ReplacementMode(path, mode, rule)) != 0)
    return abandon("cannot set permissions");
  if (!WriteAll(fd, data))
    return abandon("write failed");
  // Flushing before the rename keeps a crash from leaving the target name on a file whose data
  // never reached the disk.
  if (::fsync(fd) != 0)
    return abandon("flush failed");
  // close can report a deferred write error, so its result is checked like the steps before it.
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0)
    return abandon("flush failed");
  // rename replaces `path` in one step; a symbolic link at `path` is itself replaced, not the file
  // it points to.
  if (std::rename(temp.c_str(), path.c_str()) != 0)
    return abandon("rename failed");
  // The new file is already in place here, so nothing is undone; only the error is reported.
  if (int failed = SyncFolder(folder))
    return fail(std::string("folder flush failed: ") + std::strerror(failed));
  return true;
}

bool IsTempFileOf(std::string_view name, std::string_view target) {
  // Example: target "a.txt" gives prefix ".a.txt.tmp"; ".a.txt.tmpAb12Cd" matches, while
  // ".a.txt.tmp" (no suffix) and ".a.txt.tmp1234567" (seven characters) do not.
  std::string prefix = "." + std::string(target) + std::string(kTempInfix);
  if (target.empty() || !StartsWith(name, prefix))
    return false;
  std::string_view suffix = name.substr(prefix.size());
  if (suffix.empty() || suffix.size() > kTempSuffixMax)
    return false;
  // ASCII letters and digits only, whatever the locale says.
  return std::all_of(suffix.begin(), suffix.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

size_t RemoveStaleTempFiles(const fs::path& folder, std::string_view target) {
  size_t removed = 0;
  std::error_code ec;
  // An error opening or advancing the iterator ends the walk quietly; the count covers only what
  // was removed before it.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsTempFileOf(it->path().filename().string(), target))
      continue;
    std::error_code entryError;
    // symlink_status looks at the entry itself, so a link to a folder is unlinked as a link while
    // a real folder is skipped.
    fs::file_status status = it->symlink_status(entryError);
    if (entryError || fs::is_directory(status))
      continue;
    // An entry that cannot be unlinked is left in place and not counted.
    if (::unlink(it->path().c_str()) == 0)
      ++removed;
  }
  return removed;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..")
    return false;
  for (char c : name) {
    // Compared as unsigned so that UTF-8 bytes (0x80 and above) pass while control bytes and DEL
    // are refused.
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
  // Works on a copy with "\" turned into "/", so names written with either separator split the
  // same way.
  std::string unified(name);
  std::replace(unified.begin(), unified.end(), '\\', '/');
  // A leading "/" or a drive letter such as "C:" marks an absolute name.
  if (unified.front() == '/' || (unified.size() > 1 && unified[1] == ':'))
    return std::nullopt;
  std::vector<std::string> parts;
  // Empty parts from doubled separators and "." are dropped, and ".." removes the last kept part.
  // Example: "a/./b\c" gives [a, b, c]; "a/../../b" fails at the second "..", which has nothing
  // left to remove.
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
  // A name that cleans to nothing, such as "a/..", is refused as well.
  if (parts.empty())
    return std::nullopt;
  return parts;
}
} // namespace

std::optional<fs::path> FindIgnoringCase(const fs::path& folder, std::string_view name,
                                         TNameFold fold) {
  std::error_code ec;
  fs::path exact = folder / std::string(name);
  // symlink_status does not follow the entry, so a link whose target is missing still counts as
  // the exact match.
  if (fs::exists(fs::symlink_status(exact, ec)))
    return exact;
  // The searched name is folded once, outside the loop; each candidate is folded as it is
  // compared.
  const std::string folded = fold ? fold(name) : std::string();
  auto matches = [&](const std::string& candidate) {
    return fold ? fold(candidate) == folded : EqualsIgnoreAsciiCase(candidate, name);
  };
  std::optional<fs::path> found;
  std::string bestName;
  // A folder that cannot be read ends the walk and yields whatever match was found before.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    // Several entries may differ only in case; pick the smallest for repeatable runs.
    if (matches(candidate) && (!found || candidate < bestName)) {
      found = it->path();
      bestName = candidate;
    }
  }
  return found;
}

// Purely lexical: nothing is looked up on disk, so case stays as written and links are not
// examined.
std::optional<fs::path> JoinInside(const fs::path& base, std::string_view relativeName) {
  auto parts = CleanComponents(relativeName);
  if (!parts)
    return std::nullopt;
  fs::path result = base;
  for (auto& part : *parts)
    result /= part;
  return result;
}

std::optional<fs::path> ResolveInside(const fs::path& base, std::string_view relativeName,
                                      TNameFold fold) {
  auto parts = CleanComponents(relativeName);
  if (!parts)
    return std::nullopt;
  fs::path current = base;
  for (auto& part : *parts) {
    // Each component is matched inside the folder found for the one before, so case differences
    // are settled at every level. Example: "Songs/ABC.txt" can resolve to base/songs/abc.txt.
    auto next = FindIgnoringCase(current, part, fold);
    if (!next)
      return std::nullopt;
    current = *next;
  }
  // A symbolic link inside the folder must not lead outside it.
  std::error_code ec;
  // weakly_canonical resolves links, "." and ".." along the existing part of each path, so both
  // sides are compared in the same form.
  fs::path realBase = fs::weakly_canonical(base, ec);
  fs::path realTarget = fs::weakly_canonical(current, ec);
  if (ec)
    return std::nullopt;
  // Comparing element by element keeps "/g/songsX" from passing as inside "/g/songs", which a
  // plain string prefix test would allow.
  auto [baseEnd, targetIt] =
      std::mismatch(realBase.begin(), realBase.end(), realTarget.begin(), realTarget.end());
  // The base is accepted when all its elements match, or when only a trailing empty element is
  // left over, which a base ending in "/" has. Example: base "/g/songs/" and target "/g/songs/a"
  // differ only at that empty element and pass.
  if (baseEnd != realBase.end() && !(baseEnd->empty() && std::next(baseEnd) == realBase.end()))
    return std::nullopt;
  return current;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Iterative wildcard match with one back-tracking point for the last "*".
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  // Example: "abbc" against "a*c": "a" matches, "*" records starP 1 and starN 1, "c" fails on "b"
  // twice and each time the star takes one more character (n 2, then 3), then "c" matches and the
  // pattern is used up, so the result is true.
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
  // Trailing stars match an empty rest; an empty pattern matches only an empty name.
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
    // An entry whose type cannot be read is skipped.
    entry.IsDirectory = it->is_directory(entryError);
    if (entryError)
      continue;
    // Hidden entries are dropped under either filter; TListFilter only decides about folders.
    if (entry.IsHidden)
      continue;
    if (entry.IsDirectory && filter == TListFilter::FilesOnly)
      continue;
    // Folders keep Size 0; for a file, a size that cannot be read drops the entry.
    if (!entry.IsDirectory) {
      entry.Size = it->file_size(entryError);
      if (entryError)
        continue;
    }
    entry.LastWrite = it->last_write_time(entryError);
    entries.push_back(std::move(entry));
  }
  // Ordered by ASCII-folded name, with exact byte order for names that fold alike. Example: "b",
  // "B", "a" become "a", "B", "b".
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TSearchEntry& a, const TSearchEntry& b) {
                     int folded = CompareIgnoreAsciiCase(a.Name, b.Name);
                     return folded != 0 ? folded < 0 : a.Name < b.Name;
                   });
  return entries;
}

fs::path ExecutablePath() {
  std::error_code ec;
  // On Linux /proc/self/exe links to the running program; if it cannot be read, the current folder
  // is returned, or an empty path if that fails too.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    return fs::current_path(ec);
  return self;
}

} // namespace vx
