// Script commands for the window's own events, so that a headless run meets them as a player would.
#include "app/ScriptCommands.h"
#include "engine/core/Engine.h"

namespace sd::app {

namespace {

// window focus lost|gained: the window loses or gets back the keyboard focus (the sound mutes and
// comes back; a level or free roam pauses itself on the loss). window fullscreen: F11.
ScriptResult window(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() == 3 && l.words[1] == "focus" && (l.words[2] == "lost" || l.words[2] == "gained")) {
        ctx.engine().platform().setFocused(l.words[2] == "gained");
        return ScriptResult::Ok;
    }
    if (l.words.size() == 2 && l.words[1] == "fullscreen") {
        ctx.engine().platform().toggleFullscreen();
        return ScriptResult::Ok;
    }
    return ctx.bad("window takes focus lost, focus gained or fullscreen");
}

}  // namespace

SD_SCRIPT_COMMAND(window, "window", "window focus lost|gained | window fullscreen", window);

}  // namespace sd::app
