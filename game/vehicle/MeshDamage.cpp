#include "game/vehicle/MeshDamage.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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
    // Pass 1 finds the vertices in range and, in the same visit, the bounds of those that stay
    // where they are; pass 2 moves the few in range and adds their new places to the bounds (a
    // minimum and a maximum do not depend on the order, so the bounds are what recalculateBounds()
    // would find over the dented vertices). A dent touches few of a body's vertices, so this visit
    // of every vertex is nearly the whole cost of an impact.
    //
    // Whether a vertex is in range is decided by one formula only, inRange() below, the world-space
    // test of the dent's rule. Most vertices are far from the impact, so a cheap local-space box
    // around the impact point is tried first: a vertex outside the box is farther than the range
    // however the floats round (the box is a little larger than the range on every side), and only
    // the vertices inside it are given the exact test.
    inRange_.resize(n);
    std::uint32_t* hits = inRange_.data();
    std::size_t count = 0;
    auto inRange = [&](const sd::Vec3& p) {
        const float ox = base.x + c0.x * p.x + c1.x * p.y + c2.x * p.z;
        const float oy = base.y + c0.y * p.x + c1.y * p.y + c2.y * p.z;
        const float oz = base.z + c0.z * p.x + c1.z * p.y + c2.z * p.z;
        return (ox * ox + oy * oy + oz * oz) < sqrRange;  // at or beyond the range: untouched
    };
    sd::Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    auto visit = [&](std::size_t at) {
        if (inRange(v[at])) {
            hits[count++] = std::uint32_t(at);
        } else {
            lo = glm::min(lo, v[at]);
            hi = glm::max(hi, v[at]);
        }
    };
    // The impact point in the mesh's own space (M's columns are at right angles, so M's inverse is
    // its transpose with each column divided by its squared length), and the half size of the box.
    const double sMin = std::min({std::fabs(double(scale.x)), std::fabs(double(scale.y)), std::fabs(double(scale.z))});
    const double sMax = std::max({std::fabs(double(scale.x)), std::fabs(double(scale.y)), std::fabs(double(scale.z))});
    const sd::Vec3 cols[3] = {c0, c1, c2};
    double local[3];
    for (int k = 0; k < 3; ++k) {
        const double dot = double(cols[k].x) * base.x + double(cols[k].y) * base.y + double(cols[k].z) * base.z;
        const double len2 = double(cols[k].x) * cols[k].x + double(cols[k].y) * cols[k].y + double(cols[k].z) * cols[k].z;
        local[k] = -dot / len2;
    }
    const double localLength = std::sqrt(local[0] * local[0] + local[1] * local[1] + local[2] * local[2]);
    const double range = std::sqrt(double(sqrRange));
    // The slack is thousands of times what float rounding of either side can reach.
    const double slack = 1e-3 * range + 1e-4 * (double(glm::length(base)) + sMax * localLength) + 1e-6;
    const double halfBox = (range + slack) / (sMin * (1 - 1e-4));
    const bool boxUsable = sMin > 0 && std::isfinite(halfBox) && std::isfinite(localLength) && halfBox < 1e30;
    std::size_t i = 0;
#if defined(__SSE2__)
    static_assert(sizeof(sd::Vec3) == 3 * sizeof(float), "vertices are packed x, y, z");
    if (boxUsable) {
        const float* raw = reinterpret_cast<const float*>(v);
        const float lx = float(local[0]), ly = float(local[1]), lz = float(local[2]);
        // Four vertices are twelve floats in three registers: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
        const __m128 centreA = _mm_setr_ps(lx, ly, lz, lx), centreB = _mm_setr_ps(ly, lz, lx, ly),
                     centreC = _mm_setr_ps(lz, lx, ly, lz);
        const __m128 half = _mm_set1_ps(float(halfBox * (1 + 1e-6))), noSign = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        __m128 loA = _mm_set1_ps(lo.x), loB = loA, loC = loA;
        __m128 hiA = _mm_set1_ps(hi.x), hiB = hiA, hiC = hiA;
        for (; i + 4 <= n; i += 4) {
            const __m128 a = _mm_loadu_ps(raw + 3 * i), b = _mm_loadu_ps(raw + 3 * i + 4), c = _mm_loadu_ps(raw + 3 * i + 8);
            // A bit for each of the twelve floats within the box's half size of the impact point.
            const int inside = _mm_movemask_ps(_mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(a, centreA), noSign), half)) |
                               _mm_movemask_ps(_mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(b, centreB), noSign), half)) << 4 |
                               _mm_movemask_ps(_mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(c, centreC), noSign), half)) << 8;
            // A vertex is in the box when its three floats (bits 3k, 3k+1, 3k+2) all are.
            if ((inside & (inside >> 1) & (inside >> 2) & 0x249) == 0) {
                // The usual case: all four stay.
                loA = _mm_min_ps(a, loA), loB = _mm_min_ps(b, loB), loC = _mm_min_ps(c, loC);
                hiA = _mm_max_ps(a, hiA), hiB = _mm_max_ps(b, hiB), hiC = _mm_max_ps(c, hiC);
                continue;
            }
            // Near the impact: the exact test, four at a time, with the float operations of inRange().
            const __m128 px = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 1, 0, 2)), _MM_SHUFFLE(2, 0, 3, 0));
            const __m128 py = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                             _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 pz = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                                             _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
            auto offset = [&](int k) {
                const __m128 sum = _mm_add_ps(_mm_set1_ps(base[k]), _mm_mul_ps(_mm_set1_ps(c0[k]), px));
                return _mm_add_ps(_mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(c1[k]), py)), _mm_mul_ps(_mm_set1_ps(c2[k]), pz));
            };
            const __m128 ox = offset(0), oy = offset(1), oz = offset(2);
            const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ox, ox), _mm_mul_ps(oy, oy)), _mm_mul_ps(oz, oz));
            const int mask = _mm_movemask_ps(_mm_cmplt_ps(d2, _mm_set1_ps(sqrRange)));
            for (int k = 0; k < 4; ++k) {
                const std::size_t at = i + std::size_t(k);
                if (mask & (1 << k)) {
                    hits[count++] = std::uint32_t(at);
                } else {
                    lo = glm::min(lo, v[at]);
                    hi = glm::max(hi, v[at]);
                }
            }
        }
        // Gather each axis from the lanes it fell in.
        alignas(16) float l[3][4], h[3][4];
        _mm_store_ps(l[0], loA), _mm_store_ps(l[1], loB), _mm_store_ps(l[2], loC);
        _mm_store_ps(h[0], hiA), _mm_store_ps(h[1], hiB), _mm_store_ps(h[2], hiC);
        for (int k = 0; k < 12; ++k) {
            const int axis = k % 3;
            lo[axis] = glm::min(lo[axis], l[k / 4][k % 4]);
            hi[axis] = glm::max(hi[axis], h[k / 4][k % 4]);
        }
    }
#endif
    for (; i < n; ++i) visit(i);
    // Pass 2 moves them: each vertex by moveOne(), the rule's own steps, or four at a time by the
    // same float operations lane by lane (square roots and divisions are exact in both), which
    // gives the same bits.
    auto moveOne = [&](sd::Vec3& vertex) {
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
        lo = glm::min(lo, vertex);
        hi = glm::max(hi, vertex);
    };
    std::size_t k = 0;
#if defined(__SSE2__)
    if (dirBlend <= 0) {  // a blended direction (rare in scene data) goes one at a time
        auto all = [](float f) { return _mm_set1_ps(f); };
        // clamp01 and a ? b : c, lane by lane, NaN included (a comparison with NaN is false).
        auto select = [](__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); };
        auto clamp01 = [&](__m128 q) {
            return select(_mm_cmplt_ps(q, all(0)), all(0), select(_mm_cmpgt_ps(q, all(1)), all(1), q));
        };
        // glm's cross(a, b) for a fixed a.
        struct V3 {
            __m128 x, y, z;
        };
        auto crossFrom = [](const __m128 ax, const __m128 ay, const __m128 az, const V3& b) {
            return V3{_mm_sub_ps(_mm_mul_ps(ay, b.z), _mm_mul_ps(b.y, az)), _mm_sub_ps(_mm_mul_ps(az, b.x), _mm_mul_ps(b.z, ax)),
                      _mm_sub_ps(_mm_mul_ps(ax, b.y), _mm_mul_ps(b.x, ay))};
        };
        const __m128 qx = all(toLocal.x), qy = all(toLocal.y), qz = all(toLocal.z), qw = all(toLocal.w);
        for (; k + 4 <= count; k += 4) {
            sd::Vec3* at[4] = {&v[hits[k]], &v[hits[k + 1]], &v[hits[k + 2]], &v[hits[k + 3]]};
            const V3 p{_mm_setr_ps(at[0]->x, at[1]->x, at[2]->x, at[3]->x), _mm_setr_ps(at[0]->y, at[1]->y, at[2]->y, at[3]->y),
                       _mm_setr_ps(at[0]->z, at[1]->z, at[2]->z, at[3]->z)};
            auto offset = [&](int c) {
                const __m128 sum = _mm_add_ps(all(base[c]), _mm_mul_ps(all(c0[c]), p.x));
                return _mm_add_ps(_mm_add_ps(sum, _mm_mul_ps(all(c1[c]), p.y)), _mm_mul_ps(all(c2[c]), p.z));
            };
            const V3 o{offset(0), offset(1), offset(2)};
            const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(o.x, o.x), _mm_mul_ps(o.y, o.y)), _mm_mul_ps(o.z, o.z));
            const __m128 falloff = _mm_sub_ps(all(1), clamp01(_mm_div_ps(d2, all(sqrRange))));
            // unitOrZero(offset) * (amount * falloff)
            const __m128 len = _mm_sqrt_ps(d2);
            const __m128 usable = _mm_cmpgt_ps(len, all(kTiny));
            const __m128 scale = _mm_mul_ps(all(amount), falloff);
            auto part = [&](__m128 c) { return _mm_mul_ps(select(usable, _mm_div_ps(c, len), all(0)), scale); };
            const V3 d{part(o.x), part(o.y), part(o.z)};
            // toLocal * d, as glm turns a vector by a quaternion: d + ((uv * w) + uuv) * 2
            const V3 uv = crossFrom(qx, qy, qz, d);
            const V3 uuv = crossFrom(qx, qy, qz, uv);
            auto turned = [&](__m128 dc, __m128 uvc, __m128 uuvc) {
                return _mm_add_ps(dc, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(uvc, qw), uuvc), all(2)));
            };
            const V3 r{turned(d.x, uv.x, uuv.x), turned(d.y, uv.y, uuv.y), turned(d.z, uv.z, uuv.z)};
            alignas(16) float nx[4], ny[4], nz[4];
            _mm_store_ps(nx, _mm_add_ps(p.x, r.x));
            _mm_store_ps(ny, _mm_add_ps(p.y, r.y));
            _mm_store_ps(nz, _mm_add_ps(p.z, r.z));
            for (int j = 0; j < 4; ++j) {
                *at[j] = sd::Vec3(nx[j], ny[j], nz[j]);
                lo = glm::min(lo, *at[j]);
                hi = glm::max(hi, *at[j]);
            }
        }
    }
#endif
    for (; k < count; ++k) moveOne(v[hits[k]]);
    mesh.setBounds(n ? sd::Bounds{lo, hi} : sd::Bounds{});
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
