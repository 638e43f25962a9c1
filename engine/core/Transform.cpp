/*
 * Stores only the local pose and works out world values by recursing through the owner's parents,
 * so moving a parent needs no update of its children. World setters convert back into the parent's
 * space before storing, and a root's local values are its world values. Nothing is cached, so each
 * world query costs a walk up the chain.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"

namespace sd {

Transform* Transform::parent() const {
    SceneObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

int Transform::childCount() const { return owner_->childCount(); }

Transform* Transform::child(int index) const {
    SceneObject* c = owner_->child(index);
    return c ? &c->transform() : nullptr;
}

// Builds translation * rotation * scale, so a point is scaled first and moved last: with no
// rotation, scale 2 and position (5,0,0), local (1,0,0) becomes (7,0,0).
Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    m = glm::scale(m, localScale_);
    return m;
}

Mat4 Transform::localToWorldMatrix() const {
    const Transform* p = parent();
    return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vec3& pos) {
    const Transform* p = parent();
    // With an unrotated parent at x = 10 and scale 2, world x = 14 is stored as 2.
    localPosition_ = p ? p->inverseTransformPoint(pos) : pos;
}

Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

void Transform::setRotation(const Quat& q) {
    const Transform* p = parent();
    // World rotation is parent * local, so the parent's inverse goes on the left; normalizing
    // keeps rounding from building up.
    localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * q : q);
}

Vec3 Transform::eulerAngles() const { return math::eulerAngles(rotation()); }
void Transform::setEulerAngles(const Vec3& degrees) { setRotation(math::euler(degrees)); }
Vec3 Transform::localEulerAngles() const { return math::eulerAngles(localRotation_); }
void Transform::setLocalEulerAngles(const Vec3& degrees) { localRotation_ = math::euler(degrees); }

// Multiplies scales per axis and ignores rotation: a child turned 90 degrees about Z under scale
// (2,1,1) still reports (2,1,1), though its own Y is the stretched axis.
Vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::forward() const { return rotation() * math::kForward; }
Vec3 Transform::right() const { return rotation() * math::kRight; }
Vec3 Transform::up() const { return rotation() * math::kUp; }

// Self space turns delta by the rotation but does not scale it, so a delta of length 1 moves one
// world unit under any scale.
void Transform::translate(const Vec3& delta, Space space) {
    if (space == Space::World)
        setPosition(position() + delta);
    else
        setPosition(position() + transformDirection(delta));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    const Quat r = math::euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes; the world branch multiplies on
    // the left.
    if (space == Space::Self)
        localRotation_ = glm::normalize(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    if (space == Space::Self)
        localRotation_ = glm::normalize(localRotation_ * math::angleAxis(degrees, axis));
    else
        setRotation(math::angleAxis(degrees, axis) * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = math::angleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    const Vec3 dir = worldPoint - position();
    // Within about 1e-6 units of the point there is no usable direction, so the rotation stays as
    // it was.
    if (glm::dot(dir, dir) < 1e-12f) return;
    setRotation(math::lookRotation(dir, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
}

Vec3 Transform::transformDirection(const Vec3& local) const { return rotation() * local; }
Vec3 Transform::inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

}  // namespace sd
