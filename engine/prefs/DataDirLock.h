#pragma once
// One game per save: an advisory lock (flock) on prefs.lock in the data directory, held while the
// object lives and released by the kernel when the process ends, however it ends (a crash, kill -9).
// Two copies of the game on one store would each overwrite the other's progress with their own.
#include <filesystem>
#include <string>

namespace sd {

class DataDirLock {
public:
    enum class State {
        Held,            // this process holds the lock
        HeldByAnother,   // another process does: this one must not write the store
        Unavailable,     // no lock could be made (no such directory, read-only disk): see error()
    };

    // Makes the directory (0700) when needed and takes the lock, without waiting.
    explicit DataDirLock(const std::filesystem::path& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    State state() const { return state_; }
    // The process that holds the lock, as it wrote it in the file (0 when unknown).
    long holder() const { return holder_; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
    State state_ = State::Unavailable;
    long holder_ = 0;
    std::string error_;
};

}  // namespace sd
