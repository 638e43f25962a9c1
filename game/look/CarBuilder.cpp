/*
 * Lofts a car's shell and then lays flat shapes onto it by casting rays along one of five
 * axis-aligned views. body() has to run before any other feature, as it creates both the loft that
 * glasshouse(), bumper() and mirrors() measure and the surface the rays meet. Quads, rectangles,
 * ellipses and digits become grids of ray origins for the projector, while bumpers and mirrors are
 * solid shapes placed where single rays land. Rays that miss are counted in the kit.
 */
#include "game/look/CarBuilder.h"

#include <algorithm>
#include <cmath>

#include "game/look/MeshShapes.h"
#include "game/look/RaceNumber.h"

namespace game {
namespace {

constexpr float kFar = 50;  // rays start this far out, well clear of any body

// Turns a view's flat point into a ray start: Right with (1.2, 0.5) gives (50, 0.5, 1.2), since a
// side view's first coordinate is Z.
sd::Vec3 origin(View v, const sd::Vec2& at) {
    switch (v) {
        case View::Top: return {at.x, kFar, at.y};
        case View::Right: return {kFar, at.y, at.x};
        case View::Left: return {-kFar, at.y, at.x};
        case View::Front: return {at.x, at.y, kFar};
        case View::Back: return {at.x, at.y, -kFar};
    }
    return {};
}

// Must stay paired with origin(): each ray runs back from the side where that put its start, or it
// would head away from the body.
sd::Vec3 direction(View v) {
    switch (v) {
        case View::Top: return {0, -1, 0};
        case View::Right: return {-1, 0, 0};
        case View::Left: return {1, 0, 0};
        case View::Front: return {0, 0, -1};
        case View::Back: return {0, 0, 1};
    }
    return {};
}

// The way text reads, seen from the view: +1 along the view's first coordinate, or -1.
float readingDirection(View v) { return v == View::Left || v == View::Front ? -1.0f : 1.0f; }

sd::Colour mixColour(const sd::Colour& a, const sd::Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// The loft stays empty until body() is called, so loft() may not be used before then.
CarBuilder::CarBuilder(std::string name, const WheelLayout& wheels) : kit_(std::move(name)), wheels_(wheels) {}

void CarBuilder::body(std::vector<LoftSection> sections, const LoftStyle& style) {
    // The wheel well's inner wall stands clear of a front tyre turned to full lock (the tyre's
    // inner corner swings in by half its width and its radius times the sine of the lock).
    constexpr float kFullLock = 36 * sd::math::kDeg2Rad;
    // With the default layout this is 0.12 * 0.809 + 0.36 * 0.588 = 0.309, which puts the inner
    // wall at 0.78 - 0.309 - 0.03 = 0.441.
    const float swing = wheels_.tyreWidth * 0.5f * std::cos(kFullLock) + wheels_.radius * std::sin(kFullLock);
    std::vector<WheelArch> arches;
    for (float z : {wheels_.rearAxle, wheels_.frontAxle})
        arches.push_back(
            {z, wheelCentreY(), wheels_.radius + wheels_.archGap, wheels_.halfTrack - swing - 0.03f, wheels_.flare});
    loft_.emplace(std::move(sections), style, std::move(arches));
    loft_->build(kit_, surface_);
}

// Empty when the ray meets nothing, so callers must test the result before using it.
std::optional<SurfaceProjector::Hit> CarBuilder::hit(View view, const sd::Vec2& at) const {
    return surface_.cast(origin(view, at), direction(view));
}

View CarBuilder::mirrored(View v) { return v == View::Right ? View::Left : v == View::Left ? View::Right : v; }

// Side views have no X in their flat coordinates, so swapping the view is enough there; the others
// keep the view and negate X.
sd::Vec2 CarBuilder::mirrored(View v, const sd::Vec2& at) {
    return v == View::Right || v == View::Left ? at : sd::Vec2(-at.x, at.y);
}

void CarBuilder::decal(MeshPart& part, View view, const std::array<sd::Vec2, 4>& c, int rows, int cols, float lift,
                       const std::function<sd::Colour(float, float)>& shade) {
    // At least a point every 12 cm, so that the sheet follows the panel's curves and creases.
    constexpr float kSpacing = 0.12f;
    // The longer of each two opposite edges sets the count, so a tapered quad is still fine enough
    // at its wide end.
    const float along = std::max(glm::distance(c[0], c[3]), glm::distance(c[1], c[2]));
    const float across = std::max(glm::distance(c[0], c[1]), glm::distance(c[3], c[2]));
    // The caller's counts are only minimums: a 0.5 m edge needs ceil(4.17) + 1 = 6 points, 10 cm
    // apart. At least 2 also keeps the divisions by rows - 1 and cols - 1 below from being by
    // zero.
    rows = std::max({rows, 2, int(std::ceil(along / kSpacing)) + 1});
    cols = std::max({cols, 2, int(std::ceil(across / kSpacing)) + 1});
    std::vector<std::vector<sd::Vec3>> origins(rows);
    for (int i = 0; i < rows; ++i) {
        const float t = float(i) / float(rows - 1);
        for (int j = 0; j < cols; ++j) {
            const float s = float(j) / float(cols - 1);
            // Blends along the two opposite edges by s, then between them by t, so row 0 lies on
            // c0-c1 and the last row on c3-c2.
            const sd::Vec2 p = glm::mix(glm::mix(c[0], c[1], s), glm::mix(c[3], c[2], s), t);
            origins[i].push_back(origin(view, p));
        }
    }
    kit_.addMissedRays(surface_.decal(part, origins, direction(view), lift, shade));
}

// Rows step up from lo.y to hi.y and columns run from lo.x to hi.x.
void CarBuilder::rect(MeshPart& part, View view, const sd::Vec2& lo, const sd::Vec2& hi, float lift, int rows,
                      int cols) {
    decal(part, view, {lo, sd::Vec2(hi.x, lo.y), hi, sd::Vec2(lo.x, hi.y)}, rows, cols, lift);
}

void CarBuilder::ellipse(MeshPart& part, View view, const sd::Vec2& centre, const sd::Vec2& radii, float lift,
                         int segments) {
    // Rings round the middle; the middle ring is one point, whose cells fold away when welded.
    std::vector<std::vector<sd::Vec3>> origins;
    for (float ring : {0.0f, 0.55f, 1.0f}) {
        auto& row = origins.emplace_back();
        for (int s = 0; s <= segments; ++s) {
            // The modulo makes the last point repeat the first exactly, closing the ring without a
            // rounding gap. It also means segments must not be zero.
            const float a = 2 * sd::math::kPi * float(s % segments) / float(segments);
            row.push_back(origin(view, centre + sd::Vec2(std::cos(a) * radii.x, std::sin(a) * radii.y) * ring));
        }
    }
    // Unlike decal(), nothing is added for size: a large ellipse still follows the panel at just
    // these rings and segments.
    kit_.addMissedRays(surface_.decal(part, origins, direction(view), lift));
}

// Top, Front and Back mirror across the centre line within the same view, so a shape centred on X
// = 0 would be laid twice in one place.
void CarBuilder::decalPair(MeshPart& part, View view, const std::array<sd::Vec2, 4>& c, int rows, int cols,
                           float lift) {
    decal(part, view, c, rows, cols, lift);
    decal(part, mirrored(view),
          {mirrored(view, c[0]), mirrored(view, c[1]), mirrored(view, c[2]), mirrored(view, c[3])}, rows, cols, lift);
}

void CarBuilder::rectPair(MeshPart& part, View view, const sd::Vec2& lo, const sd::Vec2& hi, float lift, int rows,
                          int cols) {
    rect(part, view, lo, hi, lift, rows, cols);
    const sd::Vec2 a = mirrored(view, lo), b = mirrored(view, hi);
    // Negating X swaps which corner is lower: 0.3 to 0.6 becomes -0.3 to -0.6, and min and max put
    // it back as -0.6 to -0.3.
    rect(part, mirrored(view), glm::min(a, b), glm::max(a, b), lift, rows, cols);
}

void CarBuilder::ellipsePair(MeshPart& part, View view, const sd::Vec2& centre, const sd::Vec2& radii, float lift,
                             int segments) {
    ellipse(part, view, centre, radii, lift, segments);
    ellipse(part, mirrored(view), mirrored(view, centre), radii, lift, segments);
}

void CarBuilder::number(MeshPart& part, View view, const sd::Vec2& centre, float height, std::string_view digits,
                        float lift) {
    // Left and Front see the first coordinate run backwards, so the bars' offsets are flipped
    // there; the min and max below then restore each bar's corner order.
    const float dir = readingDirection(view);
    for (const NumberBar& b : raceNumberBars(digits, height)) {
        const float x0 = centre.x + dir * b.lo.x, x1 = centre.x + dir * b.hi.x;
        rect(part, view, sd::Vec2(std::min(x0, x1), centre.y + b.lo.y), sd::Vec2(std::max(x0, x1), centre.y + b.hi.y),
             lift);
    }
}

void CarBuilder::glasshouse(const Glasshouse& g) {
    // Shaped sections include the end rounding and fender humps; windowLine() takes the hump out
    // again where the glass needs the plain belt.
    const LoftSection base = loft_->shaped(g.screenBase), top = loft_->shaped(g.screenTop);
    const LoftSection rearTop = loft_->shaped(g.rearTop), rearBase = loft_->shaped(g.rearBase);
    const sd::Colour low{0.05f, 0.07f, 0.10f, 0}, high{0.34f, 0.42f, 0.52f, 0};
    // Each pane's first row is its lower edge, so t climbs from sill to roof. Squaring keeps the
    // lower part dark: halfway up, only a quarter of the blend is reached.
    auto sky = [&](float t, float) { return mixColour(low, high, t * t); };
    MeshPart& glass = kit_.part(MaterialSlot::Glass);
    constexpr float kLift = 0.014f;

    // Windscreen and rear window, seen from the front and the back.
    const float screenLow = base.windowLine() + base.crown + g.sill, screenHigh = top.edge() - g.header;
    // Where the glasshouse is only just rising its base is no height at all: keep the lower corners in.
    const float wLow = std::min(base.glass, top.roofHalf + 0.1f) - g.pillar, wHigh = top.roofHalf - g.pillar;
    // The corners start at +X here but at -X for the rear window, so both panes run left to right
    // as seen from outside.
    decal(glass, View::Front,
          {sd::Vec2(wLow, screenLow), sd::Vec2(-wLow, screenLow), sd::Vec2(-wHigh, screenHigh),
           sd::Vec2(wHigh, screenHigh)},
          7, 11, kLift, sky);
    // Adding the crown measures from the middle of the boot lid, its highest point, so the sill
    // clears it across the whole width.
    const float rearLow = rearBase.windowLine() + rearBase.crown + g.sill, rearHigh = rearTop.edge() - g.header;
    const float rLow = std::min(rearBase.glass, rearTop.roofHalf + 0.1f) - g.pillar,
                rHigh = rearTop.roofHalf - g.pillar;
    decal(glass, View::Back,
          {sd::Vec2(-rLow, rearLow), sd::Vec2(rLow, rearLow), sd::Vec2(rHigh, rearHigh), sd::Vec2(-rHigh, rearHigh)}, 7,
          11, kLift, sky);

    // Side windows: their front edge follows the windscreen pillar, their rear edge the rear one.
    const float sideLow = std::max(base.windowLine(), rearBase.windowLine()) + g.sill;
    // With the higher window line below and the lower roof edge above, a pane with level edges
    // fits at both ends of the glasshouse.
    const float sideHigh = std::min(top.edge(), rearTop.edge()) - g.header - 0.02f;
    // Z of the windscreen's slope at height y, less the pillar. Halfway up the defaults this is
    // 1.1 - 0.35 - 0.07 = 0.68. The floor on the divisor covers a roof no higher than the window
    // line.
    auto alongFront = [&](float y) {
        const float t = (y - base.windowLine()) / std::max(top.edge() - base.windowLine(), 1e-3f);
        return g.screenBase + (g.screenTop - g.screenBase) * t - g.pillar;
    };
    auto alongRear = [&](float y) {
        const float t = (y - rearBase.windowLine()) / std::max(rearTop.edge() - rearBase.windowLine(), 1e-3f);
        return g.rearBase + (g.rearTop - g.rearBase) * t + g.rearPillar;
    };
    // Where a fender rises over a wheel the sill of the glass would sit on it: the lower corners
    // move in along the car until the panel below them is no higher than the sill.
    auto clearOfFenders = [&](float z, float towardMiddle) {
        // Gives up after 40 steps of 2 cm, leaving the corner at most 0.8 m from where it began.
        // The small tolerance stops rounding from counting as a fender.
        for (int k = 0; k < 40 && loft_->shaped(z).belt + g.sill > sideLow + 1e-4f; ++k) z += towardMiddle * 0.02f;
        return z;
    };
    const float middle = (g.screenBase + g.rearBase) * 0.5f;
    // Only the lower corners move, so beside a fender the pane's end edge leans differently from
    // the pillar. The signs send each corner toward the middle of the glasshouse.
    const float frontLowZ = clearOfFenders(alongFront(sideLow), middle < g.screenBase ? -1.0f : 1.0f);
    const float rearLowZ = clearOfFenders(alongRear(sideLow), middle > g.rearBase ? 1.0f : -1.0f);
    std::vector<std::array<sd::Vec2, 4>> panes;
    const sd::Vec2 fb(frontLowZ, sideLow), ft(alongFront(sideHigh), sideHigh);
    const sd::Vec2 rb(rearLowZ, sideLow), rt(alongRear(sideHigh), sideHigh);
    // NaN never compares equal, even to itself, so the single-pane case has to be tested with
    // isnan.
    if (std::isnan(g.bPillar)) {
        panes.push_back({rb, fb, ft, rt});
    } else {
        const float half = g.pillar * 0.5f;
        // The two panes stop half a pillar either side of bPillar: at -0.4 with a 0.07 pillar,
        // they end at -0.365 and -0.435. bPillar has to lie between the outer corners, which is
        // not checked.
        panes.push_back({sd::Vec2(g.bPillar + half, sideLow), fb, ft, sd::Vec2(g.bPillar + half, sideHigh)});
        panes.push_back({rb, sd::Vec2(g.bPillar - half, sideLow), sd::Vec2(g.bPillar - half, sideHigh), rt});
    }
    for (const auto& p : panes)
        for (View side : {View::Right, View::Left}) decal(glass, side, p, 4, 9, kLift, sky);
}

void CarBuilder::bumper(MeshPart& part, bool front, float y, float height, float depth, float wrap) {
    const float end = front ? loft_->nose() : loft_->tail();
    const float back = front ? -1.0f : 1.0f;  // from the end toward the middle of the car
    // Width is read 30 cm in from the end, past the default nose and tail rounding, where the body
    // has reached its full width.
    const LoftSection s = loft_->shaped(end + back * 0.3f);
    const float embed = depth * 0.5f;
    std::vector<sd::Vec3> path;
    auto place = [&](View v, const sd::Vec2& at) {
        if (const auto h = hit(v, at)) {
            // Flattening the normal pushes the bar out level even on a sloping panel. If the
            // normal is almost vertical nothing usable is left, and the direction back along the
            // ray stands in.
            sd::Vec3 n = h->normal;
            n.y = 0;
            n = glm::length(n) > 1e-4f ? glm::normalize(n) : direction(v) * -1.0f;
            path.push_back(h->point + n * (depth - embed));
        } else {
            // A missed point is left out, and the path carries on with the next one that hits.
            kit_.addMissedRays(1);
        }
    };
    const View endView = front ? View::Front : View::Back;
    // The wrap stops short of the wheel arch.
    const float axle = front ? wheels_.frontAxle : wheels_.rearAxle;
    // With the nose 0.75 m ahead of the axle, default wheels and a depth of 0.06, the limit is
    // 0.75 - 0.36 - 0.05 - 0.06 - 0.15 = 0.13. A negative limit becomes 0; wrap itself must not be
    // negative, as it is the clamp's upper bound.
    wrap = std::clamp(std::min(wrap, std::fabs(end - axle) - wheels_.radius - wheels_.archGap - depth - 0.15f), 0.0f,
                      wrap);
    const std::array<float, 2> wrapAt{wrap, wrap * 0.45f};
    // The left side starts at its far end and the right side below goes in reverse, so the path
    // never doubles back.
    for (float w : wrapAt) place(View::Left, sd::Vec2(end + back * (w + 0.1f), y));
    constexpr int kAcross = 9;
    for (int i = 0; i < kAcross; ++i) {
        // Nine points from -0.96 to 0.96 of the half width, the fifth on the centre line. The
        // outermost stay just inside the body's edge, where a ray could slip past.
        const float x = (float(i) / float(kAcross - 1) * 2 - 1) * s.half * 0.96f;
        place(endView, sd::Vec2(x, y));
    }
    for (auto it = wrapAt.rbegin(); it != wrapAt.rend(); ++it)
        place(View::Right, sd::Vec2(end + back * (*it + 0.1f), y));
    // Order along the path: left side, across the end, right side. Across the back it runs from -X,
    // across the front too; the sweep faces its cells outward either way.
    const std::vector<sd::Vec3> ups(path.size(), sd::Vec3(0, 1, 0));
    // The chamfer is 0.6 of the smaller of depth and half height: depth 0.06 and height 0.2 give
    // 0.036.
    shapes::sweep(part, path, shapes::chamferedRect(depth, height * 0.5f, std::min(depth, height * 0.5f) * 0.6f), ups);
}

void CarBuilder::mirrors(float z, float raise) {
    MeshPart& shell = kit_.part(MaterialSlot::Paint);
    MeshPart& stalks = kit_.part(MaterialSlot::Paint, MeshPart::Shading::Flat);
    MeshPart& face = kit_.part(MaterialSlot::Chrome, MeshPart::Shading::Flat);
    for (View side : {View::Right, View::Left}) {
        // Aims 3 cm under the window line to meet the door panel rather than the glass area. A
        // miss skips this side alone.
        const auto h = hit(side, sd::Vec2(z, loft_->shaped(z).windowLine() - 0.03f));
        if (!h) {
            kit_.addMissedRays(1);
            continue;
        }
        const float sx = side == View::Right ? 1.0f : -1.0f;
        const sd::Vec3 root = h->point;
        // Outward, up and slightly back from the door: a root at (0.85, 0.68, 0.6) puts the right
        // head at (0.96, 0.77, 0.58).
        const sd::Vec3 head = root + sd::Vec3(sx * 0.11f, 0.09f + raise, -0.02f);
        // The stalk keeps its size whatever raise is; its centre climbs by only half of raise.
        shapes::roundedBox(stalks, (root + head) * 0.5f - sd::Vec3(0, 0.01f, 0), sd::Vec3(0.06f, 0.018f, 0.025f), 0,
                           sd::math::identity(), 0);
        shapes::roundedBox(shell, head, sd::Vec3(0.075f, 0.05f, 0.035f), 0.025f);
        // The chrome sits on the -Z side of the head, so it faces the rear.
        shapes::roundedBox(face, head - sd::Vec3(0, 0, 0.033f), sd::Vec3(0.062f, 0.038f, 0.004f), 0,
                           sd::math::identity(), 0);
    }
}

}  // namespace game
