#include "engine/render/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/render/CameraView.h"

namespace sd::gl {
namespace {

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec4 uTint;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec4 vLight;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    // A vertex colour's alpha says how much the renderer colour tints it.
    vColour = vec4(aColour.rgb * mix(vec3(1.0), uTint.rgb, aColour.a), uTint.a);
    vLight = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec4 vLight;
uniform vec3 uSunDirection;   // the way the light travels
uniform vec3 uSunColour;
uniform float uAmbient;
uniform vec3 uSkyColour;
uniform vec3 uGroundColour;
uniform vec3 uCameraPosition;
uniform vec3 uFogColour;
uniform vec2 uFogRange;
uniform int uShadows;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
out vec4 fragColour;

float sunVisibility(float facing) {
    if (uShadows == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = mix(0.0025, 0.0006, facing);
    float lit = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * 0.75 * uShadowTexel, p.z - bias));
    return lit * 0.25;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float facing = max(dot(n, -uSunDirection), 0.0);
    vec3 ambient = uAmbient * mix(uGroundColour, uSkyColour, n.y * 0.5 + 0.5);
    vec3 colour = vColour.rgb * (ambient + uSunColour * facing * sunVisibility(facing));
    float fog = smoothstep(uFogRange.x, uFogRange.y, distance(vWorld, uCameraPosition));
    fragColour = vec4(mix(colour, uFogColour, fog), vColour.a);
}
)";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
out vec4 fragColour;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    vec3 sky = mix(uHorizon, uZenith, pow(clamp(dir.y, 0.0, 1.0), 0.6));
    vec3 colour = dir.y >= 0.0 ? sky : mix(uHorizon, uGround, clamp(-dir.y * 4.0, 0.0, 1.0));
    float sun = pow(max(dot(dir, -uSunDirection), 0.0), 600.0);
    fragColour = vec4(colour + vec3(1.0, 0.95, 0.8) * sun, 1.0);
}
)";

Vec3 rgb(const Colour& c) { return Vec3(c.r, c.g, c.b); }

struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
        for (Vec4& p : planes) p /= glm::length(Vec3(p));
    }
    bool sees(const Vec3& c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

const Vec3 kDefaultSun = glm::normalize(Vec3(-0.35f, -0.8f, 0.45f));

}  // namespace

SceneRenderer::~SceneRenderer() {
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

bool SceneRenderer::init(std::string& error) {
    if (!lit_.build(kLitVertex, kLitFragment, error)) return false;
    if (!depth_.build(kDepthVertex, kDepthFragment, error)) return false;
    if (!sky_.build(kSkyVertex, kSkyFragment, error)) return false;
    glGenVertexArrays(1, &emptyVao_);
    shadowMap_ = std::make_unique<ShadowMap>(1024);
    if (!shadowMap_->ok()) shadowMap_.reset();
    return true;
}

void SceneRenderer::gather(Engine& engine) {
    items_.clear();
    for (SceneObject* o : engine.allObjects()) {
        if (!o || !o->activeInHierarchy()) continue;
        const MeshFilter* filter = o->meshFilter();
        const MeshRenderer* renderer = o->meshRenderer();
        if (!filter || !renderer || !renderer->enabled || !filter->mesh || filter->mesh->indices.empty()) continue;
        const Mat4 model = o->transform().localToWorldMatrix();
        const Bounds& b = filter->mesh->bounds();
        const Vec3 scale(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2])));
        const float maxScale = std::max({scale.x, scale.y, scale.z});
        // Bounds may be stale or unset in hand-edited meshes; a generous sphere is still correct.
        const float radius = glm::length(b.size()) * 0.5f * maxScale + 0.01f;
        const Vec3 centre = Vec3(model * Vec4(b.center(), 1));
        items_.push_back({o, model, centre, b.size() == Vec3(0) ? 1e6f : radius, o->layer(), renderer->colour.a < 0.999f});
    }
}

void SceneRenderer::drawItem(const Item& item, Shader& shader) {
    const std::shared_ptr<Mesh>& mesh = item.object->meshFilter()->mesh;
    const GpuMesh& gpu = meshes_.get(mesh);
    if (gpu.indexCount == 0) return;
    shader.set("uModel", item.model);
    if (&shader == &lit_) {
        shader.set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(item.model))));
        const Colour& c = item.object->meshRenderer()->colour;
        shader.set("uTint", Vec4(c.r, c.g, c.b, c.a));
    }
    glBindVertexArray(gpu.vao);
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
}

bool SceneRenderer::culledByLayer(const Item& item, const Vec3& eye, const Camera& camera) {
    const float limit = camera.layerCullDistances[std::size_t(std::clamp(item.layer, 0, 31))];
    return limit > 0 && glm::distance(eye, item.centre) > limit;
}

void SceneRenderer::drawShadows(const Vec3& sunDir, const Vec3& focus, const Vec3& eye, const Camera& camera) {
    const float radius = 40.0f;  // metres around the point the camera looks at
    shadowMap_->aim(sunDir, focus, radius);
    shadowMap_->begin();
    depth_.use();
    depth_.set("uLightViewProjection", shadowMap_->lightViewProjection());
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glDisable(GL_CULL_FACE);  // thin and open shapes (planes, gates) cast shadows too
    for (const Item& item : items_) {
        if (!item.object->meshRenderer()->castShadows || item.transparent || culledByLayer(item, eye, camera)) continue;
        // Only what falls inside the square the map covers (seen from the sun) can cast into it.
        const Vec4 p = shadowMap_->lightViewProjection() * Vec4(item.centre, 1);
        const float reach = 1 + item.radius / radius;
        if (std::abs(p.x) > reach || std::abs(p.y) > reach) continue;
        ++stats_.shadowCasters;
        drawItem(item, depth_);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::render(Engine& engine, int width, int height) {
    stats_ = Stats{};
    if (++frames_ % 120 == 0) meshes_.collect();
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // meshes are wound clockwise seen from outside

    std::vector<SceneObject*> cameras;
    const Light* sunLight = nullptr;
    Vec3 sunDir = kDefaultSun;
    for (SceneObject* o : engine.allObjects()) {
        if (!o || !o->activeInHierarchy()) continue;
        if (o->camera() && o->camera()->enabled) cameras.push_back(o);
        if (!sunLight && o->light()) {
            sunLight = o->light();
            sunDir = glm::normalize(o->transform().forward());
        }
    }
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](SceneObject* a, SceneObject* b) { return a->camera()->depth < b->camera()->depth; });
    stats_.cameras = int(cameras.size());
    if (cameras.empty()) {
        glClearColor(0.08f, 0.09f, 0.11f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const Light light = sunLight ? *sunLight : Light{};
    gather(engine);

    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    bool shadowsReady = false;
    for (std::size_t ci = 0; ci < cameras.size(); ++ci) {
        const Camera& cam = *cameras[ci]->camera();
        const Transform& t = cameras[ci]->transform();
        const Vec3 eye = t.position();
        const Vec3 forward = t.forward();
        const float farClip = std::max(cam.farClip, std::max(cam.nearClip, 0.001f) + 0.01f);
        const Mat4 viewProj = cameraViewProjection(*cameras[ci], aspect);
        const Vec3 sky = rgb(cam.background);
        const Vec3 horizon = glm::mix(sky, Vec3(0.92f, 0.94f, 0.96f), 0.55f);
        const Vec3 zenith = sky * 0.85f;
        const Vec3 ground = Vec3(0.32f, 0.30f, 0.27f);

        if (!shadowsReady && shadowsOn_ && shadowMap_) {
            // The software renderer pays dearly for each render-to-texture round trip: the map is
            // redrawn every other frame, which a moving shadow does not show at game frame rates.
            if (!shadowMapValid_ || frames_ % kShadowRedrawInterval == 0) {
                drawShadows(sunDir, eye + forward * 30.0f, eye, cam);
                shadowMapValid_ = true;
            }
            shadowsReady = true;
            glViewport(0, 0, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }

        if (ci == 0) {
            glClearColor(horizon.x, horizon.y, horizon.z, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDepthMask(GL_FALSE);
            sky_.use();
            sky_.set("uInverseViewProjection", glm::inverse(viewProj));
            sky_.set("uCameraPosition", eye);
            sky_.set("uZenith", zenith);
            sky_.set("uHorizon", horizon);
            sky_.set("uGround", glm::mix(horizon, ground, 0.5f));
            sky_.set("uSunDirection", sunDir);
            glBindVertexArray(emptyVao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glDepthMask(GL_TRUE);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }

        lit_.use();
        lit_.set("uViewProjection", viewProj);
        lit_.set("uLightViewProjection", shadowsReady ? shadowMap_->lightViewProjection() : Mat4(1));
        lit_.set("uSunDirection", sunDir);
        lit_.set("uSunColour", rgb(light.colour) * light.intensity);
        lit_.set("uAmbient", light.ambient);
        lit_.set("uSkyColour", glm::mix(sky, Vec3(1), 0.4f) * 1.3f);
        lit_.set("uGroundColour", ground * 1.2f);
        lit_.set("uCameraPosition", eye);
        lit_.set("uFogColour", horizon);
        lit_.set("uFogRange", Vec2(farClip * 0.3f, farClip * 0.95f));
        lit_.set("uShadows", shadowsReady ? 1 : 0);
        lit_.set("uShadowTexel", shadowMap_ ? 1.0f / float(shadowMap_->resolution()) : 0.0f);
        lit_.set("uShadowMap", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowsReady ? shadowMap_->texture() : 0);

        const Frustum frustum(viewProj);
        std::vector<const Item*> visible, transparent;
        for (const Item& item : items_) {
            if (culledByLayer(item, eye, cam) || !frustum.sees(item.centre, item.radius)) {
                ++stats_.culled;
                continue;
            }
            (item.transparent ? transparent : visible).push_back(&item);
        }
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        for (const Item* item : visible) drawItem(*item, lit_);
        // See-through objects last, far to near, without writing depth.
        std::sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
            return glm::distance(eye, a->centre) > glm::distance(eye, b->centre);
        });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Item* item : transparent) drawItem(*item, lit_);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        stats_.drawn += int(visible.size() + transparent.size());
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
}

}  // namespace sd::gl
