/*
 * Moves a vehicle by writing its transform directly, as a two-state machine held in functionState.
 * Each update senses first, runs the motion step for the state, then looks up the waypoint for the
 * next frame. Sensing and signal triggers switch to slowing; slow() switches back once the speed
 * has fallen far enough. loadTargets stands apart from this loop and fills the list that
 * WPindexPointer runs over.
 */
#include "game/vehicle/WayPointsCSharp.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsQueries.h"

#include <string>


namespace game {

void WayPointsCSharp::describe(sd::Fields& f) {
    f.field("accel", accel);
    f.field("inertia", inertia);
    f.field("speedLimit", speedLimit);
    f.field("minSpeed", minSpeed);
    f.field("rotationDamping", rotationDamping);
    f.field("smoothRotation", smoothRotation);
    f.field("targetPoints", targetPoints);
    f.field("waypoints", waypoints);
    f.field("currentSpeed", currentSpeed);
    f.field("functionState", functionState);
    f.field("waypoint", waypoint);
    f.field("WPindexPointer", WPindexPointer);
    // hit and myRay are working state of the sensing, not scene data.
}

void WayPointsCSharp::start() { functionState = 0; }

void WayPointsCSharp::update() {
    // Sensing comes before the state is tested, so an obstacle found now already brakes this
    // frame.
    sense();
    if (functionState == 0)
        accelerate();
    else if (functionState == 1)
        slow();
    // Chosen last: this frame steered towards the waypoint chosen in the previous one.
    if (WPindexPointer >= 0 && WPindexPointer < int(waypoints.size()))
        waypoint = waypoints[std::size_t(WPindexPointer)];
}

void WayPointsCSharp::sense() {
    static const sd::Vec3 kOffsets[] = {{0.6f, 0.5f, 0}, {0, 0.5f, 0}, {-0.6f, 0.5f, 0}};
    const sd::Vec3 forward = transform().transformDirection(sd::math::kForward);
    const sd::Vec3 pos = transform().position();
    for (const sd::Vec3& off : kOffsets) {
        myRay = {pos + off, forward};
        hit = sd::RaycastHit{};
        // The rays start inside the vehicle's own body: its parts are not obstacles.
        if (!physics().raycastIgnoring(object(), myRay.origin, myRay.direction, kSenseRange, &hit)) continue;
        const sd::SceneObject* o = hit.object.get();
        if (o && (o->compareTag(kHardleTag) || o->compareTag(kTruckTag))) functionState = 1;
    }
}

void WayPointsCSharp::accelerate() {
    const float dt = time().deltaTime();
    if (waypoint && smoothRotation) {
        const sd::Quat wanted = sd::math::lookRotation(waypoint->position() - transform().position(), sd::math::kUp);
        // Turns by a share of the remaining angle: with damping 6 and a 0.02 s frame, 0.12 of it.
        transform().setRotation(sd::math::slerp(transform().rotation(), wanted, rotationDamping * dt));
    }
    // With accel 0.8 each call adds 0.64, so from rest a limit of 10 is reached on the 16th call.
    currentSpeed += accel * accel;
    transform().translate(sd::math::kForward * (dt * currentSpeed), sd::Space::Self);
    if (currentSpeed >= speedLimit) currentSpeed = speedLimit;
}

void WayPointsCSharp::slow() {
    const float dt = time().deltaTime();
    // Needs inertia below 1, or slowing would not end. From 10 at 0.9, the speed is about 1.09
    // after 21 calls and 0.98 after 22, which passes a minSpeed of 1.
    currentSpeed *= inertia;
    transform().translate(sd::math::kForward * (dt * currentSpeed), sd::Space::Self);
    if (currentSpeed <= minSpeed) {
        currentSpeed = 0;
        // If an obstacle is still in range, the next sense() sets the state to 1 again and the
        // speed stays 0, so the vehicle waits until the rays are clear.
        functionState = 0;
    }
}

void WayPointsCSharp::onTriggerEnter(sd::SceneObject& other) {
    if (!other.compareTag(kSignalTag)) return;
    functionState = 1;
    ++WPindexPointer;
    // Closes the loop after the last waypoint. An empty list also gives 0, and the range check in
    // update then leaves waypoint as it was.
    if (WPindexPointer >= int(waypoints.size())) WPindexPointer = 0;
}

void WayPointsCSharp::loadTargets() {
    sd::SceneObject* parent = targetPoints.get();
    if (!parent) {
        log().error("WayPointsCSharp on '" + object().name() + "': targetPoints is not set");
        return;
    }
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        sd::SceneObject* c = parent->child(int(i));
        // A missing child ends the fill: entries before it are already replaced, the rest keep
        // their old values.
        if (!c) {
            log().error("WayPointsCSharp on '" + object().name() + "': targetPoints '" + parent->name() + "' has " +
                        std::to_string(parent->childCount()) + " children, waypoints wants " +
                        std::to_string(waypoints.size()));
            return;
        }
        waypoints[i] = sd::TransformRef(c);
    }
}

SD_REGISTER_BEHAVIOUR(WayPointsCSharp);

}  // namespace game
