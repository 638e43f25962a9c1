#pragma once
// Surface materials: what a mesh renderer's `material` names. Defined as data in one file,
// content/materials.json, read once:
//
//   { "materials": [
//       { "name": "grass", "albedo": "textures/grass.png", "size": 4, "roughness": 0.95 },
//       { "name": "asphalt", "albedo": "textures/asphalt.png", "normal": "textures/asphalt_n.png", "size": 5 },
//       { "name": "paint", "roughness": 0.3, "specular": 0.6, "reflection": 0.35 },
//       { "name": "terrain_meadow", "terrain": { "low": "grass", "patches": "dirt", "steep": "rock" } } ] }
//
// A material is an albedo texture (sRGB) times a colour, or the colour alone, times the mesh's own
// vertex colours and the renderer's colour; an optional tangent-space normal map; how rough the
// surface is and how strong its highlights; how much of the sky it mirrors at glancing angles
// (paint, glass); a light of its own (lamps). Textures repeat `tiling` times per unit of the mesh's
// texture coordinates; a mesh without coordinates of its own gets them in metres from its shape,
// one repeat over `size` metres.
//
// A terrain material blends other materials' textures by the ground's height and slope: `low` on
// flat ground, broken with `patches` where a large-scale pattern says, `steep` on slopes (rock),
// `high` above a height (snow); each layer at its own material's tiling and size.
//
// The file is read through the field binder scene files use: a bad value keeps its default and a
// bad entry is left out, each with a line naming the file, the entry and the field. Textures are
// the window's business (engine/render/window/TextureCache.h): one that cannot be loaded is logged
// once and the surface is drawn in its colour.
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

namespace sd {

class Fields;

// Colours in scene and material data are sRGB, as a paint program shows them; light adds up in
// linear light. A channel of one turned into the other (a power curve close to the exact one).
inline float toLinear(float srgb) { return srgb <= 0 ? 0.0f : std::pow(srgb, 2.2f); }

struct TerrainLayers {
    std::string low;      // material on flat, low ground
    std::string patches;  // material in patches on flat ground (none when empty)
    std::string steep;    // material on slopes
    std::string high;     // material above `highFrom` (none when empty)
    float patchShare = 0.35f;  // share of the flat ground the patches cover, 0 to 1
    float steepFrom = 28;      // slope in degrees where the steep layer takes over
    float highFrom = 40;       // metres above the ground's base where the high layer begins
    float blend = 6;           // metres over which the high layer fades in
    void describe(Fields& f);
};

struct Material {
    std::string name;
    std::string albedo;  // a PNG under content/ ("textures/grass.png"); none: the colour alone
    std::string normal;  // a tangent-space normal map (linear data); none: the mesh's normals
    Colour colour{1, 1, 1, 1};
    Vec2 tiling{1, 1};
    float size = 2;  // metres one repeat covers on a mesh without texture coordinates of its own
    float roughness = 0.8f;
    float specular = 0.25f;
    float reflection = 0;
    float normalStrength = 1;
    Colour emissive{0, 0, 0, 1};
    TerrainLayers terrain;  // a terrain material when terrain.low is set
    bool isTerrain() const { return !terrain.low.empty(); }
    void describe(Fields& f);
};

class MaterialLibrary {
public:
    static constexpr const char* kFile = "materials.json";

    // Reads the materials file; `problems` gets one line per fault (file, entry, field). A file that
    // cannot be read or is not JSON gives no materials. The terrain layers must name materials of
    // the file that are not terrains themselves; a layer that does not is a problem and left empty
    // (a terrain without its low layer is left out).
    void load(const std::filesystem::path& file, std::vector<std::string>& problems);
    void loadText(std::string_view text, const std::string& label, std::vector<std::string>& problems);

    const Material* find(std::string_view name) const;
    const std::vector<Material>& all() const { return materials_; }
    bool empty() const { return materials_.empty(); }

private:
    std::vector<Material> materials_;
};

}  // namespace sd
