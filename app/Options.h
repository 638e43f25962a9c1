#pragma once
// The command line of stuntdrive.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Presenter.h"
#include "engine/render/Quality.h"

namespace sd::app {

struct Options {
    bool headless = false;
    std::filesystem::path dataDir;     // --data-dir (else STUNTDRIVE_DATA_DIR, else XDG)
    std::filesystem::path contentDir;  // --content-dir (else STUNTDRIVE_CONTENT_DIR, else the installed or bundled content)
    std::filesystem::path configDir;   // --config-dir: where settings.json lives (see settingsDir)
    std::string script;                // --script FILE, "-" = standard input
    std::filesystem::path replay;      // --replay FILE: plays a recorded run again
    float frameTime = 1.0f / 60.0f;    // --frame-time S (headless frames)
    float seconds = 0;                 // --seconds S: headless run length without a script (0 = demo default)
    bool notifications = false;        // --notifications: print the pending notifications and exit
    bool verbose = false;              // --verbose: echo the engine log to stderr
    bool version = false;              // --version: print the version and exit
    bool windowSizeGiven = false;      // --window given: it wins over the remembered size
    bool readOnlySave = false;         // --read-only-save: read the save store, never write it
    std::optional<QualityChoice> quality;  // --quality auto|low|medium|high: wins over the settings
    std::optional<int> samples;            // --msaa N, --no-msaa (0): wins over the settings
    WindowOptions window;              // --window WxH, --fullscreen, --no-vsync, --screenshot FILE, --after S
};

// The version of the game, as `--version` prints it.
const char* versionText();

// Where the player's settings live: --config-dir, else STUNTDRIVE_CONFIG_DIR, else beside the save
// store when a data folder was given (--data-dir or STUNTDRIVE_DATA_DIR: tests and script runs
// never touch the player's own), else $XDG_CONFIG_HOME/stuntdrive (default ~/.config/stuntdrive).
// Empty: nowhere (no home), the settings stay in memory.
std::filesystem::path settingsDir(const Options& options);

// The game's content: --content-dir, else STUNTDRIVE_CONTENT_DIR, else ../share/stuntdrive beside
// the executable when the game is installed there, else the source tree's content/ (empty: the
// engine's default).
std::filesystem::path contentDir(const Options& options);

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
