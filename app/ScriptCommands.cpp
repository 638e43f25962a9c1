/*
 * Holds the table of script commands and carries out what a handler asks of its ScriptContext.
 * Registrations fill the table through addScriptCommand, and findScriptCommand hands out a pointer
 * to the entry whose run function serves a line. The handler reports through print, failed or bad,
 * and moves the game on through frames or advance, which repeat oneFrame until their goal is met
 * or stopped() is true.
 */
#include "app/ScriptCommands.h"

#include <algorithm>
#include <map>
#include <ostream>

#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"

namespace sd::app {

namespace {
// Being local to the function, the map is built at its first use, so static initialisers in
// different files can register in whatever order they run. std::less<> lets find take a
// string_view without building a string.
std::map<std::string, ScriptCommand, std::less<>>& table() {
    static std::map<std::string, ScriptCommand, std::less<>> commands;
    return commands;
}
}  // namespace

std::string ScriptLine::rest(std::size_t word) const {
    if (word >= words.size()) return {};
    std::string s = text.substr(starts[word]);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

ScriptContext::ScriptContext(Engine& engine, Presenter* presenter, std::ostream& out, std::ostream& err,
                             float frameTime)
    : engine_(engine), presenter_(presenter), out_(out), err_(err), frameTime_(frameTime) {}

void ScriptContext::print(const std::string& line) { out_ << line << '\n' << std::flush; }

ScriptResult ScriptContext::failed(const std::string& message) {
    // Flushing the output first keeps the message after the lines already printed when both
    // streams share a terminal.
    out_ << std::flush;
    err_ << "script line " << line_ << ": " << message << '\n' << std::flush;
    return ScriptResult::Failed;
}

ScriptResult ScriptContext::bad(const std::string& message) {
    out_ << std::flush;
    err_ << "script line " << line_ << ": " << message << '\n' << std::flush;
    return ScriptResult::Bad;
}

bool ScriptContext::stopped() const {
    return engine_.platform().quitRequested() || (presenter_ && presenter_->closeRequested());
}

void ScriptContext::oneFrame() {
    // Events are polled first so that this frame can already act on them; presenting last shows
    // the frame just run.
    if (presenter_) presenter_->pollEvents(engine_);
    engine_.frame(frameTime_);
    if (presenter_) presenter_->present(engine_);
}

void ScriptContext::frames(long n) {
    for (long i = 0; i < n && !stopped(); ++i) oneFrame();
}

void ScriptContext::advance(double seconds) {
    const double end = engine_.time().realTimeExact() + seconds;
    // A hair of slack so that 60 frames of 1/60 s make one second despite rounding.
    while (engine_.time().realTimeExact() < end - 1e-7 && !stopped()) oneFrame();
}

bool addScriptCommand(std::string name, std::string usage, ScriptCommandFn run) {
    auto& t = table();
    if (t.count(name)) return false;
    std::string key = name;
    t.emplace(std::move(key), ScriptCommand{std::move(name), std::move(usage), std::move(run)});
    return true;
}

const ScriptCommand* findScriptCommand(std::string_view name) {
    auto& t = table();
    auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

std::vector<const ScriptCommand*> scriptCommands() {
    std::vector<const ScriptCommand*> out;
    for (auto& [name, c] : table()) out.push_back(&c);
    return out;
}

}  // namespace sd::app
