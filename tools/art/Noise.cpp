/*
 * Makes repeatable noise that tiles: lattice coordinates are wrapped to a period before they are
 * hashed, so opposite edges see the same random values. fbm and ridged sum octaves of
 * gradientNoise, while cellular scatters one point in each cell and measures distances to them.
 * Results depend only on the arguments, and a different seed gives another pattern.
 */
#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

int wrap(int i, int period) {
    // The remainder keeps the sign of i in C++: -1 % 4 is -1, which becomes 3.
    const int m = i % period;
    return m < 0 ? m + period : m;
}

// Sixteen evenly spread unit gradients.
struct Gradients {
    float g[16][2];
    Gradients() {
        for (int i = 0; i < 16; ++i) {
            // The half step keeps the gradients off the axes, the first lying at 11.25 degrees.
            const double a = 6.283185307179586 * (i + 0.5) / 16.0;
            g[i][0] = float(std::cos(a));
            g[i][1] = float(std::sin(a));
        }
    }
};
const Gradients kGradients;

// Slope and curvature are both zero at 0 and 1, so neighbouring cells join without visible
// creases.
float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

std::uint32_t hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u ^ std::uint32_t(x) * 0x85EBCA6Bu ^ std::uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// The 24 bits kept fit a float exactly, so the result is at least 0 and stays below 1.
float hashUnit(int x, int y, std::uint32_t seed) { return float(hash(x, y, seed) >> 8) / float(1u << 24); }

float smoothstep(float e0, float e1, float x) {
    // Edges given in falling order reverse the ramp: with e0 = 1, e1 = 0 and x = 0.25, t is 0.75.
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

float gradientNoise(float x, float y, int periodX, int periodY, std::uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto corner = [&](int ix, int iy, float dx, float dy) {
        // Only the hash sees wrapped coordinates; dx and dy stay relative to the real corner,
        // which keeps the noise continuous across the seam.
        const float* g = kGradients.g[hash(wrap(ix, periodX), wrap(iy, periodY), seed) & 15];
        return g[0] * dx + g[1] * dy;
    };
    const float n00 = corner(x0, y0, fx, fy), n10 = corner(x0 + 1, y0, fx - 1, fy);
    const float n01 = corner(x0, y0 + 1, fx, fy - 1), n11 = corner(x0 + 1, y0 + 1, fx - 1, fy - 1);
    const float sx = fade(fx), sy = fade(fy);
    const float a = n00 + (n10 - n00) * sx, b = n01 + (n11 - n01) * sx;
    // With unit gradients the blend peaks near 0.707 at a cell's centre, so 1.4 stretches the
    // range to nearly -1..1.
    return (a + (b - a) * sy) * 1.4f;
}

float fbm(float u, float v, int periodX, int periodY, int octaves, float gain, std::uint32_t seed) {
    float sum = 0, amp = 1, total = 0;
    for (int k = 0; k < octaves; ++k) {
        // The period doubles along with the frequency (4, 8, 16...), so each octave still repeats
        // when u or v grows by 1.
        const int px = periodX << k, py = periodY << k;
        sum += amp * gradientNoise(u * float(px), v * float(py), px, py, seed + 7919u * std::uint32_t(k));
        total += amp;
        amp *= gain;
    }
    // Dividing by the summed amplitudes keeps the range the same for any octave count and positive
    // gain.
    return sum / total;
}

float ridged(float u, float v, int period, int octaves, float gain, std::uint32_t seed) {
    float sum = 0, amp = 1, total = 0;
    for (int k = 0; k < octaves; ++k) {
        const int p = period << k;
        // Folding at zero puts sharp crests where the noise changes sign; squaring below narrows
        // them.
        const float n = 1.0f - std::fabs(gradientNoise(u * float(p), v * float(p), p, p, seed + 104729u * std::uint32_t(k)));
        sum += amp * n * n;
        total += amp;
        amp *= gain;
    }
    return sum / total;
}

Cells cellular(float u, float v, int period, std::uint32_t seed, float jitter) {
    const float x = u * float(period), y = v * float(period);
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    Cells c;
    c.f1 = c.f2 = 1e9f;
    // The point of a neighbouring cell can be nearer than the cell's own, so the surrounding 3 by
    // 3 cells are searched.
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const int ix = cx + i, iy = cy + j;
            const int wx = wrap(ix, period), wy = wrap(iy, period);
            // A jitter of 0 leaves the point at the cell's centre, while 1 lets it fall anywhere
            // in the cell.
            const float px = float(ix) + 0.5f + (hashUnit(wx, wy, seed) - 0.5f) * jitter;
            const float py = float(iy) + 0.5f + (hashUnit(wx, wy, seed + 1u) - 0.5f) * jitter;
            const float dx = x - px, dy = y - py;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < c.f1) {
                // The former nearest point becomes the second nearest, so this must come before f1
                // is overwritten.
                c.f2 = c.f1;
                c.f1 = d;
                c.dx = dx;
                c.dy = dy;
                // Hashing the wrapped cell gives a cell cut by the tile's edge the same id on both
                // sides.
                c.id = hash(wx, wy, seed + 2u);
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    }
    return c;
}

}  // namespace art
