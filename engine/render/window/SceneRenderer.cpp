#include "engine/render/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/platform/window/DriverAllocations.h"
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

// The sky is drawn after the opaque meshes, at the far plane (depth 1, where nothing was drawn),
// so its pixels are only shaded where it shows. The ray through each corner of the screen-filling
// triangle is found per vertex: the points of the far plane move linearly across the screen, so
// the interpolated ray is the ray through each pixel.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
out vec3 vRay;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w - uCameraPosition;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
out vec4 fragColour;
void main() {
    vec3 dir = normalize(vRay);
    vec3 sky = mix(uHorizon, uZenith, pow(clamp(dir.y, 0.0, 1.0), 0.6));
    vec3 colour = dir.y >= 0.0 ? sky : mix(uHorizon, uGround, clamp(-dir.y * 4.0, 0.0, 1.0));
    float sun = pow(max(dot(dir, -uSunDirection), 0.0), 600.0);
    fragColour = vec4(colour + vec3(1.0, 0.95, 0.8) * sun, 1.0);
}
)";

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

Vec4 rgba(const Colour& c) { return Vec4(c.r, c.g, c.b, c.a); }

template <class T>
bool sameItems(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const T& x, const T& y) { return x.sameAs(y); });
}

constexpr float kShadowRadius = 40.0f;  // metres around the point the camera looks at

}  // namespace

bool SceneRenderer::Frame::sameAs(const Frame& o) const {
    return width == o.width && height == o.height && views == o.views && sun == o.sun && effects == o.effects &&
           sameItems(items, o.items);
}

bool SceneRenderer::ShadowSource::sameAs(const ShadowSource& o) const {
    return lightViewProjection == o.lightViewProjection && eye == o.eye && layerCullDistances == o.layerCullDistances &&
           sameItems(casters, o.casters);
}

SceneRenderer::~SceneRenderer() {
    releaseKept();
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

bool SceneRenderer::init(Log& log, std::string& error) {
    log_ = &log;
    glGenVertexArrays(1, &emptyVao_);
    return true;
}

bool SceneRenderer::compileShaders(std::string& error) {
    if (shadersReady_) return true;
    if (!lit_.build(kLitVertex, kLitFragment, error)) return false;
    if (!depth_.build(kDepthVertex, kDepthFragment, error)) return false;
    if (!sky_.build(kSkyVertex, kSkyFragment, error)) return false;
    shadowMap_ = std::make_unique<ShadowMap>(1024);
    if (!shadowMap_->ok()) shadowMap_.reset();
    shadersReady_ = true;
    return true;
}

bool SceneRenderer::ensureShaders() {
    if (shadersReady_ || shadersFailed_) return shadersReady_;
    std::string error;
    if (!compileShaders(error)) {
        shadersFailed_ = true;  // the scene stays dark; the interface still draws
        if (log_) log_->error("scene shaders: " + error);
    }
    return shadersReady_;
}

void SceneRenderer::gather(Engine& engine) {
    Frame& f = prepared_;
    f.views.clear();
    f.items.clear();
    std::vector<SceneObject*> cameras;
    const SceneObject* sunObject = nullptr;
    for (SceneObject* o : engine.allObjects()) {
        if (!o || !o->activeInHierarchy()) continue;
        if (o->camera() && o->camera()->enabled) cameras.push_back(o);
        if (!sunObject && o->light()) sunObject = o;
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
        f.items.push_back({o, o->id(), filter->mesh.get(), filter->mesh->version(), model, rgba(renderer->colour), centre,
                           b.size() == Vec3(0) ? 1e6f : radius, o->layer(), renderer->colour.a < 0.999f,
                           renderer->castShadows});
    }
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](SceneObject* a, SceneObject* b) { return a->camera()->depth < b->camera()->depth; });
    for (SceneObject* o : cameras) {
        const Camera& c = *o->camera();
        const Transform& t = o->transform();
        f.views.push_back({o->id(), t.position() + t.rotation() * c.viewOffset, t.forward(), t.up(), c.fieldOfView, c.nearClip, c.farClip,
                           c.layerCullDistances, rgba(c.background)});
    }
    f.effects = EffectsRenderer::gather(engine);
    const Light light = sunObject ? *sunObject->light() : Light{};
    f.sun = {sunObject ? glm::normalize(sunObject->transform().forward()) : kDefaultSun, rgba(light.colour), light.intensity,
             light.ambient};
}

void SceneRenderer::prepare(Engine& engine, int width, int height) {
    std::swap(previous_, prepared_);
    prepared_.width = width;
    prepared_.height = height;
    gather(engine);
    still_ = prepared_.sameAs(previous_);
}

bool SceneRenderer::showsPrepared() const { return shownValid_ && shownExact_ && prepared_.sameAs(shown_); }

void SceneRenderer::render(Engine& engine, int width, int height) {
    prepare(engine, width, height);
    draw();
}

void SceneRenderer::drawItem(const Item& item, Shader& shader) {
    const std::shared_ptr<Mesh>& mesh = item.object->meshFilter()->mesh;
    const GpuMesh& gpu = meshes_.get(mesh);
    if (gpu.indexCount == 0) return;
    shader.set("uModel", item.model);
    if (&shader == &lit_) {
        shader.set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(item.model))));
        shader.set("uTint", item.colour);
    }
    glBindVertexArray(gpu.vao);
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
}

bool SceneRenderer::culledByLayer(const Item& item, const Vec3& eye, const std::array<float, 32>& cullDistances) {
    const float limit = cullDistances[std::size_t(std::clamp(item.layer, 0, 31))];
    return limit > 0 && glm::distance(eye, item.centre) > limit;
}

SceneRenderer::ShadowSource SceneRenderer::shadowSourceFor(const View& view, const Vec3& sunDir) const {
    ShadowSource src;
    src.lightViewProjection = shadowMap_->viewProjectionFor(sunDir, view.eye + view.forward * 30.0f, kShadowRadius);
    src.eye = view.eye;
    src.layerCullDistances = view.layerCullDistances;
    for (const Item& item : prepared_.items) {
        if (!item.castShadows || item.transparent || culledByLayer(item, view.eye, view.layerCullDistances)) continue;
        // Only what falls inside the square the map covers (seen from the sun) can cast into it.
        const Vec4 p = src.lightViewProjection * Vec4(item.centre, 1);
        const float reach = 1 + item.radius / kShadowRadius;
        if (std::abs(p.x) > reach || std::abs(p.y) > reach) continue;
        src.casters.push_back(item);
    }
    return src;
}

void SceneRenderer::drawShadows(const ShadowSource& source) {
    shadowMap_->setViewProjection(source.lightViewProjection);
    shadowMap_->begin();
    depth_.use();
    depth_.set("uLightViewProjection", source.lightViewProjection);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glDisable(GL_CULL_FACE);  // thin and open shapes (planes, gates) cast shadows too
    for (const Item& item : source.casters) drawItem(item, depth_);
    stats_.shadowCasters = int(source.casters.size());
    stats_.shadowMapDrawn = true;
    glDisable(GL_POLYGON_OFFSET_FILL);
}

bool SceneRenderer::keepPicture(int width, int height) {
    if (keptFbo_ && keptWidth_ == width && keptHeight_ == height) return true;
    releaseKept();
    glGenFramebuffers(1, &keptFbo_);
    glGenRenderbuffers(1, &keptColour_);
    glGenRenderbuffers(1, &keptDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, keptColour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, keptDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, keptFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, keptColour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, keptDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        releaseKept();
        return false;
    }
    keptWidth_ = width;
    keptHeight_ = height;
    return true;
}

void SceneRenderer::releaseKept() {
    if (keptFbo_) glDeleteFramebuffers(1, &keptFbo_);
    if (keptColour_) glDeleteRenderbuffers(1, &keptColour_);
    if (keptDepth_) glDeleteRenderbuffers(1, &keptDepth_);
    keptFbo_ = keptColour_ = keptDepth_ = 0;
    keptWidth_ = keptHeight_ = 0;
    keptValid_ = false;
}

void SceneRenderer::draw() {
    stats_ = Stats{};
    effects_.beginFrame();
    if (++frames_ % 120 == 0) meshes_.collect();
    const int width = prepared_.width, height = prepared_.height;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    stats_.cameras = int(prepared_.views.size());
    shown_ = prepared_;
    shownValid_ = true;
    shownExact_ = true;
    if (prepared_.views.empty() || !ensureShaders()) {
        glClearColor(0.08f, 0.09f, 0.11f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    auto copyKept = [&] {
        const DriverAllocations driver;  // a copy between framebuffers
        glBindFramebuffer(GL_READ_FRAMEBUFFER, keptFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    };
    if (keptValid_ && prepared_.sameAs(kept_)) {
        copyKept();
        stats_.fromKeptPicture = true;
        return;
    }
    // A scene that stood still since the frame before is likely to stay so (a menu, a paused run):
    // draw it where it is kept. A moving one goes straight to the screen.
    const bool keep = still_ && keepPicture(width, height);
    keptValid_ = false;
    shownExact_ = drawFrame(keep ? keptFbo_ : 0);
    if (keep) {
        copyKept();
        kept_ = prepared_;
        keptValid_ = shownExact_;
    }
}

bool SceneRenderer::drawFrame(GLuint target) {
    const Frame& f = prepared_;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, f.width, f.height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // meshes are wound clockwise seen from outside

    const Vec3 sunDir = f.sun.direction;
    const float aspect = f.height > 0 ? float(f.width) / float(f.height) : 1.0f;
    bool shadowsReady = false, exact = true;
    for (std::size_t ci = 0; ci < f.views.size(); ++ci) {
        const View& cam = f.views[ci];
        const Vec3 eye = cam.eye;
        const float nearClip = std::max(cam.nearClip, 0.001f);
        const float farClip = std::max(cam.farClip, nearClip + 0.01f);
        const Mat4 viewProj = viewProjection(eye, cam.forward, cam.up, cam.fieldOfView, nearClip, farClip, aspect);
        const Vec3 sky = Vec3(cam.background);
        const Vec3 horizon = glm::mix(sky, Vec3(0.92f, 0.94f, 0.96f), 0.55f);
        const Vec3 zenith = sky * 0.85f;
        const Vec3 ground = Vec3(0.32f, 0.30f, 0.27f);

        if (!shadowsReady && shadowsOn_ && shadowMap_) {
            // The software renderer pays dearly for each render-to-texture round trip: the map is drawn
            // again only when its casters or its square moved, and while they move at most every other
            // frame, which a moving shadow does not show at game frame rates. A scene that has come to
            // rest gets its map at once, so the picture it keeps is exact.
            ShadowSource source = shadowSourceFor(cam, sunDir);
            if (!shadowMapValid_ || !source.sameAs(shadowDrawnFrom_)) {
                if (!shadowMapValid_ || still_ || frames_ % kShadowRedrawInterval == 0) {
                    drawShadows(source);
                    shadowDrawnFrom_ = std::move(source);
                    shadowMapValid_ = true;
                } else {
                    exact = false;  // this picture shows the shadows of the frame before
                }
            }
            shadowsReady = true;
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, f.width, f.height);
        }

        if (ci == 0) {
            glClearColor(horizon.x, horizon.y, horizon.z, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }

        lit_.use();
        lit_.set("uViewProjection", viewProj);
        lit_.set("uLightViewProjection", shadowsReady ? shadowDrawnFrom_.lightViewProjection : Mat4(1));
        lit_.set("uSunDirection", sunDir);
        lit_.set("uSunColour", Vec3(f.sun.colour) * f.sun.intensity);
        lit_.set("uAmbient", f.sun.ambient);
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
        for (const Item& item : f.items) {
            if (culledByLayer(item, eye, cam.layerCullDistances) || !frustum.sees(item.centre, item.radius)) {
                ++stats_.culled;
                continue;
            }
            (item.transparent ? transparent : visible).push_back(&item);
        }
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        for (const Item* item : visible) drawItem(*item, lit_);

        if (ci == 0) {
            // The sky behind what was drawn: only the pixels still at the far plane are shaded.
            glDisable(GL_CULL_FACE);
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
            glEnable(GL_CULL_FACE);
            lit_.use();
        }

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
        // Particles and ground marks, over what was drawn (EffectsRenderer.h).
        const Vec3 right = glm::normalize(glm::cross(cam.up, cam.forward));
        effects_.draw(f.effects, {viewProj, eye, right, cam.up, Vec3(f.sun.colour) * f.sun.intensity * 0.6f + Vec3(f.sun.ambient * 1.15f),
                                  horizon, Vec2(farClip * 0.3f, farClip * 0.95f)}, log_);
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    return exact;
}

}  // namespace sd::gl
