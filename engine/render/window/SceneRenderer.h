#pragma once
// Draws the scene's meshes through every enabled camera: a sky gradient, the sun with a shadow map
// and hemispheric ambient light, distance fog, frustum and per-layer distance culling.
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
// Per camera, the order of the passes: opaque meshes, then the sky where they left the far plane
// bare, then see-through meshes far to near, then the particles and ground marks (EffectsRenderer). The sun's shadow map is drawn again only when what
// casts into it moved (or the square it covers did), and at most every other frame while it moves.
//
// Shaders are compiled the first time they are needed (a first frame that shows no scene compiles
// none of them); compileShaders() compiles them ahead, after the first frame.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/RenderData.h"
#include "engine/render/window/EffectsRenderer.h"
#include "engine/render/window/MeshCache.h"
#include "engine/render/window/Shader.h"
#include "engine/render/window/ShadowMap.h"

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
    };

    SceneRenderer() = default;
    ~SceneRenderer();
    // `log` hears of a shader that cannot be compiled when it is first needed.
    bool init(Log& log, std::string& error);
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
    void setShadows(bool on) { shadowsOn_ = on; }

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
        int layer;
        bool transparent;
        bool castShadows;
        // The same picture of the same object (the object pointer aside).
        bool sameAs(const Item& o) const {
            return id == o.id && mesh == o.mesh && meshVersion == o.meshVersion && model == o.model && colour == o.colour &&
                   layer == o.layer && castShadows == o.castShadows;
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
    // Everything a frame's picture of the scene depends on.
    struct Frame {
        int width = 0, height = 0;
        std::vector<View> views;
        Sun sun{};
        std::vector<Item> items;
        EffectsRenderer::Picture effects;  // particles and ground marks
        bool sameAs(const Frame& o) const;
    };
    // What the shadow map was drawn from: the square it covers and the casters in it.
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
    // The casters the camera keeps (a layer culled away casts no shadow either) around its focus.
    ShadowSource shadowSourceFor(const View& view, const Vec3& sunDir) const;
    void drawShadows(const ShadowSource& source);
    static bool culledByLayer(const Item& item, const Vec3& eye, const std::array<float, 32>& cullDistances);
    void drawItem(const Item& item, Shader& shader);
    bool keepPicture(int width, int height);  // the kept picture's framebuffer, made for this size
    void releaseKept();

    Log* log_ = nullptr;
    Shader lit_, depth_, sky_;
    bool shadersReady_ = false;
    bool shadersFailed_ = false;
    std::unique_ptr<ShadowMap> shadowMap_;
    MeshCache meshes_;
    EffectsRenderer effects_;
    GLuint emptyVao_ = 0;
    Frame prepared_, previous_, shown_, kept_;
    bool still_ = false;  // prepared_ is what the frame before gathered
    bool shownValid_ = false, shownExact_ = false, keptValid_ = false;
    ShadowSource shadowDrawnFrom_;
    GLuint keptFbo_ = 0, keptColour_ = 0, keptDepth_ = 0;
    int keptWidth_ = 0, keptHeight_ = 0;
    Stats stats_;
    static constexpr int kShadowRedrawInterval = 2;
    bool shadowsOn_ = true;
    bool shadowMapValid_ = false;
    std::uint64_t frames_ = 0;
};

}  // namespace sd::gl
