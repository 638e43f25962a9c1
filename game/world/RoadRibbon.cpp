/*
 * Turns the centre-line data into meshes and colliders. wake() asks frames() for one Frame per
 * point, adds a closing frame on a circuit, and passes that list to the build methods, which share
 * no other state. Each lays out vertices in the object's space from the frames, joins them through
 * SurfaceMesh and hangs the result on the object or on a child from part(). frameAt() interpolates
 * between frames for pieces that don't fall on a point, such as dashes, kerb blocks, posts and
 * pillars.
 */
#include "game/world/RoadRibbon.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "game/world/SurfaceMesh.h"

namespace game {

using sd::Colour;
using sd::Vec2;
using sd::Vec3;

SD_REGISTER_BEHAVIOUR(RoadRibbon);

namespace {

// Untinted (alpha 0) colours of the road's furniture: they keep their own whatever the road's colour.
const Colour kVerge{0.34f, 0.30f, 0.25f, 0};
const Colour kDeckConcrete{0.58f, 0.57f, 0.55f, 0};
const Colour kPaint{0.93f, 0.92f, 0.88f, 0};
const Colour kKerbRed{0.78f, 0.1f, 0.08f, 0};
const Colour kKerbWhite{0.92f, 0.92f, 0.9f, 0};
const Colour kRailSteel{0.72f, 0.74f, 0.76f, 0};
const Colour kPostSteel{0.45f, 0.46f, 0.48f, 0};
const Colour kFenceWood{0.5f, 0.36f, 0.22f, 0};
const Colour kWallConcrete{0.7f, 0.69f, 0.66f, 0};
const Colour kWallStripe{0.85f, 0.2f, 0.12f, 0};

constexpr float kMarkingLift = 0.02f;  // paint and kerbs stand this far above the surface (no flicker)
constexpr float kKerbWidth = 0.05f;    // of the road's width, inside each edge
constexpr float kKerbBlock = 1.0f;     // metres per red or white block

// Direction in plan, of unit length. A vertical or zero vector has no heading, so it falls back to
// +Z rather than dividing by zero.
Vec3 flatten(const Vec3& v) {
    const Vec3 f(v.x, 0, v.z);
    const float len = glm::length(f);
    return len > 1e-6f ? f / len : Vec3(0, 0, 1);
}

// One value serves all points, and a list that is too short repeats its last one: widths {12, 8}
// on four points read as 12, 8, 8, 8. An empty list gives the fallback.
float valueAt(const std::vector<float>& values, std::size_t i, float fallback) {
    if (values.empty()) return fallback;
    return values.size() == 1 ? values[0] : values[std::min(i, values.size() - 1)];
}

}  // namespace

// These names are the keys of the fields; the error in wake() quotes 'points', so keep the two the
// same.
void RoadRibbon::describe(sd::Fields& f) {
    f.field("points", points);
    f.field("widths", widths);
    f.field("banks", banks);
    f.field("surface", surface);
    f.field("colour", colour);
    f.field("markings", markings);
    f.field("closed", closed);
    f.field("raised", raised);
    f.field("thickness", thickness);
    f.field("pillarDepth", pillarDepth);
    f.field("skirt", skirt);
    f.field("kerbRadius", kerbRadius);
    f.field("repeatLength", repeatLength);
    f.field("barriers", barriers);
}

// Reads only the data fields, so it works before wake(). Fewer than two points give an empty list,
// which callers have to check. On a closed road the list still has one frame per point: the
// segment back to the first is added by wake() and length(), not here.
std::vector<RoadRibbon::Frame> RoadRibbon::frames() const {
    std::vector<Frame> out;
    const std::size_t n = points.size();
    if (n < 2) return out;
    out.resize(n);
    float distance = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Neighbours wrap round on a circuit, so the first and last points get a direction that
        // runs through the seam. At an open end the point stands in for its missing neighbour,
        // which leaves the direction of the one segment there.
        const Vec3 prev = i > 0 ? points[i - 1] : (closed ? points[n - 1] : points[i]);
        const Vec3 next = i + 1 < n ? points[i + 1] : (closed ? points[0] : points[i]);
        Frame& fr = out[i];
        if (i > 0) distance += glm::length(points[i] - points[i - 1]);
        fr.centre = points[i];
        fr.distance = distance;
        const Vec3 along = next - prev;
        // Coinciding neighbours give no direction; +Z keeps the normalize from dividing by zero.
        fr.forward = glm::length(along) > 1e-6f ? glm::normalize(along) : Vec3(0, 0, 1);
        const Vec3 flat = flatten(fr.forward);
        const Vec3 rightFlat(flat.z, 0, -flat.x);
        // Square to the slope and to the level right-hand direction: forward +Z with right +X
        // gives up +Y. Swapping the operands would turn the road's normals downwards.
        const Vec3 up = glm::normalize(glm::cross(fr.forward, rightFlat));
        fr.bank = valueAt(banks, i, 0);
        // Right and up turn together about the forward direction, so they stay at right angles. A
        // bank of 10 degrees on a 12 m road puts the right edge 6 * sin(10°), about 1.04 m, below
        // the centre line.
        const float b = fr.bank * sd::math::kDeg2Rad;
        fr.right = rightFlat * std::cos(b) - up * std::sin(b);
        fr.normal = up * std::cos(b) + rightFlat * std::sin(b);
        fr.width = std::max(valueAt(widths, i, 12), 0.5f);
        // The turn in plan: the change of heading between the segments either side, per metre.
        if ((i > 0 && i + 1 < n) || closed) {
            // Radius is arc length over angle, the length being half of both neighbouring
            // segments. Points 5 m apart with a turn of 0.125 rad give 40 m, which gets kerbs at
            // the default kerbRadius of 45; 0.1 rad gives 50 m, which does not. Straight stretches
            // and the ends of an open road hold 1e9.
            const Vec3 a = flatten(points[i] - prev), c = flatten(next - points[i]);
            const float turn = std::atan2(a.x * c.z - a.z * c.x, glm::dot(a, c));
            const float len = 0.5f * (glm::length(points[i] - prev) + glm::length(next - points[i]));
            fr.turnRadius = std::abs(turn) > 1e-5f ? len / std::abs(turn) : 1e9f;
        }
    }
    return out;
}

// Needs frames in order of distance, as frames() makes them. Distances beyond either end give the
// end frame itself, so callers may overshoot, and an empty list gives a default Frame.
RoadRibbon::Frame RoadRibbon::frameAt(const std::vector<Frame>& f, float distance) {
    if (f.empty()) return {};
    if (distance <= f.front().distance) return f.front();
    if (distance >= f.back().distance) return f.back();
    // Finds the first frame strictly beyond the distance. The early returns above guarantee that
    // it exists and has one before it, so `it - 1` is valid.
    const auto it = std::upper_bound(f.begin(), f.end(), distance, [](float d, const Frame& fr) { return d < fr.distance; });
    const Frame& b = *it;
    const Frame& a = *(it - 1);
    // With frames at 5 m and 10 m, a distance of 6 gives t = 0.2. The directions are normalized
    // again below, since a blend of two unit vectors is shorter than one.
    const float t = (distance - a.distance) / std::max(b.distance - a.distance, 1e-6f);
    Frame out = a;
    out.centre = glm::mix(a.centre, b.centre, t);
    out.forward = glm::normalize(glm::mix(a.forward, b.forward, t));
    out.right = glm::normalize(glm::mix(a.right, b.right, t));
    out.normal = glm::normalize(glm::mix(a.normal, b.normal, t));
    out.width = glm::mix(a.width, b.width, t);
    out.bank = glm::mix(a.bank, b.bank, t);
    out.distance = distance;
    // The tighter of the two, not a blend: mixing in the 1e9 of a straight would hide the bend.
    out.turnRadius = std::min(a.turnRadius, b.turnRadius);
    return out;
}

// Works the frames out afresh on each call, so keep the result rather than calling it in a loop. A
// circuit adds the segment from its last point back to the first.
float RoadRibbon::length() const {
    const std::vector<Frame> f = frames();
    if (f.empty()) return 0;
    return f.back().distance + (closed ? glm::length(points.front() - points.back()) : 0);
}

// Each call makes a new child, so several barrier spans on one side give several children of the
// same name.
sd::SceneObject& RoadRibbon::part(const char* name) { return objects().createObject(name, &object()); }

// Builds everything once from the data as it stands; later changes to the fields do not reach the
// meshes. The seam frame has to be in the list before any build method runs, as it is what closes
// the gap between the last point and the first.
void RoadRibbon::wake() {
    std::vector<Frame> f = frames();
    if (f.size() < 2) {
        log().error("RoadRibbon on '" + object().name() + "': field 'points': a road needs at least 2 points");
        return;
    }
    if (closed) {  // the circuit's seam: the first point again, one road length on
        Frame again = f.front();
        again.distance = f.back().distance + glm::length(points.front() - points.back());
        f.push_back(again);
    }
    buildSurface(f);
    if (markings) buildMarkings(f);
    buildKerbs(f);
    for (const RoadSpan& span : barriers) {
        // Each test leaves out only the opposite side, so Both passes the two of them and builds a
        // barrier on either edge.
        if (span.side != RoadSide::Right) buildBarrier(f, span, -1);
        if (span.side != RoadSide::Left) buildBarrier(f, span, 1);
    }
    if (raised) buildPillars(f);
}

// Makes one drawn mesh from surface, sides and underside, and a separate collider mesh from the
// surface alone. The order matters: the collider's copy is taken before the sides are added.
void RoadRibbon::buildSurface(const std::vector<Frame>& f) {
    SurfaceMesh top("road");
    // Kept above zero because it divides the distances: with the default 8 m, a point 20 m along
    // has v = 2.5.
    const float repeat = std::max(repeatLength, 0.1f);
    std::vector<std::uint32_t> previous;
    for (const Frame& fr : f) {
        std::vector<std::uint32_t> row;
        for (float u : {0.0f, 0.5f, 1.0f})
            row.push_back(top.vertex(fr.centre + fr.right * ((u - 0.5f) * fr.width), fr.normal, Colour{1, 1, 1, 1},
                                     Vec2(u, fr.distance / repeat)));
        if (!previous.empty()) top.stitch(previous, row);
        previous = row;
    }
    // A real copy of the mesh as it is now. Taken any later, it would bring the skirts or the
    // deck's edges into the collider. It doesn't go through finish(), so its bounds are worked out
    // here.
    std::shared_ptr<sd::Mesh> surfaceOnly = std::make_shared<sd::Mesh>(top.mesh());
    surfaceOnly->recalculateBounds();

    // The sides: skirts reaching into the ground, or a raised deck's edges and underside.
    const float depth = raised ? std::max(thickness, 0.1f) : std::max(skirt, 0.0f);
    const Colour side = raised ? kDeckConcrete : kVerge;
    for (int s : {-1, 1}) {
        std::vector<std::uint32_t> upper, lower;
        for (const Frame& fr : f) {
            const Vec3 edge = fr.centre + fr.right * (float(s) * 0.5f * fr.width);
            const Vec3 out = flatten(fr.right) * float(s);
            upper.push_back(top.vertex(edge, out, side, Vec2(0, fr.distance / repeat)));
            lower.push_back(top.vertex(edge - Vec3(0, depth, 0), out, side, Vec2(depth / repeat, fr.distance / repeat)));
        }
        // The sides have their own vertices along the road's edge, as sharing the surface's would
        // share its upward normals and round off the corner. A skirt of 0 leaves quads of no
        // height, which SurfaceMesh::triangle drops.
        for (std::size_t i = 0; i + 1 < f.size(); ++i) {
            const Vec3 out = top.mesh().normals[upper[i]];
            top.quad(upper[i], upper[i + 1], lower[i + 1], lower[i], out);
        }
    }
    if (raised) {
        // The underside lies `depth` straight down, not along the banked normal, so its edges meet
        // the lower edges of the sides.
        std::vector<std::uint32_t> previousBelow;
        for (const Frame& fr : f) {
            std::vector<std::uint32_t> row;
            for (float u : {0.0f, 1.0f})
                row.push_back(top.vertex(fr.centre + fr.right * ((u - 0.5f) * fr.width) - Vec3(0, depth, 0), Vec3(0, -1, 0),
                                         kDeckConcrete, Vec2(u, fr.distance / repeat)));
            if (!previousBelow.empty()) top.stitch(previousBelow, row);
            previousBelow = row;
        }
        if (!closed)  // the deck's two ends
            for (const Frame* fr : {&f.front(), &f.back()}) {
                const Vec3 l = fr->centre - fr->right * (0.5f * fr->width), r = fr->centre + fr->right * (0.5f * fr->width);
                const Vec3 out = fr == &f.front() ? -fr->forward : fr->forward;
                top.flatQuad(l, r, r - Vec3(0, depth, 0), l - Vec3(0, depth, 0), out, kDeckConcrete);
            }
    }
    object().addMeshFilter().mesh = top.finish();
    sd::MeshRenderer& renderer = object().addMeshRenderer();
    renderer.colour = colour;
    renderer.material = surface;
    sd::Collider& c = object().addCollider();
    c.shape = sd::ColliderShape::Mesh;
    c.mesh = surfaceOnly;
    c.friction = 0.9f;
}

// Lays paint just above the surface: two edge lines and a dashed centre line, gathered in one
// child that casts no shadow.
void RoadRibbon::buildMarkings(const std::vector<Frame>& f) {
    SurfaceMesh paint("road markings");
    const float repeat = std::max(repeatLength, 0.1f);
    // A painted strip from u0 to u1 across the road, from distance d0 to d1 along it.
    auto strip = [&](float u0, float u1, float d0, float d1) {
        // Rows go at both ends and at each frame strictly between them, so a long strip bends and
        // climbs with the road instead of cutting across it. The strict comparisons keep a frame
        // that lies exactly on an end from adding a second row there.
        std::vector<float> at{d0};
        for (const Frame& fr : f)
            if (fr.distance > d0 && fr.distance < d1) at.push_back(fr.distance);
        at.push_back(d1);
        std::vector<std::uint32_t> previous;
        for (float d : at) {
            const Frame fr = frameAt(f, d);
            std::vector<std::uint32_t> row;
            for (float u : {u0, u1})
                row.push_back(paint.vertex(fr.centre + fr.right * ((u - 0.5f) * fr.width) + fr.normal * kMarkingLift, fr.normal,
                                           kPaint, Vec2(u, d / repeat)));
            if (!previous.empty()) paint.stitch(previous, row);
            previous = row;
        }
    };
    // Where the road texture paints its lines (content/textures: road.png), so both agree.
    const float end = f.back().distance;
    // On a 12 m road this line runs from 0.66 m to 1.08 m inside the left edge, and the next one
    // mirrors it. Both start just past the kerbs, which take the outer 0.05 of the width.
    strip(0.055f, 0.09f, 0, end);
    strip(0.91f, 0.945f, 0, end);
    // With a repeat of 8 m the dashes cover 2 to 6 m, 10 to 14 m and so on, the last cut off at
    // the road's end.
    for (float d = 0.25f * repeat; d < end; d += repeat) strip(0.4825f, 0.5175f, d, std::min(d + 0.5f * repeat, end));
    if (paint.empty()) return;
    sd::SceneObject& o = part("RoadMarkings");
    o.addMeshFilter().mesh = paint.finish();
    o.addMeshRenderer().castShadows = false;
}

// Scans the frames for tight runs and lays blocks of alternating colour along both edges of each.
// A kerbRadius of 0 gives no kerbs, since no radius is below it.
void RoadRibbon::buildKerbs(const std::vector<Frame>& f) {
    SurfaceMesh kerbs("kerbs");
    // Runs of at least three points turning tighter than kerbRadius.
    std::size_t i = 0;
    while (i < f.size()) {
        if (f[i].turnRadius >= kerbRadius) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < f.size() && f[j + 1].turnRadius < kerbRadius) ++j;
        // From i to j inclusive, so a difference of 2 means three frames; a lone sharp point gets
        // no kerb.
        if (j - i >= 2) {
            const float d0 = f[i].distance, d1 = f[j].distance;
            int block = 0;
            // Blocks are measured from the start of the run and the last is cut short: a run of
            // 3.4 m gives red, white, red and 0.4 m of white.
            for (float d = d0; d < d1; d += kKerbBlock, ++block) {
                const Frame a = frameAt(f, d), b = frameAt(f, std::min(d + kKerbBlock, d1));
                const Colour& c = block % 2 ? kKerbWhite : kKerbRed;
                for (auto [u0, u1] : {std::pair{0.0f, kKerbWidth}, std::pair{1 - kKerbWidth, 1.0f}}) {
                    auto at = [&](const Frame& fr, float u) {
                        return fr.centre + fr.right * ((u - 0.5f) * fr.width) + fr.normal * (kMarkingLift * 1.5f);
                    };
                    // Four new vertices per block, because shared ones would blend red into white.
                    // The lift of 0.03 m keeps kerbs above the height of the paint.
                    const std::uint32_t p0 = kerbs.vertex(at(a, u0), a.normal, c, Vec2(a.distance / 4, 0));
                    const std::uint32_t p1 = kerbs.vertex(at(a, u1), a.normal, c, Vec2(a.distance / 4, 1));
                    const std::uint32_t p2 = kerbs.vertex(at(b, u1), b.normal, c, Vec2(b.distance / 4, 1));
                    const std::uint32_t p3 = kerbs.vertex(at(b, u0), b.normal, c, Vec2(b.distance / 4, 0));
                    kerbs.quad(p0, p1, p2, p3, a.normal);
                }
            }
        }
        i = j + 1;
    }
    if (kerbs.empty()) return;
    sd::SceneObject& o = part("Kerbs");
    o.addMeshFilter().mesh = kerbs.finish();
    sd::MeshRenderer& r = o.addMeshRenderer();
    r.material = "kerb";
    r.castShadows = false;
}

// Builds one barrier on one edge, side being -1 for left and 1 for right, as two meshes: a plain
// wall to collide with and a detailed one to draw. Any style other than "wall" or "fence" becomes
// a rail.
void RoadRibbon::buildBarrier(const std::vector<Frame>& f, const RoadSpan& span, int side) {
    const int last = int(f.size()) - 1;
    // Indices outside the road are pulled to its ends, and a span that then covers no segment
    // builds nothing. The list includes a circuit's seam frame, so with 20 points a `to` of 20
    // carries the barrier across the closing segment.
    const int from = std::clamp(span.from, 0, last), to = std::clamp(span.to, 0, last);
    if (to <= from) return;
    const bool wall = span.style == "wall", fence = span.style == "fence";
    const float height = wall ? 0.95f : fence ? 1.1f : 0.85f;
    SurfaceMesh look("barrier"), solid("barrier collider");
    // The foot of the barrier at a frame: just off the road's edge (on a deck, just inside it).
    auto foot = [&](const Frame& fr) {
        const Vec3 out = flatten(fr.right) * float(side);
        const Vec3 edge = fr.centre + fr.right * (float(side) * 0.5f * fr.width);
        return edge + out * (raised ? -0.35f : 0.35f);
    };
    // A copy of the span's frames, so that frameAt() on it stops at the barrier's ends rather than
    // the road's.
    std::vector<Frame> run(f.begin() + from, f.begin() + to + 1);
    // The collider: a closed wall 0.3 m thick, from below the surface to above the barrier.
    {
        std::vector<std::uint32_t> innerLow, innerHigh, outerHigh, outerLow;
        for (const Frame& fr : run) {
            const Vec3 out = flatten(fr.right) * float(side);
            const Vec3 p = foot(fr);
            // This mesh goes only to the collider, so its colours and uvs are mere filler. For a
            // rail the wall stands from 0.3 m below the foot to 1.0 m above it.
            innerLow.push_back(solid.vertex(p - Vec3(0, 0.3f, 0), -out, kWallConcrete, Vec2(0)));
            innerHigh.push_back(solid.vertex(p + Vec3(0, height + 0.15f, 0), -out, kWallConcrete, Vec2(0)));
            outerHigh.push_back(solid.vertex(p + out * 0.3f + Vec3(0, height + 0.15f, 0), out, kWallConcrete, Vec2(0)));
            outerLow.push_back(solid.vertex(p + out * 0.3f - Vec3(0, 0.3f, 0), out, kWallConcrete, Vec2(0)));
        }
        for (std::size_t i = 0; i + 1 < run.size(); ++i) {
            const Vec3 out = flatten(run[i].right) * float(side);
            solid.quad(innerLow[i], innerLow[i + 1], innerHigh[i + 1], innerHigh[i], -out);
            solid.quad(outerLow[i], outerLow[i + 1], outerHigh[i + 1], outerHigh[i], out);
            solid.quad(innerHigh[i], innerHigh[i + 1], outerHigh[i + 1], outerHigh[i], Vec3(0, 1, 0));
        }
    }
    // What is drawn: a band (rail, plank or wall face) along the run, and posts.
    auto band = [&](float y0, float y1, float inset, const Colour& c, float thick) {
        // Heights are measured from the foot; `inset` moves the band towards the road and `thick`
        // runs outwards from there. The top edge has vertices of its own, to face up and be a
        // little lighter than the sides.
        std::vector<std::uint32_t> in0, in1, out0, out1, top0, top1;
        for (const Frame& fr : run) {
            const Vec3 out = flatten(fr.right) * float(side);
            const Vec3 p = foot(fr) - out * inset;
            const float v = fr.distance / 4;
            in0.push_back(look.vertex(p + Vec3(0, y0, 0), -out, c, Vec2(v, 0)));
            in1.push_back(look.vertex(p + Vec3(0, y1, 0), -out, c, Vec2(v, 1)));
            out0.push_back(look.vertex(p + out * thick + Vec3(0, y0, 0), out, c, Vec2(v, 0)));
            out1.push_back(look.vertex(p + out * thick + Vec3(0, y1, 0), out, c, Vec2(v, 1)));
            top0.push_back(look.vertex(p + Vec3(0, y1, 0), Vec3(0, 1, 0), shade(c, 1.1f), Vec2(v, 0)));
            top1.push_back(look.vertex(p + out * thick + Vec3(0, y1, 0), Vec3(0, 1, 0), shade(c, 1.1f), Vec2(v, 1)));
        }
        for (std::size_t i = 0; i + 1 < run.size(); ++i) {
            const Vec3 out = flatten(run[i].right) * float(side);
            look.quad(in0[i], in0[i + 1], in1[i + 1], in1[i], -out);
            look.quad(out0[i], out0[i + 1], out1[i + 1], out1[i], out);
            look.quad(top0[i], top0[i + 1], top1[i + 1], top1[i], Vec3(0, 1, 0));
        }
    };
    const float runLength = run.back().distance - run.front().distance;
    auto posts = [&](float spacing, float size, float h, const Colour& c) {
        // The small margin keeps the last post when rounding leaves the run a hair short: 12 m at
        // a spacing of 3 gives five posts.
        for (float d = 0; d <= runLength + 1e-3f; d += spacing) {
            const Frame fr = frameAt(run, run.front().distance + d);
            const Vec3 out = flatten(fr.right) * float(side);
            // The box reaches from 0.4 m below the foot, so it is sunk into the ground, to h above
            // it. Its inner face is in line with the foot.
            const Vec3 p = foot(fr) + out * (size * 0.5f) + Vec3(0, h * 0.5f - 0.2f, 0);
            look.box(p, Vec3(size, h + 0.4f, size), sd::math::lookRotation(flatten(fr.forward)), c);
        }
    };
    std::string material = "metal";
    if (wall) {
        band(-0.2f, height, 0, kWallConcrete, 0.45f);
        // Stands 1 cm out from the wall's face with its back buried 1 cm inside, so the two never
        // share a plane and flicker.
        band(0.35f, 0.5f, 0.01f, kWallStripe, 0.02f);  // a painted stripe along the inner face
        material = "concrete";
    } else if (fence) {
        posts(2.5f, 0.14f, height, kFenceWood);
        band(0.35f, 0.5f, 0.02f, kFenceWood, 0.05f);
        band(0.75f, 0.9f, 0.02f, kFenceWood, 0.05f);
        material = "wood";
    } else {
        // The rail hangs on the road side of the posts, its back 2 cm clear of their inner faces.
        posts(3.0f, 0.12f, height, kPostSteel);
        band(0.5f, height, 0.08f, kRailSteel, 0.06f);
    }
    sd::SceneObject& o = part(side < 0 ? "BarrierLeft" : "BarrierRight");
    o.addMeshFilter().mesh = look.finish();
    o.addMeshRenderer().material = material;
    sd::Collider& c = o.addCollider();
    c.shape = sd::ColliderShape::Mesh;
    c.mesh = solid.finish();
    c.friction = 0.3f;  // a car scraping along slides on
}

// Stands pairs of upright pillars under the deck. `depth` follows the same rule as in
// buildSurface(), so that their tops meet the underside; change both together.
void RoadRibbon::buildPillars(const std::vector<Frame>& f) {
    SurfaceMesh pillars("pillars");
    const float depth = std::max(thickness, 0.1f);
    const float end = f.back().distance;
    // Starts 6 m in and stays more than 3 m short of the end: a 40 m deck has pairs at 6, 21 and
    // 36 m, and one of 9 m or less has none.
    for (float d = 6; d < end - 3; d += 15) {
        const Frame fr = frameAt(f, d);
        for (float u : {0.22f, 0.78f}) {
            // Each top is found on its own side of the deck, so on a banked road the two differ in
            // height.
            const Vec3 top = fr.centre + fr.right * ((u - 0.5f) * fr.width) - Vec3(0, depth, 0);
            pillars.box(top - Vec3(0, pillarDepth * 0.5f, 0), Vec3(1.0f, pillarDepth, 1.0f),
                        sd::math::lookRotation(flatten(fr.forward)), kDeckConcrete);
        }
    }
    if (pillars.empty()) return;
    sd::SceneObject& o = part("Pillars");
    o.addMeshFilter().mesh = pillars.finish();
    o.addMeshRenderer().material = "concrete";
}

}  // namespace game
