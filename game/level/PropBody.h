#pragma once
// A struck prop may be met through a part of it: a ball or a card piece carries a trigger part (a
// child with a trigger collider, a body of its own that follows the prop) beside its solid collider.
// The prop is the object that owns the rigid body: the object itself when it has one, else the
// nearest parent with one; an object with no rigid body up its chain is its own prop.
#include <string>

#include "engine/core/SceneObject.h"

namespace game {

inline sd::SceneObject& propOf(sd::SceneObject& part) {
    if (part.rigidBody()) return part;
    for (sd::SceneObject* p = part.parent(); p; p = p->parent())
        if (p->rigidBody()) return *p;
    return part;
}

// Lets the prop move under physics.
inline void releaseProp(sd::SceneObject& part) {
    if (sd::RigidBody* rb = propOf(part).rigidBody()) rb->isKinematic = false;
}

// Retags the part, and the prop with its other parts that carried the same tag, so whichever of
// them is met next the prop is not counted again.
inline void retagProp(sd::SceneObject& part, const std::string& tag) {
    sd::SceneObject& prop = propOf(part);
    const std::string old = part.tag();
    part.setTag(tag);
    if (&prop == &part) return;
    if (prop.tag() == old) prop.setTag(tag);
    for (int i = 0; i < prop.childCount(); ++i)
        if (sd::SceneObject* c = prop.child(i); c && c->tag() == old) c->setTag(tag);
}

}  // namespace game
