#pragma once
// Smooth random fields for landscapes, the same for the same seed on every run: gradient noise on
// an integer lattice (about -1..1), and sums of its octaves.
#include <cstdint>

namespace game {

float gradientNoise(float x, float y, std::uint32_t seed);
// `octaves` layers, each twice as fine as the last and `gain` times as strong; about -1..1.
float fractalNoise(float x, float y, std::uint32_t seed, int octaves, float gain);
// Ridged: sharp crests where the noise crosses zero; 0..1.
float ridgedNoise(float x, float y, std::uint32_t seed, int octaves, float gain);

}  // namespace game
