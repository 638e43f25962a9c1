#pragma once
// The command line of stuntdrive.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Presenter.h"

namespace sd::app {

struct Options {
    bool headless = false;
    std::filesystem::path dataDir;     // --data-dir (else STUNTDRIVE_DATA_DIR, else XDG)
    std::filesystem::path contentDir;  // --content-dir (else the bundled content/)
    std::string script;                // --script FILE, "-" = standard input
    float frameTime = 1.0f / 60.0f;    // --frame-time S (headless frames)
    float seconds = 0;                 // --seconds S: headless run length without a script (0 = demo default)
    bool notifications = false;        // --notifications: print the pending notifications and exit
    bool verbose = false;              // --verbose: echo the engine log to stderr
    bool readOnlySave = false;         // --read-only-save: read the save store, never write it
    WindowOptions window;              // --window WxH, --fullscreen, --no-vsync, --screenshot FILE, --after S
};

// Bounds of the command line: a headless frame lasts from a millisecond to a second.
inline constexpr float kMinFrameTime = 0.001f;
inline constexpr float kMaxFrameTime = 1.0f;

// Parses the arguments after the program name. On a bad option returns nullopt and sets `error`;
// `--help` sets `help`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error, bool& help);
// What parsing cannot see: the script is a readable file (or "-"), the screenshot can be written.
// False with `error` set. A screenshot file it had to create to find out is removed again.
bool checkOptionFiles(const Options& options, std::string& error);
const char* usageText();

}  // namespace sd::app
