#pragma once
// Showing and hiding referenced objects; a reference that is not set (or whose object is gone) is
// skipped, so a scene that leaves one out loses that one step only.
#include "engine/core/SceneObject.h"

namespace game {

inline void show(const sd::ObjectRef& o) {
    if (sd::SceneObject* obj = o.get()) obj->setActive(true);
}
inline void hide(const sd::ObjectRef& o) {
    if (sd::SceneObject* obj = o.get()) obj->setActive(false);
}

}  // namespace game
