#pragma once
// Position, rotation and scale of a scene object, local to its parent. World values are derived
// through the parent chain on demand.
#include "engine/core/Math.h"

namespace sd {

class SceneObject;

enum class Space { World, Self };

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *owner_; }
    Transform* parent() const;
    int childCount() const;
    Transform* child(int index) const;

    // World space.
    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const;                 // degrees
    void setEulerAngles(const Vec3& degrees);
    Vec3 lossyScale() const;

    // Parent space.
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) { localPosition_ = p; }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); }
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(const Vec3& degrees);
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) { localScale_ = s; }

    Vec3 forward() const;  // world +Z of this object
    Vec3 right() const;    // world +X
    Vec3 up() const;       // world +Y

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    // Rotates this transform about `axis` through world `point` by `degrees` (position and rotation).
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    // Turns forward toward the world point, with up as close to `worldUp` as possible.
    void lookAt(const Vec3& worldPoint, const Vec3& worldUp = math::kUp);
    void lookAt(const Transform& target, const Vec3& worldUp = math::kUp) { lookAt(target.position(), worldUp); }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const;      // rotation only
    Vec3 inverseTransformDirection(const Vec3& world) const;

    Mat4 localMatrix() const;
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;

private:
    SceneObject* owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace sd
