/*
 * Orbits a camera around a target, with the yaw and pitch kept in x and y as degrees. The drag
 * listeners only switch isDrag; update() reads the pointer itself, or advances the yaw when there
 * is no drag, then eases the transform towards the pose those angles give.
 */
#include "game/vehicle/MouseOrbitScript.h"

#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "game/vehicle/PointerEventRelay.h"

namespace game {

namespace {
// Pointer movement as a "Mouse X" / "Mouse Y" axis: the axis when something feeds it (scripts,
// tests), plus the pointer's own movement in design pixels scaled down to axis units.
constexpr float kPixelsToAxis = 0.1f;
}  // namespace

void MouseOrbitScript::describe(sd::Fields& f) {
    f.field("target", target);
    f.field("distance", distance);
    f.field("lerpSpeed", lerpSpeed);
    f.field("xSpeed", xSpeed);
    f.field("ySpeed", ySpeed);
    f.field("yMinLimit", yMinLimit);
    f.field("yMaxLimit", yMaxLimit);
    f.field("isDrag", isDrag);
    f.field("x", x);
    f.field("y", y);
    f.field("cam", cam);
}

void MouseOrbitScript::start() {
    // x takes the Y angle because turning about Y is yaw; the orbit starts from the camera's
    // current orientation.
    const sd::Vec3 e = transform().eulerAngles();
    x = e.y;
    y = e.x;
    HandleDragEvent();
    cam = sd::CameraRef(&object());
    // Our bodies have no rotation lock; a body on the camera is kept from spinning instead.
    if (sd::RigidBody* rb = object().rigidBody()) rb->setAngularVelocity(sd::Vec3(0));
    time().setTimeScale(1);
}

void MouseOrbitScript::HandleDragEvent() {
    PointerEventRelay* relay = objects().findBehaviour<PointerEventRelay>();
    if (!relay) return;
    // The relay has no call to remove a listener, so the lambdas hold a reference they check at
    // each event instead of a bare this.
    sd::BehaviourRef<MouseOrbitScript> self(this);
    relay->addDragListener([self](const sd::PointerEvent& e) {
        if (MouseOrbitScript* s = self.get()) s->OnPointerDrag(e);
    });
    relay->addEndDragListener([self](const sd::PointerEvent& e) {
        if (MouseOrbitScript* s = self.get()) s->OnEndDrag(e);
    });
}

void MouseOrbitScript::OnPointerDrag(const sd::PointerEvent&) {
    log().info("Drag");
    isDrag = true;
}

void MouseOrbitScript::OnEndDrag(const sd::PointerEvent&) { isDrag = false; }

// Takes off at most one turn before clamping: 370 becomes 10, which limits of -20 and 80 leave
// unchanged.
float MouseOrbitScript::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return sd::math::clamp(angle, min, max);
}

void MouseOrbitScript::update() {
    if (isDrag) {
        const float mx = input().axis("Mouse X") + input().pointerDelta().x * kPixelsToAxis;
        const float my = input().axis("Mouse Y") + input().pointerDelta().y * kPixelsToAxis;
        // With xSpeed 250, 10 pixels of pointer movement make 1 axis unit and so 1 x 250 x 0.02 =
        // 5 degrees of yaw.
        x += mx * xSpeed * 0.02f;
        y -= my * ySpeed * 0.02f;
    } else {
        x += 0.04f;
    }
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    rotation = sd::math::euler(y, x, 0);
    const sd::Vec3 centre = target ? target->position() : sd::Vec3(0);
    // Backing off along the rotated Z axis keeps the target straight ahead; without a target the
    // centre is the world origin.
    position = rotation * sd::Vec3(0, 0, -distance) + centre;
    const float t = lerpSpeed * time().deltaTime();
    transform().setRotation(sd::math::lerp(transform().rotation(), rotation, t));
    transform().setPosition(sd::math::lerp(transform().position(), position, t));
}

SD_REGISTER_BEHAVIOUR(MouseOrbitScript);

}  // namespace game
