/*
 * Creates directories and files open to their owner alone, and strips group and other bits from
 * existing paths. The two creators set the mode twice, at creation and again by chmod, because the
 * umask can take bits away from the first. No state is shared; failure shows only in the return
 * values and `error`.
 */
#include "engine/prefs/PrivateFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sd {

namespace fs = std::filesystem;

namespace {

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

}  // namespace

bool makePrivateDirectory(const fs::path& dir, std::string& error) {
    // The missing tail of the path, outermost first.
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        // symlink_status does not follow links, so a dangling link counts as present and ends the
        // walk; is_directory below does follow it, and reports the failure.
        if (fs::exists(fs::symlink_status(p, ec)) || p == p.root_path()) break;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create directory " + it->string() + ": " + std::strerror(errno);
            return false;
        }
        chmod(it->c_str(), 0700);  // the umask may have taken the owner's own bits
    }
    if (!fs::is_directory(dir, ec)) {
        error = "cannot create directory " + dir.string() + ": a file of that name is in the way";
        return false;
    }
    return true;
}

bool createPrivateFile(const fs::path& file) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // A file already there counts as success and keeps its mode, since O_EXCL makes open fail
    // before fchmod is reached.
    if (fd < 0) return errno == EEXIST;
    fchmod(fd, 0600);
    close(fd);
    return true;
}

std::string tightenPermissions(const fs::path& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return {};
    if (st.st_uid != geteuid() || (st.st_mode & S_ISVTX)) return {};
    if ((st.st_mode & 077) == 0) return {};
    // Only the owner's bits survive: 0644 becomes 0600.
    const mode_t tight = st.st_mode & 0700;
    if (chmod(path.c_str(), tight) != 0) return {};
    return path.string() + " " + octal(st.st_mode) + " -> " + octal(tight);
}

}  // namespace sd
