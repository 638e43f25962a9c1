#include "engine/render/TerrainNoise.h"

#include <algorithm>
#include <cmath>

namespace sd {
namespace {

// A value in [0, 1) for a lattice point, the lattice wrapping every `period` points.
float lattice(int x, int y, int period, std::uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xffffffu) / float(0x1000000);
}

// Smoothly interpolated lattice values at (u, v) in [0, 1), `period` lattice cells a repeat.
float valueNoise(float u, float v, int period, std::uint32_t seed) {
    const float x = u * float(period), y = v * float(period);
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = lattice(ix, iy, period, seed), b = lattice(ix + 1, iy, period, seed);
    const float c = lattice(ix, iy + 1, period, seed), d = lattice(ix + 1, iy + 1, period, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

std::uint8_t byte(float v) { return std::uint8_t(std::clamp(int(std::lround(v * 255.0f)), 0, 255)); }

}  // namespace

std::vector<std::uint8_t> TerrainNoise::make() {
    // Lattice cells per repeat: broad patches about 22 m across, smaller ones about 6 m, the snow
    // line's wobble about 12 m.
    constexpr int kBroad = 18, kSmall = 68, kWobble = 32;
    std::vector<std::uint8_t> texels(std::size_t(kSize) * kSize * 2);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
            const float patches = valueNoise(u, v, kBroad, 1) * 0.65f + valueNoise(u, v, kSmall, 2) * 0.35f;
            const std::size_t at = (std::size_t(y) * kSize + std::size_t(x)) * 2;
            texels[at] = byte(patches);
            texels[at + 1] = byte(valueNoise(u, v, kWobble, 3));
        }
    return texels;
}

}  // namespace sd
