// stuntdrive: the game's executable.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "engine/platform/window/ErrorDialog.h"

int main(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();  // the time to the first frame counts from here
    // A file-size limit (ulimit -f) must reach the save store as a failed write, which it handles like
    // a full disk, instead of killing the game without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    bool help = false;
    auto options = sd::app::parseOptions(args, error, help);
    if (help) {
        std::fputs(sd::app::usageText(), stdout);
        return 0;
    }
    if (options && options->version) {
        std::printf("%s\n", sd::app::versionText());
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "stuntdrive: %s\n%s", error.c_str(), sd::app::usageText());
        return 2;
    }
    options->window.launchedAt = launched;
    if (!sd::app::checkOptionFiles(*options, error)) {
        std::fprintf(stderr, "stuntdrive: %s\n", error.c_str());
        return 2;
    }
    return sd::app::runGame(
        *options, [](sd::Engine& engine, const sd::WindowOptions& w) { return sd::makeWindowPresenter(engine, w); },
        [](const std::string& message) { sd::showErrorDialog("Stunt Drive", message); });
}
