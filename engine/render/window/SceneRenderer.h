#pragma once
// Draws the scene's meshes through every enabled camera: a sky with the sun's disc and drifting
// clouds, the sun with filtered shadow maps (one or two cascades around what the camera looks at),
// hemispheric ambient light from the sky and the ground, specular highlights and sky reflections by
// material, a few lamps nearest the camera, fog in the horizon's colour, frustum and per-layer
// distance culling. Light is added up in linear light and written as sRGB.
//
// Meshes are drawn in their renderer's material (engine/render/Materials.h, read once from
// content/materials.json): textures, tiling, roughness; terrain materials blend their layers by
// height and slope. A mesh's sub-meshes are drawn in materials of their own (a car's glass, chrome).
// A material name the file does not know is logged once and drawn in the plain colour.
//
// The quality preset (engine/render/Quality.h, the platform's graphicsMode()) sets the shadow
// maps' size and cascades, how far is drawn and the anti-aliasing: with samples the scene is drawn
// into a multisampled picture and resolved.
//
// Cameras draw in order of Camera::depth; the first clears the screen and draws the sky (its
// background colour tints it), later ones draw on top after clearing depth only. Without a camera
// the screen is cleared to a dark grey (an interface-only scene).
// The sun is the first active object with a Light, shining along its forward (+Z); without one a
// default sun stands high behind the right shoulder of a camera looking down +Z.
//
// A frame is drawn in two steps. prepare() gathers what the scene shows (the cameras, the sun and
// every mesh with its pose, colour and mesh version): cheap, no drawing. draw() then draws it. The
// window asks showsPrepared() first: when the picture last drawn shows exactly what was gathered,
// a frame need not draw the scene at all. A scene that stood still since the frame before is drawn
// into a kept picture and copied to the screen, so that while it stays still a frame that only
// changes the interface (a hover, a toast) copies it instead of drawing it again.
//
// Per camera, the order of the passes: opaque meshes near to far, then the sky where they left the far plane
// bare, then see-through meshes far to near, then the particles and ground marks (EffectsRenderer). The sun's shadow map is drawn again only when what
// casts into it moved (or the square it covers did), and at most every other frame while it moves.
//
// Shaders are compiled the first time they are needed (a first frame that shows no scene compiles
// none of them); compileShaders() compiles them ahead, after the first frame. A surface is drawn by a
// program compiled with only what it uses (its textures, terrain layers, sky reflection, the view's
// shadow cascades and lamps): the software renderer shades both sides of every branch.
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Materials.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderData.h"
#include "engine/render/window/EffectsRenderer.h"
#include "engine/render/window/MeshCache.h"
#include "engine/render/window/Shader.h"
#include "engine/render/window/ShadowMap.h"
#include "engine/render/window/TextureCache.h"

namespace sd {
class Engine;
class Log;
class SceneObject;
}

namespace sd::gl {

class SceneRenderer {
public:
    struct Stats {
        int cameras = 0;
        int drawn = 0;      // mesh draws this frame, all cameras, shadows not counted
        int culled = 0;     // skipped by the frustum or a layer's cull distance
        int shadowCasters = 0;
        bool shadowMapDrawn = false;
        bool fromKeptPicture = false;  // the scene was copied from the kept picture, not drawn
        int samples = 0;               // anti-aliasing samples the scene was drawn with
    };

    SceneRenderer() = default;
    ~SceneRenderer();
    // `log` hears of a shader that cannot be compiled when it is first needed, and of bad
    // materials and textures; the materials file is read from `contentDir`.
    bool init(Log& log, const std::filesystem::path& contentDir, std::string& error);
    // Compiles every shader not compiled yet; false with `error` set when one fails.
    bool compileShaders(std::string& error);
    bool shadersCompiled() const { return shadersReady_; }

    // Gathers what the scene shows on a screen of width x height pixels.
    void prepare(Engine& engine, int width, int height);
    // The picture last drawn shows exactly what prepare() gathered (and its shadows were current).
    bool showsPrepared() const;
    // Draws what prepare() gathered to the window's framebuffer.
    void draw();
    // prepare() and draw() in one.
    void render(Engine& engine, int width, int height);
    // Nothing of the scene is on the screen any more (an opaque panel covers it): this frame drew
    // no camera.
    void forgetShown() {
        shownValid_ = false;
        stats_ = Stats{};
    }

    const Stats& stats() const { return stats_; }
    const EffectsRenderer::Stats& effectStats() const { return effects_.stats(); }
    MeshCache& meshes() { return meshes_; }

private:
    // Everything one mesh's picture depends on. Whatever the renderer comes to draw from (a
    // material, a texture) belongs here too, or a still screen would not show its change.
    struct Item {
        SceneObject* object;  // valid from prepare() to draw() of the same frame
        ObjectId id;
        const Mesh* mesh;
        std::uint64_t meshVersion;
        Mat4 model;
        Vec4 colour;
        Vec3 centre;  // world bounding sphere
        float radius;
        float base;   // the lowest height of its world bounds (where a terrain's height counts from)
        int layer;
        bool transparent;
        bool castShadows;
        // Its material (the library's, fixed for the run; null: the plain colour). The sub-meshes'
        // materials are the mesh's and change with its version.
        const Material* material;
        bool far = false;  // drawn in its filter's farMesh (`mesh` is that one then)
        // The same picture of the same object (the object pointer aside).
        bool sameAs(const Item& o) const {
            return id == o.id && mesh == o.mesh && meshVersion == o.meshVersion && model == o.model && colour == o.colour &&
                   layer == o.layer && castShadows == o.castShadows && material == o.material;
        }
    };
    struct View {  // one camera
        ObjectId id;
        Vec3 eye, forward, up;
        float fieldOfView, nearClip, farClip;
        std::array<float, 32> layerCullDistances;
        Vec4 background;
        bool operator==(const View&) const = default;
    };
    struct Sun {
        Vec3 direction;
        Vec4 colour;
        float intensity, ambient;
        bool operator==(const Sun&) const = default;
    };
    struct Lamp {
        Vec3 position;
        Vec3 colour;  // linear, times intensity
        float range;
        bool operator==(const Lamp&) const = default;
    };
    static constexpr int kMaxLamps = 4;
    // The scene's sky (or none: the camera's background tints a clear day), its colours linear.
    struct SkyLook {
        bool own = false;
        Vec3 zenith{0}, horizon{0}, ground{0}, cloudColour{0};
        float clouds = 0, cloudOffset = 0, fogDensity = 0, sunSize = 1;
        bool night = false;
        bool operator==(const SkyLook&) const = default;
    };
    // Everything a frame's picture of the scene depends on.
    struct Frame {
        int width = 0, height = 0;
        std::vector<View> views;
        Sun sun{};
        SkyLook sky{};
        std::vector<Lamp> lamps;
        QualityPreset quality = QualityPreset::High;
        int samples = 0;
        bool materials = true;
        std::vector<Item> items;
        EffectsRenderer::Picture effects;  // particles and ground marks
        bool sameAs(const Frame& o) const;
    };
    // What a shadow map was drawn from: the square it covers and the casters in it.
    struct ShadowSource {
        Mat4 lightViewProjection{0};
        Vec3 eye{0};
        std::array<float, 32> layerCullDistances{};
        std::vector<Item> casters;
        bool sameAs(const ShadowSource& o) const;
    };

    bool ensureShaders();
    void gather(Engine& engine);
    bool drawFrame(GLuint target);  // false when its shadows are those of an earlier frame
    // The casters the camera keeps (a layer culled away casts no shadow either) in a cascade's square.
    ShadowSource shadowSourceFor(const View& view, const Vec3& sunDir, int cascade) const;
    void drawShadows(const ShadowSource& source, int cascade);  // into that cascade's square
    // The square cascade `c` covers: its centre ahead of the eye and its half size in metres.
    float cascadeRadius(int c) const;
    Vec3 cascadeFocus(const View& view, int c) const;
    const Material* materialNamed(const std::string& name, const SceneObject* object);
    // Binds a material's textures, makes the surface program it needs current and sets the
    // material's uniforms; null when that program could not be compiled. `lowestUp`: the smallest
    // upward share of the mesh's normals in the world (-1 when not known).
    Shader* useMaterial(const Material* material, const Item& item, bool ownUvs, float lowestUp);
    // Surface programs, compiled with only the features a surface uses: the software renderer
    // runs both sides of every branch for every pixel (a branch is a mask, not a jump), so an
    // all-in-one program would make a plain wall pay for terrain blending, normal maps and lamps.
    enum LitFeature : unsigned {
        kTerrainBlend = 1u << 0,
        kPatchLayer = 1u << 1,
        kSteepLayer = 1u << 2,
        kHighLayer = 1u << 3,
        kAlbedoMap = 1u << 4,
        kNormalMap = 1u << 5,
        kSkyReflection = 1u << 6,
        kSoftShadows = 1u << 7,  // four shadow looks a pixel, not one (the quality preset's)
        kCascadeShift = 8,  // two bits: the shadow cascades sampled (0 to 2)
        kLampShift = 10,    // three bits: the lamps added (0 to kMaxLamps)
    };
    static std::string litDefines(unsigned features);
    struct LitProgram;
    LitProgram& litProgram(unsigned features);  // compiled the first time it is asked for (its shader null if that failed)
    // The program for a surface's features and this view's shadows and lamps, made current with
    // the view's uniforms set.
    Shader* useLit(unsigned features);
    static const std::shared_ptr<Mesh>& drawnMesh(const Item& item);  // the fine mesh or the far one
    void drawLit(const Item& item);
    GLuint terrainNoise();  // the terrain layers' pattern (engine/render/TerrainNoise.h), made once
    void drawDepth(const Item& item);
    bool multisampled(int width, int height, int samples);  // the multisampled picture, made for this
    void releaseMultisampled();
    static bool culledByLayer(const Item& item, const Vec3& eye, const std::array<float, 32>& cullDistances);
    bool keepPicture(int width, int height);  // the kept picture's framebuffer, made for this size
    void releaseKept();

    Log* log_ = nullptr;
    Shader depth_, sky_;
    struct LitProgram {
        std::unique_ptr<Shader> shader;  // null: not compiled (yet, or it failed)
        bool tried = false;
        std::uint64_t viewApplied = 0;  // the view whose uniforms it holds
    };
    std::map<unsigned, LitProgram> litPrograms_;
    Shader* litInUse_ = nullptr;
    // What every surface program of a view is given.
    struct ViewUniforms {
        Mat4 viewProjection{1};
        Mat4 lightViewProjection[2] = {Mat4(1), Mat4(1)};
        float shadowOffset[2] = {0, 0}, shadowTexel[2] = {0, 0}, shadowBias[2] = {0, 0};
        Vec3 sunDirection{0}, sunColour{0};
        float ambient = 0;
        Vec3 zenith{0}, horizon{0}, ground{0}, eye{0};
        float fogDensity = 0;
        Vec2 farFade{0};
        Vec4 lampPositions[kMaxLamps]{};
        Vec3 lampColours[kMaxLamps]{};
    };
    ViewUniforms view_;
    std::uint64_t viewSerial_ = 0;
    unsigned viewFeatures_ = 0;  // the view's shadow cascades and lamps, in LitFeature bits
    std::map<const Material*, float> terrainBases_;  // each terrain material's lowest point this frame
    bool shadersReady_ = false;
    bool shadersFailed_ = false;
    std::unique_ptr<ShadowMap> shadowMap_;  // every cascade's square
    int cascades_ = 1;
    MaterialLibrary library_;
    TextureCache textures_;
    std::set<std::string> unknownMaterials_;  // logged once each
    bool materialsOn_ = true;  // off under the platform's bare look: plain colours
    GLuint msFbo_ = 0, msColour_ = 0, msDepth_ = 0;
    int msWidth_ = 0, msHeight_ = 0, msSamples_ = 0;
    int maxSamples_ = 0;  // what the driver offers
    bool software_ = false;  // Mesa's software renderers: anti-aliasing "auto" is off there
    float time_ = 0;
    MeshCache meshes_;
    EffectsRenderer effects_;
    GLuint emptyVao_ = 0;
    GLuint noiseTexture_ = 0;
    Frame prepared_, previous_, shown_, kept_;
    bool still_ = false;  // prepared_ is what the frame before gathered
    bool shownValid_ = false, shownExact_ = false, keptValid_ = false;
    std::array<ShadowSource, 2> shadowDrawnFrom_;
    GLuint keptFbo_ = 0, keptColour_ = 0, keptDepth_ = 0;
    int keptWidth_ = 0, keptHeight_ = 0;
    Stats stats_;
    static constexpr int kShadowRedrawInterval = 2;
    bool shadowsOn_ = true;  // off under the platform's bare look
    std::array<bool, 2> shadowMapValid_{};
    std::uint64_t frames_ = 0;
};

}  // namespace sd::gl
