#include "game/vehicle/MeshDamage.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace game {

namespace {

// Directions shorter than this count as no direction at all.
constexpr float kTiny = 0.00001f;

sd::Vec3 unitOrZero(const sd::Vec3& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > kTiny ? v / len : sd::Vec3(0);
}

// Spherical interpolation of two vectors: the direction turns from a to b on the arc between them,
// the length goes linearly from |a| to |b|.
sd::Vec3 slerpVectors(const sd::Vec3& a, const sd::Vec3& b, float t) {
    t = sd::math::clamp01(t);
    const float la = glm::length(a), lb = glm::length(b);
    if (la <= kTiny || lb <= kTiny) return a + (b - a) * t;
    const sd::Vec3 da = a / la, db = b / lb;
    const float cosAngle = sd::math::clamp(glm::dot(da, db), -1.0f, 1.0f);
    const float theta = std::acos(cosAngle) * t;
    sd::Vec3 across = db - da * cosAngle;
    if (glm::length(across) <= kTiny) {
        // Opposite directions: any perpendicular will do.
        across = glm::cross(da, std::fabs(da.y) < 0.9f ? sd::math::kUp : sd::math::kRight);
    }
    across = glm::normalize(across);
    return (da * std::cos(theta) + across * std::sin(theta)) * (la + (lb - la) * t);
}

void collectMeshFilters(sd::SceneObject& o, std::vector<sd::MeshFilterRef>& out) {
    if (!o.activeInHierarchy()) return;
    if (o.meshFilter()) out.emplace_back(&o);
    for (int i = 0; i < o.childCount(); ++i)
        if (sd::SceneObject* c = o.child(i)) collectMeshFilters(*c, out);
}

}  // namespace

void MeshDamage::describe(sd::Fields& f) {
    f.field("maxMoveDelta", maxMoveDelta);
    f.field("maxCollisionStrength", maxCollisionStrength);
    f.field("YforceDamp", YforceDamp);
    f.field("demolutionRange", demolutionRange);
    f.field("impactDirManipulator", impactDirManipulator);
    f.field("optionalMeshList", optionalMeshList);
    f.field("hardCrashSound", hardCrashSound);
    f.field("lowCrashSound", lowCrashSound);
    f.field("meshfilters", meshfilters);
    f.field("sqrDemRange", sqrDemRange);
}

void MeshDamage::start() {
    meshfilters.clear();
    if (optionalMeshList.empty())
        collectMeshFilters(object(), meshfilters);
    else
        meshfilters = optionalMeshList;
    // Each body dents its own copy: a shared source mesh stays as it was for everyone else.
    for (const sd::MeshFilterRef& ref : meshfilters)
        if (sd::MeshFilter* mf = ref.get(); mf && mf->mesh) mf->makeUnique();
    sqrDemRange = demolutionRange * demolutionRange;
}

float MeshDamage::impactForce(const sd::Vec3& relativeVelocity, const sd::Vec3& contactPoint,
                              const sd::Vec3& contactNormal) const {
    sd::Vec3 v = relativeVelocity;
    v.y *= YforceDamp;
    const sd::Vec3 toCentre = transform().position() - contactPoint;
    const float alignment = glm::dot(contactNormal, unitOrZero(toCentre));
    return sd::math::clamp01(glm::length(v) * alignment / maxCollisionStrength);
}

void MeshDamage::onCollisionEnter(const sd::Collision& c) {
    const sd::SceneObject* other = c.other.get();
    if (other && other->compareTag(kConcreteTag)) return;
    log().info("Collision Entered");
    if (c.contacts.empty()) return;
    const sd::ContactPoint& first = c.contacts[0];
    OnMeshForce(first.point, impactForce(c.relativeVelocity, first.point, first.normal));
}

void MeshDamage::OnMeshForce(const sd::Vec4& originPosAndForce) {
    OnMeshForce(sd::Vec3(originPosAndForce.x, originPosAndForce.y, originPosAndForce.z), originPosAndForce.w);
}

void MeshDamage::OnMeshForce(const sd::Vec3& originPos, float force) {
    force = sd::math::clamp01(force);
    for (const sd::MeshFilterRef& ref : meshfilters) {
        sd::MeshFilter* mf = ref.get();
        if (!mf || !mf->mesh) continue;
        deform(*mf, ref.sceneObject()->transform(), originPos, force);
    }
    rebuildCollider();
}

void MeshDamage::deform(sd::MeshFilter& filter, const sd::Transform& filterTransform, const sd::Vec3& originPos,
                        float force) {
    sd::Mesh& mesh = *filter.mesh;
    const sd::Transform& self = transform();
    // Vertex to world: the filter object's pose applied to the vertex scaled by this object's own
    // local scale (the body's scale, whatever the scale of the part).
    const sd::Vec3 scale = self.localScale();
    const glm::mat3 rot = glm::mat3_cast(filterTransform.rotation());
    const sd::Vec3 c0 = rot[0] * scale.x, c1 = rot[1] * scale.y, c2 = rot[2] * scale.z;
    const sd::Vec3 base = filterTransform.position() - originPos;  // world - origin = base + M v
    const sd::Vec3 centre = self.position();
    const sd::Quat toLocal = glm::inverse(self.rotation());
    const float sqrRange = sqrDemRange;
    const float amount = maxMoveDelta * force;
    const float dirBlend = sd::math::clamp01(impactDirManipulator);

    sd::Vec3* v = mesh.vertices.data();
    const std::size_t n = mesh.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const sd::Vec3 p = v[i];
        const float ox = base.x + c0.x * p.x + c1.x * p.y + c2.x * p.z;
        const float oy = base.y + c0.y * p.x + c1.y * p.y + c2.y * p.z;
        const float oz = base.z + c0.z * p.x + c1.z * p.y + c2.z * p.z;
        const float d2 = ox * ox + oy * oy + oz * oz;
        if (!(d2 < sqrRange)) continue;  // at or beyond the range: untouched
        const sd::Vec3 offset(ox, oy, oz);
        const float falloff = 1.0f - sd::math::clamp01(d2 / sqrRange);
        sd::Vec3 direction = offset;
        if (dirBlend > 0) {
            const sd::Vec3 inward = centre - (originPos + offset);
            direction = slerpVectors(offset, sd::Vec3(inward.x, 0, inward.z), dirBlend);
        }
        const sd::Vec3 displacement = unitOrZero(direction) * (amount * falloff);
        v[i] = p + toLocal * displacement;
    }
    mesh.recalculateBounds();
}

void MeshDamage::rebuildCollider() {
    sd::SceneObject& o = object();
    sd::Collider* c = o.collider();
    // A box or a sphere is not made from the mesh; only a mesh collider (or none yet) takes the dents.
    if (!c && o.meshFilter()) {
        c = &o.addCollider();
        c->shape = sd::ColliderShape::Mesh;
    }
    if (c && c->shape == sd::ColliderShape::Mesh) {
        if (sd::MeshFilter* mf = o.meshFilter()) c->mesh = mf->mesh;
        if (physics().contains(o)) physics().rebuildCollider(o);
    }
    // Dented parts that carry a mesh collider of their own (a body panel of a compound) follow too.
    for (const sd::MeshFilterRef& ref : meshfilters) {
        sd::SceneObject* part = ref.sceneObject();
        if (!part || part == &o || !part->collider() || part->collider()->shape != sd::ColliderShape::Mesh) continue;
        part->collider()->mesh = part->meshFilter()->mesh;
        physics().rebuildCollider(*part);
    }
}

SD_REGISTER_BEHAVIOUR(MeshDamage);

}  // namespace game
