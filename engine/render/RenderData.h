#pragma once
// What the renderer draws, as data: meshes (editable; the dent model moves their vertices), mesh
// filters and renderers, cameras with per-layer cull distances, the sun and lamps, the sky.
// Headless nothing is drawn.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

namespace sd {

struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

// A run of a mesh's triangles drawn in a material of its own: a car body's glass, chrome and tyres
// beside its paint. `first` and `count` index Mesh::indices (whole triangles); an empty material is
// the renderer's own.
struct SubMesh {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::string material;
    bool operator==(const SubMesh&) const = default;
};

// Triangles are wound clockwise seen from their front (outside), so that the geometric normal
// cross(b - a, c - a) points out of the surface in this left-handed world.
class Mesh {
public:
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    // Optional, per vertex. The drawn colour is the vertex colour tinted by MeshRenderer::colour;
    // a vertex colour's alpha says how much it is tinted (1 = fully, 0 = drawn as it is: glass,
    // tyres and lamps of a car keep their own colour whatever the body paint).
    std::vector<Colour> colours;
    // Optional, per vertex: texture coordinates for the renderer's material (in texture repeats; a
    // material's tiling scales them further).
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;   // triangles
    // Optional: runs of the triangles in materials of their own. Triangles in no run are drawn in
    // the renderer's material.
    std::vector<SubMesh> subMeshes;

    // Both bump version(): call them after editing the vertices.
    void recalculateBounds();
    // Area-weighted normals of the triangles meeting at each vertex (a triangle whose index is out of
    // range is skipped).
    void recalculateNormals();
    const Bounds& bounds() const { return bounds_; }
    // For an editor that already knows the new bounds of the vertices it moved (the dent model
    // finds them in the same pass): sets them as recalculateBounds() would, and bumps version().
    void setBounds(const Bounds& b) {
        bounds_ = b;
        markChanged();
    }
    // Bumped whenever the vertices change, so the renderer re-uploads and colliders rebuild.
    std::uint64_t version() const { return version_; }
    void markChanged() { ++version_; }

private:
    Bounds bounds_;
    std::uint64_t version_ = 1;
};

struct MeshFilter {
    std::shared_ptr<Mesh> mesh;  // shared between copies until a copy edits it (see makeUnique)
    // A coarser mesh drawn in its place where the first camera is more than `farFrom` metres from
    // it (none: `mesh` at every distance). Bounds, culling and what the surface's material counts
    // from stay the fine mesh's.
    std::shared_ptr<Mesh> farMesh;
    float farFrom = 0;
    // Gives this filter its own copy of the mesh (done before the dent model edits a body).
    Mesh& makeUnique();
};

// Renderer, camera and light list their fields once, in describe() (engine/core/Fields.h; a template,
// so this header needs no Fields.h): scene files, copies of objects and the inspector all go through it.
struct MeshRenderer {
    Colour colour{0.8f, 0.8f, 0.8f, 1};
    // The surface's material by name ("asphalt", "grass"...); empty: the plain colour above.
    std::string material;
    bool enabled = true;
    bool castShadows = true;

    template <class F>
    void describe(F& f) {
        f.field("colour", colour);
        f.field("material", material);
        f.field("enabled", enabled);
        f.field("castShadows", castShadows);
    }
};

struct Camera {
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    // Per render layer: objects on layer i farther than layerCullDistances[i] are not drawn
    // (0 = use the far clip).
    std::array<float, 32> layerCullDistances{};
    int depth = 0;  // higher draws later (on top)
    bool enabled = true;
    Colour background{0.45f, 0.62f, 0.85f, 1};
    // Moves the eye this far along the camera's own axes when drawing, leaving the object's
    // transform (and whatever follows it) alone: a shake. Not scene data.
    Vec3 viewOffset{0, 0, 0};

    template <class F>
    void describe(F& f) {
        f.field("fieldOfView", fieldOfView);
        f.field("nearClip", nearClip);
        f.field("farClip", farClip);
        f.field("layerCullDistances", layerCullDistances);
        f.field("depth", depth);
        f.field("enabled", enabled);
        f.field("background", background);
    }
};

// The sun (directional: it shines along its object's forward, +Z, from infinitely far) or a lamp
// (point: from its object's position, fading to nothing at `range` metres). The first active
// directional light of a scene is its sun; a few point lights nearest the camera light the picture
// (street lamps at night).
enum class LightType { Directional, Point };
inline constexpr const char* kLightTypeNames[] = {"Directional", "Point"};

struct Light {
    LightType type = LightType::Directional;
    Colour colour{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    float ambient = 0.35f;  // the sun's: how bright the sky's light is in the shade
    float range = 15;       // a lamp's reach in metres

    template <class F>
    void describe(F& f) {
        f.field("type", type, kLightTypeNames);
        f.field("colour", colour);
        f.field("intensity", intensity);
        f.field("ambient", ambient);
        f.field("range", range);
    }
};

// A scene's sky and air, which set a level's mood with its sun: the sky's colours from the zenith to
// the horizon (and below it), how much of it clouds cover, and how thick the air is. Fog takes the
// horizon's colour, so far hills melt into the sky. The first active sky of a scene is used; without
// one the camera's background colour tints a clear day. At night the sky shows stars and the sun is
// drawn as a pale moon.
struct Sky {
    Colour zenith{0.16f, 0.38f, 0.78f, 1};
    Colour horizon{0.66f, 0.78f, 0.90f, 1};
    Colour ground{0.36f, 0.34f, 0.30f, 1};  // below the horizon, and the light thrown up from the ground
    Colour cloudColour{1, 1, 1, 1};
    float clouds = 0.45f;      // cover, 0 (clear) to 1 (overcast)
    float cloudSpeed = 3;      // metres a second the clouds drift with the game's time
    float fogDensity = 0.0025f;  // per metre: a share of 1 - exp(-density * distance) is fog
    float sunSize = 1;         // the sun's disc and glow, 1 = as seen from the earth (a little larger)
    bool night = false;

    template <class F>
    void describe(F& f) {
        f.field("zenith", zenith);
        f.field("horizon", horizon);
        f.field("ground", ground);
        f.field("cloudColour", cloudColour);
        f.field("clouds", clouds);
        f.field("cloudSpeed", cloudSpeed);
        f.field("fogDensity", fogDensity);
        f.field("sunSize", sunSize);
        f.field("night", night);
    }
};

// The engine's plain shapes for scene data ("mesh": {"shape": "box"} ...), centred on the origin.
// makeMeshByShape reads `size` per shape:
//   "box", "ramp"   width (X), height (Y), length (Z)
//   "cylinder"      diameter size.x, height size.y (axis Y)
//   "sphere"        diameter size.x
//   "plane"         size.x by size.z (XZ, facing +Y)
//   "wheel"         tyre width size.x (axis X), diameter size.y
// A game's own shapes (registered below) say how they read it.
std::shared_ptr<Mesh> makeBoxMesh(const Vec3& size);
std::shared_ptr<Mesh> makeRampMesh(const Vec3& size);      // wedge rising toward +Z
std::shared_ptr<Mesh> makeCylinderMesh(float radius, float height, int segments = 16);  // axis Y
std::shared_ptr<Mesh> makeSphereMesh(float radius, int segments = 12);
std::shared_ptr<Mesh> makePlaneMesh(const Vec2& size, int subdivisions = 1);  // in XZ, facing +Y
std::shared_ptr<Mesh> makeWheelMesh(float width, float diameter, int segments = 20);  // axis X
std::shared_ptr<Mesh> makeMeshByShape(const std::string& shape, const Vec3& size);  // null if unknown
const std::vector<std::string>& meshShapeNames();  // the names makeMeshByShape knows, for error messages

// Named shapes beyond the engine's own: a game registers its meshes (its vehicles' bodies, its
// track pieces) under a name scene data can use, from a static initialiser (MeshBuilder.h helps
// build them):
//   SD_REGISTER_MESH_SHAPE("coupe", &buildCoupeBody);   // std::shared_ptr<Mesh>(const Vec3& size)
// A name registered twice stops the program at start with a message.
using MeshShapeBuilder = std::shared_ptr<Mesh> (*)(const Vec3& size);
bool registerMeshShape(const std::string& name, MeshShapeBuilder builder);
#define SD_MESH_SHAPE_CAT2(a, b) a##b
#define SD_MESH_SHAPE_CAT(a, b) SD_MESH_SHAPE_CAT2(a, b)
#define SD_REGISTER_MESH_SHAPE(name, builder) \
    static const bool SD_MESH_SHAPE_CAT(sd_mesh_shape_, __LINE__) [[maybe_unused]] = ::sd::registerMeshShape(name, builder)

}  // namespace sd
