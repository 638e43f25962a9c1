#pragma once
// Binding JSON values to a behaviour's (or a component's, or a settings record's) fields through its
// describe() list. The scene loader binds scene data with it; copyHierarchy binds the JSON printed by
// FieldsJson into the copy; the components read their settings files with it. References are handed to a RefResolver, which knows what a reference looks like
// in the data at hand ("#id" in scene files, raw handles in copies).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"

namespace sd::loader {

using Json = nlohmann::json;

struct BindError {
    std::string path;     // e.g. "fields.levels[2].EndPoint"
    std::string message;
    bool set() const { return !message.empty(); }
};

class RefResolver {
public:
    virtual ~RefResolver() = default;
    // Turns `value` into a handle (null handle for "none"), checking that the target carries
    // `kind` (and the behaviour class `className` for RefKind::Behaviour). False with `error` set.
    virtual bool resolve(const Json& value, RefKind kind, const char* className, ObjectRef& out,
                         std::string& error) = 0;
};

// Binds the JSON object `data` through `describe`. Fields absent from the data keep their values;
// unknown names, data for static slots and values of the wrong type are errors (the first one is
// reported, with its path below `path`).
bool bindFields(const std::function<void(Fields&)>& describe, const Json& data, RefResolver& refs,
                const std::string& path, BindError& error);

// One fault of a settings file and what the binder did about it.
struct BindProblem {
    enum class Outcome {
        DefaultKept,  // the field keeps the value it had (its default)
        Ignored,      // an unknown key: nothing reads it
        Skipped,      // the list entry it is in (or the missing entry itself) is left out
    };
    std::string path;     // "interstitial[1].ready"
    std::string message;  // what was expected, in the scene binder's words
    std::string value;    // the value found, as JSON text (shortened); empty when missing
    Outcome outcome = Outcome::DefaultKept;
};

// Binds a settings file's JSON object through `describe`, keeping everything it can: each bad value
// is a problem and its field keeps its value; an unknown key is a problem and ignored; an element of
// a list that lacks a required field (or is not what the list holds) is a problem and left out of
// the list; a fixed-size list with fewer elements than its size reports each missing one. Settings
// hold no object references. Problems come in the order of the data's fields.
void bindSettings(const std::function<void(Fields&)>& describe, const Json& data, std::vector<BindProblem>& problems);

// Parses a JSON text as scene and settings files are read: a key written twice in one object, a
// nesting deeper than 64 levels and syntax errors (with line and column) are errors.
bool parseJsonText(std::string_view text, Json& out, std::string& error);

// A sound clip's path under content/: relative, no "..", no empty or "." parts, forward slashes.
// "sounds//click.wav" and "./sounds/click.wav" become "sounds/click.wav".
bool normaliseContentPath(std::string_view in, std::string& out, std::string& error);

// "a string", "a number", "an array"... for error messages.
const char* jsonTypeName(const Json& v);

}  // namespace sd::loader
