/*
 * Feeds a script to the engine line by line: the first word of a line picks a command, and that
 * command's result decides whether reading goes on or the run ends with a status. The first scene
 * has to start before any line is read, and one context serves the whole script.
 */
#include "app/ScriptRunner.h"

#include <fstream>
#include <iostream>

#include "app/GameRun.h"

namespace sd::app {

ScriptLine parseScriptLine(const std::string& raw, int number) {
    ScriptLine line;
    line.number = number;
    std::string text = raw;
    // getline strips only '\n', so a CRLF script would otherwise leave '\r' stuck to the last
    // word.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') quoted = !quoted;
        // A '#' inside a word stays: "pos Car#2 # note" is cut at index 10, leaving "pos Car#2 "
        // with its trailing blank. Quotes only shield '#'; blanks inside them still split words.
        if (c == '#' && !quoted && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
            text.resize(i);
            break;
        }
    }
    line.text = text;
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        line.words.push_back(text.substr(start, i - start));
        // Offset into line.text, kept index for index with words.
        line.starts.push_back(start);
    }
    return line;
}

ScriptRunner::ScriptRunner(Engine& engine, const Options& options, Presenter* presenter)
    : engine_(engine), options_(options), presenter_(presenter) {}

int ScriptRunner::run() {
    if (options_.script == "-") return run(std::cin, std::cout, std::cerr);
    std::ifstream in(options_.script);
    if (!in) {
        std::cerr << "stuntdrive: cannot read the script " << options_.script << '\n';
        return 2;
    }
    return run(in, std::cout, std::cerr);
}

int ScriptRunner::run(std::istream& script, std::ostream& out, std::ostream& err) {
    ScriptContext ctx(engine_, presenter_, out, err, options_.frameTime);
    // Shuts the engine down on each way out from here, a failed start included.
    auto finish = [&](int status) {
        engine_.shutdown();
        return status;
    };
    if (!engine_.start(kFirstScene)) {
        for (const std::string& l : engine_.log().lines()) err << l << '\n';
        return finish(2);
    }
    std::string raw;
    int number = 0;
    while (std::getline(script, raw)) {
        // Counted before blank lines are skipped, so numbers match the script.
        ++number;
        const ScriptLine line = parseScriptLine(raw, number);
        if (line.words.empty()) continue;
        ctx.setLineNumber(number);
        const ScriptCommand* command = findScriptCommand(line.words[0]);
        if (!command) {
            ctx.bad("unknown command '" + line.words[0] + "'");
            return finish(2);
        }
        switch (command->run(ctx, line)) {
            case ScriptResult::Ok: break;
            case ScriptResult::Failed: return finish(1);
            case ScriptResult::Bad: return finish(2);
            case ScriptResult::Quit: return finish(0);
        }
        // Checked only after a command returned Ok; a closed window ends with status 0.
        if (presenter_ && presenter_->closeRequested()) break;
    }
    return finish(0);
}

}  // namespace sd::app
