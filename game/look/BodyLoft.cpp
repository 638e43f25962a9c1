#include "game/look/BodyLoft.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {
namespace {

float mixf(float a, float b, float t) { return a + (b - a) * t; }

float smooth01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

sd::Vec2 towards(const sd::Vec2& from, const sd::Vec2& to, float distance) {
    const sd::Vec2 d = to - from;
    const float len = glm::length(d);
    return len < 1e-6f ? from : from + d * (std::min(distance, len * 0.45f) / len);
}

// A corner at `k` between the lines from `prev` and to `next`, rounded off: three points of a
// quadratic curve with `k` as its control point.
void roundCorner(std::vector<sd::Vec2>& out, const sd::Vec2& prev, const sd::Vec2& k, const sd::Vec2& next,
                 float radius) {
    const sd::Vec2 a = towards(k, prev, radius), c = towards(k, next, radius);
    out.push_back(a);
    out.push_back(0.25f * a + 0.5f * k + 0.25f * c);
    out.push_back(c);
}

}  // namespace

BodyLoft::BodyLoft(std::vector<LoftSection> sections, const LoftStyle& style, std::vector<WheelArch> arches)
    : sections_(std::move(sections)), style_(style), arches_(std::move(arches)) {
    std::sort(sections_.begin(), sections_.end(), [](const LoftSection& a, const LoftSection& b) { return a.z < b.z; });
}

LoftSection BodyLoft::section(float z) const {
    if (z <= sections_.front().z) return sections_.front();
    if (z >= sections_.back().z) return sections_.back();
    std::size_t i = 1;
    while (sections_[i].z < z) ++i;
    const LoftSection &a = sections_[i - 1], &b = sections_[i];
    const float t = (z - a.z) / std::max(b.z - a.z, 1e-6f);
    LoftSection s;
    s.z = z;
    s.bottom = mixf(a.bottom, b.bottom, t);
    s.half = mixf(a.half, b.half, t);
    s.waist = mixf(a.waist, b.waist, t);
    s.shoulder = mixf(a.shoulder, b.shoulder, t);
    s.belt = mixf(a.belt, b.belt, t);
    s.glass = mixf(a.glass, b.glass, t);
    s.roof = mixf(a.roof, b.roof, t);
    s.roofHalf = mixf(a.roofHalf, b.roofHalf, t);
    s.crown = mixf(a.crown, b.crown, t);
    return s;
}

LoftSection BodyLoft::shaped(float z) const {
    LoftSection s = section(z);
    // The ends are rounded like the corners of a box: inset by the circle's rise.
    float inset = 0;
    auto rounding = [&](float r, float into) {
        if (r > 0 && into > 0)
            inset = std::max(inset, r - std::sqrt(std::max(0.0f, r * r - std::min(into, r) * std::min(into, r))));
    };
    rounding(style_.noseRadius, z - (nose() - style_.noseRadius));
    rounding(style_.tailRadius, (tail() + style_.tailRadius) - z);
    s.half -= inset;
    s.shoulder -= inset;
    s.glass -= inset;
    s.roofHalf -= inset;
    const float drop = inset * style_.endDrop;
    s.roof -= drop;
    s.belt -= drop;
    s.bottom += drop;
    // Fenders swell out over the wheels and fade into the doors and the ends.
    for (const WheelArch& a : arches_) {
        const float dz = std::fabs(z - a.z);
        const float w = dz <= a.radius ? 1.0f : 1.0f - smooth01((dz - a.radius) / 0.3f);
        s.half += a.flare * w;
        s.shoulder += 0.5f * a.flare * w;
    }
    // Where a wheel's top comes near the shoulder line, the fender rises over it in a hump: the belt
    // climbs and the middle of the bonnet or boot stays where it was.
    for (const WheelArch& a : arches_) {
        const float dz = std::fabs(z - a.z), reach = a.radius + 0.35f;
        if (dz >= reach) continue;
        const float needed = a.y + (a.radius + 0.09f) * std::sqrt(1 - (dz / reach) * (dz / reach));
        const float rise = needed - s.belt;
        if (rise <= 0) continue;
        s.hump += rise;
        s.belt += rise;
    }
    s.half = std::max(s.half, 0.05f);
    s.shoulder = std::clamp(s.shoulder, 0.04f, s.half);
    s.glass = std::clamp(s.glass, 0.03f, s.shoulder);
    s.roofHalf = std::clamp(s.roofHalf, 0.02f, s.glass);
    s.belt = std::max(s.belt, s.bottom + 0.05f);
    s.roof = std::max(s.roof, s.belt - s.hump);
    return s;
}

float BodyLoft::archLip(float z) const {
    float lip = -std::numeric_limits<float>::infinity();
    for (const WheelArch& a : arches_) {
        const float dz = std::fabs(z - a.z);
        if (dz <= a.radius) lip = std::max(lip, a.y + std::sqrt(a.radius * a.radius - dz * dz));
    }
    return lip;
}

BodyLoft::Outline BodyLoft::outline(float z) const {
    const LoftSection s = shaped(z);
    // The side's lower edge: the sill, or over a wheel the arch's lip.
    const float lowest = std::max(s.bottom, std::min(archLip(z), s.belt - 0.08f));
    // The well's inner wall of the nearer arch, so the underside's columns run on smoothly.
    float inner = 0.6f, nearest = std::numeric_limits<float>::max();
    for (const WheelArch& a : arches_)
        if (std::fabs(z - a.z) < nearest) nearest = std::fabs(z - a.z), inner = a.inner;

    const float top = s.top(), edge = s.edge();
    const float rh = s.roofHalf;
    Outline o;
    auto& p = o.panel;
    p.emplace_back(0, top);
    p.emplace_back(0.4f * rh, top - s.crown * 0.16f);
    p.emplace_back(0.75f * rh, top - s.crown * 0.5625f);
    const sd::Vec2 roofCorner(rh, edge), glassBase(s.glass, s.belt), shoulder(s.shoulder, s.belt);
    const sd::Vec2 waist(s.half, mixf(lowest, s.belt, s.waist)), sillCorner(s.half - style_.tuck, lowest);
    const float roofRadius = std::min({style_.roofRadius, 0.4f * (edge - s.belt), 0.3f * rh});
    roundCorner(p, p.back(), roofCorner, glassBase, std::max(roofRadius, 0.0f));
    p.push_back(glassBase);
    roundCorner(p, glassBase, shoulder, waist, style_.shoulderRadius);
    p.push_back(waist);
    inner = std::min(inner, s.half - style_.tuck - style_.lowerRadius - 0.01f);
    roundCorner(p, waist, sillCorner, sd::Vec2(inner, lowest), style_.lowerRadius);
    o.under = {sd::Vec2(inner, lowest), sd::Vec2(inner, s.bottom), sd::Vec2(0, s.bottom)};
    return o;
}

std::vector<float> BodyLoft::stations() const {
    std::vector<float> z;
    for (const LoftSection& s : sections_) z.push_back(s.z);
    // An arch that stays below the underside (a body high over its wheels) cuts nothing.
    auto cuts = [&](const WheelArch& a) { return a.y + a.radius > section(a.z).bottom; };
    auto inArchOrEnd = [&](float v) {
        for (const WheelArch& a : arches_)
            if (cuts(a) && std::fabs(v - a.z) < a.radius) return true;
        return v > nose() - style_.noseRadius || v < tail() + style_.tailRadius;
    };
    for (float v = tail(); v < nose(); v += style_.step)
        if (!inArchOrEnd(v)) z.push_back(v);
    for (float deg : {0.0f, 30.0f, 60.0f, 90.0f}) {
        const float s = std::sin(deg * sd::math::kDeg2Rad);
        z.push_back(nose() - style_.noseRadius + style_.noseRadius * s);
        z.push_back(tail() + style_.tailRadius - style_.tailRadius * s);
    }
    for (const WheelArch& a : arches_) {
        if (!cuts(a)) continue;
        for (int deg = 0; deg <= 180; deg += 20)
            z.push_back(a.z + a.radius * std::cos(float(deg) * sd::math::kDeg2Rad));
        z.push_back(a.z - a.radius - 0.004f);
        z.push_back(a.z + a.radius + 0.004f);
    }
    std::sort(z.begin(), z.end());
    std::vector<float> out;
    for (float v : z) {
        v = std::clamp(v, tail(), nose());
        if (out.empty() || v - out.back() > 0.002f) out.push_back(v);
    }
    return out;
}

void BodyLoft::build(MeshKit& kit, SurfaceProjector& surface) const {
    MeshPart& paint = kit.part(MaterialSlot::Paint);
    MeshPart& under = kit.part(MaterialSlot::Trim);
    const std::vector<float> zs = stations();
    std::vector<std::vector<std::uint32_t>> panelIds, underIds;
    std::vector<std::vector<sd::Vec3>> loops;  // each section's whole outline, for the end caps
    for (float z : zs) {
        const Outline o = outline(z);
        const auto& p = o.panel;
        std::vector<sd::Vec3> loop;
        // Panels: left side up to the roof's middle, then down the right side.
        for (std::size_t i = p.size() - 1; i >= 1; --i) loop.emplace_back(-p[i].x, p[i].y, z);
        for (std::size_t i = 0; i < p.size(); ++i) loop.emplace_back(p[i].x, p[i].y, z);
        std::vector<std::uint32_t>& row = panelIds.emplace_back();
        for (const sd::Vec3& v : loop) row.push_back(paint.vertex(v));
        // Underside: from the right sill, round the right wheel well, across, and up to the left sill.
        std::vector<sd::Vec3> bottom{sd::Vec3(p.back().x, p.back().y, z)};
        for (const sd::Vec2& u : o.under) bottom.emplace_back(u.x, u.y, z);
        for (int i = int(o.under.size()) - 2; i >= 0; --i) bottom.emplace_back(-o.under[i].x, o.under[i].y, z);
        bottom.emplace_back(-p.back().x, p.back().y, z);
        std::vector<std::uint32_t>& urow = underIds.emplace_back();
        for (const sd::Vec3& v : bottom) urow.push_back(under.vertex(v));
        loop.insert(loop.end(), bottom.begin() + 1, bottom.end() - 1);
        loops.push_back(std::move(loop));
    }
    paint.grid(panelIds);
    under.grid(underIds);
    // The nose and tail faces: rings shrinking to the middle, so a dent there has vertices to move.
    for (int end = 0; end < 2; ++end) {
        const std::vector<sd::Vec3>& loop = end == 0 ? loops.front() : loops.back();
        const sd::Vec3 out(0, 0, end == 0 ? -1.0f : 1.0f);
        sd::Vec3 centre(0);
        for (const sd::Vec3& v : loop) centre += v;
        centre /= float(loop.size());
        constexpr int kRings = 2;
        std::vector<std::vector<std::uint32_t>> rings(kRings + 1);
        for (int k = 0; k <= kRings; ++k)
            for (const sd::Vec3& v : loop)
                rings[k].push_back(paint.vertex(centre + (v - centre) * (1.0f - float(k) / kRings)));
        for (int k = 0; k < kRings; ++k)
            for (std::size_t j = 0; j < loop.size(); ++j) {
                const std::size_t n = (j + 1) % loop.size();
                paint.triangleFacing(rings[k][j], rings[k + 1][j], rings[k + 1][n], out);
                paint.triangleFacing(rings[k][j], rings[k + 1][n], rings[k][n], out);
            }
    }
    surface.add(paint);
    surface.add(under);
}

}  // namespace game
