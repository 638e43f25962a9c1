#pragma once
// A car body lofted through cross-sections along its length. Each section is a rounded outline (roof,
// glasshouse, shoulder, side, sill, underside) given by a few heights and half widths; between the
// sections written by the designer the body is interpolated, the nose and tail are rounded off, the
// sides swell into fenders over the wheels and the wheel arches are cut out round them, each with
// its wheel well. Model space: X right, Y up from the body's lowest point, Z forward, metres.
#include <algorithm>
#include <vector>

#include "engine/core/Math.h"
#include "game/look/MeshKit.h"
#include "game/look/SurfaceProjector.h"

namespace game {

struct LoftSection {
    float z = 0;
    float bottom = 0;       // the underside
    float half = 0.85f;     // half width at the waist, the widest line of the side
    float waist = 0.45f;    // where the waist runs: 0 at the sill, 1 at the belt
    float shoulder = 0.8f;  // half width at the belt, where the side turns in to the top
    float belt = 0.7f;      // the shoulder line: top of the bonnet, the doors and the boot
    float glass = 0.7f;     // half width of the glasshouse where it stands on the shoulder
    float roof = 0.7f;      // the top; equal to the belt where there is no glasshouse
    float roofHalf = 0.6f;  // half width of the roof
    float crown = 0.03f;    // how far the top curves down from the middle to its edges
    float hump = 0;         // set by the arches: how far the belt has risen over a wheel

    // The top's middle (a bonnet or boot lid is crowned too) and its edge, where a roof turns down.
    float top() const { return std::max(roof, belt - hump + crown); }
    float edge() const { return top() - crown; }
    // The belt line the side windows stand on: the belt before any fender hump.
    float windowLine() const { return belt - hump; }
};

struct LoftStyle {
    float roofRadius = 0.08f;      // roof edge rounding
    float shoulderRadius = 0.05f;  // belt edge rounding
    float lowerRadius = 0.07f;     // sill rounding
    float tuck = 0.03f;            // how far the side tucks in toward the sill
    float noseRadius = 0.14f;      // plan-view rounding of the nose ...
    float tailRadius = 0.10f;      // ... and of the tail
    float endDrop = 0.5f;          // how much of that rounding the top and underside follow
    float step = 0.2f;             // section spacing along the body (closer round the arches and ends)
};

struct WheelArch {
    float z = 0;  // the wheel centre
    float y = 0;
    float radius = 0.4f;  // the tyre's radius and the gap above it
    float inner = 0.6f;   // the wheel well's inner wall (X)
    float flare = 0.03f;  // how far the fender swells out over the wheel
};

class BodyLoft {
public:
    // Sections in order from tail to nose (at least two).
    BodyLoft(std::vector<LoftSection> sections, const LoftStyle& style, std::vector<WheelArch> arches);

    // The section at `z` as the designer's sections give it (interpolated, before rounding, fenders
    // and arches).
    LoftSection section(float z) const;
    // The section as built: with the rounded ends and the fenders.
    LoftSection shaped(float z) const;
    float tail() const { return sections_.front().z; }
    float nose() const { return sections_.back().z; }

    // Builds the shell into `kit` (painted panels, a dark underside and wheel wells) and makes it the
    // surface `surface` lays features onto.
    void build(MeshKit& kit, SurfaceProjector& surface) const;

private:
    struct Outline {
        std::vector<sd::Vec2> panel;  // right half: from the top centre down to the sill's underside
        std::vector<sd::Vec2> under;  // right half: the wheel well's ceiling edge, its wall, the centre
    };
    float archLip(float z) const;  // the arch's edge height at z (-inf outside the arches)
    Outline outline(float z) const;
    std::vector<float> stations() const;

    std::vector<LoftSection> sections_;
    LoftStyle style_;
    std::vector<WheelArch> arches_;
};

}  // namespace game
