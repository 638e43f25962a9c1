#include "engine/render/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Particles.h"
#include "engine/platform/window/DriverAllocations.h"
#include "engine/render/CameraView.h"

namespace sd::gl {
namespace {

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aTangent;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection[2];
uniform float uShadowOffset[2];  // metres a point moves along its normal before it is looked up
uniform vec4 uTint;              // linear colour; its alpha the surface's
uniform vec2 uUvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vTangent;
out vec4 vColour;
out vec2 vUv;
out vec4 vLight0;
out vec4 vLight1;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vTangent = vec4(mat3(uModel) * aTangent.xyz, aTangent.w);
    // A vertex colour's alpha says how much the renderer colour tints it.
    vColour = vec4(aColour.rgb * mix(vec3(1.0), uTint.rgb, aColour.a), uTint.a);
    vUv = aUv * uUvScale;
    vec3 n = normalize(vNormal);
    vLight0 = uLightViewProjection[0] * vec4(world.xyz + n * uShadowOffset[0], 1.0);
    vLight1 = uLightViewProjection[1] * vec4(world.xyz + n * uShadowOffset[1], 1.0);
    gl_Position = uViewProjection * world;
}
)";

// The sky's colour along a direction, shared by the sky and by what mirrors it (paint, glass, water).
const char* kSkyColour = R"(
vec3 skyColour(vec3 dir) {
    if (dir.y >= 0.0) return mix(uHorizon, uZenith, pow(clamp(dir.y, 0.0, 1.0), 0.55));
    return mix(uHorizon, uGround, clamp(-dir.y * 5.0, 0.0, 1.0));
}
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
)";

const char* kLitFragmentHead = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vTangent;
in vec4 vColour;
in vec2 vUv;
in vec4 vLight0;
in vec4 vLight1;
uniform vec3 uSunDirection;   // the way the light travels
uniform vec3 uSunColour;
uniform float uAmbient;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uCameraPosition;
uniform vec3 uFogColour;
uniform float uFogDensity;
uniform vec2 uFarFade;
uniform int uCascades;        // 0: no shadows
uniform float uShadowTexel[2];
uniform float uShadowBias[2];
uniform sampler2DShadow uShadowMap0;
uniform sampler2DShadow uShadowMap1;
uniform int uHasAlbedo;
uniform int uHasNormal;
uniform sampler2D uAlbedo;
uniform sampler2D uNormalMap;
uniform vec4 uSurface;        // roughness, specular, reflection, normal strength
uniform vec3 uEmissive;
uniform vec3 uMaterialColour;
uniform int uTerrain;         // blends the layers below by height and slope
uniform sampler2D uLayer[4];  // low, patches, steep, high
uniform vec4 uLayerScale;     // repeats per metre of each layer
uniform vec4 uTerrainRule;    // patch share (0: none), cos of the steep slope (2: none), high from, blend
uniform float uTerrainBase;
uniform int uLamps;
uniform vec4 uLampPosition[4];  // xyz, range
uniform vec3 uLampColour[4];
out vec4 fragColour;
)";

const char* kLitFragmentBody = R"(

float cascadeLight(sampler2DShadow map, vec3 p, float texel, float bias) {
    float lit = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            lit += texture(map, vec3(p.xy + vec2(x, y) * 0.9 * texel, p.z - bias));
    return lit * 0.25;
}

float sunVisibility(float facing) {
    if (uCascades == 0) return 1.0;
    // Steep to the light needs a larger margin: the depth changes faster across a texel.
    float slope = clamp(sqrt(max(1.0 - facing * facing, 0.0)) / max(facing, 0.05), 0.0, 6.0);
    vec3 p = vLight0.xyz / vLight0.w * 0.5 + 0.5;
    if (all(greaterThan(p.xy, vec2(0.03))) && all(lessThan(p.xy, vec2(0.97))) && p.z < 1.0)
        return cascadeLight(uShadowMap0, p, uShadowTexel[0], uShadowBias[0] * (1.0 + slope));
    if (uCascades < 2) return 1.0;
    p = vLight1.xyz / vLight1.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    return cascadeLight(uShadowMap1, p, uShadowTexel[1], uShadowBias[1] * (1.0 + slope));
}

vec3 biplanar(sampler2D t, vec3 w, vec3 n, float scale) {
    vec3 a = abs(n) + 0.001;
    return (texture(t, w.zy * scale).rgb * a.x + texture(t, w.xy * scale).rgb * a.z + texture(t, w.xz * scale).rgb * a.y) /
           (a.x + a.y + a.z);
}

vec3 terrainAlbedo(vec3 n) {
    vec2 ground = vWorld.xz;
    vec3 c = texture(uLayer[0], ground * uLayerScale.x).rgb;
    if (uTerrainRule.x > 0.0) {
        float pattern = noise(ground * 0.045) * 0.65 + noise(ground * 0.17) * 0.35;
        float share = smoothstep(1.0 - uTerrainRule.x - 0.06, 1.0 - uTerrainRule.x + 0.06, pattern);
        if (share > 0.0) c = mix(c, texture(uLayer[1], ground * uLayerScale.y).rgb, share);
    }
    if (uTerrainRule.y < 1.5) {
        float steep = smoothstep(uTerrainRule.y + 0.06, uTerrainRule.y - 0.06, n.y);
        if (steep > 0.0) c = mix(c, biplanar(uLayer[2], vWorld, n, uLayerScale.z), steep);
    }
    if (uTerrainRule.w > 0.0) {
        float h = vWorld.y - uTerrainBase - uTerrainRule.z + (noise(ground * 0.08) - 0.5) * uTerrainRule.w;
        float high = clamp(h / uTerrainRule.w, 0.0, 1.0) * smoothstep(0.45, 0.75, n.y);
        if (high > 0.0) c = mix(c, texture(uLayer[3], ground * uLayerScale.w).rgb, high);
    }
    return c;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 albedo = vColour.rgb * uMaterialColour;
    if (uTerrain != 0) {
        albedo *= terrainAlbedo(n);
    } else if (uHasAlbedo != 0) {
        albedo *= texture(uAlbedo, vUv).rgb;
    }
    if (uHasNormal != 0) {
        vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
        vec3 b = cross(n, t) * vTangent.w;
        vec3 m = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
        m.xy *= uSurface.w;
        n = normalize(t * m.x + b * m.y + n * max(m.z, 0.05));
    }
    vec3 toEye = uCameraPosition - vWorld;
    float distanceToEye = length(toEye);
    vec3 v = toEye / max(distanceToEye, 0.0001);
    vec3 l = -uSunDirection;
    float facing = max(dot(n, l), 0.0);
    float shade = facing > 0.0 ? sunVisibility(facing) : 0.0;
    vec3 ambient = uAmbient * mix(uGround, mix(uHorizon, uZenith, 0.5), n.y * 0.5 + 0.5);
    vec3 colour = albedo * (ambient + uSunColour * facing * shade);
    // Highlights: the rougher the surface, the wider and fainter.
    float shininess = exp2(11.0 * (1.0 - uSurface.x) + 1.0);
    vec3 h = normalize(l + v);
    colour += uSunColour * shade * uSurface.y * pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 64.0 * facing;
    // The sky mirrored, more at glancing angles.
    if (uSurface.z > 0.0) {
        float fresnel = uSurface.z * (0.25 + 0.75 * pow(1.0 - max(dot(n, v), 0.0), 5.0));
        vec3 mirrored = skyColour(reflect(-v, n)) * mix(0.45, 1.0, shade);
        colour = mix(colour, mirrored, fresnel);
    }
    for (int i = 0; i < uLamps; ++i) {
        vec3 d = uLampPosition[i].xyz - vWorld;
        float reach = 1.0 - clamp(length(d) / uLampPosition[i].w, 0.0, 1.0);
        colour += albedo * uLampColour[i] * max(dot(n, normalize(d)), 0.0) * reach * reach;
    }
    colour += uEmissive;
    float fog = max(1.0 - exp(-uFogDensity * distanceToEye), smoothstep(uFarFade.x, uFarFade.y, distanceToEye));
    colour = mix(colour, uFogColour, fog);
    fragColour = vec4(pow(clamp(colour, 0.0, 1.0), vec3(1.0 / 2.2)), vColour.a);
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

// Clouds: a layer of noise seen on a plane high above, drifting, thinned towards the horizon where
// the sky's haze takes over. At night a field of stars, and the sun's disc is a pale moon.
const char* kSkyFragmentHead = R"(#version 330 core
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColour;
uniform vec3 uCloudColour;
uniform float uClouds;
uniform float uCloudOffset;
uniform float uSunSize;
uniform int uNight;
out vec4 fragColour;
)";

const char* kSkyFragmentBody = R"(
void main() {
    vec3 dir = normalize(vRay);
    vec3 colour = skyColour(dir);
    vec3 toSun = -uSunDirection;
    float c = max(dot(dir, toSun), 0.0);
    float disc = smoothstep(1.0 - 0.00012 * uSunSize, 1.0 - 0.00006 * uSunSize, c);
    if (uNight != 0) {
        vec2 cell = floor(vec2(atan(dir.z, dir.x) * 180.0, dir.y * 240.0));
        float star = step(0.997, hash(cell)) * smoothstep(0.02, 0.25, dir.y);
        colour += vec3(star * 0.8);
        colour += vec3(0.85, 0.88, 0.95) * disc;
    } else {
        colour += uSunColour * (disc * 6.0 + pow(c, 300.0 / uSunSize) * 0.6 + pow(c, 12.0) * 0.12);
    }
    if (uClouds > 0.0 && dir.y > 0.0) {
        vec2 p = dir.xz / (dir.y + 0.12) * 2.2 + vec2(uCloudOffset * 0.002, uCloudOffset * 0.0007);
        float f = noise(p) * 0.5 + noise(p * 2.1 + 3.7) * 0.27 + noise(p * 4.3 + 9.1) * 0.15 + noise(p * 8.7) * 0.08;
        float cover = smoothstep(1.0 - uClouds, 1.0 - uClouds + 0.28, f) * smoothstep(0.0, 0.22, dir.y);
        vec3 lit = uCloudColour * (uNight != 0 ? 0.08 : mix(0.72, 1.05, pow(c, 4.0)) * max(uSunColour.r + uSunColour.g, 0.5) * 0.6);
        vec3 shaded = mix(lit, lit * 0.7, smoothstep(0.5, 1.0, f));
        colour = mix(colour, shaded, cover * 0.95);
    }
    fragColour = vec4(pow(clamp(colour, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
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
Vec3 linear(const Vec3& c) { return Vec3(toLinear(c.x), toLinear(c.y), toLinear(c.z)); }
Vec3 linear(const Colour& c) { return linear(Vec3(c.r, c.g, c.b)); }

template <class T>
bool sameItems(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const T& x, const T& y) { return x.sameAs(y); });
}

// Texture units: the shadow cascades, the albedo and normal map, a terrain's four layers.
enum Unit : int { kShadow0 = 0, kShadow1 = 1, kAlbedo = 2, kNormal = 3, kLayer0 = 4 };

// An object whose lowest point stands this far above the point the camera looks at (a balloon, a
// bird) casts no shadow: its shadow would fall far from it, a dark blot with no cause in sight.
constexpr float kShadowCasterCeiling = 18.0f;

}  // namespace

bool SceneRenderer::Frame::sameAs(const Frame& o) const {
    return width == o.width && height == o.height && views == o.views && sun == o.sun && sky == o.sky && lamps == o.lamps &&
           quality == o.quality && samples == o.samples && materials == o.materials && effects == o.effects &&
           sameItems(items, o.items);
}

bool SceneRenderer::ShadowSource::sameAs(const ShadowSource& o) const {
    return lightViewProjection == o.lightViewProjection && eye == o.eye && layerCullDistances == o.layerCullDistances &&
           sameItems(casters, o.casters);
}

SceneRenderer::~SceneRenderer() {
    releaseKept();
    releaseMultisampled();
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

bool SceneRenderer::init(Log& log, const std::filesystem::path& contentDir, std::string& error) {
    log_ = &log;
    glGenVertexArrays(1, &emptyVao_);
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    maxSamples_ = samples;
    const GLubyte* name = glGetString(GL_RENDERER);
    const std::string renderer = name ? reinterpret_cast<const char*>(name) : "";
    software_ = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
                renderer.find("swrast") != std::string::npos || renderer.find("Software") != std::string::npos;
    textures_.setContentDir(contentDir, &log);
    std::vector<std::string> problems;
    library_.load(contentDir / MaterialLibrary::kFile, problems);
    for (const std::string& p : problems) log.error(p);
    return true;
}

bool SceneRenderer::compileShaders(std::string& error) {
    if (shadersReady_) return true;
    // The sky's colour and the noise are shared by the sky and by what mirrors it.
    const std::string litFragment = std::string(kLitFragmentHead) + kSkyColour + kLitFragmentBody;
    const std::string skyFragment = std::string(kSkyFragmentHead) + kSkyColour + kSkyFragmentBody;
    if (!lit_.build(kLitVertex, litFragment.c_str(), error)) return false;
    if (!depth_.build(kDepthVertex, kDepthFragment, error)) return false;
    if (!sky_.build(kSkyVertex, skyFragment.c_str(), error)) return false;
    lit_.use();
    lit_.set("uShadowMap0", int(kShadow0));
    lit_.set("uShadowMap1", int(kShadow1));
    lit_.set("uAlbedo", int(kAlbedo));
    lit_.set("uNormalMap", int(kNormal));
    const GLint layers[4] = {kLayer0, kLayer0 + 1, kLayer0 + 2, kLayer0 + 3};
    glUniform1iv(lit_.location("uLayer"), 4, layers);
    glUseProgram(0);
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

const Material* SceneRenderer::materialNamed(const std::string& name, const SceneObject* object) {
    if (name.empty() || !materialsOn_) return nullptr;
    if (const Material* m = library_.find(name)) return m;
    if (log_ && unknownMaterials_.insert(name).second)
        log_->error(std::string(MaterialLibrary::kFile) + ": no material '" + name + "' (asked for by object '" +
                    (object ? object->name() : std::string()) + "'); drawn in its colour");
    return nullptr;
}

void SceneRenderer::gather(Engine& engine) {
    Frame& f = prepared_;
    f.views.clear();
    f.items.clear();
    f.lamps.clear();
    const QualityLevel& quality = engine.platform().quality();
    f.quality = quality.preset;
    if (auto* particles = engine.findService<ParticleSystem>(); particles && particles->budget() != quality.particleShare)
        particles->setBudget(quality.particleShare);
    f.samples = std::min(samplesFor(engine.platform().graphicsMode(), quality, software_), maxSamples_);
    if (f.samples < 2) f.samples = 0;
    const bool bare = engine.platform().bareLook();
    materialsOn_ = !bare;
    shadowsOn_ = !bare;
    f.materials = materialsOn_;
    std::vector<SceneObject*> cameras, lamps;
    const SceneObject* sunObject = nullptr;
    const SceneObject* skyObject = nullptr;
    for (SceneObject* o : engine.allObjects()) {
        if (!o || !o->activeInHierarchy()) continue;
        if (o->camera() && o->camera()->enabled) cameras.push_back(o);
        if (const Light* light = o->light()) {
            if (light->type == LightType::Point)
                lamps.push_back(o);
            else if (!sunObject)
                sunObject = o;
        }
        if (!skyObject && o->sky()) skyObject = o;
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
        const float base = centre.y - std::abs(model[1][1]) * b.size().y * 0.5f;
        const Colour& c = renderer->colour;
        f.items.push_back({o, o->id(), filter->mesh.get(), filter->mesh->version(), model,
                           Vec4(linear(c), c.a), centre, b.size() == Vec3(0) ? 1e6f : radius, base, o->layer(),
                           c.a < 0.999f, renderer->castShadows, materialNamed(renderer->material, o)});
    }
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](SceneObject* a, SceneObject* b) { return a->camera()->depth < b->camera()->depth; });
    for (SceneObject* o : cameras) {
        const Camera& c = *o->camera();
        const Transform& t = o->transform();
        std::array<float, 32> cull = c.layerCullDistances;
        for (float& d : cull) d *= quality.drawDistance;
        f.views.push_back({o->id(), t.position() + t.rotation() * c.viewOffset, t.forward(), t.up(), c.fieldOfView,
                           c.nearClip, c.farClip * quality.drawDistance, cull, rgba(c.background)});
    }
    f.effects = EffectsRenderer::gather(engine);
    const Light light = sunObject ? *sunObject->light() : Light{};
    f.sun = {sunObject ? glm::normalize(sunObject->transform().forward()) : kDefaultSun, rgba(light.colour), light.intensity,
             light.ambient};

    SkyLook& sky = f.sky;
    if (skyObject) {
        const Sky& s = *skyObject->sky();
        sky.own = true;
        sky.zenith = linear(s.zenith);
        sky.horizon = linear(s.horizon);
        sky.ground = linear(s.ground);
        sky.cloudColour = linear(s.cloudColour);
        sky.clouds = std::clamp(s.clouds, 0.0f, 1.0f);
        // Drifting clouds change the picture with the game's time; still clouds keep a still screen.
        sky.cloudOffset = sky.clouds > 0 ? std::fmod(float(engine.time().timeExact() * s.cloudSpeed), 100000.0f) : 0.0f;
        sky.fogDensity = std::max(s.fogDensity, 0.0f);
        sky.sunSize = std::clamp(s.sunSize, 0.1f, 20.0f);
        sky.night = s.night;
    } else {
        // A clear day tinted by the first camera's background.
        const Vec3 bg = f.views.empty() ? Vec3(0.45f, 0.62f, 0.85f) : Vec3(f.views[0].background);
        sky = SkyLook{};
        sky.zenith = linear(bg * 0.8f);
        sky.horizon = linear(glm::mix(bg, Vec3(0.92f, 0.94f, 0.96f), 0.55f));
        sky.ground = linear(Vec3(0.36f, 0.34f, 0.30f));
        sky.cloudColour = Vec3(1);
        sky.fogDensity = 0.0015f;
    }

    // The lamps nearest the first camera.
    if (!lamps.empty() && !f.views.empty()) {
        const Vec3 eye = f.views[0].eye;
        std::sort(lamps.begin(), lamps.end(), [&](SceneObject* a, SceneObject* b) {
            return glm::distance(a->transform().position(), eye) < glm::distance(b->transform().position(), eye);
        });
        for (std::size_t i = 0; i < lamps.size() && i < std::size_t(kMaxLamps); ++i) {
            const Light& l = *lamps[i]->light();
            f.lamps.push_back({lamps[i]->transform().position(), linear(l.colour) * std::max(l.intensity, 0.0f),
                               std::max(l.range, 0.1f)});
        }
    }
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

void SceneRenderer::useMaterial(const Material* m, const Item& item, bool ownUvs) {
    auto bind = [](int unit, GLuint texture) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, texture);
    };
    const bool detail = qualityLevel(prepared_.quality).normalMaps;
    GLuint albedo = 0, normal = 0;
    int terrain = 0;
    if (m && m->isTerrain()) {
        const TerrainLayers& t = m->terrain;
        const bool patches = qualityLevel(prepared_.quality).terrainPatches;
        const std::string* names[4] = {&t.low, patches ? &t.patches : nullptr, &t.steep, &t.high};
        Vec4 scale(0);
        Vec4 rule(0, 2, t.highFrom, 0);
        for (int i = 0; i < 4; ++i) {
            const Material* layer = names[i] ? library_.find(*names[i]) : nullptr;
            const GLuint tex = layer ? textures_.get(layer->albedo, TextureCache::Kind::Colour, layer->name) : 0;
            bind(kLayer0 + i, tex);
            if (!tex) continue;
            scale[i] = layer->tiling.x / layer->size;
            if (i == 1) rule.x = t.patchShare;
            if (i == 2) rule.y = std::cos(glm::radians(t.steepFrom));
            if (i == 3) rule.w = t.blend;
        }
        if (scale.x > 0) {
            terrain = 1;
            lit_.set("uLayerScale", scale);
            lit_.set("uTerrainRule", rule);
            lit_.set("uTerrainBase", item.base);
        }
    } else if (m) {
        albedo = textures_.get(m->albedo, TextureCache::Kind::Colour, m->name);
        if (detail) normal = textures_.get(m->normal, TextureCache::Kind::Data, m->name);
    }
    bind(kAlbedo, albedo);
    bind(kNormal, normal);
    lit_.set("uTerrain", terrain);
    lit_.set("uHasAlbedo", albedo ? 1 : 0);
    lit_.set("uHasNormal", normal ? 1 : 0);
    const Vec2 tiling = m ? m->tiling : Vec2(1);
    lit_.set("uUvScale", ownUvs || !m ? tiling : tiling / m->size);
    lit_.set("uMaterialColour", m ? linear(m->colour) : Vec3(1));
    lit_.set("uSurface", m ? Vec4(m->roughness, m->specular, m->reflection, m->normalStrength) : Vec4(0.8f, 0.2f, 0, 1));
    lit_.set("uEmissive", m ? linear(m->emissive) : Vec3(0));
}

void SceneRenderer::drawItem(const Item& item, Shader& shader) {
    const std::shared_ptr<Mesh>& mesh = item.object->meshFilter()->mesh;
    const GpuMesh& gpu = meshes_.get(mesh);
    if (gpu.indexCount == 0) return;
    shader.set("uModel", item.model);
    glBindVertexArray(gpu.vao);
    if (&shader != &lit_) {
        glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        return;
    }
    shader.set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(item.model))));
    shader.set("uTint", item.colour);
    auto run = [&](std::uint32_t first, std::uint32_t count, const Material* m) {
        first = std::min(first, std::uint32_t(gpu.indexCount)) / 3 * 3;
        count = std::min(count, std::uint32_t(gpu.indexCount) - first) / 3 * 3;
        if (count == 0) return;
        useMaterial(m, item, gpu.ownUvs);
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(std::uintptr_t(first) * sizeof(std::uint32_t)));
    };
    if (mesh->subMeshes.empty() || !materialsOn_) {
        run(0, std::uint32_t(gpu.indexCount), item.material);
        return;
    }
    // The runs in their materials; what lies between them in the renderer's.
    std::uint32_t at = 0;
    for (const SubMesh& s : mesh->subMeshes) {
        if (s.first > at) run(at, s.first - at, item.material);
        const Material* m = s.material.empty() ? item.material : materialNamed(s.material, item.object);
        run(s.first, s.count, m);
        at = std::max(at, s.first + s.count);
    }
    if (at < std::uint32_t(gpu.indexCount)) run(at, std::uint32_t(gpu.indexCount) - at, item.material);
}

bool SceneRenderer::culledByLayer(const Item& item, const Vec3& eye, const std::array<float, 32>& cullDistances) {
    const float limit = cullDistances[std::size_t(std::clamp(item.layer, 0, 31))];
    return limit > 0 && glm::distance(eye, item.centre) > limit;
}

// One cascade: a square of 70 m ahead of the eye. Two: 26 m around the car (crisp where the player
// looks), and 120 m beyond it.
float SceneRenderer::cascadeRadius(int c) const {
    if (cascades_ < 2) return 35.0f;
    return c == 0 ? 13.0f : 60.0f;
}

Vec3 SceneRenderer::cascadeFocus(const View& view, int c) const {
    // Flattened: looking up or down moves the squares along the ground, not into the sky.
    Vec3 ahead(view.forward.x, 0, view.forward.z);
    ahead = glm::dot(ahead, ahead) > 1e-6f ? glm::normalize(ahead) : Vec3(0, 0, 1);
    const float distance = cascades_ < 2 ? 25.0f : (c == 0 ? 9.0f : 50.0f);
    return view.eye + ahead * distance;
}

SceneRenderer::ShadowSource SceneRenderer::shadowSourceFor(const View& view, const Vec3& sunDir, int cascade) const {
    ShadowSource src;
    const float radius = cascadeRadius(cascade);
    const Vec3 focus = cascadeFocus(view, cascade);
    src.lightViewProjection = shadowMaps_[std::size_t(cascade)]->viewProjectionFor(sunDir, focus, radius);
    src.eye = view.eye;
    src.layerCullDistances = view.layerCullDistances;
    const float ceiling = std::min(view.eye.y, focus.y) + kShadowCasterCeiling;
    for (const Item& item : prepared_.items) {
        if (!item.castShadows || item.transparent || culledByLayer(item, view.eye, view.layerCullDistances)) continue;
        if (item.base > ceiling && item.radius < 1e5f) continue;
        // Only what falls inside the square the map covers (seen from the sun) can cast into it.
        const Vec4 p = src.lightViewProjection * Vec4(item.centre, 1);
        const float reach = 1 + item.radius / radius;
        if (std::abs(p.x) > reach || std::abs(p.y) > reach) continue;
        src.casters.push_back(item);
    }
    return src;
}

void SceneRenderer::drawShadows(const ShadowSource& source, ShadowMap& map) {
    map.setViewProjection(source.lightViewProjection);
    map.begin();
    depth_.use();
    depth_.set("uLightViewProjection", source.lightViewProjection);
    // Slope-scaled: a surface steep to the sun moves back more.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 2.0f);
    glDisable(GL_CULL_FACE);  // thin and open shapes (planes, gates) cast shadows too
    for (const Item& item : source.casters) drawItem(item, depth_);
    stats_.shadowCasters += int(source.casters.size());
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

bool SceneRenderer::multisampled(int width, int height, int samples) {
    if (msFbo_ && msWidth_ == width && msHeight_ == height && msSamples_ == samples) return true;
    releaseMultisampled();
    glGenFramebuffers(1, &msFbo_);
    glGenRenderbuffers(1, &msColour_);
    glGenRenderbuffers(1, &msDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, msColour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        releaseMultisampled();
        return false;
    }
    msWidth_ = width;
    msHeight_ = height;
    msSamples_ = samples;
    return true;
}

void SceneRenderer::releaseMultisampled() {
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    if (msColour_) glDeleteRenderbuffers(1, &msColour_);
    if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
    msFbo_ = msColour_ = msDepth_ = 0;
    msWidth_ = msHeight_ = msSamples_ = 0;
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
        stats_.samples = prepared_.samples;
        return;
    }
    // A scene that stood still since the frame before is likely to stay so (a menu, a paused run):
    // draw it where it is kept. A moving one goes straight to the screen.
    const bool keep = still_ && keepPicture(width, height);
    keptValid_ = false;
    const GLuint target = keep ? keptFbo_ : 0;
    // Anti-aliased: drawn into the multisampled picture, then resolved where it goes.
    const bool ms = prepared_.samples >= 2 && multisampled(width, height, prepared_.samples);
    stats_.samples = ms ? prepared_.samples : 0;
    shownExact_ = drawFrame(ms ? msFbo_ : target);
    if (ms) {
        const DriverAllocations driver;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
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

    // The shadow maps the preset asks for (made again when it changes).
    const QualityLevel& quality = qualityLevel(f.quality);
    if (cascades_ != quality.shadowCascades || !shadowMaps_[0] || shadowMaps_[0]->resolution() != quality.shadowMapSize) {
        cascades_ = quality.shadowCascades;
        for (int c = 0; c < 2; ++c) {
            shadowMaps_[std::size_t(c)].reset();
            shadowMapValid_[std::size_t(c)] = false;
            if (c >= cascades_) continue;
            auto map = std::make_unique<ShadowMap>(quality.shadowMapSize);
            if (map->ok()) shadowMaps_[std::size_t(c)] = std::move(map);
        }
        if (!shadowMaps_[0]) cascades_ = 0;
        else if (!shadowMaps_[1]) cascades_ = 1;
    }

    const Vec3 sunDir = f.sun.direction;
    const SkyLook& sky = f.sky;
    const float aspect = f.height > 0 ? float(f.width) / float(f.height) : 1.0f;
    int shadowCascades = -1;  // not drawn yet this frame
    bool exact = true;
    for (std::size_t ci = 0; ci < f.views.size(); ++ci) {
        const View& cam = f.views[ci];
        const Vec3 eye = cam.eye;
        const float nearClip = std::max(cam.nearClip, 0.001f);
        const float farClip = std::max(cam.farClip, nearClip + 0.01f);
        const Mat4 viewProj = viewProjection(eye, cam.forward, cam.up, cam.fieldOfView, nearClip, farClip, aspect);

        if (shadowCascades < 0) {
            shadowCascades = shadowsOn_ ? cascades_ : 0;
            // The software renderer pays dearly for each render-to-texture round trip: a map is drawn
            // again only when its casters or its square moved, and while they move at most every other
            // frame, which a moving shadow does not show at game frame rates. A scene that has come to
            // rest gets its maps at once, so the picture it keeps is exact.
            for (int c = 0; c < shadowCascades; ++c) {
                const std::size_t i = std::size_t(c);
                ShadowSource source = shadowSourceFor(cam, sunDir, c);
                if (shadowMapValid_[i] && source.sameAs(shadowDrawnFrom_[i])) continue;
                if (!shadowMapValid_[i] || still_ || frames_ % kShadowRedrawInterval == 0) {
                    drawShadows(source, *shadowMaps_[i]);
                    shadowDrawnFrom_[i] = std::move(source);
                    shadowMapValid_[i] = true;
                } else {
                    exact = false;  // this picture shows the shadows of the frame before
                }
            }
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, f.width, f.height);
        }

        if (ci == 0) {
            const Vec3 clear = glm::pow(sky.horizon, Vec3(1 / 2.2f));
            glClearColor(clear.x, clear.y, clear.z, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }

        const Vec3 sunColour = linear(Vec3(f.sun.colour)) * f.sun.intensity;
        lit_.use();
        lit_.set("uViewProjection", viewProj);
        Mat4 lightViewProjection[2] = {Mat4(1), Mat4(1)};
        float offset[2] = {0, 0}, texel[2] = {0, 0}, bias[2] = {0, 0};
        for (int c = 0; c < shadowCascades; ++c) {
            const std::size_t i = std::size_t(c);
            lightViewProjection[i] = shadowDrawnFrom_[i].lightViewProjection;
            const float size = float(shadowMaps_[i]->resolution());
            const float metresPerTexel = 2 * cascadeRadius(c) / size;
            texel[i] = 1 / size;
            offset[i] = metresPerTexel * 1.2f;
            // Half a texel's depth, in the map's depth units (it spans 8 radii).
            bias[i] = metresPerTexel * 0.5f / (8 * cascadeRadius(c));
            glActiveTexture(GLenum(GL_TEXTURE0 + kShadow0 + c));
            glBindTexture(GL_TEXTURE_2D, shadowMaps_[i]->texture());
        }
        glUniformMatrix4fv(lit_.location("uLightViewProjection"), 2, GL_FALSE, &lightViewProjection[0][0][0]);
        glUniform1fv(lit_.location("uShadowOffset"), 2, offset);
        glUniform1fv(lit_.location("uShadowTexel"), 2, texel);
        glUniform1fv(lit_.location("uShadowBias"), 2, bias);
        lit_.set("uCascades", shadowCascades);
        lit_.set("uSunDirection", sunDir);
        lit_.set("uSunColour", sunColour);
        lit_.set("uAmbient", f.sun.ambient * 2.2f);
        lit_.set("uZenith", sky.zenith);
        lit_.set("uHorizon", sky.horizon);
        lit_.set("uGround", sky.ground);
        lit_.set("uCameraPosition", eye);
        lit_.set("uFogColour", sky.horizon);
        lit_.set("uFogDensity", sky.fogDensity);
        lit_.set("uFarFade", Vec2(farClip * 0.7f, farClip * 0.98f));
        Vec4 lampPositions[kMaxLamps]{};
        Vec3 lampColours[kMaxLamps]{};
        for (std::size_t i = 0; i < f.lamps.size(); ++i) {
            lampPositions[i] = Vec4(f.lamps[i].position, f.lamps[i].range);
            lampColours[i] = f.lamps[i].colour;
        }
        lit_.set("uLamps", int(f.lamps.size()));
        glUniform4fv(lit_.location("uLampPosition"), kMaxLamps, &lampPositions[0][0]);
        glUniform3fv(lit_.location("uLampColour"), kMaxLamps, &lampColours[0][0]);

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
            sky_.set("uZenith", sky.zenith);
            sky_.set("uHorizon", sky.horizon);
            sky_.set("uGround", glm::mix(sky.horizon, sky.ground, 0.5f));
            sky_.set("uSunDirection", sunDir);
            sky_.set("uSunColour", glm::min(sunColour, Vec3(1.5f)));
            sky_.set("uCloudColour", sky.cloudColour);
            sky_.set("uClouds", sky.own ? sky.clouds : 0.0f);
            sky_.set("uCloudOffset", sky.cloudOffset);
            sky_.set("uSunSize", sky.sunSize);
            sky_.set("uNight", sky.night ? 1 : 0);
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
        // Effects are shaded as they are written (sRGB): the horizon's colour so, and a fog range close
        // to the surfaces' thickening air.
        const float thick = sky.fogDensity > 0 ? 3.0f / sky.fogDensity : farClip;
        effects_.draw(f.effects,
                      {viewProj, eye, right, cam.up, Vec3(f.sun.colour) * f.sun.intensity * 0.6f + Vec3(f.sun.ambient * 1.15f),
                       glm::pow(sky.horizon, Vec3(1 / 2.2f)), Vec2(std::min(farClip * 0.3f, thick * 0.05f), std::min(farClip * 0.95f, thick))},
                      log_);
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    return exact;
}

}  // namespace sd::gl
