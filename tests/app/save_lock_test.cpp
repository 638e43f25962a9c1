// One game per save, through two real copies of the game on one data directory: the second says so
// and stops, or plays without saving when asked to; the kernel frees the save when the first ends,
// however it ends.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using sd::test::ChildProcess;
using sd::test::gameBinary;
using sd::test::runProcess;

std::vector<std::string> game(const fs::path& data, std::vector<std::string> more = {}) {
    std::vector<std::string> argv = {gameBinary(), "--headless", "--data-dir", data.string(), "--script", "-"};
    argv.insert(argv.end(), more.begin(), more.end());
    return argv;
}

// The first copy, held between two script lines: it has saved its coins and waits for more input.
std::unique_ptr<ChildProcess> startFirstGame(const fs::path& data) {
    auto first = std::make_unique<ChildProcess>(game(data));
    first->write("set TotalEarning int 500\nframes 1\nget TotalEarning\n");
    EXPECT_TRUE(first->waitForLine("TotalEarning=500")) << first->err();
    return first;
}

TEST(OneGamePerSave, ASecondGameStopsOrPlaysWithoutSaving) {
    if (gameBinary().empty()) GTEST_SKIP() << "the game binary is unknown (run through ctest)";
    sd::test::TempDir dir;
    const fs::path data = dir.path() / "save";
    auto first = startFirstGame(data);

    const auto second = runProcess(game(data), "set TotalEarning int 1\nframes 1\n");
    EXPECT_EQ(second.status, 3) << second.err;
    EXPECT_NE(second.err.find("another game (process " + std::to_string(first->pid()) + ") is already playing on the save in " +
                              data.string()),
              std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find("--read-only-save"), std::string::npos) << "the message says the way out";

    const auto reader = runProcess(game(data, {"--read-only-save"}),
                                   "expect TotalEarning 500\nset TotalEarning int 9\nframes 2\nexpect TotalEarning 9\n");
    EXPECT_EQ(reader.status, 0) << reader.err;
    EXPECT_NE(reader.err.find("nothing this run changes is saved"), std::string::npos) << reader.err;

    first->write("expect TotalEarning 500\nset Level int 4\n");
    EXPECT_EQ(first->wait(), 0) << "the first game's own coins were not overwritten: " << first->err();

    const auto after = runProcess(game(data), "expect TotalEarning 500\nexpect Level 4\n");
    EXPECT_EQ(after.status, 0) << "once the first game ends its save is free: " << after.err;
}

TEST(OneGamePerSave, AKilledGameLeavesTheSaveFree) {
    if (gameBinary().empty()) GTEST_SKIP() << "the game binary is unknown (run through ctest)";
    sd::test::TempDir dir;
    const fs::path data = dir.path() / "save";
    auto first = startFirstGame(data);
    first->kill(SIGKILL);
    EXPECT_EQ(first->wait(), 128 + SIGKILL);

    const auto next = runProcess(game(data), "expect TotalEarning 500\n");
    EXPECT_EQ(next.status, 0) << next.err;
}

}  // namespace
