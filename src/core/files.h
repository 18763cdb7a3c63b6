#pragma once
// File helpers: whole-file reads, atomic replacement, folder listing and
// resolving names read from game files (songs, themes, skins) inside a folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

namespace fs = std::filesystem;

// UTF-8 text of a path, and a path from UTF-8 text.
std::string PathToUtf8(const fs::path& path);
fs::path Utf8ToPath(std::string_view text);

// Whether the last component of a path may be a symbolic link.
enum class TFollowLinks { No, Yes };

// Reads a whole file. Refuses files larger than `maxBytes` (a hostile file
// must not exhaust memory) and, with TFollowLinks::No, a file that is a
// symbolic link. `error` gets a short reason on failure.
std::optional<std::string> ReadFileBytes(const fs::path& path, uint64_t maxBytes = 64u << 20,
                                         std::string* error = nullptr,
                                         TFollowLinks links = TFollowLinks::Yes);

// The permission bits a replaced file ends with.
enum class TFileModeRule {
  KeepExisting, // a regular file keeps its own permission bits; a new file gets `mode`
  Always,       // the file always gets `mode` (private files such as profiles)
};

// Replaces `path` with `data` atomically: a temporary file with a unique name
// (see IsTempFileOf) in the same folder is written, flushed to disk and
// renamed over the target, and the folder is flushed too, so a crash or a
// power cut leaves either the old or the new file, never a torn or lost one.
// A symbolic link at `path` is replaced, never written through, and never
// lends its target's mode. Only permission bits are ever set (never
// set-user-ID, set-group-ID or sticky); a new mode is subject to the umask.
bool WriteFileAtomic(const fs::path& path, std::string_view data, std::string* error = nullptr,
                     unsigned mode = 0644, TFileModeRule rule = TFileModeRule::KeepExisting);

// True for the name of a temporary file WriteFileAtomic makes (or made in
// earlier versions) while replacing `target`: "." + target + ".tmp" + up to
// six letters or digits. A kill in the middle of a save leaves one behind.
bool IsTempFileOf(std::string_view name, std::string_view target);

// Removes the temporary files of `target` left in `folder` by interrupted
// saves (files and links only, never folders). Returns how many went.
size_t RemoveStaleTempFiles(const fs::path& folder, std::string_view target);

// Folds a name for matching without regard to case: names that fold to the
// same text match. Without one, only the ASCII letters are folded.
using TNameFold = std::string (*)(std::string_view);

// Resolves a relative name read from a file against `base`, keeping it inside
// `base`: "\" counts as a separator, absolute names and ".." that would climb
// out of `base` are refused, and each component that does not exist as
// written is looked up without regard to case (`fold`, see FindIgnoringCase).
// Returns the path of an existing entry, or nothing.
std::optional<fs::path> ResolveInside(const fs::path& base, std::string_view relativeName,
                                      TNameFold fold = nullptr);

// Like ResolveInside but does not require the entry to exist: the lexical
// join of `base` and the cleaned name, or nothing when it would leave `base`.
std::optional<fs::path> JoinInside(const fs::path& base, std::string_view relativeName);

// The entry of `folder` named `name` (one component), matched exactly or else
// without regard to case: names equal after `fold`, or after folding the ASCII
// letters when `fold` is null. Nothing when there is none.
std::optional<fs::path> FindIgnoringCase(const fs::path& folder, std::string_view name,
                                         TNameFold fold = nullptr);

// True for a name that is one plain path component: not empty, no "/" or "\",
// no control characters, not "." or "..".
bool IsPlainFileName(std::string_view name);

// Folder listing, sorted by case-folded name so that runs repeat; ties are
// broken by the exact bytes.
struct TSearchEntry {
  std::string Name; // UTF-8 file name without folder
  uint64_t Size = 0;
  bool IsDirectory = false;
  bool IsHidden = false; // a leading "."
  fs::file_time_type LastWrite{};
};

enum class TListFilter {
  FilesOnly,       // excludes folders and hidden entries
  FilesAndFolders, // excludes hidden entries only
};

// Lists `folder` entries whose names match `pattern` ("*" and "?" wildcards,
// case-insensitive, "*" matches everything). Entries that vanish or cannot be
// inspected are skipped. "." and ".." are never listed.
std::vector<TSearchEntry> ListFolder(const fs::path& folder, std::string_view pattern,
                                     TListFilter filter);

// Wildcard match without regard to ASCII case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The running executable itself (its folder is the game folder).
fs::path ExecutablePath();

} // namespace vx
