#pragma once
// The pattern a terrain's layers are blended by, as a texture that repeats: looked up once per
// pixel, it costs far less than working out noise there. Value noise on whole-number lattices, so
// that each channel repeats exactly at the texture's edges.
//   red:   where the patch layer shows (two octaves: broad patches, broken up by smaller ones)
//   green: how the snow line wobbles
#include <cstdint>
#include <vector>

namespace sd {

struct TerrainNoise {
    static constexpr int kSize = 512;           // texels a side
    static constexpr float kMetres = 400.0f;    // of ground one repeat covers
    // kSize * kSize pairs (red, green), row by row.
    static std::vector<std::uint8_t> make();
};

}  // namespace sd
