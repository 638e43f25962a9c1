/*
 * Starts a program with fork and execv and exchanges text with it through three pipes. Output is
 * collected only while waitForLine or wait runs, as both call pump, which appends to out_ and err_
 * whatever has arrived. status_ stays negative until wait has reaped the child; kill and the
 * destructor test it so that they never signal a process id that is already released.
 */
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace sd::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::function<void()>& inChild) {
    std::signal(SIGPIPE, SIG_IGN);  // writing to a child that has ended is an error, not the test's end
    int in[2], out[2], err[2];
    // Close-on-exec keeps the started program from holding the parent's ends. If it inherited the
    // write end of its own input, it would never see end of file there.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The copies made by dup2 do not carry the close-on-exec flag, so descriptors 0, 1 and 2
        // stay open across execv.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        if (inChild) inChild();
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream flushing copied
        // from the parent; 127 is the shell's status for a command that was not found.
        _exit(127);
    }
    // The parent drops the child's ends. While it held a write end of an output pipe, reading that
    // pipe would never report the end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    outFd_ = out[0];
    errFd_ = err[0];
}

ChildProcess::~ChildProcess() {
    if (status_ < 0 && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, outFd_, errFd_})
        if (fd >= 0) close(fd);
}

void ChildProcess::write(std::string_view text) {
    while (!text.empty() && in_ >= 0) {
        const ssize_t n = ::write(in_, text.data(), text.size());
        // An error, such as the child having closed its input, drops the rest of the text
        // silently.
        if (n <= 0) return;
        text.remove_prefix(std::size_t(n));
    }
}

void ChildProcess::closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

bool ChildProcess::pump(int timeoutMs) {
    // poll ignores entries with a negative descriptor, so an output that is already closed needs
    // no special case.
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (outFd_ < 0 && errFd_ < 0) return false;
    if (poll(fds, 2, timeoutMs) <= 0) return true;
    int* owners[2] = {&outFd_, &errFd_};
    std::string* texts[2] = {&out_, &err_};
    for (int i = 0; i < 2; ++i) {
        // A hang-up can arrive without POLLIN; the read that follows then returns 0, which closes
        // the descriptor.
        if (*owners[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[4096];
        const ssize_t n = read(*owners[i], buf, sizeof buf);
        if (n > 0) {
            texts[i]->append(buf, std::size_t(n));
        } else {
            close(*owners[i]);
            *owners[i] = -1;
        }
    }
    return outFd_ >= 0 || errFd_ >= 0;
}

bool ChildProcess::waitForLine(std::string_view line, double patienceSeconds) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(patienceSeconds);
    // The newlines on both sides make this a whole-line match: "ready" is not found in "not
    // ready", nor in a last line still lacking its newline.
    const std::string framed = "\n" + std::string(line) + "\n";
    for (;;) {
        const std::string text = "\n" + out_;
        if (text.find(framed) != std::string::npos) return true;
        if (outFd_ < 0 || std::chrono::steady_clock::now() > giveUp) return false;
        // Short waits let the deadline be checked again even when the child prints nothing.
        pump(100);
    }
}

void ChildProcess::kill(int signal) {
    if (status_ < 0) ::kill(pid_, signal);
}

int ChildProcess::wait() {
    if (status_ >= 0) return status_;
    // A child that reads to the end of its input would otherwise never finish.
    closeInput();
    // Both outputs are drained before waitpid, since a child blocked on a full pipe could not
    // exit.
    while (pump(1000)) {
    }
    int raw = 0;
    waitpid(pid_, &raw, 0);
    // A child ended by SIGKILL (9) gives 137.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : 255;
    return status_;
}

ProcessResult runProcess(const std::vector<std::string>& argv, std::string_view input,
                         const std::vector<std::string>& env, const std::function<void()>& inChild) {
    ChildProcess child(argv, env, inChild);
    child.write(input);
    ProcessResult r;
    r.status = child.wait();
    r.out = child.out();
    r.err = child.err();
    return r;
}

std::string gameBinary() {
    const char* dir = std::getenv("SD_TEST_BINARY_DIR");
    const std::string game = dir ? std::string(dir) + "/stuntdrive" : "";
    return !game.empty() && std::filesystem::exists(game) ? game : "";
}

}  // namespace sd::test
