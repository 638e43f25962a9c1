#pragma once
// The game script runner: runs the real game without a window (or with one, for screenshots) and
// reads one command a line. The commands are in the README ("Script commands"); the built-in ones
// are in ScriptBuiltins.cpp and others register through ScriptCommands.h.
#include <iosfwd>
#include <string>

#include "app/Options.h"
#include "app/ScriptCommands.h"
#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"

namespace sd::app {

class ScriptRunner {
public:
    ScriptRunner(Engine& engine, const Options& options, Presenter* presenter);
    // Runs the script named by the options ("-": standard input); returns the exit status
    // (0 ended, 1 failed expect, 2 bad command or unreadable script).
    int run();
    // Runs a script from a stream, printing to `out` and `err`. Starts the first scene first.
    int run(std::istream& script, std::ostream& out, std::ostream& err);

private:
    Engine& engine_;
    const Options& options_;
    Presenter* presenter_;
};

// Splits one script line into words (blank-separated) after removing its comment: a line whose
// first non-blank character is '#', or a '#' after a blank outside double quotes, starts a comment.
ScriptLine parseScriptLine(const std::string& raw, int number);

}  // namespace sd::app
