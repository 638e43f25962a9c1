#pragma once
// The game script runner: runs the real game without a window (or with one, for screenshots) and
// reads one command a line. See the README for the commands.
#include <string>

#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"

namespace sd::app {

class ScriptRunner {
public:
    ScriptRunner(Engine& engine, const Options& options, Presenter* presenter);
    // Runs the whole script; returns the exit status (0 ended, 1 failed expect, 2 bad command).
    int run();

private:
    Engine& engine_;
    const Options& options_;
    Presenter* presenter_;
};

}  // namespace sd::app
