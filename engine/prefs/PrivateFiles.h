#pragma once
// Saves belong to the player alone: the data directory is kept 0700 and the files in it 0600, whatever
// the umask, so that other users of the machine cannot read (or change) the progress.
#include <filesystem>
#include <string>

namespace sd {

// Creates `dir` and any missing parents, each 0700 whatever the umask. False with `error` set.
bool makePrivateDirectory(const std::filesystem::path& dir, std::string& error);

// Creates `file` empty and 0600 when it does not exist yet (SQLite then gives its -wal and -shm the
// same mode). False when it cannot be created; the caller's own open then reports why.
bool createPrivateFile(const std::filesystem::path& file);

// Takes the group and other permissions off `path` when it has any. A directory shared on purpose
// (sticky, like /tmp) and anything owned by another user are left alone. Returns what changed, as
// "PATH 0755 -> 0700", or an empty string when nothing did.
std::string tightenPermissions(const std::filesystem::path& path);

}  // namespace sd
