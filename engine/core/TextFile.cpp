/*
 * Reads a file whole into memory, and writes one through a temporary neighbour that takes the real
 * name only after its bytes are flushed. Both report failure by returning false with a message in
 * error, and a failed read leaves out untouched.
 */
#include "engine/core/TextFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sd {

bool readTextFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    std::ifstream in;
    // Opening a folder as a stream can succeed on some platforms, so the type is checked first.
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (!in.is_open()) {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    // Inserting an empty buffer would set failbit on text, so an empty file skips it and yields an
    // empty string.
    if (in.peek() != std::ifstream::traits_type::eof()) text << in.rdbuf();
    if (in.bad()) {
        error = file.string() + ": cannot be read";
        return false;
    }
    out = std::move(text).str();
    return true;
}

bool writeTextFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    // The result in ec is not examined: if the folder is absent, the open below fails and reports
    // it.
    fs::create_directories(dir, ec);
    const fs::path tmp = fs::path(file.string() + ".tmp");
    auto failed = [&](const char* what) {
        error = tmp.string() + ": " + what + ": " + std::strerror(errno);
        return false;
    };
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed("cannot be written");
    std::size_t done = 0;
    // A write may accept fewer bytes than asked: if 4096 of 10000 go through, the next pass sends
    // 5904 from offset 4096.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Closing and removing can change errno, which the message still needs.
            const int saved = errno;
            ::close(fd);
            fs::remove(tmp, ec);
            errno = saved;
            return failed("cannot be written");
        }
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        fs::remove(tmp, ec);
        errno = saved;
        return failed("cannot be flushed");
    }
    ::close(fd);
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const int saved = errno;
        fs::remove(tmp, ec);
        errno = saved;
        error = file.string() + ": cannot be replaced: " + std::strerror(errno);
        return false;
    }
    // The rename itself is on the disk only once the folder is.
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace sd
