// The command line and the script's bounds, through the real game: what is out of bounds or cannot
// work is an error with a message and exit status 2, found before the run, never a run that hangs or
// quietly does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using sd::test::gameBinary;
using sd::test::runProcess;

// Each row starts the game as a child process and compares its exit status and a part of its error
// output, so one table covers both refused and accepted values.
TEST(CommandLine, OutOfBoundsOrUnusableArgumentsAreErrors) {
    if (gameBinary().empty()) GTEST_SKIP() << "the game binary is unknown (run through ctest)";
    sd::test::TempDir dir;
    const std::string data = (dir.path() / "data").string();
    // A valid script of one frame, so that in the rows using it only the option under test can be
    // at fault. The file is closed before any child reads it.
    const std::string script = (dir.path() / "run.sd").string();
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fputs("frames 1\n", f);
        std::fclose(f);
    }
    struct Case {
        std::vector<std::string> args;
        const char* input;  // the script on standard input, when the arguments name "-"
        int status;
        // An empty string is found in any text, so rows that expect success check the status
        // alone.
        const char* err;    // a part of the message ("" when there is none)
    };
    const std::string noDir = (dir.path() / "no" / "such" / "dir" / "shot.png").string();
    // Bounds are tried from both sides: 0.0009 is refused and 0.001 accepted. The frame limit
    // follows the frame time, since 86400 seconds at 0.5 each make 172800 frames; 172801 is
    // refused there though it lies far below the 5184000 of the rows without that option.
    const Case cases[] = {
        {{"--frame-time", "1e-30", "--script", script}, "", 2, "--frame-time takes seconds from 0.001 to 1, not '1e-30'"},
        {{"--frame-time", "0.0009", "--script", script}, "", 2, "--frame-time takes seconds from 0.001 to 1"},
        {{"--frame-time", "1.5", "--script", script}, "", 2, "--frame-time takes seconds from 0.001 to 1"},
        {{"--frame-time", "0.001", "--script", script}, "", 0, ""},
        {{"--frame-time", "1", "--script", script}, "", 0, ""},
        {{"--script", "-"}, "advance 1e308\n", 2, "script line 1: advance takes seconds from 0 to 86400"},
        {{"--script", "-"}, "advance 86400.5\n", 2, "script line 1: advance takes seconds from 0 to 86400"},
        {{"--script", "-"}, "advance inf\n", 2, "script line 1: advance takes seconds"},
        {{"--script", "-"}, "frames 9223372036854775807\n", 2, "script line 1: frames takes a count from 0 to 5184000"},
        {{"--script", "-"}, "frames 5184001\n", 2, "script line 1: frames takes a count from 0 to 5184000"},
        {{"--frame-time", "0.5", "--script", "-"}, "frames 172801\n", 2, "frames takes a count from 0 to 172800"},
        {{"--script", dir.path().string()}, "", 2, "is a directory, not a file"},
        {{"--script", (dir.path() / "missing.sd").string()}, "", 2, "cannot read the script"},
        {{"--script", script, "--screenshot", noDir}, "", 2, "cannot write the screenshot to "},
        {{"--script", script, "--screenshot", dir.path().string()}, "", 2, "it is a directory"},
        {{"--script", script, "--data-dir", ""}, "", 2, "--data-dir takes a directory, not an empty name"},
        {{"--quality", "ultra", "--script", script}, "", 2, "--quality takes auto, low, medium or high, not 'ultra'"},
        {{"--quality", "low", "--script", script}, "", 0, ""},
        {{"--msaa", "3", "--script", script}, "", 2, "--msaa takes 0, 2, 4 or 8 samples, not '3'"},
        {{"--msaa", "8", "--no-msaa", "--script", script}, "", 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {gameBinary(), "--headless"};
        // Rows that don't name a data directory get one inside the temporary directory, so runs
        // stay away from the player's own data. The row with the empty name must not get it, or
        // the option would be given twice.
        if (std::find(c.args.begin(), c.args.end(), "--data-dir") == c.args.end())
            argv.insert(argv.end(), {"--data-dir", data});
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        // All rows fail at the same source lines; the trace tells which arguments and script were
        // running.
        SCOPED_TRACE(line + c.input);
        const auto r = runProcess(argv, c.input);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The refused screenshot path must not have been made along the way, directories included.
    EXPECT_FALSE(fs::exists(noDir));
}

// A file-size limit makes the store's writes fail like a full disk: the game says so and plays on,
// instead of dying of SIGXFSZ.
TEST(CommandLine, AFileSizeLimitIsAFullDiskNotAKill) {
    if (gameBinary().empty()) GTEST_SKIP() << "the game binary is unknown (run through ctest)";
    sd::test::TempDir dir;
    // Four times the 64 KiB limit set below, so a file holding this value cannot be written whole.
    const std::string big(256 * 1024, 'x');
    // The script goes on after the large value: it sets Level, runs another frame and expects 2,
    // which shows that the store still answers from memory when saving fails.
    const auto r = runProcess({gameBinary(), "--headless", "--verbose", "--data-dir", (dir.path() / "data").string(),
                               "--script", "-"},
                              "set Big string " + big + "\nframes 3\nset Level int 2\nframes 1\nexpect Level 2\n", {},
                              [] {
                                  // Soft and hard limit are both lowered, so an ordinary process
                                  // cannot raise its own again. A write past the limit raises
                                  // SIGXFSZ, which kills by default; a process that ignores the
                                  // signal gets a write error instead.
                                  rlimit limit{64 * 1024, 64 * 1024};
                                  setrlimit(RLIMIT_FSIZE, &limit);
                              });
    // Status 0 covers both the script's expectation and an ordinary exit. The output is cut to
    // 2000 characters in case it repeats the huge value.
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("prefs: cannot save to"), std::string::npos) << r.err.substr(0, 2000);
}

}  // namespace
