#include "Textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Field.h"
#include "Noise.h"

namespace art {
namespace {

constexpr int kSize = 256;
constexpr float kPi = 3.14159265358979f;

struct Rgba {
    Rgb c;
    float a = 1;
};

using Painter = std::function<Rgb(float u, float v, int x, int y)>;

// Paints every pixel from its texture coordinates (pixel centres; x, y also given for per-pixel
// grain).
Image paint(const Painter& f) {
    Image img(kSize, kSize, 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) img.setRgb(x, y, f((float(x) + 0.5f) / kSize, (float(y) + 0.5f) / kSize, x, y));
    return img;
}

// The same with n x n samples a pixel averaged, for patterns with hard edges (stripes, squares).
Image paintSmooth(const std::function<Rgba(float u, float v)>& f, int channels = 3, int n = 4) {
    Image img(kSize, kSize, channels);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            Rgb sum;
            float alpha = 0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const Rgba s = f((float(x) + (float(i) + 0.5f) / float(n)) / kSize, (float(y) + (float(j) + 0.5f) / float(n)) / kSize);
                    // Colour weighted by coverage, so a soft edge does not darken towards a transparent background.
                    sum = {sum.r + s.c.r * s.a, sum.g + s.c.g * s.a, sum.b + s.c.b * s.a};
                    alpha += s.a;
                }
            }
            const float a = alpha / float(n * n);
            img.setRgb(x, y, alpha > 0 ? scale(sum, 1.0f / alpha) : Rgb{}, a);
        }
    }
    return img;
}

Field field(const std::function<float(float u, float v, int x, int y)>& f) {
    Field out(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) out.at(x, y) = f((float(x) + 0.5f) / kSize, (float(y) + 0.5f) / kSize, x, y);
    return out;
}

// A colour ramp through evenly spaced stops, t from 0 to 1.
Rgb ramp(std::initializer_list<Rgb> stops, float t) {
    const std::vector<Rgb> s(stops);
    t = clamp01(t) * float(s.size() - 1);
    const int i = std::min(int(t), int(s.size()) - 2);
    return mix(s[i], s[i + 1], t - float(i));
}

// Per-pixel grain: a tiny random brightness step that keeps flat areas from looking plastic.
float grain(int x, int y, std::uint32_t seed, float amount) { return 1.0f + (hashUnit(x, y, seed) - 0.5f) * 2.0f * amount; }

// Crevices darker than the surroundings: 1 on open surface, lower in pits (cavity of a height field).
float cavity(const Field& h, const Field& smooth, int x, int y, float depth) {
    return std::clamp(1.0f + (h.wrapped(x, y) - smooth.wrapped(x, y)) * depth, 0.55f, 1.08f);
}

// Light falling from the upper left onto a height field: 0 on flat ground, positive on slopes
// that face the light, negative on those turned away. Bakes a little shape into an albedo.
float slopeLight(const Field& h, int x, int y, int reach) {
    return (h.wrapped(x - reach, y) - h.wrapped(x + reach, y) + h.wrapped(x, y - reach) - h.wrapped(x, y + reach)) / float(reach);
}

// ---- natural ground ----

// Short marks in random directions, one per cell of a cellular layer: +1 for a light blade, -1
// for a dark one, 0 between them.
float blades(float u, float v, int period, std::uint32_t seed) {
    const Cells c = cellular(u, v, period, seed, 1.0f);
    const float a = float(c.id % 6283) / 1000.0f;
    const float ca = std::cos(a), sa = std::sin(a);
    const float along = c.dx * ca + c.dy * sa, across = -c.dx * sa + c.dy * ca;
    const float mark = smoothstep(1.0f, 0.5f, along * along / 0.2f + across * across / 0.008f);
    return (c.id & 0x10000) ? mark : -mark;
}

Texture grass() {
    Texture t{"grass", {}, {}};
    t.albedo = paint([](float u, float v, int x, int y) {
        const float patches = fbm(u, v, 3, 5, 0.5f, 11) * 0.5f + 0.5f;
        const float clumps = fbm(u, v, 12, 4, 0.55f, 12);
        const float dry = smoothstep(0.15f, 0.6f, fbm(u, v, 2, 5, 0.55f, 14));
        Rgb c = ramp({hex(0x3a5621), hex(0x4b6b29), hex(0x5c7c2f), hex(0x6c8936)}, patches * 0.75f + clumps * 0.2f + 0.12f);
        c = mix(c, hex(0x8a8646), dry * 0.4f);
        const float b = 0.6f * blades(u, v, 56, 16) + 0.4f * blades(u, v, 92, 17);
        c = b > 0 ? mix(c, mix(hex(0x8fa650), hex(0xa3a35c), dry), b * 0.45f) : scale(c, 1.0f + b * 0.35f);
        const float shade = 0.9f + 0.1f * clumps;
        return scale(c, shade * grain(x, y, 15, 0.04f));
    });
    return t;
}

Texture dirt() {
    Texture t{"dirt", {}, {}};
    // Stones of the given cell size, a few, gathered where `cluster` noise is high; their outlines
    // are roughened so they read as stones, not discs.
    auto stone = [](float u, float v, int period, std::uint32_t seed, float share, float& tint) {
        const Cells c = cellular(u, v, period, seed);
        const float cluster = fbm(u, v, 4, 3, 0.5f, seed + 5);
        tint = float(c.id % 13) / 12.0f;
        if (float((c.id >> 8) % 100) / 100.0f > share * (0.6f + cluster)) return 0.0f;
        const float size = 0.14f + 0.2f * float((c.id >> 4) % 16) / 15.0f;
        const float rough = c.f1 + 0.07f * fbm(u, v, period * 4, 2, 0.5f, seed + 6);
        return smoothstep(size, size * 0.55f, rough);
    };
    const Field h = field([&](float u, float v, int, int) {
        float a, b;
        const float clods = fbm(u, v, 10, 5, 0.6f, 21);
        return 0.6f * clods + 0.45f * stone(u, v, 16, 22, 0.18f, a) + 0.25f * stone(u, v, 40, 23, 0.25f, b);
    });
    const Field smooth = blurred(h, 3);
    t.albedo = paint([&](float u, float v, int x, int y) {
        const float tone = fbm(u, v, 4, 5, 0.5f, 24) * 0.5f + 0.5f;
        const float damp = smoothstep(0.0f, 0.5f, fbm(u, v, 4, 4, 0.5f, 25));
        Rgb c = ramp({hex(0x5e4531), hex(0x735639), hex(0x86694a)}, tone);
        c = mix(c, hex(0x553f2d), damp * 0.3f);
        float tintA, tintB;
        const float big = stone(u, v, 16, 22, 0.18f, tintA), small = stone(u, v, 40, 23, 0.25f, tintB);
        c = mix(c, mix(hex(0x857865), hex(0x6a5f52), tintA), big * 0.75f);
        c = mix(c, mix(hex(0x8d7e6a), hex(0x6b5d4e), tintB), small * 0.6f);
        const float light = 1.0f + std::clamp(slopeLight(h, x, y, 1) * 2.5f, -0.15f, 0.15f);
        return scale(c, light * cavity(h, smooth, x, y, 1.2f) * grain(x, y, 26, 0.05f));
    });
    t.normal = normalMap(h, 4.0f);
    return t;
}

Texture sand() {
    Texture t{"sand", {}, {}};
    t.albedo = paint([](float u, float v, int x, int y) {
        const float warp = fbm(u, v, 2, 4, 0.5f, 31) * 0.6f;
        const float phase = (v * 7.0f + warp + 0.15f * fbm(u, v, 8, 3, 0.5f, 32)) * 2 * kPi;
        // Ripples with a steeper lee side: the slope facing the light is brighter.
        const float slope = std::cos(phase) + 0.35f * std::cos(2 * phase);
        const float tone = fbm(u, v, 3, 4, 0.5f, 33) * 0.5f + 0.5f;
        Rgb c = ramp({hex(0xbfa072), hex(0xcfb486), hex(0xdcc59b)}, tone);
        c = scale(c, 1.0f + 0.045f * slope);
        const float speck = hashUnit(x, y, 34);
        if (speck > 0.985f) c = mix(c, hex(0x8c7458), 0.5f);
        return scale(c, grain(x, y, 35, 0.035f));
    });
    return t;
}

Texture rock() {
    Texture t{"rock", {}, {}};
    // Weathered stone: sharp ridged forms stepped into ledges, and a few cracks that wander and fade.
    const Field h = field([](float u, float v, int, int) {
        const float wu = u + 0.05f * fbm(u, v, 3, 4, 0.5f, 41), wv = v + 0.05f * fbm(u, v, 3, 4, 0.5f, 42);
        const float forms = ridged(wu, wv, 4, 6, 0.55f, 44);
        const float stepped = std::floor(forms * 6.0f) / 6.0f;
        const float ledges = forms + 0.5f * (stepped - forms) * smoothstep(0.3f, 0.7f, fbm(u, v, 3, 3, 0.5f, 49) * 0.5f + 0.5f);
        const Cells c = cellular(wu, wv, 4, 43);
        const float where = smoothstep(0.1f, 0.4f, fbm(u, v, 3, 3, 0.5f, 40));
        const float crack = 1.0f - where * smoothstep(0.035f, 0.0f, c.f2 - c.f1);
        return 0.7f * ledges + 0.2f * fbm(u, v, 16, 4, 0.55f, 45) + 0.2f * crack;
    });
    const Field smooth = blurred(h, 4);
    t.albedo = paint([&](float u, float v, int x, int y) {
        const float tone = fbm(u, v, 3, 5, 0.5f, 46) * 0.5f + 0.5f;
        const float hh = h.wrapped(x, y);
        Rgb c = ramp({hex(0x6b665f), hex(0x7b756d), hex(0x8b857b)}, smoothstep(0.3f, 0.9f, hh));
        c = mix(c, hex(0x7f6f5c), tone * 0.25f);  // warmer, iron-stained areas
        const float hollow = smoothstep(0.0f, -0.06f, hh - smooth.wrapped(x, y));
        const float moss = smoothstep(0.25f, 0.6f, fbm(u, v, 5, 3, 0.5f, 47));
        c = mix(c, hex(0x5f6a3c), moss * hollow * 0.35f);
        const float light = 1.0f + std::clamp(slopeLight(h, x, y, 1) * 2.0f, -0.12f, 0.12f);
        const float speck = fbm(u, v, 64, 2, 0.5f, 48);
        return scale(c, light * cavity(h, smooth, x, y, 1.2f) * (1.0f + 0.05f * speck) * grain(x, y, 48, 0.04f));
    });
    t.normal = normalMap(h, 5.0f);
    return t;
}

Texture snow() {
    Texture t{"snow", {}, {}};
    const Field h = field([](float u, float v, int, int) { return fbm(u, v, 6, 4, 0.5f, 51) + 0.25f * fbm(u, v, 24, 3, 0.5f, 52); });
    const Field drift = field([](float u, float v, int, int) { return fbm(u, v, 3, 4, 0.5f, 56); });
    t.albedo = paint([&](float, float, int x, int y) {
        // Small wind-packed lumps lit from the upper left; the sides away from the light turn
        // faintly sky-blue, and broad drifts shift the tone a little.
        const float light = std::clamp(0.7f + slopeLight(h, x, y, 1) * 5.0f + 0.1f * drift.wrapped(x, y), 0.0f, 1.0f);
        Rgb c = mix(hex(0xd5dfea), hex(0xf5f7fa), light);
        if (hashUnit(x, y, 53) > 0.997f) c = mix(c, hex(0xffffff), 0.8f);
        return scale(c, grain(x, y, 54, 0.012f));
    });
    return t;
}

// ---- built surfaces ----

// Dark bitumen round fine grey aggregate, a few larger stones, patches and hairline cracks; the
// road uses the same surface.
Field asphaltHeight() {
    return field([](float u, float v, int, int) {
        const Cells fine = cellular(u, v, 110, 62), big = cellular(u, v, 36, 61);
        const float grit = smoothstep(0.5f, 0.2f, fine.f1) * (0.4f + 0.6f * float(fine.id % 5) / 4.0f);
        const float stone = (big.id % 4 == 0) ? smoothstep(0.3f, 0.15f, big.f1) : 0.0f;
        return 0.35f * grit + 0.45f * stone + 0.1f * fbm(u, v, 24, 2, 0.5f, 63);
    });
}

Rgb asphaltColour(const Field& h, const Field& smooth, float u, float v, int x, int y) {
    const Cells fine = cellular(u, v, 110, 62), big = cellular(u, v, 36, 61);
    const float patch = fbm(u, v, 2, 5, 0.5f, 64);
    const float worn = smoothstep(0.15f, 0.6f, fbm(u, v, 3, 4, 0.5f, 65));
    Rgb c = scale(hex(0x3b3b3d), 1.0f + 0.08f * patch);
    c = mix(c, hex(0x4b4a48), worn * 0.4f);
    const float grit = smoothstep(0.5f, 0.2f, fine.f1);
    c = mix(c, scale(hex(0x575654), 0.8f + 0.45f * float(fine.id % 9) / 8.0f), grit * 0.45f);
    const float stone = (big.id % 4 == 0) ? smoothstep(0.3f, 0.15f, big.f1) : 0.0f;
    c = mix(c, scale(hex(0x66645f), 0.8f + 0.4f * float(big.id % 7) / 6.0f), stone * 0.55f);
    const Cells crackCells = cellular(u + 0.05f * fbm(u, v, 4, 3, 0.5f, 67), v, 3, 68);
    const float crackWhere = smoothstep(0.25f, 0.5f, fbm(u, v, 2, 3, 0.5f, 69));
    c = scale(c, 1.0f - 0.45f * crackWhere * smoothstep(0.025f, 0.0f, crackCells.f2 - crackCells.f1));
    return scale(c, cavity(h, smooth, x, y, 1.0f) * grain(x, y, 66, 0.06f));
}

Texture asphalt() {
    Texture t{"asphalt", {}, {}};
    const Field h = asphaltHeight(), smooth = blurred(h, 2);
    t.albedo = paint([&](float u, float v, int x, int y) { return asphaltColour(h, smooth, u, v, x, y); });
    t.normal = normalMap(h, 2.0f);
    return t;
}

// How much paint a road marking has at (u, v): white edge lines along both sides, a dashed line
// down the middle; worn by traffic. u runs across the road, v along it.
float markingCover(float u, float v) {
    auto band = [](float x, float from, float to) { return x >= from && x < to ? 1.0f : 0.0f; };
    const float jitter = 0.004f * fbm(u, v, 4, 16, 2, 0.5f, 71);
    const float uu = u + jitter;
    float paintAmount = band(uu, 0.055f, 0.09f) + band(uu, 0.91f, 0.945f);
    if (fract(v) >= 0.25f && fract(v) < 0.75f) paintAmount += band(uu, 0.4825f, 0.5175f);  // a dash, half the tile long
    const float wear = smoothstep(-0.45f, 0.1f, fbm(u, v, 8, 8, 4, 0.6f, 72));
    return paintAmount * (0.55f + 0.45f * wear);
}

const Rgb kLinePaint = hex(0xe4e2db);

Texture road() {
    Texture t{"road", {}, {}};
    const Field h = asphaltHeight(), smooth = blurred(h, 2);
    const Image painted = paintSmooth([](float u, float v) { return Rgba{kLinePaint, markingCover(u, v)}; }, 4);
    t.albedo = paint([&](float u, float v, int x, int y) {
        const Rgb base = asphaltColour(h, smooth, u, v, x, y);
        // Tyre-darkened lanes either side of the centre line.
        const float lane = std::exp(-std::pow((std::fabs(u - 0.5f) - 0.25f) / 0.08f, 2.0f));
        const Rgb road = scale(base, 1.0f - 0.12f * lane);
        const float cover = painted.at(x, y)[3];
        return mix(road, scale(kLinePaint, 0.85f + 0.15f * h.wrapped(x, y)), cover);
    });
    return t;
}

Texture roadMarkings() {
    Texture t{"road_markings", {}, {}};
    t.albedo = paintSmooth([](float u, float v) { return Rgba{kLinePaint, markingCover(u, v)}; }, 4);
    return t;
}

Texture concrete() {
    Texture t{"concrete", {}, {}};
    // Cast concrete: broad cloudy tone, fine sand in the surface, a scatter of small air pores.
    auto pore = [](float u, float v) {
        const Cells c = cellular(u, v, 48, 81);
        const float size = 0.08f + 0.12f * float((c.id >> 3) % 8) / 7.0f;
        return (c.id % 5 == 0) ? smoothstep(size, size * 0.3f, c.f1) : 0.0f;
    };
    const Field h = field([&](float u, float v, int, int) { return 0.25f * fbm(u, v, 12, 5, 0.55f, 82) - 0.5f * pore(u, v); });
    const Field smooth = blurred(h, 2);
    t.albedo = paint([&](float u, float v, int x, int y) {
        const float mottle = fbm(u, v, 4, 5, 0.5f, 83);
        const float stain = smoothstep(0.2f, 0.7f, fbm(u, v, 2, 8, 4, 0.5f, 84));
        Rgb c = scale(hex(0xa19e97), 1.0f + 0.06f * mottle);
        c = mix(c, hex(0x8b8881), stain * 0.3f);
        const Cells sandGrain = cellular(u, v, 128, 86);
        c = scale(c, 1.0f + 0.05f * (float(sandGrain.id % 9) / 8.0f - 0.5f));
        return scale(c, cavity(h, smooth, x, y, 0.9f) * grain(x, y, 85, 0.03f));
    });
    t.normal = normalMap(h, 3.0f);
    return t;
}

// Steel tread plate: raised lozenges, each at right angles to its neighbours, on brushed steel.
Texture metal() {
    Texture t{"metal", {}, {}};
    constexpr int kCells = 8;
    auto lozenge = [](float u, float v) {
        const float cu = u * kCells, cv = v * kCells;
        const int i = int(std::floor(cu)), j = int(std::floor(cv));
        float a = cu - float(i) - 0.5f, b = cv - float(j) - 0.5f;
        const float s = ((i + j) & 1) ? 1.0f : -1.0f;  // alternate the diagonal
        const float along = (a + s * b) * 0.7071f, across = (a - s * b) * 0.7071f;
        const float d = std::pow(std::pow(std::fabs(along) / 0.44f, 2.0f) + std::pow(std::fabs(across) / 0.11f, 2.0f), 0.5f);
        return std::sqrt(clamp01(1.0f - d * d));  // a rounded ridge
    };
    const Field h = field([&](float u, float v, int, int) { return lozenge(u, v) + 0.03f * fbm(u, v, 8, 4, 0.5f, 91); });
    const Field smooth = blurred(h, 3);
    t.albedo = paint([&](float u, float v, int x, int y) {
        const float brushed = fbm(u, v, 2, 64, 3, 0.5f, 92);
        const float grime = smoothstep(0.0f, 0.6f, fbm(u, v, 4, 4, 0.5f, 93));
        Rgb c = scale(hex(0x8e9296), 1.0f + 0.06f * brushed);
        c = mix(c, hex(0x5f5d58), grime * 0.15f * (1.0f - h.wrapped(x, y)));  // dirt stays between the lozenges
        c = scale(c, 1.0f + 0.12f * h.wrapped(x, y));                       // worn bright on top
        return scale(c, cavity(h, smooth, x, y, 0.8f) * grain(x, y, 94, 0.03f));
    });
    t.normal = normalMap(h, 5.0f);
    return t;
}

// Wood grain along a plank: u along its length, v across; `seed` varies the plank. Fine growth
// lines run along the board, wavering, with the odd knot-like swirl.
Rgb grainColour(float u, float v, std::uint32_t seed, Rgb dark, Rgb light) {
    const float warp = 0.25f * fbm(u, v, 1, 2, 4, 0.5f, seed) + 0.04f * fbm(u, v, 4, 8, 3, 0.5f, seed + 1);
    const float rings = fract(v * 14.0f + warp * 14.0f);
    const float line = smoothstep(0.0f, 0.2f, rings) * smoothstep(1.0f, 0.7f, rings);
    const float fibre = fbm(u, v, 2, 128, 2, 0.5f, seed + 2);
    const float tone = fbm(u, v, 1, 1, 3, 0.5f, seed + 3);
    return scale(mix(dark, light, 0.3f + 0.5f * line + 0.15f * tone), 1.0f + 0.05f * fibre);
}

Texture wood() {
    Texture t{"wood", {}, {}};
    constexpr int kBoards = 4;
    t.albedo = paintSmooth([](float u, float v) {
        const int board = int(std::floor(v * kBoards));
        const float across = v * kBoards - float(board);
        // Each board runs once round the tile and meets its own other end at a butt joint; its
        // grain is not periodic along the board, so the two ends differ there as two boards would.
        const float joint = hashUnit(board, 0, 101);
        const float along = fract(u - joint);
        const std::uint32_t seed = 102u + 13u * std::uint32_t(board);
        Rgb c = grainColour(along * 0.77f, across * 0.25f + 0.25f * float(board), seed, hex(0x6a4529), hex(0x9c6c43));
        c = scale(c, 0.9f + 0.2f * hashUnit(board, 1, 103));
        const float gap = smoothstep(0.0f, 0.03f, across) * smoothstep(1.0f, 0.97f, across);
        const float butt = smoothstep(0.0f, 0.006f, along) * smoothstep(1.0f, 0.994f, along);
        c = scale(c, 0.35f + 0.65f * gap * butt);
        // Two nails a board either side of its joint.
        for (float nx : {0.02f, 0.98f}) {
            for (float ny : {0.28f, 0.72f}) {
                const float du = (along - nx) * 4.0f, dv = across - ny;
                c = mix(c, hex(0x4a4440), smoothstep(0.0012f, 0.0006f, du * du + dv * dv));
            }
        }
        return Rgba{c, 1};
    });
    return t;
}

// A wooden crate's face: a frame of four boards round slats, with a diagonal brace.
Texture crate() {
    Texture t{"crate", {}, {}};
    t.albedo = paintSmooth([](float u, float v) {
        const Rgb dark = hex(0x8a6236), light = hex(0xc49a62);
        constexpr float kFrame = 0.12f;
        auto edge = [](float d, float w) { return smoothstep(0.0f, w, d); };
        Rgb c;
        float shade = 1;
        const bool frame = u < kFrame || u > 1 - kFrame || v < kFrame || v > 1 - kFrame;
        if (frame) {
            const bool vertical = (u < kFrame || u > 1 - kFrame) && !(v < kFrame || v > 1 - kFrame);
            c = vertical ? grainColour(v, u * 0.5f, 111, dark, light) : grainColour(u, v * 0.5f + 0.3f, 112, dark, light);
            const float d = std::min({u, 1 - u, v, 1 - v, std::fabs(u - kFrame), std::fabs(u - 1 + kFrame),
                                      std::fabs(v - kFrame), std::fabs(v - 1 + kFrame)});
            shade = 0.55f + 0.45f * edge(d, 0.012f);
            // Nails at the frame's corners.
            for (float nx : {kFrame * 0.5f, 1 - kFrame * 0.5f}) {
                for (float ny : {kFrame * 0.5f, 1 - kFrame * 0.5f}) {
                    const float du = u - nx, dv = v - ny;
                    const float r2 = du * du + dv * dv;
                    if (r2 < 0.00022f) c = mix(hex(0x5b5955), hex(0x8d8a84), clamp01(0.5f - (du + dv) * 40.0f));
                }
            }
        } else {
            // Slats across the middle, then the brace over them from lower left to upper right.
            const float inner = (v - kFrame) / (1 - 2 * kFrame);
            const int slat = int(std::floor(inner * 4));
            const float across = inner * 4 - float(slat);
            c = grainColour(u, across * 0.3f + 0.2f * float(slat), 113u + std::uint32_t(slat), dark, light);
            c = scale(c, 0.92f + 0.14f * hashUnit(slat, 1, 114));
            shade = 0.5f + 0.5f * edge(std::min(across, 1 - across), 0.05f);
            shade *= 0.8f + 0.2f * smoothstep(0.0f, 0.05f, std::min({u - kFrame, 1 - kFrame - u}));  // shadow under the frame
            const float along = (u + (1 - v)) * 0.5f;  // along the brace
            const float off = (u - (1 - v)) * 0.7071f;
            constexpr float kBrace = 0.075f;
            if (std::fabs(off) < kBrace) {
                c = grainColour(along, off * 2 + 0.5f, 115, dark, light);
                shade = 0.6f + 0.4f * edge(kBrace - std::fabs(off), 0.012f);
            } else {
                shade *= 0.75f + 0.25f * smoothstep(kBrace, kBrace + 0.04f, std::fabs(off));  // the brace's shadow
            }
        }
        const float dirt = smoothstep(0.1f, 0.7f, fbm(u, v, 3, 4, 0.5f, 116));
        c = mix(c, hex(0x5e4a35), dirt * 0.25f);
        return Rgba{scale(c, shade), 1};
    });
    return t;
}

// Corrugated steel of a shipping container: light grey so the game can tint it any colour.
Texture container() {
    Texture t{"container", {}, {}};
    constexpr int kRibs = 8;
    auto profile = [](float u) {
        // Trapezoid corrugation: flat face, slope, flat back, slope.
        const float p = fract(u * kRibs);
        if (p < 0.36f) return 1.0f;
        if (p < 0.5f) return 1.0f - (p - 0.36f) / 0.14f;
        if (p < 0.86f) return 0.0f;
        return (p - 0.86f) / 0.14f;
    };
    const Field h = field([&](float u, float v, int, int) {
        float sum = 0;
        for (int i = 0; i < 4; ++i) sum += profile(u + (float(i) - 1.5f) / (4.0f * kSize));  // a little softened
        return sum / 4 + 0.02f * fbm(u, v, 8, 4, 0.5f, 121);
    });
    t.albedo = paint([&](float u, float v, int x, int y) {
        const float slope = h.wrapped(x + 1, y) - h.wrapped(x - 1, y);
        Rgb c = scale(hex(0xb4b7b8), 1.0f + 0.05f * fbm(u, v, 3, 4, 0.5f, 122));
        c = scale(c, 1.0f - std::clamp(slope * 6.0f, -0.12f, 0.12f) - 0.06f * (1 - h.wrapped(x, y)));
        // Dirt streaks and rust stains that run down the wall, rust gathering in the folds.
        const float streak = smoothstep(0.25f, 0.75f, fbm(u, v, 16, 1, 3, 0.5f, 124)) * (0.5f + 0.5f * fbm(u, v, 16, 2, 2, 0.5f, 125));
        c = mix(c, hex(0x6f7170), clamp01(streak) * 0.3f);
        const float stained = smoothstep(0.2f, 0.6f, fbm(u, v, 3, 3, 0.5f, 123));
        const float runs = smoothstep(0.1f, 0.6f, fbm(u, v, 24, 2, 3, 0.55f, 126));
        const float fold = 0.4f + 0.6f * std::min(1.0f, std::fabs(slope) * 20.0f);
        c = mix(c, mix(hex(0x7b4a2b), hex(0x9a6238), hashUnit(x, y, 128)), clamp01(stained * runs * fold) * 0.6f);
        return scale(c, grain(x, y, 127, 0.02f));
    });
    t.normal = normalMap(h, 10.0f);
    return t;
}

// A tyre's tread: u across the tread, v round the tyre.
Texture tyre() {
    Texture t{"tyre", {}, {}};
    constexpr int kBlocks = 8;  // tread blocks round one tile
    auto rubber = [](float u, float v) {
        const float row = v * kBlocks;
        const float zig = std::fabs(fract(row) - 0.5f) * 0.12f;                      // zigzag centre grooves
        const float groove1 = std::fabs(u - (0.34f + zig)), groove2 = std::fabs(u - (0.66f - zig));
        float depth = std::min(smoothstep(0.018f, 0.032f, groove1), smoothstep(0.018f, 0.032f, groove2));
        // Lateral grooves slanting back from the centre on both shoulders (a directional chevron),
        // cutting them into blocks, each block with a thin sipe of its own.
        const float slant = fract(row + std::fabs(u - 0.5f) * 0.6f);
        const float lateral = std::fabs(slant - 0.5f);
        const float sipe = std::fabs(fract(slant + 0.5f) - 0.5f);
        const bool shoulder = u < 0.32f || u > 0.68f;
        if (shoulder) depth = std::min({depth, smoothstep(0.09f, 0.12f, lateral), 0.35f + 0.65f * smoothstep(0.01f, 0.025f, sipe)});
        // Thin cuts across the centre rib.
        if (!shoulder && u > 0.36f && u < 0.64f) depth = std::min(depth, smoothstep(0.008f, 0.02f, std::fabs(fract(row * 2 + 0.25f) - 0.5f)));
        return depth;
    };
    Field h(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float sum = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) sum += rubber((float(x) + 0.25f + 0.5f * float(i)) / kSize, (float(y) + 0.25f + 0.5f * float(j)) / kSize);
            h.at(x, y) = sum / 4;
        }
    }
    t.albedo = paint([&](float u, float v, int x, int y) {
        const float top = h.wrapped(x, y);
        const float wear = fbm(u, v, 2, 32, 3, 0.5f, 131);
        Rgb c = mix(hex(0x121213), hex(0x2b2b2d), top);
        c = scale(c, 1.0f + 0.08f * wear * top);
        return scale(c, grain(x, y, 132, 0.04f));
    });
    t.normal = normalMap(h, 6.0f);
    return t;
}

// ---- track markings ----

// Red and white kerb blocks along the track edge: u along the kerb, v across it.
Texture kerb() {
    Texture t{"kerb", {}, {}};
    t.albedo = paintSmooth([](float u, float v) {
        const int block = int(std::floor(u * 4 + 0.5f));  // seams between blocks inside the tile, not on its edge
        Rgb c = (block % 2 == 0) ? hex(0xb3332b) : hex(0xe3e0d8);
        const float joint = std::fabs(fract(u * 4) - 0.5f);  // the seam between blocks is a shallow groove
        float shade = 0.75f + 0.25f * smoothstep(0.0f, 0.02f, joint);
        shade *= 0.9f + 0.1f * std::sin(v * kPi);  // raised in the middle, rounded to both edges
        const float rubber = smoothstep(0.2f, 0.75f, fbm(u, v, 1, 6, 4, 0.5f, 141));  // tyre marks run along the kerb
        c = mix(c, hex(0x2a2a2a), rubber * 0.35f);
        const float chip = smoothstep(0.55f, 0.65f, fbm(u, v, 16, 4, 0.5f, 142));
        c = mix(c, hex(0x8c8a85), chip * 0.6f);
        return Rgba{scale(c, shade), 1};
    });
    return t;
}

// Yellow and black hazard stripes at 45 degrees, painted on steel and scuffed.
Texture hazard() {
    Texture t{"hazard", {}, {}};
    t.albedo = paintSmooth([](float u, float v) {
        const float s = fract((u + v) * 4.0f);
        Rgb c = s < 0.5f ? hex(0xe2ad1c) : hex(0x1f1e1c);
        const float grime = smoothstep(0.0f, 0.8f, fbm(u, v, 3, 4, 0.5f, 151));
        c = mix(c, hex(0x4a4236), grime * 0.25f);
        const float scuff = smoothstep(0.6f, 0.72f, fbm(u, v, 12, 4, 0.55f, 152));
        c = mix(c, hex(0x7f8184), scuff * 0.7f);
        return Rgba{c, 1};
    });
    return t;
}

// Checkered flag squares for the finish line strip.
Texture checker() {
    Texture t{"checker", {}, {}};
    t.albedo = paintSmooth([](float u, float v) {
        const int i = int(std::floor(u * 8 + 0.5f)), j = int(std::floor(v * 8 + 0.5f));  // square edges inside the tile
        Rgb c = ((i + j) & 1) ? hex(0x1c1c1e) : hex(0xeceae4);
        const float wear = smoothstep(0.3f, 0.8f, fbm(u, v, 6, 4, 0.5f, 161));
        c = mix(c, hex(0x6c6b68), wear * 0.25f);
        return Rgba{c, 1};
    });
    return t;
}

// Water seen from above: deep blue-green with soft swell and bright, wandering caustic lines.
Texture water() {
    Texture t{"water", {}, {}};
    const Field h = field([](float u, float v, int, int) { return fbm(u, v, 4, 5, 0.5f, 171); });
    t.albedo = paint([&](float u, float v, int x, int y) {
        const float depth = fbm(u, v, 2, 3, 0.5f, 173) * 0.5f + 0.5f;
        Rgb c = ramp({hex(0x1b4656), hex(0x235a68), hex(0x2c6a73)}, depth);
        const float wu = u + 0.05f * fbm(u, v, 3, 3, 0.5f, 174), wv = v + 0.05f * fbm(u, v, 3, 3, 0.5f, 176);
        const float n = fbm(wu, wv, 6, 3, 0.5f, 175) + 0.6f * fbm(wu, wv, 5, 3, 0.5f, 177);
        const float caustic = std::pow(clamp01(1.0f - std::fabs(n) * 3.0f), 6.0f);
        c = mix(c, hex(0x6fb0b4), caustic * 0.4f);
        const float lit = (h.wrapped(x + 1, y) - h.wrapped(x - 1, y) + h.wrapped(x, y - 1) - h.wrapped(x, y + 1)) * 6.0f;
        return scale(c, 1.0f + 0.12f * std::tanh(lit));
    });
    t.normal = normalMap(h, 4.0f);
    return t;
}

}  // namespace

std::vector<Texture> drawTextures(const std::string& only) {
    using Recipe = Texture (*)();
    static const std::pair<const char*, Recipe> kRecipes[] = {
        {"grass", grass},     {"dirt", dirt},         {"sand", sand},       {"rock", rock},
        {"snow", snow},       {"asphalt", asphalt},   {"road", road},       {"road_markings", roadMarkings},
        {"concrete", concrete}, {"metal", metal},     {"wood", wood},       {"crate", crate},
        {"container", container}, {"tyre", tyre},     {"kerb", kerb},       {"hazard", hazard},
        {"checker", checker}, {"water", water},
    };
    std::vector<Texture> out;
    for (const auto& [name, recipe] : kRecipes)
        if (only.empty() || only == name) out.push_back(recipe());
    return out;
}

}  // namespace art
