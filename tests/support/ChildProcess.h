#pragma once
// A real process (the game, most often) with its standard input, output and error in pipes, for tests
// of what only a real process shows: exit statuses, signals, locks between two copies of the game.
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace sd::test {

class ChildProcess {
public:
    // Starts argv[0] (a path) with the rest as arguments. `env` entries "NAME=VALUE" are added to the
    // environment; `inChild` runs in the child just before the program starts (a resource limit...).
    explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                          const std::function<void()>& inChild = {});
    ~ChildProcess();  // a child still running is killed and reaped
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void write(std::string_view text);
    void closeInput();
    // Reads until standard output holds a line equal to `line`. False when the output ends first, or
    // after `patienceSeconds`: a child that hangs must not hang the test.
    bool waitForLine(std::string_view line, double patienceSeconds = 120);
    void kill(int signal);
    // Waits for the child to end, reading the rest of its output: the exit status, or 128 + the signal.
    int wait();

    pid_t pid() const { return pid_; }
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    bool pump(int timeoutMs);  // reads what is there; false once both outputs are closed
    pid_t pid_ = -1;
    int in_ = -1, outFd_ = -1, errFd_ = -1;
    int status_ = -1;
    std::string out_, err_;
};

struct ProcessResult {
    int status = -1;
    std::string out, err;
};

// Runs a program to its end with `input` on its standard input.
ProcessResult runProcess(const std::vector<std::string>& argv, std::string_view input = {},
                         const std::vector<std::string>& env = {}, const std::function<void()>& inChild = {});

// The game built beside the tests (ctest names the build directory), or "" when it is unknown.
std::string gameBinary();

}  // namespace sd::test
