#include "game/vehicle/MeshDamage.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsQueries.h"

#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <immintrin.h>
#endif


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
    // Pass 1 finds the vertices in range. A dent touches few of a body's vertices, so this visit of
    // every vertex is nearly the whole cost of an impact: four vertices at a time where the machine
    // allows, with the same float operations in the same order as the one-at-a-time loop.
    inRange_.resize(n);
    std::uint32_t* hits = inRange_.data();
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    static_assert(sizeof(sd::Vec3) == 3 * sizeof(float), "vertices are packed x, y, z");
    const float* raw = reinterpret_cast<const float*>(v);
    const __m128 bx = _mm_set1_ps(base.x), by = _mm_set1_ps(base.y), bz = _mm_set1_ps(base.z);
    const __m128 m0x = _mm_set1_ps(c0.x), m0y = _mm_set1_ps(c0.y), m0z = _mm_set1_ps(c0.z);
    const __m128 m1x = _mm_set1_ps(c1.x), m1y = _mm_set1_ps(c1.y), m1z = _mm_set1_ps(c1.z);
    const __m128 m2x = _mm_set1_ps(c2.x), m2y = _mm_set1_ps(c2.y), m2z = _mm_set1_ps(c2.z);
    const __m128 range = _mm_set1_ps(sqrRange);
    for (; i + 4 <= n; i += 4) {
        // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3  ->  x0..x3, y0..y3, z0..z3
        const __m128 a = _mm_loadu_ps(raw + 3 * i), b = _mm_loadu_ps(raw + 3 * i + 4), c = _mm_loadu_ps(raw + 3 * i + 8);
        const __m128 px = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 1, 0, 2)), _MM_SHUFFLE(2, 0, 3, 0));
        const __m128 py = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                         _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 pz = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                                         _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 ox = _mm_add_ps(_mm_add_ps(_mm_add_ps(bx, _mm_mul_ps(m0x, px)), _mm_mul_ps(m1x, py)), _mm_mul_ps(m2x, pz));
        const __m128 oy = _mm_add_ps(_mm_add_ps(_mm_add_ps(by, _mm_mul_ps(m0y, px)), _mm_mul_ps(m1y, py)), _mm_mul_ps(m2y, pz));
        const __m128 oz = _mm_add_ps(_mm_add_ps(_mm_add_ps(bz, _mm_mul_ps(m0z, px)), _mm_mul_ps(m1z, py)), _mm_mul_ps(m2z, pz));
        const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ox, ox), _mm_mul_ps(oy, oy)), _mm_mul_ps(oz, oz));
        const int mask = _mm_movemask_ps(_mm_cmplt_ps(d2, range));  // at or beyond the range: untouched
        if (mask == 0) continue;
        for (int k = 0; k < 4; ++k)
            if (mask & (1 << k)) hits[count++] = std::uint32_t(i + std::size_t(k));
    }
#endif
    for (; i < n; ++i) {
        const float px = v[i].x, py = v[i].y, pz = v[i].z;
        const float ox = base.x + c0.x * px + c1.x * py + c2.x * pz;
        const float oy = base.y + c0.y * px + c1.y * py + c2.y * pz;
        const float oz = base.z + c0.z * px + c1.z * py + c2.z * pz;
        hits[count] = std::uint32_t(i);
        count += (ox * ox + oy * oy + oz * oz) < sqrRange;
    }
    // Pass 2 moves them.
    for (std::size_t k = 0; k < count; ++k) {
        sd::Vec3& vertex = v[hits[k]];
        const sd::Vec3 p = vertex;
        const sd::Vec3 offset = base + c0 * p.x + c1 * p.y + c2 * p.z;
        const float d2 = glm::dot(offset, offset);
        const float falloff = 1.0f - sd::math::clamp01(d2 / sqrRange);
        sd::Vec3 direction = offset;
        if (dirBlend > 0) {
            const sd::Vec3 inward = centre - (originPos + offset);
            direction = slerpVectors(offset, sd::Vec3(inward.x, 0, inward.z), dirBlend);
        }
        const sd::Vec3 displacement = unitOrZero(direction) * (amount * falloff);
        vertex = p + toLocal * displacement;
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
