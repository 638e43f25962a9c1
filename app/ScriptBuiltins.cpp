// The built-in script commands (the README's "Script commands" lists them all).
#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/ScriptCommands.h"
#include "app/ScriptFields.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldsJson.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiNavigation.h"

namespace sd::app {

namespace {

using R = ScriptResult;

// The object of that name, preferring an active one.
SceneObject* objectNamed(Engine& e, const std::string& name) {
    // `active OBJECT` must be able to answer "inactive", so a miss among the active objects falls
    // back to findByName. `press` calls find directly because it needs an active object.
    if (SceneObject* o = e.find(name)) return o;
    return e.findByName(name);
}

// The text must be a number from end to end: "1.5" passes, while "1.5s" leaves p at the s and is
// refused. from_chars also reads "inf" and "nan", hence the isfinite test. A refused text may
// still have written to out, so check the result first.
bool parseSeconds(const std::string& s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out) && out >= 0;
}

// The value of a key as `get` prints it; false when absent.
bool prefText(Engine& e, const std::string& key, std::string& out) {
    const Prefs::Value* v = e.prefs().find(key);
    if (!v) return false;
    if (const auto* i = std::get_if<std::int32_t>(v))
        out = std::to_string(*i);
    else if (const auto* f = std::get_if<float>(v))
        out = formatFloat(*f);
    else
        out = std::get<std::string>(*v);
    return true;
}

// One command runs at most a day of game time: a typo of a few digits must not hang the run.
constexpr double kMaxScriptSeconds = 86400;

R advance(ScriptContext& ctx, const ScriptLine& l) {
    double s = 0;
    if (l.words.size() != 2 || !parseSeconds(l.words[1], s) || s > kMaxScriptSeconds)
        return ctx.bad("advance takes seconds from 0 to 86400 (a day of game time): advance S");
    ctx.advance(s);
    return R::Ok;
}

R frames(ScriptContext& ctx, const ScriptLine& l) {
    // At 1/60 s a frame the limit comes to 5184000 frames. The floor of 0.001 s prevents a
    // division by zero and keeps the limit at 86400000 or below, however small the frame time.
    const long most = std::lround(kMaxScriptSeconds / std::max(double(ctx.frameTime()), 0.001));
    long n = 0;
    // With a wrong number of words w is an empty string, so from_chars has valid pointers to work
    // on and the size test below still refuses the line.
    const std::string& w = l.words.size() == 2 ? l.words[1] : std::string();
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
    if (l.words.size() != 2 || ec != std::errc() || p != w.data() + w.size() || n < 0 || n > most)
        return ctx.bad("frames takes a count from 0 to " + std::to_string(most) +
                       " (a day of game time at this frame time): frames N");
    ctx.frames(n);
    return R::Ok;
}

R load(ScriptContext& ctx, const ScriptLine& l) {
    const std::string name = l.rest(1);
    if (name.empty()) return ctx.bad("load takes a scene name: load SCENE");
    if (!ctx.engine().start(name)) return ctx.bad("cannot load scene '" + name + "' (see the log)");
    return R::Ok;
}

R call(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() < 2) return ctx.bad("call takes Class.method [ARG]");
    const std::string& target = l.words[1];
    const std::size_t dot = target.find('.');
    // Both halves must be non-empty, so "Menu", ".play" and "Menu." are refused. The split is at
    // the first dot; a further dot would stay in the method name.
    if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
        return ctx.bad("call takes Class.method [ARG], not '" + target + "'");
    const std::string cls = target.substr(0, dot), method = target.substr(dot + 1);
    Engine& e = ctx.engine();
    if (!e.registry().find(cls)) return ctx.bad("unknown class '" + cls + "'");
    Behaviour* b = e.findBehaviour(cls);
    if (!b) return ctx.bad("no active " + cls + " in the scene or among the surviving objects");
    const std::string arg = l.rest(2);
    std::string error;
    // A null pointer tells the method that no argument was given, as in `call A.b`. For `call A.b
    // two words` the argument is the whole text "two words".
    if (!e.registry().call(*b, method, l.words.size() > 2 ? &arg : nullptr, error))
        return ctx.bad(cls + "." + method + ": " + error);
    return R::Ok;
}

R press(ScriptContext& ctx, const ScriptLine& l) {
    const std::string name = l.rest(1);
    if (name.empty()) return ctx.bad("press takes an object name: press OBJECT");
    SceneObject* o = ctx.engine().find(name);
    if (!o) return ctx.bad("no active object named '" + name + "'");
    if (!o->button()) return ctx.bad("object '" + name + "' has no button");
    if (!pressButton(ctx.engine(), *o)) return ctx.bad("the button of '" + name + "' cannot be pressed now");
    return R::Ok;
}

R key(ScriptContext& ctx, const ScriptLine& l) {
    const std::string name = l.rest(2);
    if (l.words.size() < 3 || (l.words[1] != "down" && l.words[1] != "up"))
        return ctx.bad("key takes down|up and a key name: key down Escape");
    // No frame runs here, so per-frame game code gets its turn only at the next `frames` or
    // `advance`. This command does not pair the two changes: a script that presses a key needs its
    // own `key up` line to release it.
    if (l.words[1] == "down")
        ctx.engine().input().pressKey(name);
    else
        ctx.engine().input().releaseKey(name);
    return R::Ok;
}

R get(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 2) return ctx.bad("get takes a key: get KEY");
    std::string v;
    // A missing key is an answer here, not an error: it prints `KEY absent` and returns Ok. A
    // stored string "absent" still looks different, as `KEY=absent`.
    ctx.print(prefText(ctx.engine(), l.words[1], v) ? l.words[1] + "=" + v : l.words[1] + " absent");
    return R::Ok;
}

R set(ScriptContext& ctx, const ScriptLine& l) {
    // Four words are needed, so the value cannot be left out. Blanks inside a string value are
    // kept: `set name string Big Red` stores "Big Red".
    if (l.words.size() < 4) return ctx.bad("set takes KEY int|float|string VALUE");
    const std::string& k = l.words[1];
    const std::string& type = l.words[2];
    const std::string value = l.rest(3);
    Prefs& p = ctx.engine().prefs();
    if (type == "int") {
        std::int32_t v = 0;
        auto [e, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // 2147483648 is out of range for from_chars and "1.5" leaves text unread, so both are
        // refused before setInt is reached and nothing is stored.
        if (ec != std::errc() || e != value.data() + value.size()) return ctx.bad("not a 32-bit integer: " + value);
        p.setInt(k, v);
    } else if (type == "float") {
        float v = 0;
        auto [e, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (ec != std::errc() || e != value.data() + value.size() || !std::isfinite(v))
            return ctx.bad("not a number: " + value);
        p.setFloat(k, v);
    } else if (type == "string") {
        p.setString(k, value);
    } else {
        return ctx.bad("set takes KEY int|float|string VALUE, not type '" + type + "'");
    }
    return R::Ok;
}

R scene(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 1) return ctx.bad("scene takes nothing");
    ctx.print("scene " + ctx.engine().scenes().currentName());
    return R::Ok;
}

R active(ScriptContext& ctx, const ScriptLine& l) {
    const std::string name = l.rest(1);
    if (name.empty()) return ctx.bad("active takes an object name");
    SceneObject* o = objectNamed(ctx.engine(), name);
    if (!o) return ctx.bad("no object named '" + name + "'");
    ctx.print(name + (o->activeInHierarchy() ? " active" : " inactive"));
    return R::Ok;
}

// What the object shows: its text, else its button's label; false when it shows neither.
bool shownText(const SceneObject& o, std::string& out) {
    // Presence decides, not content: an object whose text is empty shows an empty string even if
    // it also has a labelled button.
    if (o.text()) out = o.text()->text;
    else if (o.button()) out = o.button()->label;
    else return false;
    return true;
}

R text(ScriptContext& ctx, const ScriptLine& l) {
    const std::string name = l.rest(1);
    if (name.empty()) return ctx.bad("text takes an object name");
    SceneObject* o = objectNamed(ctx.engine(), name);
    if (!o) return ctx.bad("no object named '" + name + "'");
    std::string shown;
    if (!shownText(*o, shown)) return ctx.bad("object '" + name + "' shows no text");
    ctx.print("\"" + shown + "\"");
    return R::Ok;
}

// expect text OBJECT "TEXT": the object's name, then the text as `text` prints it.
R expectText(ScriptContext& ctx, const ScriptLine& l) {
    const std::string rest = l.rest(2);
    // The object name may hold blanks, so it is parted from the text at a blank followed by a
    // quote. The size test also keeps size() - 2 from wrapping round on a very short line.
    const std::size_t open = rest.size() >= 2 && rest.back() == '"' ? rest.rfind(" \"", rest.size() - 2) : std::string::npos;
    if (open == std::string::npos) return ctx.bad("expect text takes an object name and the text in double quotes");
    // For `Score Label "12 pts"`, 20 characters long, open is 11: the name is the first 11
    // characters. The text starts at 13, past the blank and the quote, and has 20 - 11 - 3 = 6
    // characters, the 3 being that blank and the two quotes.
    const std::string name = rest.substr(0, open), want = rest.substr(open + 2, rest.size() - open - 3);
    SceneObject* o = objectNamed(ctx.engine(), name);
    if (!o) return ctx.bad("no object named '" + name + "'");
    std::string shown;
    if (!shownText(*o, shown)) return ctx.bad("object '" + name + "' shows no text");
    if (shown != want) return ctx.failed("expected " + name + " to show \"" + want + "\", but it shows \"" + shown + "\"");
    return R::Ok;
}

// The control the keyboard and gamepad focus is on, or "none".
std::string focusName(Engine& e) {
    // The navigator is optional: without one, or with nothing focused, the answer is "none", so
    // `expect focus none` holds in both cases.
    const UiKeyNavigator* keys = e.findService<UiKeyNavigator>();
    const SceneObject* o = keys ? keys->focused() : nullptr;
    return o ? o->name() : "none";
}

R focus(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 1) return ctx.bad("focus takes nothing");
    ctx.print("focus " + focusName(ctx.engine()));
    return R::Ok;
}

// The second word picks the test, and a word that matches none of the fixed ones is taken as a
// preference key. A key called `scene` or `log` can therefore be checked only with `get`.
// Malformed lines and unknown objects return Bad, a condition that does not hold returns Failed,
// and the two end in different exit statuses.
R expect(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() < 2) return ctx.bad("expect takes scene NAME, KEY VALUE, active OBJECT, inactive OBJECT or field");
    Engine& e = ctx.engine();
    const std::string& what = l.words[1];
    if (what == "scene") {
        const std::string want = l.rest(2);
        const std::string& now = e.scenes().currentName();
        if (now != want) return ctx.failed("expected scene " + want + ", but the scene is " + now);
        return R::Ok;
    }
    if (what == "active" || what == "inactive") {
        const std::string name = l.rest(2);
        if (name.empty()) return ctx.bad("expect " + what + " takes an object name");
        SceneObject* o = objectNamed(e, name);
        // An object that does not exist is an error even for `expect inactive`, so a misspelt name
        // cannot pass as an inactive object.
        if (!o) return ctx.bad("no object named '" + name + "'");
        const bool isActive = o->activeInHierarchy();
        if (isActive != (what == "active"))
            return ctx.failed("expected " + name + " " + what + ", but it is " + (isActive ? "active" : "inactive"));
        return R::Ok;
    }
    if (what == "journal") {
        const std::string want = l.rest(2);
        if (want.empty()) return ctx.bad("expect journal takes a journal line");
        // The search begins at the mark left by the last `journal` command. This test leaves the
        // mark alone, so several expectations in a row search from the same place.
        if (e.journal().find(want, ctx.journalMark) < 0)
            return ctx.failed("expected the journal line '" + want + "' since the last journal command");
        return R::Ok;
    }
    if (what == "log") {
        const std::string want = l.rest(2);
        if (want.empty()) return ctx.bad("expect log takes a log line");
        if (e.log().count(want) == 0) return ctx.failed("expected the log line '" + want + "'");
        return R::Ok;
    }
    if (what == "field") {
        return expectField(ctx, l);
    }
    if (what == "text") return expectText(ctx, l);
    if (what == "focus") {
        const std::string want = l.rest(2);
        if (want.empty()) return ctx.bad("expect focus takes an object name or none");
        const std::string now = focusName(e);
        if (now != want) return ctx.failed("expected the focus on " + want + ", but it is on " + now);
        return R::Ok;
    }
    if (l.words.size() < 3) return ctx.bad("expect KEY takes a value: expect KEY VALUE");
    const std::string want = l.rest(2);
    std::string v;
    const bool present = prefText(e, what, v);
    // Values are compared as the text prefText makes, without regard to type: an int 3 and a
    // string "3" both meet `expect KEY 3`. For a missing key only the word absent passes.
    if (!present ? want != "absent" : v != want)
        return ctx.failed("expected " + what + "=" + want + ", but " + (present ? what + "=" + v : what + " is absent"));
    return R::Ok;
}

R journal(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 1) return ctx.bad("journal takes nothing");
    std::size_t dropped = 0;
    const std::vector<std::string> lines = ctx.engine().journal().takeNew(&dropped);
    if (dropped > 0) ctx.print("journal: " + std::to_string(dropped) + " lines dropped before they were read");
    for (const std::string& line : lines) ctx.print(line);
    // Set after the lines are taken, so a later `expect journal` searches only from here on.
    // lines.size() would not do, as it counts this batch alone.
    ctx.journalMark = ctx.engine().journal().recorded();
    return R::Ok;
}

R log(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 1) return ctx.bad("log takes nothing");
    for (const std::string& line : ctx.engine().log().takeNew()) ctx.print(line);
    return R::Ok;
}

R quit(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 1) return ctx.bad("quit takes nothing");
    return R::Quit;
}

}  // namespace

// The first argument only forms part of a variable's name and must be unique in this file. The
// second is the word a script line starts with, and the last is the handler defined above.
SD_SCRIPT_COMMAND(advance, "advance", "advance S", advance);
SD_SCRIPT_COMMAND(frames, "frames", "frames N", frames);
SD_SCRIPT_COMMAND(load, "load", "load SCENE", load);
SD_SCRIPT_COMMAND(call, "call", "call Class.method [ARG]", call);
SD_SCRIPT_COMMAND(press, "press", "press OBJECT", press);
SD_SCRIPT_COMMAND(key, "key", "key down|up NAME", key);
SD_SCRIPT_COMMAND(get, "get", "get KEY", get);
SD_SCRIPT_COMMAND(set, "set", "set KEY int|float|string VALUE", set);
SD_SCRIPT_COMMAND(scene, "scene", "scene", scene);
SD_SCRIPT_COMMAND(active, "active", "active OBJECT", active);
SD_SCRIPT_COMMAND(text, "text", "text OBJECT", text);
SD_SCRIPT_COMMAND(focus, "focus", "focus", focus);
SD_SCRIPT_COMMAND(expect, "expect", "expect scene NAME | KEY VALUE | active OBJECT | inactive OBJECT | journal LINE | log LINE | field Class.field VALUE | focus OBJECT | text OBJECT \"TEXT\"", expect);
SD_SCRIPT_COMMAND(journal, "journal", "journal", journal);
SD_SCRIPT_COMMAND(log, "log", "log", log);
SD_SCRIPT_COMMAND(quit, "quit", "quit", quit);

}  // namespace sd::app
