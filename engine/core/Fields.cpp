/*
 * Maps each kind of reference target to a fixed lower-case word; a value that matches no case
 * leaves the switch and gives "object", so the result is never null.
 */
#include "engine/core/Fields.h"

namespace sd {

const char* refKindName(RefKind k) {
    switch (k) {
        case RefKind::Object: return "object";
        case RefKind::Transform: return "transform";
        case RefKind::Text: return "text";
        case RefKind::Image: return "image";
        case RefKind::Button: return "button";
        case RefKind::Toggle: return "toggle";
        case RefKind::Camera: return "camera";
        case RefKind::MeshFilter: return "mesh";
        case RefKind::AudioSource: return "audio source";
        case RefKind::RigidBody: return "rigidbody";
        case RefKind::Behaviour: return "behaviour";
    }
    return "object";
}

}  // namespace sd
