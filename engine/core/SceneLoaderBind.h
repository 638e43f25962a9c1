#pragma once
// Binding JSON values to a behaviour's (or a component's) fields through its describe() list.
// The scene loader binds scene data with it; copyHierarchy binds the JSON printed by FieldsJson
// into the copy. References are handed to a RefResolver, which knows what a reference looks like
// in the data at hand ("#id" in scene files, raw handles in copies).
#include <functional>
#include <string>
#include <string_view>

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

// A sound clip's path under content/: relative, no "..", no empty or "." parts, forward slashes.
// "sounds//click.wav" and "./sounds/click.wav" become "sounds/click.wav".
bool normaliseContentPath(std::string_view in, std::string& out, std::string& error);

// "a string", "a number", "an array"... for error messages.
const char* jsonTypeName(const Json& v);

}  // namespace sd::loader
