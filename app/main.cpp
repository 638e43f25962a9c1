// stuntdrive: the game's executable.
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameRun.h"

int main(int argc, char** argv) {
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
    return sd::app::runGame(*options, [](sd::Engine& engine, const sd::WindowOptions& w) {
        return sd::makeWindowPresenter(engine, w);
    });
}
