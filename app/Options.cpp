/*
 * Turns the command line and the environment into the choices a run starts from. parseOptions
 * fills an Options value from the arguments alone and touches no file; checkOptionFiles then tries
 * out the script and screenshot paths that value names. settingsDir and contentDir also read the
 * filled Options, falling back from the option to environment variables and then to a place of
 * their own choosing, so parsing has to come first. gameIdentity supplies the variable and folder
 * names they look up.
 */
#include "app/Options.h"

#include "app/GameIdentity.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sd::app {

namespace {
// True only if the whole text is one finite number. from_chars ignores the locale and stops at the
// first character it cannot use, so "1.5s" leaves p short of the end and is refused, as is an
// empty string. It also accepts "inf" and "nan", which isfinite turns away. After a refusal `out`
// may already hold a value, so callers must drop it.
bool parseFloat(const std::string& s, float& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

#ifndef SD_VERSION
// Used when the build defines no version. SD_VERSION has to be a string literal, because
// versionText joins it to the name at compile time.
#define SD_VERSION "0.0.0"
#endif

const char* versionText() { return "stuntdrive " SD_VERSION; }

// The first place that is set wins, so the order of these tests is the rule itself.
// STUNTDRIVE_CONFIG_DIR is asked before --data-dir: with the variable at /c and --data-dir /t, the
// settings live in /c.
std::filesystem::path settingsDir(const Options& o) {
    namespace fs = std::filesystem;
    // A variable set to nothing counts as unset; otherwise an empty value would be returned as an
    // empty path, which means settings in memory only.
    auto env = [](const char* name) -> const char* {
        const char* v = std::getenv(name);
        return v && *v ? v : nullptr;
    };
    const AppIdentity id = gameIdentity();
    if (!o.configDir.empty()) return o.configDir;
    if (const char* dir = env(kConfigDirVariable)) return dir;
    if (!o.dataDir.empty()) return o.dataDir;
    if (const char* dir = env(id.dataDirVariable.c_str())) return dir;
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
    if (const char* xdg = env("XDG_CONFIG_HOME"); xdg && *xdg == '/') return fs::path(xdg) / id.name;
    const char* home = env("HOME");
    // Without HOME the password database gives the home directory. getpwuid returns null for a
    // user it does not know, hence the test before pw_dir is read.
    if (!home) {
        const passwd* user = getpwuid(getuid());
        home = user && user->pw_dir && *user->pw_dir ? user->pw_dir : nullptr;
    }
    return home ? fs::path(home) / ".config" / id.name : fs::path();
}

// An empty result is a valid answer, not an error: it leaves the choice to the engine. The
// directories given by option or variable are returned unchecked; only the installed place is
// probed.
std::filesystem::path contentDir(const Options& o) {
    namespace fs = std::filesystem;
    const AppIdentity id = gameIdentity();
    if (!o.contentDir.empty()) return o.contentDir;
    if (const char* dir = std::getenv(id.contentDirVariable.c_str()); dir && *dir) return dir;
    std::error_code ec;
    // The link names the running executable whatever the working directory or PATH. If it cannot
    // be read, ec is set and the installed place is skipped without an exception.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two steps up from the executable: /usr/bin/stuntdrive gives /usr, and so
        // /usr/share/stuntdrive.
        const fs::path installed = exe.parent_path().parent_path() / "share" / id.name;
        // The opening scene's file shows that the folder really holds the content. A build run
        // from its source tree normally fails this test and gets the default below.
        if (fs::is_regular_file(installed / "scenes" / "Splash.json", ec)) return installed;
    }
    return {};  // the engine's default: the source tree's content/
}

// The defaults and bounds in this text are plain words, not taken from the code: the 1/60 and
// 0.001 to 1 of --frame-time, the 3 seconds of --after. Change them together with Options.h and
// parseOptions.
const char* usageText() {
    return "Usage: stuntdrive [OPTION]...\n"
           "Stunt Drive, a 3D stunt-driving game: ten levels of checkpoints and ramps against the clock,\n"
           "six vehicles and a free-roam park, in a window (or headless, for tests and scripts).\n"
           "\n"
           "  --headless              run without a window (tests, benchmarks, the autopilot demo)\n"
           "  --script FILE           run a game script (FILE '-' reads standard input); headless\n"
           "                          unless --screenshot is given\n"
           "  --replay FILE           play a recorded run again (replays/ in the data directory),\n"
           "                          headless with --headless: prints its outcome against the run's\n"
           "  --frame-time S          seconds per headless frame, 0.001 to 1 (default 1/60)\n"
           "  --seconds S             length of a headless run without a script\n"
           "  --data-dir DIR          where the save store lives (default $XDG_DATA_HOME/stuntdrive);\n"
           "                          one game at a time plays on it\n"
           "  --read-only-save        play on the saved progress without saving anything (a second\n"
           "                          game while another one runs on the same save)\n"
           "  --content-dir DIR       game content (default ../share/stuntdrive beside the\n"
           "                          executable when installed, else the source tree's content/)\n"
           "  --config-dir DIR        where settings.json lives (default beside the save store\n"
           "                          when --data-dir is given, else $XDG_CONFIG_HOME/stuntdrive)\n"
           "  --window WxH            window size (default the last one, or what fits the screen)\n"
           "  --fullscreen            desktop fullscreen\n"
           "  --no-vsync              do not wait for the display\n"
           "  --quality Q             auto, low, medium or high (default: the settings' choice)\n"
           "  --msaa N                anti-aliasing samples: 0 (off), 2, 4 or 8 (default: 4 on a\n"
           "                          graphics card, off on a software renderer)\n"
           "  --no-msaa               no anti-aliasing (as --msaa 0)\n"
           "  --screenshot FILE.png   write what the window shows after --after S seconds, then exit\n"
           "  --after S               seconds before the screenshot (default 3)\n"
           "  --notifications         print the pending notifications with their due times and exit\n"
           "  --verbose               echo the engine log to stderr\n"
           "  --version               print the version and exit\n"
           "  --help                  print this help and exit\n"
           "\n"
           "Keys: arrows or WASD drive, Space brakes, R resets the car, Escape or P pauses; the\n"
           "settings screen (main menu, pause menu) changes them. F11 or Alt+Return switches\n"
           "fullscreen, F12 saves a screenshot in $XDG_PICTURES_DIR/stuntdrive, F1 opens the inspector.\n"
           "\n"
           "Environment: STUNTDRIVE_DATA_DIR, STUNTDRIVE_CONFIG_DIR and STUNTDRIVE_CONTENT_DIR stand\n"
           "for --data-dir, --config-dir and --content-dir.\n"
           "\n"
           "Script commands advance and frames run at most a day of game time (advance 86400).\n"
           "Exit status: 0 done, 1 a failed script expectation, 2 a bad option, script line or\n"
           "file, 3 another game is already playing on this save.\n";
}

// Reads the arguments from left to right, so when an option is repeated the last one counts:
// "--msaa 4 --no-msaa" ends with 0 samples. The first bad argument ends the parse and the
// half-filled Options is dropped. --help and --version only set a flag, so a bad option after them
// is still reported.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error, bool& help) {
    Options o;
    o.window.icon = "icons/hicolor/64x64/apps/stuntdrive.png";  // drawn by tools/gen-icon
    help = false;
    // Tells an explicit "--after 0" from no --after at all, which the value alone could not.
    bool afterGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // Fetches the option's value into v and moves i onto it, so that the loop's own step lands
        // on the next option. Whatever follows is taken, even if it looks like an option:
        // "--script --headless" names a script called "--headless".
        auto value = [&]() {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--fullscreen") {
            o.window.fullscreen = true;
        } else if (a == "--no-vsync") {
            o.window.vsync = false;
        } else if (a == "--no-msaa") {
            // Zero is a choice, unlike the empty optional, which leaves the sample count to the
            // settings.
            o.samples = 0;
        } else if (a == "--msaa") {
            if (!value()) return std::nullopt;
            // Comparing the text itself means stoi below only sees one of these four digits and
            // cannot throw.
            if (v != "0" && v != "2" && v != "4" && v != "8") {
                error = "--msaa takes 0, 2, 4 or 8 samples, not '" + v + "'";
                return std::nullopt;
            }
            o.samples = std::stoi(v);
        } else if (a == "--quality") {
            if (!value()) return std::nullopt;
            const auto* at = std::find(std::begin(kQualityChoiceNames), std::end(kQualityChoiceNames), v);
            if (at == std::end(kQualityChoiceNames)) {
                error = "--quality takes auto, low, medium or high, not '" + v + "'";
                return std::nullopt;
            }
            // The position in the name table becomes the enum value, so kQualityChoiceNames and
            // QualityChoice must keep the same order.
            o.quality = QualityChoice(at - std::begin(kQualityChoiceNames));
        } else if (a == "--notifications") {
            o.notifications = true;
        } else if (a == "--read-only-save") {
            o.readOnlySave = true;
        } else if (a == "--data-dir") {
            if (!value()) return std::nullopt;
            if (v.empty()) {
                // Never quietly the player's own store instead.
                error = "--data-dir takes a directory, not an empty name";
                return std::nullopt;
            }
            o.dataDir = v;
        } else if (a == "--content-dir") {
            if (!value()) return std::nullopt;
            o.contentDir = v;
        } else if (a == "--config-dir") {
            if (!value()) return std::nullopt;
            o.configDir = v;
        } else if (a == "--script") {
            if (!value()) return std::nullopt;
            // An empty name would look like no --script to runGame, which would then start the
            // game or the demo instead. --replay and --screenshot refuse an empty value for the
            // same reason.
            if (v.empty()) {
                error = "--script takes a file name, or - for standard input";
                return std::nullopt;
            }
            o.script = v;
        } else if (a == "--replay") {
            if (!value()) return std::nullopt;
            if (v.empty()) {
                error = "--replay takes a replay file (the data directory's replays/ keeps them)";
                return std::nullopt;
            }
            o.replay = v;
        } else if (a == "--frame-time") {
            if (!value()) return std::nullopt;
            // Both bounds are allowed. The comparison comes after parseFloat has succeeded, so it
            // sees a finite number.
            if (!parseFloat(v, o.frameTime) || o.frameTime < kMinFrameTime || o.frameTime > kMaxFrameTime) {
                error = "--frame-time takes seconds from 0.001 to 1, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--seconds") {
            if (!value()) return std::nullopt;
            // Zero passes and stands for the default length, 900 seconds in runHeadlessDemo.
            if (!parseFloat(v, o.seconds) || o.seconds < 0) {
                error = "--seconds takes a number of seconds, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--window") {
            if (!value()) return std::nullopt;
            int w = 0, h = 0;
            char tail = 0;
            // The extra %c catches anything after the height: "1280x800" fills two fields and
            // passes, "1280x800px" fills three and "1280" only one, and both are refused.
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 320 || h < 200 || w > 16384 || h > 16384) {
                error = "--window takes WIDTHxHEIGHT, e.g. 1280x800, not '" + v + "'";
                return std::nullopt;
            }
            o.window.width = w;
            o.window.height = h;
            o.windowSizeGiven = true;
        } else if (a == "--screenshot") {
            if (!value()) return std::nullopt;
            if (v.empty()) {
                error = "--screenshot takes a file name";
                return std::nullopt;
            }
            o.window.screenshotFile = v;
        } else if (a == "--after") {
            if (!value()) return std::nullopt;
            if (!parseFloat(v, o.window.screenshotAfter) || o.window.screenshotAfter < 0) {
                error = "--after takes seconds, not '" + v + "'";
                return std::nullopt;
            }
            afterGiven = true;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // Settled after the loop, so it does not matter whether --after or --screenshot came first.
    if (!o.window.screenshotFile.empty() && !afterGiven) o.window.screenshotAfter = 3;
    // A script needs a window only to take a screenshot.
    if (!o.script.empty() && o.window.screenshotFile.empty()) o.headless = true;
    return o;
}

// Meant to run after parseOptions and before the game starts, so that a bad path is reported at
// once. "-" is standard input and has no file to test.
bool checkOptionFiles(const Options& o, std::string& error) {
    if (!o.script.empty() && o.script != "-") {
        struct stat st {};
        if (stat(o.script.c_str(), &st) != 0) {
            error = "cannot read the script " + o.script + ": " + std::strerror(errno);
            return false;
        }
        // A directory can pass the read test below, so it is refused here by its type. Other
        // kinds, such as a named pipe, are let through.
        if (S_ISDIR(st.st_mode)) {
            error = "the script " + o.script + " is a directory, not a file";
            return false;
        }
        if (access(o.script.c_str(), R_OK) != 0) {
            error = "cannot read the script " + o.script + ": " + std::strerror(errno);
            return false;
        }
    }
    if (const std::string& shot = o.window.screenshotFile; !shot.empty()) {
        // Found out now, not after the whole run: open it for writing as the screenshot will.
        struct stat st {};
        // Remembered before the open below, which may create the file; afterwards the two cases
        // could not be told apart.
        const bool existed = stat(shot.c_str(), &st) == 0;
        if (existed && S_ISDIR(st.st_mode)) {
            error = "cannot write the screenshot to " + shot + ": it is a directory";
            return false;
        }
        // Without O_TRUNC an existing picture keeps its contents until a new one is really
        // written.
        const int fd = open(shot.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = "cannot write the screenshot to " + shot + ": " + std::strerror(errno);
            return false;
        }
        close(fd);
        // Only a file this check created is removed; one that was there before stays.
        if (!existed) unlink(shot.c_str());
    }
    return true;
}

}  // namespace sd::app
