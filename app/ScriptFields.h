#pragma once
// Script commands that read behaviours by the game's own names, through each class's describe()
// list: `field Class.field`, `expect field Class.field[INDEX] VALUE`, `count Class`.
#include <string>

#include "app/ScriptCommands.h"

namespace sd {
class Behaviour;
class Engine;
}  // namespace sd

namespace sd::app {

// `expect field Class.path VALUE` (the line's words start with "expect").
ScriptResult expectField(ScriptContext& ctx, const ScriptLine& line);

// Looks up "Class.path": the active instance of Class (current scene or surviving objects) and the
// display text of the field path. False with `error` set (unknown class, no active instance,
// unknown field).
bool readField(Engine& engine, const std::string& classDotPath, std::string& value, std::string& error);

}  // namespace sd::app
