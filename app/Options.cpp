#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sd::app {

namespace {
bool parseFloat(const std::string& s, float& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

const char* usageText() {
    return "usage: stuntdrive [options]\n"
           "  --headless              run without a window (tests, benchmarks, the autopilot demo)\n"
           "  --script FILE           run a game script (FILE '-' reads standard input); headless\n"
           "                          unless --screenshot is given\n"
           "  --frame-time S          seconds per headless frame (default 1/60)\n"
           "  --seconds S             length of a headless run without a script\n"
           "  --data-dir DIR          where the save store lives (default $XDG_DATA_HOME/stuntdrive)\n"
           "  --content-dir DIR       game content (default the bundled content/)\n"
           "  --window WxH            window size (default 800x480)\n"
           "  --fullscreen            desktop fullscreen\n"
           "  --no-vsync              do not wait for the display\n"
           "  --screenshot FILE.png   write what the window shows after --after S seconds, then exit\n"
           "  --after S               seconds before the screenshot (default 3)\n"
           "  --notifications         print the pending notifications with their due times and exit\n"
           "  --verbose               echo the engine log to stderr\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error, bool& help) {
    Options o;
    o.window.icon = "icons/hicolor/64x64/apps/stuntdrive.png";  // drawn by tools/gen-icon
    help = false;
    bool afterGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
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
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--fullscreen") {
            o.window.fullscreen = true;
        } else if (a == "--no-vsync") {
            o.window.vsync = false;
        } else if (a == "--notifications") {
            o.notifications = true;
        } else if (a == "--data-dir") {
            if (!value()) return std::nullopt;
            o.dataDir = v;
        } else if (a == "--content-dir") {
            if (!value()) return std::nullopt;
            o.contentDir = v;
        } else if (a == "--script") {
            if (!value()) return std::nullopt;
            o.script = v;
        } else if (a == "--frame-time") {
            if (!value()) return std::nullopt;
            if (!parseFloat(v, o.frameTime) || o.frameTime <= 0 || o.frameTime > 1) {
                error = "--frame-time takes seconds above 0 and at most 1, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--seconds") {
            if (!value()) return std::nullopt;
            if (!parseFloat(v, o.seconds) || o.seconds < 0) {
                error = "--seconds takes a number of seconds, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--window") {
            if (!value()) return std::nullopt;
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 320 || h < 200 || w > 16384 || h > 16384) {
                error = "--window takes WIDTHxHEIGHT, e.g. 1280x800, not '" + v + "'";
                return std::nullopt;
            }
            o.window.width = w;
            o.window.height = h;
        } else if (a == "--screenshot") {
            if (!value()) return std::nullopt;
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
    if (!o.window.screenshotFile.empty() && !afterGiven) o.window.screenshotAfter = 3;
    if (!o.script.empty() && o.window.screenshotFile.empty()) o.headless = true;
    return o;
}

}  // namespace sd::app
