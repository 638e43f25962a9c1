#pragma once
// The one-line on-screen text a service component writes its diagnostics to while its debug switch
// is on: a persistent interface object, made the first time it is needed.
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

namespace sd {
class Engine;
}

namespace sd::comp {

// The text object kept in `slot` (made, named `name`, at `anchor` in `colour`, if it is gone).
Text& debugText(Engine& engine, ObjectRef& slot, const char* name, Vec2 anchor, Colour colour);

}  // namespace sd::comp
