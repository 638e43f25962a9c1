#pragma once
// Draws the scene's meshes through every enabled camera: a sky gradient, the sun with a shadow map
// and hemispheric ambient light, distance fog, frustum and per-layer distance culling.
//
// Cameras draw in order of Camera::depth; the first clears the screen and draws the sky (its
// background colour tints it), later ones draw on top after clearing depth only. Without a camera
// the screen is cleared to a dark grey (an interface-only scene).
// The sun is the first active object with a Light, shining along its forward (+Z); without one a
// default sun stands high behind the right shoulder of a camera looking down +Z.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderData.h"
#include "engine/render/window/EffectsRenderer.h"
#include "engine/render/window/MeshCache.h"
#include "engine/render/window/Shader.h"
#include "engine/render/window/ShadowMap.h"

namespace sd {
class Engine;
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
    };

    SceneRenderer() = default;
    ~SceneRenderer();
    bool init(std::string& error);
    void render(Engine& engine, int width, int height);
    const Stats& stats() const { return stats_; }
    const EffectsRenderer::Stats& effectStats() const { return effects_.stats(); }
    MeshCache& meshes() { return meshes_; }
    void setShadows(bool on) { shadowsOn_ = on; }

private:
    struct Item {
        SceneObject* object;
        Mat4 model;
        Vec3 centre;   // world bounding sphere
        float radius;
        int layer;
        bool transparent;
    };
    void gather(Engine& engine);
    // Casters are the objects the camera at `eye` keeps: a layer culled away casts no shadow either.
    void drawShadows(const Vec3& sunDir, const Vec3& focus, const Vec3& eye, const Camera& camera);
    static bool culledByLayer(const Item& item, const Vec3& eye, const Camera& camera);
    void drawItem(const Item& item, Shader& shader);

    Shader lit_, depth_, sky_;
    std::unique_ptr<ShadowMap> shadowMap_;
    MeshCache meshes_;
    EffectsRenderer effects_;
    GLuint emptyVao_ = 0;
    std::vector<Item> items_;
    Stats stats_;
    static constexpr int kShadowRedrawInterval = 2;
    bool shadowsOn_ = true;
    bool shadowMapValid_ = false;
    std::uint64_t frames_ = 0;
};

}  // namespace sd::gl
