#pragma once
// Noise that tiles: every function here repeats exactly across the texture's edges when it is
// sampled at texture coordinates u, v in [0, 1), because its lattice wraps a whole number of
// cells over the tile. Deterministic: the same arguments give the same value on every run.
#include <cmath>
#include <cstdint>

namespace art {

std::uint32_t hash(int x, int y, std::uint32_t seed);
float hashUnit(int x, int y, std::uint32_t seed);  // [0, 1)

// Gradient noise over lattice coordinates, repeating every periodX cells in x and periodY in y.
// About -1 to 1.
float gradientNoise(float x, float y, int periodX, int periodY, std::uint32_t seed);

// Octaves of gradient noise at texture coordinates; the first octave has periodX x periodY cells
// over the tile, each next one twice as many (so a stretched first octave stays stretched).
// Normalised to about -1 to 1.
float fbm(float u, float v, int periodX, int periodY, int octaves, float gain, std::uint32_t seed);
inline float fbm(float u, float v, int period, int octaves, float gain, std::uint32_t seed) {
    return fbm(u, v, period, period, octaves, gain, seed);
}
// Sharp crests where the noise crosses zero: 0 in the valleys, 1 on the ridges.
float ridged(float u, float v, int period, int octaves, float gain, std::uint32_t seed);

// Cellular noise: one jittered feature point in each of period x period cells over the tile.
struct Cells {
    float f1 = 0, f2 = 0;     // distance to the nearest and second nearest point, in cells
    float dx = 0, dy = 0;     // from the nearest point to the sample, in cells
    std::uint32_t id = 0;     // a hash of the nearest point's cell (its colour, size...)
};
Cells cellular(float u, float v, int period, std::uint32_t seed, float jitter = 0.9f);

inline float fract(float x) { return x - std::floor(x); }
float smoothstep(float e0, float e1, float x);
float clamp01(float x);

}  // namespace art
