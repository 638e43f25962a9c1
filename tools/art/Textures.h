#pragma once
// The game's surface textures, drawn from tiling noise and patterns.
#include <optional>
#include <string>
#include <vector>

#include "Image.h"

namespace art {

struct Texture {
    std::string name;             // NAME.png (and NAME_n.png for the normal map)
    Image albedo;                 // sRGB colour (RGBA where the texture has see-through parts)
    std::optional<Image> normal;  // tangent-space normal map from the same heights
};

// Every texture, in a fixed order; `only` (when not empty) draws just the one of that name.
std::vector<Texture> drawTextures(const std::string& only = "");

}  // namespace art
