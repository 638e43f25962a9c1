/*
 * Turns a seed, a few numbers, a list of shapes and the roads into one grid of heights, then into
 * a collider and painted mesh parts. `build` stacks the layers in a fixed order, each working on
 * the heights the one before left, so moving a step changes the land. `field` runs it on first use
 * and keeps the result; `heightAt`, the collider and the meshes all read that same grid. Shapes,
 * roads and their transforms must therefore be in place before the first height is asked for,
 * which may come before `wake`.
 */
#include "game/world/Terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/render/HeightFieldMesh.h"
#include "game/world/LandNoise.h"
#include "game/world/RoadRibbon.h"

namespace game {

using sd::Colour;
using sd::Vec2;
using sd::Vec3;

SD_REGISTER_BEHAVIOUR(Terrain);

namespace {

// A part of the ground is drawn coarse from this many parts' widths away, its skirt this deep.
constexpr float kFarChunks = 1.6f;
constexpr float kFarSkirt = 2.0f;

// Clamps first, so callers may pass any ratio. The curve is level at both ends, which keeps blends
// free of creases where they start and stop: 0.25 gives 0.156, 0.5 gives 0.5.
float smooth01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// How each landscape style colours its ground (until its material is drawn): the level ground in
// two tones mixed by a broad noise, the slopes, and the steep faces.
struct Palette {
    const char* style;
    Colour flat, flatAlt, slope, cliff;
};

// The first entry doubles as the fallback for unknown styles, so its place matters.
const Palette kPalettes[] = {
    {"meadow", {0.36f, 0.55f, 0.24f, 1}, {0.47f, 0.6f, 0.27f, 1}, {0.47f, 0.41f, 0.28f, 1}, {0.52f, 0.5f, 0.46f, 1}},
    {"desert", {0.86f, 0.72f, 0.5f, 1}, {0.8f, 0.63f, 0.42f, 1}, {0.76f, 0.52f, 0.33f, 1}, {0.63f, 0.38f, 0.26f, 1}},
    {"snow", {0.92f, 0.94f, 0.97f, 1}, {0.84f, 0.88f, 0.95f, 1}, {0.72f, 0.76f, 0.84f, 1}, {0.42f, 0.42f, 0.46f, 1}},
    {"quarry", {0.66f, 0.62f, 0.55f, 1}, {0.58f, 0.55f, 0.5f, 1}, {0.62f, 0.55f, 0.44f, 1}, {0.52f, 0.49f, 0.46f, 1}},
    {"city", {0.44f, 0.45f, 0.46f, 1}, {0.35f, 0.48f, 0.3f, 1}, {0.5f, 0.5f, 0.48f, 1}, {0.56f, 0.55f, 0.53f, 1}},
    {"cliff", {0.4f, 0.56f, 0.28f, 1}, {0.5f, 0.58f, 0.31f, 1}, {0.56f, 0.53f, 0.46f, 1}, {0.74f, 0.72f, 0.66f, 1}},
    {"junkyard", {0.42f, 0.36f, 0.28f, 1}, {0.34f, 0.3f, 0.25f, 1}, {0.46f, 0.39f, 0.3f, 1}, {0.4f, 0.38f, 0.36f, 1}},
    {"stadium", {0.3f, 0.55f, 0.25f, 1}, {0.36f, 0.6f, 0.28f, 1}, {0.56f, 0.56f, 0.55f, 1}, {0.62f, 0.62f, 0.6f, 1}},
    {"docks", {0.55f, 0.55f, 0.53f, 1}, {0.49f, 0.49f, 0.47f, 1}, {0.5f, 0.45f, 0.38f, 1}, {0.45f, 0.43f, 0.4f, 1}},
};

const Palette& paletteFor(const std::string& style) {
    for (const Palette& p : kPalettes)
        if (style == p.style) return p;
    return kPalettes[0];
}

// t is not clamped here; callers pass results of `smooth01`. Alpha is set to 1 whatever the inputs
// hold.
Colour mix(const Colour& a, const Colour& b, float t) {
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// The distance from p to the rectangle of `size` round `centre` turned by `heading` (0 inside).
float outsideRectangle(Vec2 p, Vec2 centre, Vec2 size, float heading) {
    const float h = heading * sd::math::kDeg2Rad;
    const Vec2 d = p - centre;
    // The rectangle's own axes: X turned by the heading (yaw: +Z towards +X).
    const Vec2 across(std::cos(h), -std::sin(h)), along(std::sin(h), std::cos(h));
    // Projecting onto the two axes undoes the turn, and the absolute value folds the four
    // quadrants into one. For a 10 by 10 rectangle a local point (8, 9) leaves q = (3, 4), so the
    // distance is 5; beyond a corner the distance is round, not square.
    const Vec2 local(glm::dot(d, across), glm::dot(d, along));
    const Vec2 q = glm::abs(local) - size * 0.5f;
    return glm::length(glm::max(q, Vec2(0)));
}

// Visits the grid points within `reach` of the box lo..hi (terrain space, XZ).
template <class Visit>
void forPointsNear(const sd::HeightField& f, Vec2 lo, Vec2 hi, float reach, Visit&& visit) {
    // Rounding outwards can visit points a little beyond `reach`, so each visitor tests the
    // distance itself. With spacing 3, a span of 10 to 20 metres visits columns 3 to 7. A box
    // wholly off the grid leaves the first index above the last, and nothing is visited.
    const int c0 = std::max(0, int(std::floor((lo.x - reach) / f.spacing)));
    const int c1 = std::min(f.columns - 1, int(std::ceil((hi.x + reach) / f.spacing)));
    const int r0 = std::max(0, int(std::floor((lo.y - reach) / f.spacing)));
    const int r1 = std::min(f.rows - 1, int(std::ceil((hi.y + reach) / f.spacing)));
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) visit(c, r, Vec2(float(c) * f.spacing, float(r) * f.spacing));
}

}  // namespace

void Terrain::describe(sd::Fields& f) {
    f.field("size", size);
    f.field("spacing", spacing);
    f.field("seed", seed);
    f.field("style", style);
    f.field("baseHeight", baseHeight);
    f.field("relief", relief);
    f.field("featureSize", featureSize);
    f.field("roughness", roughness);
    f.field("ridged", ridged);
    f.field("rim", rim);
    f.field("rimWidth", rimWidth);
    f.field("shapes", shapes);
    f.field("roads", roads);
    f.field("roadDepth", roadDepth);
    f.field("shoulder", shoulder);
    f.field("roadBlend", roadBlend);
    f.field("bridgeClearance", bridgeClearance);
    f.field("chunkCells", chunkCells);
}

Terrain* Terrain::active(const sd::Objects& objects) { return objects.findBehaviour<Terrain>(); }

const sd::HeightField& Terrain::field() {
    // Nothing here clears `field_`, so changes to the numbers, shapes or roads after this point
    // leave the heights as they are.
    if (!field_) field_ = build();
    return *field_;
}

float Terrain::heightAt(const Vec3& world) {
    const Vec3 local = transform().inverseTransformPoint(world);
    // The lookup needs only local x and z; the height found is carried back through the transform,
    // so a moved or scaled terrain still answers in world space.
    return transform().transformPoint(Vec3(local.x, field().heightAt(local.x, local.z), local.z)).y;
}

std::shared_ptr<sd::HeightField> Terrain::build() const {
    const float step = std::max(spacing, 0.25f);
    // Rounded up so the grid covers at least `size`, plus one because points outnumber cells: 400
    // metres at spacing 3 make 134 cells, 135 points and 402 metres. At the cap of 1025 points the
    // land ends after 1024 steps, even if `size` asks for more.
    const int columns = std::clamp(int(std::ceil(std::max(size.x, step) / step)) + 1, 2, 1025);
    const int rows = std::clamp(int(std::ceil(std::max(size.y, step) / step)) + 1, 2, 1025);
    auto field = std::make_shared<sd::HeightField>(columns, rows, step);
    sd::HeightField& f = *field;
    // Unsigned, so a negative seed and the small offsets added to it below wrap in a defined way.
    // The offsets give the rim, patches and grain patterns of their own.
    const auto s = std::uint32_t(seed);
    const float scale = 1.0f / std::max(featureSize, 1.0f);
    const float gain = std::clamp(roughness, 0.0f, 1.0f);
    const float w = f.width(), l = f.length();

    // The land, and its rim.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const float x = float(c) * step, z = float(r) * step;
            const float rolling = fractalNoise(x * scale, z * scale, s, 5, gain);
            const float sharp = ridgedNoise(x * scale * 0.8f, z * scale * 0.8f, s, 4, gain) * 2 - 1;
            // Half the relief goes to either side of `baseHeight`: for noise between -1 and 1, a
            // relief of 12 spans -6 to 6. `ridged` fades one noise into the other.
            float h = baseHeight + relief * 0.5f * (rolling * (1 - ridged) + sharp * ridged);
            const float edge = std::min({x, z, w - x, l - z});
            // A width of zero turns the rim off and would otherwise divide by zero. With the
            // defaults, a point 30 metres in gets half of 25, 12.5 metres, times a factor that
            // noise moves around 0.75 so the crest is uneven.
            if (rimWidth > 0) h += rim * (1 - smooth01(edge / rimWidth)) * (0.75f + 0.25f * fractalNoise(x * 0.02f, z * 0.02f, s + 3, 2, 0.5f));
            f.at(c, r) = h;
        }

    // The design's hills and ridges.
    for (const TerrainShape& sh : shapes) {
        if (sh.points.empty()) continue;
        const float radius = std::max(sh.radius, 0.5f);
        if (sh.kind == TerrainShapeKind::Hill) {
            const Vec2 centre(sh.points[0].x, sh.points[0].z);
            forPointsNear(f, centre, centre, radius, [&](int c, int r, Vec2 p) {
                const float t = glm::length(p - centre) / radius;
                // A cosine bump: full height at the centre, half of it at half the radius, and
                // level where it meets the land. It is added, so overlapping hills pile up.
                if (t < 1) f.at(c, r) += sh.height * 0.5f * (1 + std::cos(sd::math::kPi * t));
            });
        } else if (sh.kind == TerrainShapeKind::Ridge) {
            // Segments write into a separate layer and keep the larger value, because points near
            // a joint lie within reach of both segments and would be raised twice if each added
            // directly. The layer starts at 0, so a negative height changes nothing for a ridge.
            std::vector<float> raise(f.heights.size(), 0);
            for (std::size_t i = 0; i + 1 < sh.points.size(); ++i) {
                const Vec2 a(sh.points[i].x, sh.points[i].z), b(sh.points[i + 1].x, sh.points[i + 1].z);
                forPointsNear(f, glm::min(a, b), glm::max(a, b), radius, [&](int c, int r, Vec2 p) {
                    const Vec2 ab = b - a;
                    // The nearest place on the segment, as a fraction of its length. The small
                    // floor keeps two equal points from dividing by zero; t is then 0 and the
                    // segment acts as a single point.
                    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
                    const float d = glm::length(p - (a + ab * t)) / radius;
                    if (d < 1) {
                        float& v = raise[std::size_t(r) * std::size_t(columns) + std::size_t(c)];
                        v = std::max(v, sh.height * 0.5f * (1 + std::cos(sd::math::kPi * d)));
                    }
                });
            }
            for (std::size_t i = 0; i < raise.size(); ++i) f.heights[i] += raise[i];
        }
    }

    // The ground meets the roads: for each point the nearest road decides (the strongest pull).
    std::vector<float> pull(f.heights.size(), 0), target(f.heights.size(), 0);
    std::vector<float> lower(f.heights.size(), 0), lowerTo(f.heights.size(), 0);  // under raised roads
    for (const sd::ObjectRef& ref : roads) {
        const sd::SceneObject* o = ref.get();
        const RoadRibbon* road = o ? o->get<RoadRibbon>() : nullptr;
        if (!road) continue;
        std::vector<RoadRibbon::Frame> frames = road->frames();
        // A closed road needs its first frame again at the end, or the stretch from last to first
        // would leave no mark on the ground. `frames` is a local copy, so this and the transforms
        // below leave the road itself alone.
        if (road->closed && !frames.empty()) frames.push_back(frames.front());
        for (RoadRibbon::Frame& fr : frames) {
            fr.centre = transform().inverseTransformPoint(o->transform().transformPoint(fr.centre));
            fr.right = transform().inverseTransformDirection(o->transform().transformDirection(fr.right));
        }
        for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
            const RoadRibbon::Frame &fa = frames[i], &fb = frames[i + 1];
            const Vec2 a(fa.centre.x, fa.centre.z), b(fb.centre.x, fb.centre.z);
            // The wider end counts for the whole segment, so the levelled strip is not too narrow
            // where a road tapers.
            const float half = 0.5f * std::max(fa.width, fb.width);
            const float inner = half + shoulder;
            forPointsNear(f, glm::min(a, b), glm::max(a, b), inner + roadBlend, [&](int c, int r, Vec2 p) {
                const Vec2 ab = b - a;
                const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
                const Vec2 q = a + ab * t;
                const float d = glm::length(p - q);
                // Full pull out to the shoulder's edge, then fading. For an 8 metre road with the
                // defaults, `inner` is 8, so a point 17 metres from the centre line is halfway
                // through the 18 metre blend and gets 0.5.
                const float weight = d <= inner ? 1.0f : 1 - smooth01((d - inner) / std::max(roadBlend, 0.1f));
                if (weight <= 0) return;
                // Across a banked road the ground follows its tilt to the edge, then stays level.
                const Vec3 right = glm::normalize(glm::mix(fa.right, fb.right, t));
                // A direction that points straight up has no flat part, and normalising it would
                // give NaN heights; any level axis serves then.
                const Vec2 rightFlat = glm::length(Vec2(right.x, right.z)) > 1e-4f ? glm::normalize(Vec2(right.x, right.z)) : Vec2(1, 0);
                const float across = std::clamp(glm::dot(p - q, rightFlat), -0.5f * glm::mix(fa.width, fb.width, t),
                                                0.5f * glm::mix(fa.width, fb.width, t));
                // Rise per metre on the level: a right vector with y 0.6 and flat length 0.8
                // climbs 0.75, or 3 metres at 4 metres across. The floor of 0.2 keeps
                // near-vertical banking from giving huge heights.
                const float tilt = right.y / std::max(glm::length(Vec2(right.x, right.z)), 0.2f);
                const float height = glm::mix(fa.centre.y, fb.centre.y, t) + across * tilt;
                const std::size_t k = std::size_t(r) * std::size_t(columns) + std::size_t(c);
                if (road->raised) {
                    // Strict comparison, here and below: at equal pull, as where two level strips
                    // overlap, the earlier segment or road keeps the point.
                    if (weight > lower[k]) lower[k] = weight, lowerTo[k] = height - road->thickness - bridgeClearance;
                } else if (weight > pull[k]) {
                    pull[k] = weight;
                    target[k] = height - roadDepth;
                }
            });
        }
    }
    for (std::size_t k = 0; k < f.heights.size(); ++k) {
        // Applied only after every road has been gathered, so pulls compete instead of
        // compounding. Ground at 10 with target 4 and pull 0.5 ends at 7. Raised roads follow,
        // measuring their clearance against the ground already shaped.
        if (pull[k] > 0) f.heights[k] += (target[k] - f.heights[k]) * pull[k];
        if (lower[k] > 0 && f.heights[k] > lowerTo[k]) f.heights[k] += (lowerTo[k] - f.heights[k]) * lower[k];
    }

    // Flats, then digs.
    for (TerrainShapeKind kind : {TerrainShapeKind::Flat, TerrainShapeKind::Dig})
        for (const TerrainShape& sh : shapes) {
            // One pass per kind lets a dig cut into a flat wherever the two stand in `shapes`;
            // within a pass, later shapes work over earlier ones.
            if (sh.kind != kind || sh.points.empty()) continue;
            const Vec2 centre(sh.points[0].x, sh.points[0].z);
            const float level = sh.points[0].y;
            const float blend = std::max(sh.blend, 0.1f);
            // Half the diagonal reaches the corners at any heading, so the turned rectangle needs
            // no box of its own.
            const float reach = 0.5f * glm::length(sh.size) + blend;
            forPointsNear(f, centre, centre, reach, [&](int c, int r, Vec2 p) {
                const float out = outsideRectangle(p, centre, sh.size, sh.heading);
                if (out >= blend) return;
                float& h = f.at(c, r);
                const float weight = 1 - smooth01(out / blend);
                if (kind == TerrainShapeKind::Flat) h += (level - h) * weight;
                else if (h > level) h += (level - h) * weight;
            });
        }
    return field;
}

void Terrain::wake() {
    // A second wake would add another collider and another set of parts.
    if (built_) return;
    built_ = true;
    const sd::HeightField& f = field();
    sd::Collider& c = object().addCollider();
    c.shape = sd::ColliderShape::HeightField;
    c.heightField = field_;
    c.friction = 0.8f;
    buildChunks(f);
}

void Terrain::buildChunks(const sd::HeightField& f) {
    const Palette& pal = paletteFor(style);
    // The floor also keeps the loops below moving: a step of zero would never end.
    const int cells = std::max(chunkCells, 4);
    const auto s = std::uint32_t(seed);
    // Parts start at cells, not points: 134 cells in parts of 32 start at 0, 32, 64, 96 and 128.
    // The last one names an end of 160, past the grid, and leaves the trimming to
    // `makeHeightFieldMesh`.
    for (int r0 = 0; r0 < f.rows - 1; r0 += cells)
        for (int c0 = 0; c0 < f.columns - 1; c0 += cells) {
            // Colour depends only on a vertex's position and normal, not on its part, so
            // neighbours and the coarse mesh agree where they share a point.
            auto paint = [&](sd::Mesh& mesh) {
                for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
                    const Vec3& p = mesh.vertices[i];
                    const float steep = 1 - mesh.normals[i].y;  // 0 level .. 1 vertical
                    const float patches = smooth01(0.5f + 0.9f * fractalNoise(p.x * 0.015f, p.z * 0.015f, s + 11, 3, 0.5f));
                    Colour col = mix(pal.flat, pal.flatAlt, patches);
                    // Slope colour fades in for steepness 0.06 to 0.18, about 20 to 35 degrees.
                    // The cliff colour goes on top from 0.22 to 0.37, about 39 to 51 degrees, so
                    // the order of the two lines matters.
                    col = mix(col, pal.slope, smooth01((steep - 0.06f) / 0.12f));
                    col = mix(col, pal.cliff, smooth01((steep - 0.22f) / 0.15f));
                    const float grain = 1 + 0.06f * gradientNoise(p.x * 0.25f, p.z * 0.25f, s + 5);
                    mesh.colours[i] = Colour{col.r * grain, col.g * grain, col.b * grain, 1};
                }
            };
            std::shared_ptr<sd::Mesh> mesh = sd::makeHeightFieldMesh(f, c0, r0, c0 + cells, r0 + cells, 8);
            paint(*mesh);
            sd::SceneObject& chunk = objects().createObject("TerrainChunk", &object());
            sd::MeshFilter& filter = chunk.addMeshFilter();
            filter.mesh = mesh;
            // Beyond the neighbouring parts, every other grid line: a quarter of the triangles where a
            // cell is a few pixels wide, its skirt covering the seam with a finer neighbour.
            filter.farMesh = sd::makeHeightFieldMesh(f, c0, r0, c0 + cells, r0 + cells, 8, 2, kFarSkirt);
            paint(*filter.farMesh);
            // With 32 cells of 3 metres this is 1.6 * 96 = 153.6 metres.
            filter.farFrom = kFarChunks * float(cells) * f.spacing;
            sd::MeshRenderer& renderer = chunk.addMeshRenderer();
            renderer.colour = Colour{1, 1, 1, 1};
            // Built from `style` itself, not from the palette found, so an unknown style gets the
            // fallback's colours but still asks for a material by its own name.
            renderer.material = "terrain_" + style;
            renderer.castShadows = false;  // the ground receives shadows; its own hills rarely matter
        }
}

}  // namespace game
