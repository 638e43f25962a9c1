/*
 * Reads fields of live objects as text, to print them or to compare them with an expected value.
 * readField does the shared work: it splits the target, checks the class, finds an instance and
 * formats the field, with an error text for the step that fails. Both `field` and expectField
 * report such a failure as a bad command; an unequal value in expectField is a failed expectation.
 */
#include "app/ScriptFields.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldsJson.h"

namespace sd::app {

namespace {

using R = ScriptResult;

bool splitClassPath(const std::string& s, std::string& cls, std::string& path) {
    // Only the first dot splits: "Car.body.mass" gives the class Car and the path body.mass. On
    // false both outputs are left untouched.
    const std::size_t dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
    cls = s.substr(0, dot);
    path = s.substr(dot + 1);
    return true;
}

R field(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 2) return ctx.bad("field takes Class.field");
    std::string value, error;
    if (!readField(ctx.engine(), l.words[1], value, error)) return ctx.bad(error);
    ctx.print(l.words[1] + "=" + value);
    return R::Ok;
}

R count(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 2) return ctx.bad("count takes a class name");
    const std::string& cls = l.words[1];
    if (!ctx.engine().registry().find(cls)) return ctx.bad("unknown class '" + cls + "'");
    // A known class without instances prints `Class=0`, where `field` would report an error.
    ctx.print(cls + "=" + std::to_string(ctx.engine().findBehaviours(cls).size()));
    return R::Ok;
}

}  // namespace

bool readField(Engine& engine, const std::string& target, std::string& value, std::string& error) {
    std::string cls, path;
    if (!splitClassPath(target, cls, path)) {
        error = "expects Class.field, not '" + target + "'";
        return false;
    }
    if (!engine.registry().find(cls)) {
        error = "unknown class '" + cls + "'";
        return false;
    }
    Behaviour* b = engine.findBehaviour(cls);
    if (!b) {
        error = "no active " + cls + " in the scene or among the surviving objects";
        return false;
    }
    if (!fieldDisplay(*b, path, value)) {
        error = "class " + cls + " has no field '" + path + "'";
        return false;
    }
    return true;
}

R expectField(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() < 4) return ctx.bad("expect field takes Class.field VALUE");
    std::string value, error;
    if (!readField(ctx.engine(), l.words[2], value, error)) return ctx.bad(error);
    // The line arrives whole from `expect`, so the value starts at word 3. It is compared as text
    // and must be written just as `field` prints it.
    const std::string want = l.rest(3);
    if (value != want) return ctx.failed("expected " + l.words[2] + "=" + want + ", but " + l.words[2] + "=" + value);
    return R::Ok;
}

SD_SCRIPT_COMMAND(field, "field", "field Class.field", field);
SD_SCRIPT_COMMAND(count, "count", "count Class", count);

}  // namespace sd::app
