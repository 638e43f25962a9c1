#pragma once
// The command table of the game script runner. A command is named by the first word of its line;
// the runner looks it up here, so a game module adds its own commands without touching the runner:
//
//   // app/ScriptStoreCommands.cpp
//   #include "app/ScriptCommands.h"
//   SD_SCRIPT_COMMAND(purchase, "purchase approve|decline",
//       [](sd::app::ScriptContext& ctx, const sd::app::ScriptLine& line) {
//           if (line.words.size() != 2) return ctx.bad("purchase takes approve or decline");
//           ...
//           return sd::app::ScriptResult::Ok;
//       });
//
// Files under app/ are linked whole, so a registration in a file of its own is never dropped.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace sd {
class Engine;
class Presenter;
}  // namespace sd

namespace sd::app {

enum class ScriptResult {
    Ok,
    Failed,  // a failed expectation: exit status 1
    Bad,     // a bad command or argument: exit status 2
    Quit,    // end the script now, status 0
};

// One line of a script, comment removed. `words` splits it at blanks; rest(i) is the text from word
// i to the end of the line (a NAME or VALUE runs to the end of the line).
struct ScriptLine {
    int number = 0;
    std::string text;
    std::vector<std::string> words;
    std::vector<std::size_t> starts;  // where each word starts in `text`
    std::string rest(std::size_t word) const;
};

// What a command can use.
class ScriptContext {
public:
    ScriptContext(Engine& engine, Presenter* presenter, std::ostream& out, std::ostream& err, float frameTime);

    Engine& engine() { return engine_; }
    float frameTime() const { return frameTime_; }
    int lineNumber() const { return line_; }
    void setLineNumber(int n) { line_ = n; }

    // Standard output, one line.
    void print(const std::string& line);
    // A failed expectation / a bad command: the message goes to standard error naming the line.
    ScriptResult failed(const std::string& message);
    ScriptResult bad(const std::string& message);

    // Runs n frames of the frame time (presenting each when there is a presenter).
    void frames(long n);
    // Runs frames until `seconds` of real time have passed.
    void advance(double seconds);
    // The game or the window asked to stop: no further frames run.
    bool stopped() const;

    // Journal positions before this one were printed by an earlier `journal`.
    std::size_t journalMark = 0;

private:
    void oneFrame();
    Engine& engine_;
    Presenter* presenter_;
    std::ostream& out_;
    std::ostream& err_;
    float frameTime_;
    int line_ = 0;
};

using ScriptCommandFn = std::function<ScriptResult(ScriptContext&, const ScriptLine&)>;

struct ScriptCommand {
    std::string name;
    std::string usage;
    ScriptCommandFn run;
};

// Adds a command; false (the first kept) when the name is taken.
bool addScriptCommand(std::string name, std::string usage, ScriptCommandFn run);
const ScriptCommand* findScriptCommand(std::string_view name);
std::vector<const ScriptCommand*> scriptCommands();  // sorted by name

#define SD_SCRIPT_COMMAND(id, name, usage, fn) \
    static const bool sd_script_command_##id [[maybe_unused]] = ::sd::app::addScriptCommand(name, usage, fn)

}  // namespace sd::app
