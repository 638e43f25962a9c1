#include "game/look/WheelModels.h"

#include <algorithm>
#include <cmath>

#include "game/look/MeshShapes.h"

namespace game {
namespace {

sd::Vec3 onWheel(float x, float r, float angle) { return {x, r * std::cos(angle), r * std::sin(angle)}; }

// Segments round the tyre and round the rim: a wheel is small on screen.
constexpr int kTyreSegments = 24;
constexpr int kRimSegments = 20;

void tyre(MeshKit& kit, const WheelStyle& st, float hw, float R) {
    const float rimR = st.rim * R, wall = R - rimR, d = st.treadDepth * R;
    // Lugs stand on a base below the tread; a road tyre's tread is the full radius, with grooves
    // running round it.
    const float tread = st.lugs ? R - d : R;
    MeshPart& rubber = kit.part(MaterialSlot::Rubber);
    std::vector<sd::Vec2> profile = {{-0.78f * hw, 0.97f * rimR},
                                     {-0.95f * hw, rimR + 0.15f * wall},
                                     {-hw, rimR + 0.45f * wall},
                                     {-0.97f * hw, rimR + 0.75f * wall},
                                     {-0.94f * hw, tread - 0.35f * std::min(d + 0.02f * R, wall * 0.3f)},
                                     {-0.88f * hw, tread}};
    for (int i = int(profile.size()) - 1; i >= 0; --i) {
        const sd::Vec2 p = profile[std::size_t(i)];  // a copy: the vector grows under it
        profile.emplace_back(-p.x, p.y);
    }
    // A road tyre's tread: bands of lighter and darker rubber across it, one a segment, which also
    // show the tyre turning.
    const sd::Colour dark = slotColour(MaterialSlot::Rubber), worn{0.13f, 0.13f, 0.135f, 0};
    const std::size_t first = 5, last = profile.size() - 6;  // the two points across the tread
    auto shade = [&](std::size_t point, int segment) {
        return !st.lugs && (point == first || point == last) && segment % 2 == 0 ? worn : dark;
    };
    shapes::revolve(rubber, profile, kTyreSegments, 0, shade);
    if (!st.lugs) return;

    // Lugs: two staggered blocks a row, their tops at the full radius.
    MeshPart& lugs = kit.part(MaterialSlot::Rubber, MeshPart::Shading::Flat);
    const float pitch = 2 * sd::math::kPi / float(st.treadRows);
    const float base = R - d - 0.01f * R;  // sunk into the tyre: no gap under a block's ends
    for (int row = 0; row < st.treadRows; ++row)
        for (int side = 0; side < 2; ++side) {
            const float a0 = pitch * (float(row) + 0.5f * float(side)), a1 = a0 + pitch * st.blockShare;
            const float x0 = side == 0 ? -0.86f * hw : 0.05f * hw, x1 = side == 0 ? -0.05f * hw : 0.86f * hw;
            const float t0 = side == 0 ? x0 * 0.97f : x0, t1 = side == 0 ? x1 : x1 * 0.97f;  // outer edges eased
            std::array<sd::Vec3, 8> k = {onWheel(x0, base, a0), onWheel(x1, base, a0), onWheel(t1, R, a0),
                                         onWheel(t0, R, a0),    onWheel(x0, base, a1), onWheel(x1, base, a1),
                                         onWheel(t1, R, a1),    onWheel(t0, R, a1)};
            shapes::block(lugs, k, 2);  // no underside: it sits on the tyre
        }
}

void rim(MeshKit& kit, const WheelStyle& st, float hw, float R) {
    const float rimR = st.rim * R;
    const float face = hw * std::max(0.86f - st.dish, 0.2f);  // |x| of the dark dish the spokes stand on
    const MaterialSlot metal = st.paintedRim ? MaterialSlot::Paint : MaterialSlot::Chrome;
    MeshPart& lip = kit.part(st.beadlock ? MaterialSlot::Chrome : metal);
    MeshPart& dishPart = kit.part(MaterialSlot::Trim);
    MeshPart& spokes = kit.part(metal, MeshPart::Shading::Flat);
    MeshPart& hub = kit.part(MaterialSlot::Chrome);
    for (float s : {-1.0f, 1.0f}) {
        // Lip and barrel, from the dish out to the tyre's bead (rising on the way out: see revolve()).
        std::vector<sd::Vec2> ring = {{face, 0.9f * rimR},
                                      {0.84f * hw, 0.9f * rimR},
                                      {0.88f * hw, 0.96f * rimR},
                                      {0.86f * hw, 1.03f * rimR},
                                      {0.6f * hw, 1.03f * rimR}};
        if (s < 0) {
            for (sd::Vec2& p : ring) p.x = -p.x;
        } else {
            std::reverse(ring.begin(), ring.end());
        }
        shapes::revolve(lip, ring, kRimSegments);
        // The dark dish behind the spokes.
        std::vector<sd::Vec3> disc;
        for (int i = 0; i < kRimSegments; ++i)
            disc.push_back(onWheel(s * face, 0.92f * rimR, 2 * sd::math::kPi * float(i) / kRimSegments));
        shapes::polygon(dishPart, disc, sd::Vec3(s, 0, 0));
        // Spokes from the hub to the barrel, standing off the dish.
        const float depth = 0.06f * hw + 0.01f, hubR = st.hub * rimR;
        const float inner = hubR * 0.8f, outer = 0.9f * rimR;
        for (int k = 0; k < st.spokes; ++k) {
            // A spoke tapers toward the rim, its face narrower than its foot so its sides catch the light.
            const float a = 2 * sd::math::kPi * float(k) / float(st.spokes);
            const sd::Vec3 radial = onWheel(0, 1, a), across = onWheel(0, 1, a + 0.5f * sd::math::kPi);
            const float wIn = st.spokeWidth * rimR * 0.5f, wOut = wIn * 0.75f;
            const float back = s * (face - 0.002f), front = s * (face + depth);
            auto at = [&](float x, float r, float w) { return sd::Vec3(x, 0, 0) + radial * r + across * w; };
            const std::array<sd::Vec3, 8> c = {at(back, inner, -wIn),         at(back, inner, wIn),
                                               at(front, inner, wIn * 0.7f),  at(front, inner, -wIn * 0.7f),
                                               at(back, outer, -wOut),        at(back, outer, wOut),
                                               at(front, outer, wOut * 0.7f), at(front, outer, -wOut * 0.7f)};
            shapes::block(spokes, c, 2);  // no back: it stands on the dish
        }
        // Hub cap, domed.
        const float out = face + depth;
        std::vector<sd::Vec2> cap = {{out + 0.35f * hubR, 0},
                                     {out + 0.3f * hubR, 0.55f * hubR},
                                     {out + 0.1f * hubR, 0.92f * hubR},
                                     {out - 0.05f * hubR, hubR},
                                     {face - 0.01f, hubR}};
        if (s < 0) {
            for (sd::Vec2& p : cap) p.x = -p.x;
        } else {
            std::reverse(cap.begin(), cap.end());
        }
        shapes::revolve(hub, cap, 12);
        if (st.beadlock) {
            // Bolt heads round the bead ring.
            for (int b = 0; b < 16; ++b) {
                const float a = 2 * sd::math::kPi * (float(b) + 0.5f) / 16.0f;
                shapes::roundedBox(hub, onWheel(s * 0.87f * hw, 0.985f * rimR, a),
                                   sd::Vec3(0.012f, 0.012f, 0.012f) * (R / 0.6f), 0,
                                   glm::angleAxis(a, sd::Vec3(1, 0, 0)), 0);
            }
        }
    }
}

}  // namespace

SlottedMesh buildWheel(const std::string& name, const WheelStyle& style, float width, float diameter) {
    // Modelled a metre across, at the asked width for that diameter, then fitted to the size: its
    // welds and edges are those of an ordinary wheel whatever size scene data asks for.
    const bool sized = width > 0 && diameter > 0 && std::isfinite(width) && std::isfinite(diameter);
    const float aspect = sized ? std::clamp(width / diameter, 0.05f, 5.0f) : 0.35f;
    MeshKit kit(name);
    tyre(kit, style, 0.5f * aspect, 0.5f);
    rim(kit, style, 0.5f * aspect, 0.5f);
    return kit.finish(sd::Vec3(width, diameter, diameter));
}

}  // namespace game
