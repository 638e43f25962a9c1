#include "engine/prefs/DataDirLock.h"

#include "engine/prefs/PrivateFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sd {

DataDirLock::DataDirLock(const std::filesystem::path& dir) : file_(dir / "prefs.lock") {
    if (!makePrivateDirectory(dir, error_)) return;
    // Close-on-exec: a browser the game starts must not keep the save locked after the game ends.
    fd_ = open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = "cannot open " + file_.string() + ": " + std::strerror(errno);
        return;
    }
    tightenPermissions(file_);
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            state_ = State::HeldByAnother;
            char text[32] = {};
            if (pread(fd_, text, sizeof text - 1, 0) > 0) holder_ = std::strtol(text, nullptr, 10);
        } else {
            error_ = "cannot lock " + file_.string() + ": " + std::strerror(err);
        }
        close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::Held;
    // Who holds it, for the message the next copy of the game gives.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
        // The lock holds all the same; only the message will lack the process number.
    }
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
}

}  // namespace sd
