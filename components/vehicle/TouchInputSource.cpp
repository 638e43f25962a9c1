/*
 * Reads the on-screen buttons as a VehicleCommand, finding each by name and remembering it in its
 * own ObjectRef, so the scene is searched again only when that reference no longer fits.
 */
#include "components/vehicle/TouchInputSource.h"

#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"

namespace sd::vehicle {

namespace {

SceneObject* lookUp(VehicleController& vehicle, const std::string& name, ObjectRef& cache) {
    if (name.empty()) return nullptr;
    SceneObject* o = cache.get();
    // The name is compared too, so a renamed button or a changed name setting triggers a new
    // search.
    if (!o || o->name() != name) {
        o = vehicle.engine().findByName(name);
        cache = o;
    }
    return o;
}

}  // namespace

bool TouchInputSource::held(VehicleController& vehicle, const std::string& name, ObjectRef& cache) {
    SceneObject* o = lookUp(vehicle, name, cache);
    return o && o->activeInHierarchy() && o->button() && o->button()->held && o->button()->interactable;
}

bool TouchInputSource::controlsHidden(VehicleController& vehicle) {
    SceneObject* o = lookUp(vehicle, accelerateName, accelerate_);
    // A missing button gives false, not hidden, so scenes without pedals still let the other
    // sources drive.
    return o && o->button() && !o->activeInHierarchy();
}

VehicleCommand TouchInputSource::read(VehicleController& vehicle) {
    VehicleCommand c;
    c.throttle = float(held(vehicle, accelerateName, accelerate_)) - float(held(vehicle, brakeName, brake_));
    c.steer = float(held(vehicle, rightName, right_)) - float(held(vehicle, leftName, left_));
    return c;
}

}  // namespace sd::vehicle
