/*
 * Keeps window requests, focus and player messages as state for others to poll, and passes
 * accepted web addresses to the desktop. Muting, logging and journalling are skipped while no
 * engine is attached.
 */
#include "engine/platform/Platform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "engine/core/Engine.h"

extern char** environ;

namespace sd {

void Platform::setDisplayMode(const DisplayMode& mode) {
    // An equal mode leaves the revision alone, so the window has nothing to reapply.
    if (mode == display_) return;
    display_ = mode;
    ++displayRevision_;
}

void Platform::toggleFullscreen() {
    DisplayMode m = display_;
    m.fullscreen = !m.fullscreen;
    setDisplayMode(m);
}

void Platform::setFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    if (engine_) {
        engine_->audio().setMuted(!focused);
        engine_->log().info(focused ? "window focus gained" : "window focus lost");
    }
}

void Platform::tell(std::string message) {
    if (engine_) engine_->log().info(message);
    messages_.push_back(std::move(message));
}

std::vector<std::string> Platform::takeMessages() {
    std::vector<std::string> out;
    // The swap empties the queue, so each message is handed out once.
    out.swap(messages_);
    return out;
}

bool Platform::isWebAddress(std::string_view a) {
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (a.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != prefix[i]) return false;
        return true;
    };
    if (a.size() > 2048) return false;
    if (!startsWithNoCase("http://") && !startsWithNoCase("https://")) return false;
    // Read as unsigned, bytes from 0x80 up pass; as negative chars they would fail the test below.
    for (unsigned char c : a)
        if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters
    return true;
}

bool Platform::openURL(std::string_view address) {
    if (!isWebAddress(address)) {
        if (engine_) engine_->log().warn("refused to open a non-web address: " + std::string(address));
        return false;
    }
    if (engine_) engine_->journal().record("url " + std::string(address));
    if (launchBrowser) {
        // Straight to xdg-open with the address as one argument: no shell ever sees it.
        std::string arg(address);
        char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
        pid_t pid = 0;
        // A failed start is only logged: the result tells whether the address was accepted, not
        // whether a browser opened.
        if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
            if (engine_) engine_->log().warn("could not start xdg-open for " + arg);
        } else {
            // Unreaped, the child would stay a zombie; waiting here instead would hold up the
            // caller until it exits.
            std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // reap it, whenever it ends
        }
    }
    return true;
}

}  // namespace sd
