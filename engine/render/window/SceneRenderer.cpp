/*
 * Draws the scene with OpenGL in two steps: prepare() turns the engine's objects into a plain
 * description of the picture, and draw() puts it on the screen. As descriptions can be compared,
 * an unchanged scene is copied from a kept picture, and a shadow map is drawn again when its
 * source differs. A frame goes from shadow maps to opaque meshes, sky, see-through meshes and
 * effects. Surface programs are built per set of features and take the view's uniforms at their
 * first use in a view. init() comes first, with a GL context current, and prepared objects must
 * outlive draw(), which reads their meshes.
 */
#include "engine/render/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Particles.h"
#include "engine/platform/window/DriverAllocations.h"
#include "engine/render/CameraView.h"
#include "engine/render/TerrainNoise.h"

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
out vec4 vColour;
#if defined(ALBEDO_MAP) || defined(NORMAL_MAP)
out vec2 vUv;
#endif
#ifdef NORMAL_MAP
out vec4 vTangent;
#endif
#if CASCADES > 0
out vec4 vLight0;
#endif
#if CASCADES > 1
out vec4 vLight1;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    // A vertex colour's alpha says how much the renderer colour tints it.
    vColour = vec4(aColour.rgb * mix(vec3(1.0), uTint.rgb, aColour.a), uTint.a);
#if defined(ALBEDO_MAP) || defined(NORMAL_MAP)
    vUv = aUv * uUvScale;
#endif
#ifdef NORMAL_MAP
    vTangent = vec4(mat3(uModel) * aTangent.xyz, aTangent.w);
#endif
#if CASCADES > 0
    vec3 n = normalize(vNormal);
    vLight0 = uLightViewProjection[0] * vec4(world.xyz + n * uShadowOffset[0], 1.0);
#endif
#if CASCADES > 1
    vLight1 = uLightViewProjection[1] * vec4(world.xyz + n * uShadowOffset[1], 1.0);
#endif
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

// Kept apart from the body because kSkyColour goes between them: its skyColour() reads uZenith,
// uHorizon and uGround, which have to be declared first. The uniform names are the ones useLit(),
// useMaterial() and litProgram() set by string, so a rename has to be made on both sides. The
// arrays of 4 lamps and 2 cascades are the upper limits for LAMPS and CASCADES.
const char* kLitFragmentHead = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
#if defined(ALBEDO_MAP) || defined(NORMAL_MAP)
in vec2 vUv;
#endif
#ifdef NORMAL_MAP
in vec4 vTangent;
#endif
#if CASCADES > 0
in vec4 vLight0;
#endif
#if CASCADES > 1
in vec4 vLight1;
#endif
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
uniform float uShadowTexel[2];
uniform float uShadowBias[2];
uniform sampler2DShadow uShadowMap;  // the cascades' squares side by side
uniform sampler2D uAlbedo;
uniform sampler2D uNormalMap;
uniform vec4 uSurface;        // roughness, specular, reflection, normal strength
uniform vec3 uEmissive;
uniform vec3 uMaterialColour;
uniform sampler2D uLayer[4];  // low, patches, steep, high
uniform vec4 uLayerScale;     // repeats per metre of each layer
uniform vec4 uTerrainRule;    // patch share (0: none), cos of the steep slope (2: none), high from, blend
uniform float uTerrainBase;
uniform sampler2D uTerrainNoise;  // red: where patches show; green: the snow line's wobble
uniform float uNoiseRepeat;       // repeats of it per metre
uniform vec4 uLampPosition[4];  // xyz, range
uniform vec3 uLampColour[4];
out vec4 fragColour;
)";

// Light is summed in linear values and turned to sRGB in the last line. The shadow margin grows
// with the slope to the sun: facing 1 gives the plain bias, facing 0.5 about 2.7 times it, and the
// cap of 6 stops it at 7 times. Roughness 0 gives a highlight exponent of 4096, roughness 1 one of
// 2. A lamp at half its range gives a quarter of its light. Fog is the stronger of the thickening
// air and the fade before the far clip: density 0.0015 at 400 m gives about 0.45.
const char* kLitFragmentBody = R"(

// Four filtered looks round the point in cascade `square`'s part of the map (SOFT_SHADOWS), or one.
float cascadeLight(vec3 p, float square, float texel, float bias) {
    vec2 at = vec2((p.x + square) / float(CASCADES), p.y);
#ifdef SOFT_SHADOWS
    vec2 step = vec2(0.9 * texel / float(CASCADES), 0.9 * texel);
    float lit = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            lit += texture(uShadowMap, vec3(at + vec2(x, y) * step, p.z - bias));
    return lit * 0.25;
#else
    return texture(uShadowMap, vec3(at, p.z - bias));
#endif
}

float sunVisibility(float facing) {
#if CASCADES == 0
    return 1.0;
#else
    // Steep to the light needs a larger margin: the depth changes faster across a texel.
    float slope = clamp(sqrt(max(1.0 - facing * facing, 0.0)) / max(facing, 0.05), 0.0, 6.0);
    vec3 p = vLight0.xyz / vLight0.w * 0.5 + 0.5;
    bool near = all(greaterThan(p.xy, vec2(0.03))) && all(lessThan(p.xy, vec2(0.97))) && p.z < 1.0;
#if CASCADES > 1
    // The near square where it reaches, the far one beyond: one set of looks either way (the
    // software renderer would pay for both sets if they were two branches).
    vec3 far = vLight1.xyz / vLight1.w * 0.5 + 0.5;
    if (!near && (far.x < 0.0 || far.x > 1.0 || far.y < 0.0 || far.y > 1.0 || far.z > 1.0)) return 1.0;
    // Kept a texel inside its square so no look strays into the near one.
    far.xy = clamp(far.xy, vec2(uShadowTexel[1]), vec2(1.0 - uShadowTexel[1]));
    int c = near ? 0 : 1;
    return cascadeLight(near ? p : far, float(c), uShadowTexel[c], uShadowBias[c] * (1.0 + slope));
#else
    return near ? cascadeLight(p, 0.0, uShadowTexel[0], uShadowBias[0] * (1.0 + slope)) : 1.0;
#endif
#endif
}

#ifdef TERRAIN
// A steep face's texture projected from the side it faces most, blended across the two sides
// (the view from above would stretch it on a slope this steep).
vec3 biplanar(sampler2D t, vec3 w, vec3 n, float scale) {
    vec2 a = abs(n.xz) + 0.001;
    return (texture(t, w.zy * scale).rgb * a.x + texture(t, w.xy * scale).rgb * a.y) / (a.x + a.y);
}

vec3 terrainAlbedo(vec3 n) {
    vec2 ground = vWorld.xz;
    vec3 c = texture(uLayer[0], ground * uLayerScale.x).rgb;
#if defined(PATCH_LAYER) || defined(HIGH_LAYER)
    vec2 pattern = texture(uTerrainNoise, ground * uNoiseRepeat).rg;
#endif
#ifdef PATCH_LAYER
    float share = smoothstep(1.0 - uTerrainRule.x - 0.06, 1.0 - uTerrainRule.x + 0.06, pattern.r);
    c = mix(c, texture(uLayer[1], ground * uLayerScale.y).rgb, share);
#endif
#ifdef STEEP_LAYER
    float steep = smoothstep(uTerrainRule.y + 0.06, uTerrainRule.y - 0.06, n.y);
    c = mix(c, biplanar(uLayer[2], vWorld, n, uLayerScale.z), steep);
#endif
#ifdef HIGH_LAYER
    float h = vWorld.y - uTerrainBase - uTerrainRule.z + (pattern.g - 0.5) * uTerrainRule.w;
    float high = clamp(h / uTerrainRule.w, 0.0, 1.0) * smoothstep(0.45, 0.75, n.y);
    c = mix(c, texture(uLayer[3], ground * uLayerScale.w).rgb, high);
#endif
    return c;
}
#endif

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 albedo = vColour.rgb * uMaterialColour;
#if defined(TERRAIN)
    albedo *= terrainAlbedo(n);
#elif defined(ALBEDO_MAP)
    albedo *= texture(uAlbedo, vUv).rgb;
#endif
#ifdef NORMAL_MAP
    {
        vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
        vec3 b = cross(n, t) * vTangent.w;
        vec3 m = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
        m.xy *= uSurface.w;
        n = normalize(t * m.x + b * m.y + n * max(m.z, 0.05));
    }
#endif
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
#ifdef SKY_REFLECTION
    {
        float fresnel = uSurface.z * (0.25 + 0.75 * pow(1.0 - max(dot(n, v), 0.0), 5.0));
        vec3 mirrored = skyColour(reflect(-v, n)) * mix(0.45, 1.0, shade);
        colour = mix(colour, mirrored, fresnel);
    }
#endif
#if LAMPS > 0
    for (int i = 0; i < LAMPS; ++i) {
        vec3 d = uLampPosition[i].xyz - vWorld;
        float reach = 1.0 - clamp(length(d) / uLampPosition[i].w, 0.0, 1.0);
        colour += albedo * uLampColour[i] * max(dot(n, normalize(d)), 0.0) * reach * reach;
    }
#endif
    colour += uEmissive;
    float fog = max(1.0 - exp(-uFogDensity * distanceToEye), smoothstep(uFarFade.x, uFarFade.y, distanceToEye));
    colour = mix(colour, uFogColour, fog);
    fragColour = vec4(pow(clamp(colour, 0.0, 1.0), vec3(1.0 / 2.2)), vColour.a);
}
)";

// Reads the position alone, from the same attribute location as the lit shader, so both can draw
// from one vertex array.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// Empty because the shadow pass needs depth and no colour; the depth is written by the fixed part
// of the pipeline.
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

// Needs kSkyColour before it for skyColour(), hash() and noise(). The four noise weights add up to
// 1, so uClouds works as a threshold: at 0.5 clouds begin where the noise passes 0.5 and are at
// their densest from 0.78. Near the horizon cover falls to nothing, which hides the stretching of
// the flat cloud plane. Stars are picked by hashing cells of direction, so they stay put while the
// camera moves, and about 3 cells in 1000 hold one.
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

// The view volume as six planes facing inwards, taken straight from a view-projection matrix, to
// drop objects before they are drawn.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        // glm stores columns, so a row has to be gathered across them. A point is inside when -w
        // <= x, y, z <= w in clip space, and each of these six conditions is a sum or difference
        // of the last row and another.
        auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
        // Dividing by the normal's length makes the plane's result a distance in metres, which
        // sees() needs to compare it with a radius.
        for (Vec4& p : planes) p /= glm::length(Vec3(p));
    }
    // A sphere is rejected when it lies wholly behind one plane: a centre 2 m outside with a
    // radius of 3 is kept, with a radius of 1 dropped. Near a corner of the volume a sphere
    // outside may still pass, which costs a draw but loses nothing.
    bool sees(const Vec3& c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

// Used when no active light other than a point light exists. It is the way the light travels, so
// it points down, and it has unit length because the shaders use it in dot products as it stands.
const Vec3 kDefaultSun = glm::normalize(Vec3(-0.35f, -0.8f, 0.45f));

// Keeps the values as written, in sRGB. Colours meant for the lighting have to go through linear()
// as well.
Vec4 rgba(const Colour& c) { return Vec4(c.r, c.g, c.b, c.a); }
// Converts channel by channel from sRGB to the linear values the surface and sky shaders add up.
Vec3 linear(const Vec3& c) { return Vec3(toLinear(c.x), toLinear(c.y), toLinear(c.z)); }
Vec3 linear(const Colour& c) { return linear(Vec3(c.r, c.g, c.b)); }

// Compares by sameAs() of the elements, in order: the same items in another order count as a
// change.
template <class T>
bool sameItems(const std::vector<T>& a, const std::vector<T>& b) {
    // The size test has to come first, as std::equal reads as many elements from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const T& x, const T& y) { return x.sameAs(y); });
}

// Texture units: the shadow cascades, the albedo and normal map, a terrain's four layers.
enum Unit : int { kShadow = 0, kAlbedo = 2, kNormal = 3, kLayer0 = 4, kNoise = 8 };

// An object whose lowest point stands this far above the point the camera looks at (a balloon, a
// bird) casts no shadow: its shadow would fall far from it, a dark blot with no cause in sight.
constexpr float kShadowCasterCeiling = 18.0f;

}  // namespace

// Decides whether a picture already drawn can stand in for this frame, so anything new in Frame
// that changes the picture has to be compared here too; left out, the screen would keep an
// outdated picture. The item list comes last, after the tests that are quick to fail.
bool SceneRenderer::Frame::sameAs(const Frame& o) const {
    return width == o.width && height == o.height && views == o.views && sun == o.sun && sky == o.sky && lamps == o.lamps &&
           quality == o.quality && samples == o.samples && materials == o.materials && effects == o.effects &&
           sameItems(items, o.items);
}

// The same idea for one cascade: equal sources would give the same map, so drawing it again can be
// skipped. The casters are compared as filtered by shadowSourceFor(), so an object moving outside
// the square does not cause a redraw.
bool SceneRenderer::ShadowSource::sameAs(const ShadowSource& o) const {
    return lightViewProjection == o.lightViewProjection && eye == o.eye && layerCullDistances == o.layerCullDistances &&
           sameItems(casters, o.casters);
}

// Deletes GL objects, so the context they were made in has to be current still. The tests leave
// out what was never made.
SceneRenderer::~SceneRenderer() {
    releaseKept();
    releaseMultisampled();
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (noiseTexture_) glDeleteTextures(1, &noiseTexture_);
}

// Asks the context for its limits and loads the materials; the shaders wait until ensureShaders()
// at the first draw that has a camera. Problems in the material file are logged and do not stop
// the start, since an object whose material is not found is drawn in its colour.
bool SceneRenderer::init(Log& log, const std::filesystem::path& contentDir, std::string& error) {
    log_ = &log;
    glGenVertexArrays(1, &emptyVao_);
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    maxSamples_ = samples;
    // glGetString returns null when it fails, and building a string from null is undefined, so an
    // empty name stands in; then no software renderer is recognised.
    const GLubyte* name = glGetString(GL_RENDERER);
    const std::string renderer = name ? reinterpret_cast<const char*>(name) : "";
    // Names by which software renderers report themselves. The result goes into the choice of the
    // sample count in gather().
    software_ = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
                renderer.find("swrast") != std::string::npos || renderer.find("Software") != std::string::npos;
    textures_.setContentDir(contentDir, &log);
    std::vector<std::string> problems;
    library_.load(contentDir / MaterialLibrary::kFile, problems);
    for (const std::string& p : problems) log.error(p);
    return true;
}

// Builds the depth and sky programs and one surface program, stopping at the first failure with
// its message in error. shadersReady_ is set at the very end, so a partial success does not count
// as ready.
bool SceneRenderer::compileShaders(std::string& error) {
    if (shadersReady_) return true;
    // The sky's colour and the noise are shared by the sky and by what mirrors it.
    const std::string skyFragment = std::string(kSkyFragmentHead) + kSkyColour + kSkyFragmentBody;
    if (!depth_.build(kDepthVertex, kDepthFragment, error)) return false;
    if (!sky_.build(kSkyVertex, skyFragment.c_str(), error)) return false;
    // The surface programs are compiled as surfaces come to need them; the one with every feature
    // is compiled now, so a fault in the shared source shows at once.
    const unsigned everything = kTerrainBlend | kPatchLayer | kSteepLayer | kHighLayer | kNormalMap | kSkyReflection | kSoftShadows |
                                (2u << kCascadeShift) | (unsigned(kMaxLamps) << kLampShift);
    // The albedo feature is missing from this set because the fragment shader takes its terrain
    // branch before the albedo one, so the two do not meet in one program.
    if (!litProgram(everything).shader) {
        error = "the surface shader did not compile";
        return false;
    }
    // litProgram() leaves the program it built in use. Unbinding it and clearing litInUse_
    // together keeps the record in step with GL, or useLit() could skip a needed switch.
    glUseProgram(0);
    litInUse_ = nullptr;
    shadersReady_ = true;
    return true;
}

// Compiles at most once. A failure is remembered in shadersFailed_, so later frames return false
// without compiling and logging again.
bool SceneRenderer::ensureShaders() {
    if (shadersReady_ || shadersFailed_) return shadersReady_;
    std::string error;
    if (!compileShaders(error)) {
        shadersFailed_ = true;  // the scene stays dark; the interface still draws
        if (log_) log_->error("scene shaders: " + error);
    }
    return shadersReady_;
}

// Null is a valid answer and means drawing in the object's own colour: for an empty name, with
// materials off, or for an unknown name. gather() asks again each frame, so unknown names are
// collected in a set and the insert tells whether this one is new; each is logged once.
const Material* SceneRenderer::materialNamed(const std::string& name, const SceneObject* object) {
    if (name.empty() || !materialsOn_) return nullptr;
    if (const Material* m = library_.find(name)) return m;
    if (log_ && unknownMaterials_.insert(name).second)
        log_->error(std::string(MaterialLibrary::kFile) + ": no material '" + name + "' (asked for by object '" +
                    (object ? object->name() : std::string()) + "'); drawn in its colour");
    return nullptr;
}

// Rebuilds prepared_ from the scene. The order matters: materialsOn_ is set before materialNamed()
// reads it, and the views come before the far meshes, the default sky and the lamps, which all
// look at the first view. Whatever draw() is to show has to be recorded here, as the comparison of
// frames sees nothing else.
void SceneRenderer::gather(Engine& engine) {
    Frame& f = prepared_;
    // Emptied instead of made anew: after the swap in prepare() these hold an older frame, and
    // clearing keeps their memory.
    f.views.clear();
    f.items.clear();
    f.lamps.clear();
    const QualityLevel& quality = engine.platform().quality();
    f.quality = quality.preset;
    // The budget is set just when it differs from the preset's share, not on each frame.
    if (auto* particles = engine.findService<ParticleSystem>(); particles && particles->budget() != quality.particleShare)
        particles->setBudget(quality.particleShare);
    f.samples = std::min(samplesFor(engine.platform().graphicsMode(), quality, software_), maxSamples_);
    // One sample is the same as no anti-aliasing, so 0 and 1 become one value and do not count as
    // different frames.
    if (f.samples < 2) f.samples = 0;
    const bool bare = engine.platform().bareLook();
    // The bare look turns off both materials and shadows. materialNamed() then answers null, and
    // drawFrame() uses no cascades.
    materialsOn_ = !bare;
    shadowsOn_ = !bare;
    f.materials = materialsOn_;
    std::vector<SceneObject*> cameras, lamps;
    const SceneObject* sunObject = nullptr;
    const SceneObject* skyObject = nullptr;
    for (SceneObject* o : engine.allObjects()) {
        if (!o || !o->activeInHierarchy()) continue;
        if (o->camera() && o->camera()->enabled) cameras.push_back(o);
        // Point lights are lamps, and the first light of another kind is the sun; further ones of
        // that kind have no effect. The order of allObjects() therefore decides which one counts.
        if (const Light* light = o->light()) {
            if (light->type == LightType::Point)
                lamps.push_back(o);
            else if (!sunObject)
                sunObject = o;
        }
        // The first active object with a sky wins, as with the sun.
        if (!skyObject && o->sky()) skyObject = o;
        const MeshFilter* filter = o->meshFilter();
        const MeshRenderer* renderer = o->meshRenderer();
        // An object without a mesh, without indices or with its renderer off is left out of the
        // items, so drawnMesh() can rely on a mesh filter being there.
        if (!filter || !renderer || !renderer->enabled || !filter->mesh || filter->mesh->indices.empty()) continue;
        const Mat4 model = o->transform().localToWorldMatrix();
        const Bounds& b = filter->mesh->bounds();
        // The length of each matrix column is the scale along that axis, whatever the rotation.
        const Vec3 scale(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2])));
        // The largest scale is used for the sphere, so it covers the box in any rotation: a box of
        // 2 by 2 by 1 has a diagonal of 3, and at scale 2 gets a radius of 3.01.
        const float maxScale = std::max({scale.x, scale.y, scale.z});
        // Bounds may be stale or unset in hand-edited meshes; a generous sphere is still correct.
        const float radius = glm::length(b.size()) * 0.5f * maxScale + 0.01f;
        const Vec3 centre = Vec3(model * Vec4(b.center(), 1));
        // Half the height, scaled by the up axis's share of Y, below the centre: a centre at 5
        // with height 2 and scale 1.5 gives 3.5. Terrain bands and the shadow ceiling use this.
        const float base = centre.y - std::abs(model[1][1]) * b.size().y * 0.5f;
        const Colour& c = renderer->colour;
        // Filled by position, so the order here has to follow the fields of Item. A mesh with
        // empty bounds gets a radius of a million metres: the frustum does not drop it, and
        // shadowSourceFor() knows it by that size. An alpha below 0.999 puts the item among the
        // see-through ones, which blend and cast no shadow.
        f.items.push_back({o, o->id(), filter->mesh.get(), filter->mesh->version(), model,
                           Vec4(linear(c), c.a), centre, b.size() == Vec3(0) ? 1e6f : radius, base, o->layer(),
                           c.a < 0.999f, renderer->castShadows, materialNamed(renderer->material, o)});
    }
    // A terrain's height bands count from its lowest point, the same for all its patches.
    terrainBases_.clear();
    // Items that share a terrain material form one terrain here. Without a common base the snow
    // line would jump at the border between two patches.
    for (const Item& item : f.items)
        if (item.material && item.material->isTerrain()) {
            // emplace leaves an existing entry alone and reports it, so the first patch sets the
            // value and later ones can lower it: bases of 3, -2 and 5 end as -2.
            auto [at, added] = terrainBases_.emplace(item.material, item.base);
            if (!added) at->second = std::min(at->second, item.base);
        }
    // Cameras of lower depth are drawn first, and the first of them gives the background, the
    // shadows and the choice of lamps. The stable sort keeps cameras of equal depth in object
    // order, so that role does not flip between frames.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](SceneObject* a, SceneObject* b) { return a->camera()->depth < b->camera()->depth; });
    for (SceneObject* o : cameras) {
        const Camera& c = *o->camera();
        const Transform& t = o->transform();
        // A copy, so the preset's scale does not pile up in the camera from frame to frame. A
        // distance of 0, meaning no limit, stays 0.
        std::array<float, 32> cull = c.layerCullDistances;
        for (float& d : cull) d *= quality.drawDistance;
        // viewOffset is turned by the camera's rotation, so it is given in the camera's own axes.
        // The far clip shrinks or grows with the same share as the layer distances.
        f.views.push_back({o->id(), t.position() + t.rotation() * c.viewOffset, t.forward(), t.up(), c.fieldOfView,
                           c.nearClip, c.farClip * quality.drawDistance, cull, rgba(c.background)});
    }
    // A mesh with a coarser copy for the distance is drawn in it where the first camera is far.
    if (!f.views.empty())
        for (Item& item : f.items) {
            // The distance is taken from the first view and holds for the others too, because an
            // item has one mesh per frame. At exactly farFrom the detailed mesh is still used.
            const MeshFilter& filter = *item.object->meshFilter();
            if (!filter.farMesh || filter.farMesh->indices.empty() || glm::distance(f.views[0].eye, item.centre) <= filter.farFrom)
                continue;
            // These three change together: drawnMesh() chooses by the flag, while the mesh and its
            // version describe the copy that is really drawn. The centre and radius stay those of
            // the detailed mesh.
            item.far = true;
            item.mesh = filter.farMesh.get();
            item.meshVersion = filter.farMesh->version();
        }
    // The effects become part of the frame as well, so moving particles make it differ from the
    // one before and the screen is drawn again.
    f.effects = EffectsRenderer::gather(engine);
    const Light light = sunObject ? *sunObject->light() : Light{};
    // Without a sun object a default Light still gives colour, strength and ambient light, so a
    // scene with no lights is not black.
    f.sun = {sunObject ? glm::normalize(sunObject->transform().forward()) : kDefaultSun, rgba(light.colour), light.intensity,
             light.ambient};

    SkyLook& sky = f.sky;
    if (skyObject) {
        const Sky& s = *skyObject->sky();
        // Marks a sky that comes from the scene; drawFrame() passes the clouds on for such a sky
        // alone.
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
        // Starts from defaults because the swapped frame may still hold the values of a sky object
        // that has since gone.
        sky = SkyLook{};
        // Scaled and mixed in sRGB, as the background was written, and turned to linear after
        // that; the other way round gives other colours.
        sky.zenith = linear(bg * 0.8f);
        sky.horizon = linear(glm::mix(bg, Vec3(0.92f, 0.94f, 0.96f), 0.55f));
        sky.ground = linear(Vec3(0.36f, 0.34f, 0.30f));
        sky.cloudColour = Vec3(1);
        sky.fogDensity = 0.0015f;
    }

    // The lamps nearest the first camera.
    if (!lamps.empty() && !f.views.empty()) {
        const Vec3 eye = f.views[0].eye;
        // Nearest first, measured to the first view, so that the cut below drops the farthest
        // lamps.
        std::sort(lamps.begin(), lamps.end(), [&](SceneObject* a, SceneObject* b) {
            return glm::distance(a->transform().position(), eye) < glm::distance(b->transform().position(), eye);
        });
        for (std::size_t i = 0; i < lamps.size() && i < std::size_t(kMaxLamps); ++i) {
            const Light& l = *lamps[i]->light();
            // A negative intensity would take light away, so it counts as 0. The range has a floor
            // because the shader divides by it.
            f.lamps.push_back({lamps[i]->transform().position(), linear(l.colour) * std::max(l.intensity, 0.0f),
                               std::max(l.range, 0.1f)});
        }
    }
}

// Describes the new frame without drawing it. The swap hands the last description to previous_ and
// reuses the older one's memory, so still_ compares two prepare() calls in a row; an extra call in
// between would change what it means.
void SceneRenderer::prepare(Engine& engine, int width, int height) {
    std::swap(previous_, prepared_);
    prepared_.width = width;
    prepared_.height = height;
    gather(engine);
    still_ = prepared_.sameAs(previous_);
}

// Lets a caller find out after prepare() whether drawing would change the screen. A picture with
// shadows from an earlier frame does not qualify, so it is replaced even if the scene has stopped.
bool SceneRenderer::showsPrepared() const { return shownValid_ && shownExact_ && prepared_.sameAs(shown_); }

// Both steps in one call, for use without showsPrepared() in between.
void SceneRenderer::render(Engine& engine, int width, int height) {
    prepare(engine, width, height);
    draw();
}

// Turns a feature word into the lines the shaders test. A normal map with two cascades and no
// lamps gives NORMAL_MAP, CASCADES 2 and LAMPS 0.
std::string SceneRenderer::litDefines(unsigned features) {
    std::string d;
    if (features & kTerrainBlend) d += "#define TERRAIN\n";
    if (features & kPatchLayer) d += "#define PATCH_LAYER\n";
    if (features & kSteepLayer) d += "#define STEEP_LAYER\n";
    if (features & kHighLayer) d += "#define HIGH_LAYER\n";
    if (features & kAlbedoMap) d += "#define ALBEDO_MAP\n";
    if (features & kNormalMap) d += "#define NORMAL_MAP\n";
    if (features & kSkyReflection) d += "#define SKY_REFLECTION\n";
    if (features & kSoftShadows) d += "#define SOFT_SHADOWS\n";
    // CASCADES and LAMPS are written even when 0, as the shaders compare them as numbers. The
    // cascade count has two bits of the word and the lamp count three, so a larger count needs
    // wider fields.
    d += "#define CASCADES " + std::to_string((features >> kCascadeShift) & 3u) + "\n";
    d += "#define LAMPS " + std::to_string((features >> kLampShift) & 7u) + "\n";
    return d;
}

// Gives the program for one set of features and builds it at the first request. The word holds the
// whole key: anything that changes the text has to be a bit of it. The caller must allow for an
// empty shader after a failed build.
SceneRenderer::LitProgram& SceneRenderer::litProgram(unsigned features) {
    LitProgram& program = litPrograms_[features];
    if (!program.tried) {
        // Set before the build, so a program that fails is not compiled and logged again at each
        // object that asks for it.
        program.tried = true;
        auto withDefines = [&](const std::string& source) {
            std::string text = source;
            // GLSL wants the version line before anything but blanks and comments, so the defines
            // go right behind the first line break.
            text.insert(text.find('\n') + 1, litDefines(features));
            return text;
        };
        const std::string vertex = withDefines(kLitVertex);
        const std::string fragment = withDefines(std::string(kLitFragmentHead) + kSkyColour + kLitFragmentBody);
        auto shader = std::make_unique<Shader>();
        std::string error;
        if (shader->build(vertex.c_str(), fragment.c_str(), error)) {
            // The program has to be in use for its uniforms to be set. Texture units and the noise
            // scale stay the same for its whole life, so once is enough.
            shader->use();
            shader->set("uShadowMap", int(kShadow));
            shader->set("uAlbedo", int(kAlbedo));
            shader->set("uNormalMap", int(kNormal));
            const GLint layers[4] = {kLayer0, kLayer0 + 1, kLayer0 + 2, kLayer0 + 3};
            glUniform1iv(shader->location("uLayer"), 4, layers);
            shader->set("uTerrainNoise", int(kNoise));
            shader->set("uNoiseRepeat", 1.0f / TerrainNoise::kMetres);
            program.shader = std::move(shader);
            // The new program is in use now, whatever litInUse_ said before; cleared, it makes the
            // next useLit() bind explicitly.
            litInUse_ = nullptr;
        } else if (log_) {
            log_->error("scene shaders: " + error);  // drawn without that surface; the rest still draws
        }
    }
    return program;
}

// Adds the view's features to the surface's, binds the program and brings its view uniforms up to
// date. Null means this combination did not compile and the caller leaves out the draw.
Shader* SceneRenderer::useLit(unsigned features) {
    LitProgram& program = litProgram(features | viewFeatures_);
    Shader* shader = program.shader.get();
    if (!shader) return nullptr;
    // Consecutive surfaces with the same features skip the bind. This holds as long as other code
    // that binds a program clears litInUse_ afterwards.
    if (shader != litInUse_) {
        shader->use();
        litInUse_ = shader;
    }
    // Uniform values belong to the program, so each one needs the view's values once per view. The
    // serial rises with each view: a program last used in view 7 is filled again at its first use
    // in view 8, and further objects there skip this block.
    if (program.viewApplied != viewSerial_) {
        program.viewApplied = viewSerial_;
        const ViewUniforms& v = view_;
        shader->set("uViewProjection", v.viewProjection);
        glUniformMatrix4fv(shader->location("uLightViewProjection"), 2, GL_FALSE, &v.lightViewProjection[0][0][0]);
        glUniform1fv(shader->location("uShadowOffset"), 2, v.shadowOffset);
        glUniform1fv(shader->location("uShadowTexel"), 2, v.shadowTexel);
        glUniform1fv(shader->location("uShadowBias"), 2, v.shadowBias);
        shader->set("uSunDirection", v.sunDirection);
        shader->set("uSunColour", v.sunColour);
        shader->set("uAmbient", v.ambient);
        shader->set("uZenith", v.zenith);
        shader->set("uHorizon", v.horizon);
        shader->set("uGround", v.ground);
        shader->set("uCameraPosition", v.eye);
        // Fog takes the horizon's colour, so distant meshes melt into the sky behind them.
        shader->set("uFogColour", v.horizon);
        shader->set("uFogDensity", v.fogDensity);
        shader->set("uFarFade", v.farFade);
        glUniform4fv(shader->location("uLampPosition"), kMaxLamps, &v.lampPositions[0][0]);
        glUniform3fv(shader->location("uLampColour"), kMaxLamps, &v.lampColours[0][0]);
    }
    return shader;
}

// Finds the textures of a material, derives the feature bits from those that loaded, and sets the
// surface's uniforms. A missing texture takes away its feature rather than the object. A null
// material gives a plain surface in the vertex and renderer colours.
Shader* SceneRenderer::useMaterial(const Material* m, const Item& item, bool ownUvs, float lowestUp) {
    auto bind = [](int unit, GLuint texture) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, texture);
    };
    const QualityLevel& quality = qualityLevel(prepared_.quality);
    GLuint albedo = 0, normal = 0;
    unsigned features = 0;
    // A steep limit of 2 is above any cosine, so it stands for no steep layer; the other zeros
    // likewise turn their layers off.
    Vec4 scale(0), rule(0, 2, 0, 0);
    float terrainBase = item.base;
    if (m && m->isTerrain()) {
        const TerrainLayers& t = m->terrain;
        // A preset without patches passes null for that layer, which the loop treats like a name
        // that is not found.
        const std::string* names[4] = {&t.low, quality.terrainPatches ? &t.patches : nullptr, &t.steep, &t.high};
        GLuint layers[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            const Material* layer = names[i] ? library_.find(*names[i]) : nullptr;
            layers[i] = layer ? textures_.get(layer->albedo, TextureCache::Kind::Colour, layer->name) : 0;
            // Repeats per metre: a texture 4 m wide with a tiling of 1 gives 0.25.
            if (layers[i]) scale[i] = layer->tiling.x / layer->size;
        }
        // The low layer is the ground for the others. Without it no terrain feature is set, and
        // the patch is drawn in its colour with no blend at all.
        if (layers[0]) {
            features |= kTerrainBlend;
            rule.z = t.highFrom;
            if (const auto base = terrainBases_.find(m); base != terrainBases_.end()) terrainBase = base->second;
            // A layer only where it can show: rock on a patch of ground with a slope steep enough for
            // it, snow on one that reaches the height where it starts (its noisy edge included).
            const float steepCos = std::cos(glm::radians(t.steepFrom));
            // The highest point of this patch, found from the box in the same way as the item's
            // base.
            const float top = item.centre.y + std::abs(item.model[1][1]) * item.mesh->bounds().size().y * 0.5f;
            if (layers[1] && t.patchShare > 0) features |= kPatchLayer, rule.x = t.patchShare;
            // The margin of 0.06 is the half width of the shader's blend: with steepFrom at 40
            // degrees the cosine is 0.766, so the layer is needed as soon as a normal falls below
            // 0.826, at about 34 degrees.
            if (layers[2] && lowestUp < steepCos + 0.06f) features |= kSteepLayer, rule.y = steepCos;
            // The noise moves the snow line by up to half the blend: with highFrom 100 and blend
            // 20 snow can start at 90, so a patch that tops out at 85 skips the layer and its
            // texture reads.
            if (layers[3] && t.blend > 0 && top - terrainBase - t.highFrom > -0.5f * t.blend) features |= kHighLayer, rule.w = t.blend;
            for (int i = 0; i < 4; ++i) bind(kLayer0 + i, layers[i]);
            // The noise texture is first made here, and just for a patch whose shader reads it.
            if (features & (kPatchLayer | kHighLayer)) bind(kNoise, terrainNoise());
        }
    } else if (m) {
        albedo = textures_.get(m->albedo, TextureCache::Kind::Colour, m->name);
        if (quality.normalMaps) normal = textures_.get(m->normal, TextureCache::Kind::Data, m->name);
        if (albedo) features |= kAlbedoMap;
        if (normal) features |= kNormalMap;
    }
    if (m && m->reflection > 0) features |= kSkyReflection;
    // Comes before the uniforms below because they go to the program in use. The features have to
    // be complete by now, as they choose that program.
    Shader* shader = useLit(features);
    if (!shader) return nullptr;
    if (albedo) bind(kAlbedo, albedo);
    if (normal) bind(kNormal, normal);
    if (features & kTerrainBlend) {
        shader->set("uLayerScale", scale);
        shader->set("uTerrainRule", rule);
        shader->set("uTerrainBase", terrainBase);
    }
    const Vec2 tiling = m ? m->tiling : Vec2(1);
    // Texture coordinates of the mesh's own are simply multiplied by the tiling. Projected ones
    // are in metres and are divided by the texture's size too: 6 m of wall with a 2 m texture show
    // 3 repeats.
    shader->set("uUvScale", ownUvs || !m ? tiling : tiling / m->size);
    shader->set("uMaterialColour", m ? linear(m->colour) : Vec3(1));
    // Without a material: fairly rough, a faint highlight, no mirrored sky, normals at full
    // strength.
    shader->set("uSurface", m ? Vec4(m->roughness, m->specular, m->reflection, m->normalStrength) : Vec4(0.8f, 0.2f, 0, 1));
    shader->set("uEmissive", m ? linear(m->emissive) : Vec3(0));
    return shader;
}

// Made once and kept until the destructor. Making it binds it to its own unit, so the textures
// already bound for the current surface stay in place.
GLuint SceneRenderer::terrainNoise() {
    if (noiseTexture_) return noiseTexture_;
    const std::vector<std::uint8_t> texels = TerrainNoise::make();
    glGenTextures(1, &noiseTexture_);
    glActiveTexture(GLenum(GL_TEXTURE0 + kNoise));
    glBindTexture(GL_TEXTURE_2D, noiseTexture_);
    // A texel is two bytes, so a row need not end on a multiple of four, which GL assumes by
    // default. The default is put back after the upload for other code.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, TerrainNoise::kSize, TerrainNoise::kSize, 0, GL_RG, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The noise is read by ground position far beyond 0 to 1, so it has to repeat in both
    // directions.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return noiseTexture_;
}

// Reads the mesh filter of the scene object again instead of storing a mesh pointer in the item.
// The reference is to the filter's own pointer, so the object and its filter must not be removed
// or changed between prepare() and draw().
const std::shared_ptr<Mesh>& SceneRenderer::drawnMesh(const Item& item) {
    const MeshFilter& filter = *item.object->meshFilter();
    return item.far ? filter.farMesh : filter.mesh;
}

// Expects depth_ in use with its light matrix set, as drawShadows() leaves it. The cached mesh
// uploads itself on first use, so a shadow may be the first thing drawn from it.
void SceneRenderer::drawDepth(const Item& item) {
    const GpuMesh& gpu = meshes_.get(drawnMesh(item));
    if (gpu.indexCount == 0) return;
    depth_.set("uModel", item.model);
    glBindVertexArray(gpu.vao);
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
}

// Draws one item, in one go or split by its sub-meshes, with whatever depth, blend and cull state
// the caller has set.
void SceneRenderer::drawLit(const Item& item) {
    const std::shared_ptr<Mesh>& mesh = drawnMesh(item);
    const GpuMesh& gpu = meshes_.get(mesh);
    if (gpu.indexCount == 0) return;
    glBindVertexArray(gpu.vao);
    // Keeps normals at right angles to a surface under uneven scale; the model matrix itself would
    // tilt them. A model scaled to zero along an axis has no inverse.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    // The smallest upward share of a normal in the world, for what a terrain patch needs: the
    // mesh's own when the object stands upright, else anything (a tilted patch may be steep anywhere).
    const bool upright = std::abs(item.model[0][1]) < 1e-4f && std::abs(item.model[2][1]) < 1e-4f && item.model[1][1] > 0;
    // With -1, below any real limit, useMaterial() assumes that a steep face may be anywhere and
    // keeps the steep layer.
    const float lowestUp = upright ? gpu.lowestUp : -1.0f;
    // Draws a range of indices in one material. The range is cut to whole triangles inside the
    // mesh: first 31 and count 10 of 36 indices become first 30 and count 6, so a wrong sub-mesh
    // cannot read past the index buffer.
    auto run = [&](std::uint32_t first, std::uint32_t count, const Material* m) {
        first = std::min(first, std::uint32_t(gpu.indexCount)) / 3 * 3;
        count = std::min(count, std::uint32_t(gpu.indexCount) - first) / 3 * 3;
        if (count == 0) return;
        Shader* shader = useMaterial(m, item, gpu.ownUvs, lowestUp);
        if (!shader) return;
        shader->set("uModel", item.model);
        shader->set("uNormalMatrix", normalMatrix);
        shader->set("uTint", item.colour);
        // With an index buffer bound in the vertex array, the last argument is an offset in bytes,
        // not a pointer to memory.
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(std::uintptr_t(first) * sizeof(std::uint32_t)));
    };
    // With materials off the sub-meshes would look alike, so a single draw does for the whole
    // mesh.
    if (mesh->subMeshes.empty() || !materialsOn_) {
        run(0, std::uint32_t(gpu.indexCount), item.material);
        return;
    }
    // The runs in their materials; what lies between them in the renderer's.
    std::uint32_t at = 0;
    // Walks the sub-meshes in the order stored and fills the gaps. With 36 indices and one
    // sub-mesh from 6 of length 12, three runs follow: 0 to 6, 6 to 18 and 18 to 36. The order has
    // to rise by first, or the part before an earlier range is drawn again.
    for (const SubMesh& s : mesh->subMeshes) {
        if (s.first > at) run(at, s.first - at, item.material);
        // An unnamed sub-mesh takes the renderer's material. One with an unknown name gets null
        // and is drawn in plain colour, not in the renderer's material.
        const Material* m = s.material.empty() ? item.material : materialNamed(s.material, item.object);
        run(s.first, s.count, m);
        at = std::max(at, s.first + s.count);
    }
    if (at < std::uint32_t(gpu.indexCount)) run(at, std::uint32_t(gpu.indexCount) - at, item.material);
}

// Hides an item past its layer's distance, measured to its centre. A limit of 0 or less means no
// limit, and the layer is clamped so that it stays inside the 32 entries.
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

// Centres a square ahead of the eye at the eye's own height.
Vec3 SceneRenderer::cascadeFocus(const View& view, int c) const {
    // Flattened: looking up or down moves the squares along the ground, not into the sky.
    Vec3 ahead(view.forward.x, 0, view.forward.z);
    // Looking straight up or down leaves no direction on the ground, and normalising it would
    // divide by zero, so a fixed one is used.
    ahead = glm::dot(ahead, ahead) > 1e-6f ? glm::normalize(ahead) : Vec3(0, 0, 1);
    // Less than the radius, so the squares reach behind the eye as well: the near one from 4 m
    // behind to 22 m ahead, the far one from 10 behind to 110 ahead, the single one from 10 behind
    // to 60 ahead.
    const float distance = cascades_ < 2 ? 25.0f : (c == 0 ? 9.0f : 50.0f);
    return view.eye + ahead * distance;
}

// Works out what a cascade would show without drawing it, so that drawFrame() can compare it with
// what the map was last drawn from. Needs shadowMap_ to exist.
SceneRenderer::ShadowSource SceneRenderer::shadowSourceFor(const View& view, const Vec3& sunDir, int cascade) const {
    ShadowSource src;
    const float radius = cascadeRadius(cascade);
    const Vec3 focus = cascadeFocus(view, cascade);
    src.lightViewProjection = shadowMap_->viewProjectionFor(sunDir, focus, radius);
    src.eye = view.eye;
    src.layerCullDistances = view.layerCullDistances;
    const float ceiling = std::min(view.eye.y, focus.y) + kShadowCasterCeiling;
    for (const Item& item : prepared_.items) {
        if (!item.castShadows || item.transparent || culledByLayer(item, view.eye, view.layerCullDistances)) continue;
        // Items with unknown bounds carry a radius of a million, so their base says little and
        // they are kept.
        if (item.base > ceiling && item.radius < 1e5f) continue;
        // Only what falls inside the square the map covers (seen from the sun) can cast into it.
        const Vec4 p = src.lightViewProjection * Vec4(item.centre, 1);
        // In these units the square runs from -1 to 1, so a radius of 5 m in a cascade of 13 m
        // adds 0.38: a centre at 1.3 may still cast in, one at 1.5 may not. The test does not
        // divide by w and so relies on a parallel projection.
        const float reach = 1 + item.radius / radius;
        if (std::abs(p.x) > reach || std::abs(p.y) > reach) continue;
        // Copied, because the source is stored in shadowDrawnFrom_ beyond this frame, while
        // prepared_ is filled anew.
        src.casters.push_back(item);
    }
    return src;
}

// Draws one cascade and leaves the map's framebuffer bound and face culling off. drawFrame()
// restores its target and viewport afterwards, and turns culling on before the meshes.
void SceneRenderer::drawShadows(const ShadowSource& source, int cascade) {
    shadowMap_->begin(cascade);
    depth_.use();
    depth_.set("uLightViewProjection", source.lightViewProjection);
    // Slope-scaled: a surface steep to the sun moves back more.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the sun, so a lit surface does not shade itself through
    // rounding. The shader's own bias and normal offset come on top of this.
    glPolygonOffset(2.0f, 2.0f);
    glDisable(GL_CULL_FACE);  // thin and open shapes (planes, gates) cast shadows too
    for (const Item& item : source.casters) drawDepth(item);
    stats_.shadowCasters += int(source.casters.size());
    stats_.shadowMapDrawn = true;
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Makes sure there is an off-screen picture of this size and reuses the present one if it fits. On
// failure nothing is left behind and draw() goes straight to the screen. After a rebuild the
// default framebuffer is bound.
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
    // Sizes are recorded after this test, so an unusable framebuffer is not taken for a fitting
    // one later.
    if (!complete) {
        releaseKept();
        return false;
    }
    keptWidth_ = width;
    keptHeight_ = height;
    return true;
}

// May be called with nothing made. Besides the names it clears the size and keptValid_, so draw()
// cannot copy from a picture that no longer exists.
void SceneRenderer::releaseKept() {
    if (keptFbo_) glDeleteFramebuffers(1, &keptFbo_);
    if (keptColour_) glDeleteRenderbuffers(1, &keptColour_);
    if (keptDepth_) glDeleteRenderbuffers(1, &keptDepth_);
    keptFbo_ = keptColour_ = keptDepth_ = 0;
    keptWidth_ = keptHeight_ = 0;
    keptValid_ = false;
}

// Like keepPicture(), with the sample count as part of the match. False makes draw() go on without
// anti-aliasing.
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

// Zeroes names and sizes together, so the next multisampled() call builds from the start.
void SceneRenderer::releaseMultisampled() {
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    if (msColour_) glDeleteRenderbuffers(1, &msColour_);
    if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
    msFbo_ = msColour_ = msDepth_ = 0;
    msWidth_ = msHeight_ = msSamples_ = 0;
}

// Puts prepared_ on the screen by the cheapest way that gives the right picture: a plain clear, a
// copy of the kept picture, or a full draw.
void SceneRenderer::draw() {
    stats_ = Stats{};
    effects_.beginFrame();
    // Looking for meshes that are gone costs a walk through the cache, so it happens once in 120
    // draws.
    if (++frames_ % 120 == 0) meshes_.collect();
    const int width = prepared_.width, height = prepared_.height;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    stats_.cameras = int(prepared_.views.size());
    // Recorded before any of the ways out below, so showsPrepared() holds for the cleared and the
    // copied screen too. A full draw corrects shownExact_ afterwards.
    shown_ = prepared_;
    shownValid_ = true;
    shownExact_ = true;
    // The order of the tests puts off compiling until a frame has a camera.
    if (prepared_.views.empty() || !ensureShaders()) {
        glClearColor(0.08f, 0.09f, 0.11f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // Source and destination have the same size, so pixels go across one to one. The default
    // framebuffer is bound again at the end for whoever draws next.
    auto copyKept = [&] {
        const DriverAllocations driver;  // a copy between framebuffers
        glBindFramebuffer(GL_READ_FRAMEBUFFER, keptFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    };
    // Nothing in the frame has changed since the picture was kept, so no object is touched at all.
    if (keptValid_ && prepared_.sameAs(kept_)) {
        copyKept();
        stats_.fromKeptPicture = true;
        stats_.samples = prepared_.samples;
        return;
    }
    // A scene that stood still since the frame before is likely to stay so (a menu, a paused run):
    // draw it where it is kept. A moving one goes straight to the screen.
    const bool keep = still_ && keepPicture(width, height);
    // The old picture does not match this frame and may be drawn over now, so it must not count
    // again until a new one is complete.
    keptValid_ = false;
    const GLuint target = keep ? keptFbo_ : 0;
    // Anti-aliased: drawn into the multisampled picture, then resolved where it goes.
    const bool ms = prepared_.samples >= 2 && multisampled(width, height, prepared_.samples);
    // If the multisampled picture could not be made, the statistics show 0 and not the number
    // asked for.
    stats_.samples = ms ? prepared_.samples : 0;
    shownExact_ = drawFrame(ms ? msFbo_ : target);
    if (ms) {
        const DriverAllocations driver;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        // A blit from a multisampled framebuffer averages the samples. GL requires equal sizes on
        // both sides for this, which multisampled() sees to.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (keep) {
        copyKept();
        kept_ = prepared_;
        // A picture with outdated shadows is shown but not kept, as copying it on later frames
        // would freeze the fault on a still screen.
        keptValid_ = shownExact_;
    }
}

// Draws all views into the given framebuffer and sets the GL state it needs itself. False means
// that a shadow map from an earlier frame was used, so the picture should not be reused.
bool SceneRenderer::drawFrame(GLuint target) {
    const Frame& f = prepared_;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, f.width, f.height);
    glEnable(GL_DEPTH_TEST);
    // Less or equal, not less: the sky is drawn at depth 1, the value the buffer is cleared to,
    // and would fail a strict test.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // meshes are wound clockwise seen from outside

    // The shadow maps the preset asks for (made again when it changes).
    const QualityLevel& quality = qualityLevel(f.quality);
    const int cascadesAsked = std::clamp(quality.shadowCascades, 0, 2);
    if (!shadowMap_ || shadowMap_->squares() != cascadesAsked || shadowMap_->resolution() != quality.shadowMapSize) {
        // The old map goes before the new one is made, and its contents no longer count. cascades_
        // stays 0 unless the new map is usable, and then the scene is drawn without shadows.
        shadowMap_.reset();
        shadowMapValid_ = {};
        cascades_ = 0;
        if (cascadesAsked > 0) {
            auto map = std::make_unique<ShadowMap>(quality.shadowMapSize, cascadesAsked);
            if (map->ok()) {
                shadowMap_ = std::move(map);
                cascades_ = cascadesAsked;
            }
        }
    }

    const Vec3 sunDir = f.sun.direction;
    const SkyLook& sky = f.sky;
    // A window of height 0 would divide by zero.
    const float aspect = f.height > 0 ? float(f.width) / float(f.height) : 1.0f;
    int shadowCascades = -1;  // not drawn yet this frame
    bool exact = true;
    for (std::size_t ci = 0; ci < f.views.size(); ++ci) {
        const View& cam = f.views[ci];
        const Vec3 eye = cam.eye;
        // A perspective projection needs a near plane above 0 and a far plane beyond it, so bad
        // camera values are pulled into range.
        const float nearClip = std::max(cam.nearClip, 0.001f);
        const float farClip = std::max(cam.farClip, nearClip + 0.01f);
        const Mat4 viewProj = viewProjection(eye, cam.forward, cam.up, cam.fieldOfView, nearClip, farClip, aspect);

        // Runs for the first view alone. Later views use the same maps, whose squares lie ahead of
        // the first camera.
        if (shadowCascades < 0) {
            shadowCascades = shadowsOn_ ? cascades_ : 0;
            // The software renderer pays dearly for each render-to-texture round trip: a map is drawn
            // again only when its casters or its square moved, and while they move at most every other
            // frame, which a moving shadow does not show at game frame rates. A scene that has come to
            // rest gets its maps at once, so the picture it keeps is exact.
            for (int c = 0; c < shadowCascades; ++c) {
                const std::size_t i = std::size_t(c);
                ShadowSource source = shadowSourceFor(cam, sunDir, c);
                // A map that already shows this source costs nothing more, which is the usual case
                // in a still scene.
                if (shadowMapValid_[i] && source.sameAs(shadowDrawnFrom_[i])) continue;
                if (!shadowMapValid_[i] || still_ || frames_ % kShadowRedrawInterval == 0) {
                    drawShadows(source, c);
                    // Stored after the draw, which still needs the source. From here on it
                    // describes what the map holds, and the view's light matrices are read from
                    // it.
                    shadowDrawnFrom_[i] = std::move(source);
                    shadowMapValid_[i] = true;
                } else {
                    exact = false;  // this picture shows the shadows of the frame before
                }
            }
            // Drawing a cascade binds another framebuffer and viewport, so both are set back
            // whether or not a map was drawn.
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, f.width, f.height);
        }

        if (ci == 0) {
            // The horizon is linear and the clear colour is written as it is, so it is converted
            // to sRGB in the way the shaders do it.
            const Vec3 clear = glm::pow(sky.horizon, Vec3(1 / 2.2f));
            glClearColor(clear.x, clear.y, clear.z, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            // Later cameras draw over the picture of the first. Fresh depth keeps their objects
            // from being hidden by it.
            glClear(GL_DEPTH_BUFFER_BIT);
        }

        const Vec3 sunColour = linear(Vec3(f.sun.colour)) * f.sun.intensity;
        // This view's uniforms, given to each surface program as it is first used in the view.
        ViewUniforms& v = view_;
        v = ViewUniforms{};
        // The new serial makes each program take the uniforms again. litInUse_ is cleared because
        // the shadow pass, and the effects of the view before, may have bound other programs.
        ++viewSerial_;
        litInUse_ = nullptr;
        v.viewProjection = viewProj;
        for (int c = 0; c < shadowCascades; ++c) {
            const std::size_t i = std::size_t(c);
            // Taken from what the map was drawn with, not from this frame's source: with a map one
            // frame old, the current matrix would look up the wrong places.
            v.lightViewProjection[i] = shadowDrawnFrom_[i].lightViewProjection;
            const float size = float(shadowMap_->resolution());
            // The square is two radii wide: 13 m and 1024 texels give about 0.025 m per texel, a
            // shift of 0.03 m along the normal and a bias of about 0.00012. Finer maps thus get
            // smaller margins by themselves.
            const float metresPerTexel = 2 * cascadeRadius(c) / size;
            v.shadowTexel[i] = 1 / size;
            v.shadowOffset[i] = metresPerTexel * 1.2f;
            // Half a texel's depth, in the map's depth units (it spans 8 radii).
            v.shadowBias[i] = metresPerTexel * 0.5f / (8 * cascadeRadius(c));
        }
        if (shadowCascades > 0) {
            glActiveTexture(GLenum(GL_TEXTURE0 + kShadow));
            glBindTexture(GL_TEXTURE_2D, shadowMap_->texture());
        }
        v.sunDirection = sunDir;
        v.sunColour = sunColour;
        v.ambient = f.sun.ambient * 2.2f;
        v.zenith = sky.zenith;
        v.horizon = sky.horizon;
        v.ground = sky.ground;
        v.eye = eye;
        v.fogDensity = sky.fogDensity;
        // Meshes fade into the horizon before the far plane cuts them: with a far clip of 1000 m
        // from 700 m on, and wholly by 980.
        v.farFade = Vec2(farClip * 0.7f, farClip * 0.98f);
        for (std::size_t i = 0; i < f.lamps.size(); ++i) {
            v.lampPositions[i] = Vec4(f.lamps[i].position, f.lamps[i].range);
            v.lampColours[i] = f.lamps[i].colour;
        }
        // The bits that depend on the view and not on the surface. useLit() adds them to each
        // request, so the cascade and lamp loops in the shader have a fixed length.
        viewFeatures_ = (unsigned(shadowCascades) << kCascadeShift) | (unsigned(f.lamps.size()) << kLampShift) |
                        (shadowCascades > 0 && quality.softShadows ? unsigned(kSoftShadows) : 0u);

        const Frustum frustum(viewProj);
        // Pointers into f.items, which stays unchanged while drawing; sorting them avoids moving
        // whole items.
        std::vector<const Item*> visible, transparent;
        for (const Item& item : f.items) {
            if (culledByLayer(item, eye, cam.layerCullDistances) || !frustum.sees(item.centre, item.radius)) {
                ++stats_.culled;
                continue;
            }
            (item.transparent ? transparent : visible).push_back(&item);
        }
        // Near to far: what a nearer surface hides fails the depth test before it is shaded.
        std::sort(visible.begin(), visible.end(), [&](const Item* a, const Item* b) {
            return glm::distance(eye, a->centre) < glm::distance(eye, b->centre);
        });
        // Has to be set here, as the shadow pass and the end of the frame before leave culling
        // off.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        for (const Item* item : visible) drawLit(*item);

        // Later views have no sky of their own; one would cover the picture of the first view
        // wherever they draw nothing.
        if (ci == 0) {
            // The sky behind what was drawn: only the pixels still at the far plane are shaded.
            glDisable(GL_CULL_FACE);
            glDepthMask(GL_FALSE);
            sky_.use();
            // Turns screen corners back into points on the far plane, from which the vertex shader
            // takes the rays.
            sky_.set("uInverseViewProjection", glm::inverse(viewProj));
            sky_.set("uCameraPosition", eye);
            sky_.set("uZenith", sky.zenith);
            sky_.set("uHorizon", sky.horizon);
            sky_.set("uGround", glm::mix(sky.horizon, sky.ground, 0.5f));
            sky_.set("uSunDirection", sunDir);
            // Capped so that a very strong sun does not wash the whole sky out through its wide
            // glow.
            sky_.set("uSunColour", glm::min(sunColour, Vec3(1.5f)));
            sky_.set("uCloudColour", sky.cloudColour);
            sky_.set("uClouds", sky.own ? sky.clouds : 0.0f);
            sky_.set("uCloudOffset", sky.cloudOffset);
            sky_.set("uSunSize", sky.sunSize);
            sky_.set("uNight", sky.night ? 1 : 0);
            // The three corners come from the vertex number, but a core context still refuses to
            // draw without a vertex array, so an empty one is bound.
            glBindVertexArray(emptyVao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            // sky_ is in use now, so the see-through meshes must bind their program again.
            litInUse_ = nullptr;
        }

        // See-through objects last, far to near, without writing depth.
        std::sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
            return glm::distance(eye, a->centre) > glm::distance(eye, b->centre);
        });
        // Each layer is mixed over what is behind it by its alpha, which is why the far ones have
        // to come first.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Item* item : transparent) drawLit(*item);
        // Depth writing has to be back on before the next view: glClear leaves the depth alone
        // while the mask is off.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        stats_.drawn += int(visible.size() + transparent.size());
        // Particles and ground marks, over what was drawn (EffectsRenderer.h).
        const Vec3 right = glm::normalize(glm::cross(cam.up, cam.forward));
        // Effects are shaded as they are written (sRGB): the horizon's colour so, and a fog range close
        // to the surfaces' thickening air.
        const float thick = sky.fogDensity > 0 ? 3.0f / sky.fogDensity : farClip;
        // Takes the sun and ambient light in sRGB, unlike the meshes. The fog range follows the
        // density: at 0.0015 the air counts as thick from 2000 m, so with a far clip of 1000 the
        // fade runs from 100 to 950 m.
        effects_.draw(f.effects,
                      {viewProj, eye, right, cam.up, Vec3(f.sun.colour) * f.sun.intensity * 0.6f + Vec3(f.sun.ambient * 1.15f),
                       glm::pow(sky.horizon, Vec3(1 / 2.2f)), Vec2(std::min(farClip * 0.3f, thick * 0.05f), std::min(farClip * 0.95f, thick))},
                      log_);
    }
    // Leaves no vertex array bound, culling off and unit 0 active, so that code drawing after the
    // scene does not inherit the last mesh's state.
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    return exact;
}

}  // namespace sd::gl
