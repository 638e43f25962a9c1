/*
 * Builds repeatable noise in layers: a hash picks a gradient for each lattice point, gradientNoise
 * blends the four corners of a cell, and fractalNoise and ridgedNoise sum that over octaves. No
 * state is kept between calls, so a result depends on the arguments alone.
 */
#include "game/world/LandNoise.h"

#include <cmath>

namespace game {

namespace {

// Unsigned arithmetic wraps by definition, so negative lattice coordinates work too. Changing a
// constant would change the fields that existing seeds give.
std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9e3779b9u;
    h ^= std::uint32_t(x) * 0x85ebca6bu;
    h = (h << 13) | (h >> 19);
    h ^= std::uint32_t(y) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// The lattice point's gradient, one of 16 directions round the circle, dotted with the offset.
float corner(std::int32_t ix, std::int32_t iy, float dx, float dy, std::uint32_t seed) {
    static const float kDirections[16][2] = {
        {1, 0}, {0.9239f, 0.3827f}, {0.7071f, 0.7071f}, {0.3827f, 0.9239f}, {0, 1}, {-0.3827f, 0.9239f},
        {-0.7071f, 0.7071f}, {-0.9239f, 0.3827f}, {-1, 0}, {-0.9239f, -0.3827f}, {-0.7071f, -0.7071f},
        {-0.3827f, -0.9239f}, {0, -1}, {0.3827f, -0.9239f}, {0.7071f, -0.7071f}, {0.9239f, -0.3827f}};
    const float* g = kDirections[hash(ix, iy, seed) & 15u];
    return g[0] * dx + g[1] * dy;
}

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a crease.
float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

float gradientNoise(float x, float y, std::uint32_t seed) {
    // floor, not truncation: -0.25 belongs to cell -1 with offset 0.75, keeping offsets from 0 up
    // to 1 on both sides of zero.
    const float fx = std::floor(x), fy = std::floor(y);
    const auto ix = std::int32_t(fx), iy = std::int32_t(fy);
    const float dx = x - fx, dy = y - fy;
    const float n00 = corner(ix, iy, dx, dy, seed), n10 = corner(ix + 1, iy, dx - 1, dy, seed);
    const float n01 = corner(ix, iy + 1, dx, dy - 1, seed), n11 = corner(ix + 1, iy + 1, dx - 1, dy - 1, seed);
    const float u = fade(dx), v = fade(dy);
    const float a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
    // Unit gradients blend to at most about 0.71, which 1.41 scales to about 1.
    return 1.41f * (a + (b - a) * v);
}

float fractalNoise(float x, float y, std::uint32_t seed, int octaves, float gain) {
    float sum = 0, amplitude = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * gradientNoise(x, y, seed + std::uint32_t(o) * 101u);
        norm += amplitude;
        amplitude *= gain;
        // Each octave turned a little and shifted, so the lattices never line up.
        const float nx = x * 1.6f - y * 1.2f + 17.3f, ny = x * 1.2f + y * 1.6f - 9.1f;
        // The pair (1.6, 1.2) has length 2, so the step doubles the frequency while turning by
        // about 37 degrees.
        x = nx;
        y = ny;
    }
    return norm > 0 ? sum / norm : 0;
}

float ridgedNoise(float x, float y, std::uint32_t seed, int octaves, float gain) {
    float sum = 0, amplitude = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // The seed offset keeps these layers apart from fractalNoise's for the same seed. Squaring
        // below narrows the crests: 1 stays 1, 0.5 drops to 0.25.
        const float n = 1 - std::abs(gradientNoise(x, y, seed + 7919u + std::uint32_t(o) * 131u));
        sum += amplitude * n * n;
        norm += amplitude;
        amplitude *= gain;
        const float nx = x * 1.6f - y * 1.2f + 5.7f, ny = x * 1.2f + y * 1.6f + 3.3f;
        x = nx;
        y = ny;
    }
    return norm > 0 ? sum / norm : 0;
}

}  // namespace game
