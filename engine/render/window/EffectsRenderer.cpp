/*
 * Draws soft sprites and fading ground quads into a camera's picture with OpenGL 3.3 shaders. A
 * caller first gathers a picture of what there is to draw, whose versions tell whether anything
 * changed, then passes it to draw() with the camera's view. The first draw with something to show
 * builds both shader programs and the vertex layouts; a failed build is remembered and turns all
 * later draws into no-ops. Marks go down before particles, since neither writes depth and the
 * later one covers the earlier. Counts add up over the draws until beginFrame() clears them.
 */
#include "engine/render/window/EffectsRenderer.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/Engine.h"
#include "engine/render/GroundMarks.h"
#include "engine/render/Particles.h"

namespace sd::gl {
namespace {

// One quad per particle, its corners made here from the instance: facing the camera, or for a
// streak lying along its travel and turned to face the camera about it.
const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec4 iCentre;  // xyz, size across
layout(location = 1) in vec4 iAxis;    // streak (world), angle
layout(location = 2) in vec2 iShape;   // flip, shape
layout(location = 3) in vec4 iColour;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uFogRange;
out vec2 vUv;
out vec4 vColour;
out float vFog;
out float vFlip;
flat out int vShape;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, float(gl_VertexID >> 1) * 2.0 - 1.0);
    float halfSize = iCentre.w * 0.5;
    vec3 centre = iCentre.xyz;
    vec3 pos;
    if (dot(iAxis.xyz, iAxis.xyz) > 1e-8) {
        vec3 axis = iAxis.xyz;
        vec3 along = normalize(axis);
        vec3 side = cross(along, normalize(uEye - centre));
        float sl = length(side);
        side = sl > 1e-4 ? side / sl : uRight;
        float head = corner.y * 0.5 + 0.5;  // 0 at the tail, 1 at the particle
        pos = centre - axis * (1.0 - head) + along * halfSize * corner.y + side * halfSize * corner.x;
    } else {
        float c = cos(iAxis.w * 0.5), s = sin(iAxis.w * 0.5);
        vec2 r = vec2(corner.x * iShape.x, corner.y);
        r = vec2(c * r.x - s * r.y, s * r.x + c * r.y);
        pos = centre + (uRight * r.x + uUp * r.y) * halfSize;
    }
    float dist = distance(uEye, centre);
    vUv = corner;
    // Sprites right at the lens would fill the screen: they fade out as they come that close.
    vColour = vec4(iColour.rgb, iColour.a * smoothstep(0.4, 1.6, dist));
    vFog = smoothstep(uFogRange.x, uFogRange.y, dist);
    vFlip = iShape.x;
    vShape = int(iShape.y + 0.5);
    gl_Position = uViewProjection * vec4(pos, 1.0);
}
)";

// The shape picks an opacity over the quad, whose corners are at -1 and 1. A puff halfway out has
// d2 = 0.25, so a = 0.75 * 0.75 = 0.5625, and it reaches 0 at distance 1, which hides the square
// corners. Alpha sprites take the scene's light and fade into the fog colour. Additive ones ignore
// the light and fade to black instead, because adding the fog colour would brighten the fog behind
// them. They are also multiplied by alpha here, as their blend function doesn't do it.
const char* kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
in float vFog;
in float vFlip;
flat in int vShape;
uniform int uAdditive;
uniform vec3 uLight;
uniform vec3 uFogColour;
out vec4 fragColour;
void main() {
    vec3 rgb = vColour.rgb;
    float d2 = dot(vUv, vUv);
    float a;
    if (vShape == 0) {          // a soft puff
        a = clamp(1.0 - d2, 0.0, 1.0);
        a *= a;
    } else if (vShape == 1) {   // a card, darker as it turns edge-on
        vec2 q = abs(vUv);
        a = (1.0 - smoothstep(0.82, 1.0, q.x)) * (1.0 - smoothstep(0.5, 0.62, q.y));
        rgb *= 0.55 + 0.45 * abs(vFlip);
    } else if (vShape == 2) {   // a streak, hottest at its head
        float across = exp(-vUv.x * vUv.x * 4.0);
        a = across * clamp(vUv.y * 0.5 + 0.5, 0.0, 1.0) * clamp((1.0 - vUv.y) * 4.0, 0.0, 1.0);
        rgb = mix(rgb, vec3(1.0), across * across * (uAdditive == 1 ? 0.5 : 0.15));
    } else {                    // a four-pointed twinkle
        vec2 q = abs(vUv);
        float rays = max(exp(-q.x * 16.0) * (1.0 - q.y), exp(-q.y * 16.0) * (1.0 - q.x));
        a = clamp(rays + exp(-d2 * 12.0), 0.0, 1.0);
        rgb = mix(rgb, vec3(1.0), exp(-d2 * 30.0));
    }
    a *= vColour.a;
    if (a < 0.004) discard;
    if (uAdditive == 1) {
        fragColour = vec4(rgb * a * (1.0 - vFog), 1.0);
    } else {
        fragColour = vec4(mix(rgb * uLight, uFogColour, vFog), a);
    }
}
)";

// The fade needs only the time of birth and the clock, so vertices stay untouched while marks age.
// With 10 seconds held and 5 fading, say, an age of 12 gives (10 + 5 - 12) / 5 = 0.6; any age up
// to 10 gives 1 or more and is clamped to full strength, and from 15 on it is 0.
const char* kMarkVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aMark;  // born, strength, side (-1 left edge, 1 right edge)
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec2 uFogRange;
uniform vec3 uFade;  // now, seconds held, seconds fading
out float vAlpha;
out float vSide;
void main() {
    float age = uFade.x - aMark.x;
    float fog = smoothstep(uFogRange.x, uFogRange.y, distance(uEye, aPosition));
    vAlpha = aMark.y * clamp((uFade.y + uFade.z - age) / uFade.z, 0.0, 1.0) * (1.0 - fog);
    vSide = aMark.z;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The side runs from -1 to 1 across the mark, so opacity is full over the middle 55 percent and
// softens to nothing at both edges. Even at full strength the ground shows through, as alpha stops
// at 0.62.
const char* kMarkFragment = R"(#version 330 core
in float vAlpha;
in float vSide;
out vec4 fragColour;
void main() {
    float edge = 1.0 - smoothstep(0.55, 1.0, abs(vSide));
    float a = vAlpha * edge * 0.62;
    if (a < 0.004) discard;
    fragColour = vec4(0.035, 0.033, 0.032, a);
}
)";

// The stride of a mark vertex: the attribute pointers in ready() and the order of writes in
// drawMarks() must both change with it.
constexpr int kMarkFloats = 6;  // position, born, strength, side

}  // namespace

// Names still 0 were never generated and are skipped, so a renderer that drew nothing makes no GL
// calls here. Otherwise the context that owns the objects must still be current.
EffectsRenderer::~EffectsRenderer() {
    const GLuint buffers[] = {spriteVbo_, markVbo_, markEbo_};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    if (spriteVao_) glDeleteVertexArrays(1, &spriteVao_);
    if (markVao_) glDeleteVertexArrays(1, &markVao_);
}

// Tries once and then repeats the same answer. The flag is set before building, so a refused
// shader isn't compiled again every frame. One failure disables both effects, and if the sprite
// program fails the mark program isn't attempted.
bool EffectsRenderer::ready() {
    if (tried_) return ok_;
    tried_ = true;
    ok_ = sprites_.build(kSpriteVertex, kSpriteFragment, error_) && marks_.build(kMarkVertex, kMarkFragment, error_);
    if (!ok_) return false;

    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    const GLsizei stride = sizeof(ParticleInstance);
    // Each attribute steps once per instance rather than per vertex: a sprite's four corners share
    // one ParticleInstance and differ only in gl_VertexID.
    auto attribute = [&](GLuint slot, GLint n, GLenum type, GLboolean normalise, std::size_t offset) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, n, type, normalise, stride, reinterpret_cast<void*>(offset));
        glVertexAttribDivisor(slot, 1);
    };
    attribute(0, 4, GL_FLOAT, GL_FALSE, offsetof(ParticleInstance, position));
    attribute(1, 4, GL_FLOAT, GL_FALSE, offsetof(ParticleInstance, axis));
    attribute(2, 2, GL_FLOAT, GL_FALSE, offsetof(ParticleInstance, flip));
    // Normalised, so the four colour bytes reach the shader as 0 to 1, with 255 becoming 1.0.
    attribute(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(ParticleInstance, colour));

    glGenVertexArrays(1, &markVao_);
    glGenBuffers(1, &markVbo_);
    glGenBuffers(1, &markEbo_);
    glBindVertexArray(markVao_);
    glBindBuffer(GL_ARRAY_BUFFER, markVbo_);
    // The vertex array records this binding, so it must be bound first; drawMarks() then gets its
    // indices by binding the array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, markEbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kMarkFloats * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kMarkFloats * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

// A version stays 0 while its system is absent or has nothing to show, so changes that leave it
// empty don't make two pictures differ. The clock is copied only during a fade, otherwise passing
// time alone would make every frame look new.
EffectsRenderer::Picture EffectsRenderer::gather(Engine& engine) {
    Picture p;
    p.particles = engine.findService<ParticleSystem>();
    p.marks = engine.findService<GroundMarks>();
    if (p.particles && p.particles->liveCount() > 0) p.particleVersion = p.particles->version();
    if (p.marks && !p.marks->quads().empty()) {
        p.markVersion = p.marks->version();
        if (p.marks->fading()) p.markClock = p.marks->now();
    }
    return p;
}

void EffectsRenderer::draw(const Picture& picture, const EffectsView& view, Log* log) {
    const bool anyParticles = picture.particles && picture.particles->liveCount() > 0;
    const bool anyMarks = picture.marks && !picture.marks->quads().empty();
    if (!anyParticles && !anyMarks) return;
    if (!ready()) {
        if (!errorLogged_ && log) log->error("effects are not drawn: " + error_);
        errorLogged_ = true;
        return;
    }

    // Read before anything is changed, for restoring at the end. Culling goes off so that sprites
    // and marks show whichever way their triangles wind.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (anyMarks) drawMarks(*picture.marks, view);
    if (anyParticles) drawParticles(*picture.particles, view);
    glDepthMask(GL_TRUE);
    // The additive pass leaves GL_ONE, GL_ONE behind, so ordinary alpha blending is set again for
    // whatever draws next.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!blending) glDisable(GL_BLEND);
    if (culling) glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void EffectsRenderer::drawMarks(GroundMarks& marks, const EffectsView& view) {
    glBindVertexArray(markVao_);
    glBindBuffer(GL_ARRAY_BUFFER, markVbo_);
    if (markCapacity_ != marks.capacity()) {
        // Made once at the ring's size: the indices never change, the vertices are rewritten in place.
        markCapacity_ = marks.capacity();
        markVertices_.assign(std::size_t(markCapacity_) * 4 * kMarkFloats, 0.0f);
        std::vector<std::uint32_t> indices(std::size_t(markCapacity_) * 6);
        for (std::uint32_t q = 0; q < std::uint32_t(markCapacity_); ++q) {
            // Two triangles share the diagonal from corner 0 to corner 2: quad 1 starts at vertex
            // 4 and gets 4, 5, 6 and 4, 6, 7.
            const std::uint32_t v = q * 4, quad[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
            std::copy(std::begin(quad), std::end(quad), indices.begin() + q * 6);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(markVertices_.size() * sizeof(float)), nullptr, GL_DYNAMIC_DRAW);
        // The new store has no contents yet. A version that can't equal the current one forces the
        // upload below.
        markVersion_ = ~marks.version();
    }
    if (markVersion_ != marks.version()) {
        const auto quads = marks.quads();
        // Corners 0 and 3 lie on the left edge, 1 and 2 on the right; the fragment shader softens
        // the edges by this.
        static constexpr float kSide[4] = {-1, 1, 1, -1};
        float* out = markVertices_.data();
        for (const GroundMarks::Quad& q : quads) {
            for (int c = 0; c < 4; ++c) {
                *out++ = q.corners[c].x;
                *out++ = q.corners[c].y;
                *out++ = q.corners[c].z;
                *out++ = q.born;
                *out++ = q.strength;
                *out++ = kSide[c];
            }
        }
        markCount_ = int(quads.size());
        // Only the filled front of the staging array is sent. What lies behind it may be old, but
        // the draw stops at markCount_ quads. The array has room for capacity() quads, so quads()
        // must not return more.
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(std::size_t(out - markVertices_.data()) * sizeof(float)), markVertices_.data());
        markVersion_ = marks.version();
    }
    marks_.use();
    marks_.set("uViewProjection", view.viewProjection);
    marks_.set("uEye", view.eye);
    marks_.set("uFogRange", view.fogRange);
    marks_.set("uFade", Vec3(marks.now(), GroundMarks::kHoldSeconds, GroundMarks::kFadeSeconds));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Lifted a little and pulled towards the eye besides: marks lie on the ground without flicker.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glDrawElements(GL_TRIANGLES, markCount_ * 6, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
    stats_.marks += markCount_;
    ++stats_.drawCalls;
}

void EffectsRenderer::drawParticles(ParticleSystem& particles, const EffectsView& view) {
    const ParticleSystem::DrawLists lists = particles.prepareDraw(view.eye);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    const std::size_t total = lists.alpha.size() + lists.additive.size();
    // Sized by the system's capacity rather than this frame's count, and never shrunk. Both lists
    // together must fit into it.
    spriteCapacity_ = std::max(spriteCapacity_, std::size_t(particles.capacity()));
    // A fresh store for this frame's instances: the driver need not wait for the last draw.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteCapacity_ * sizeof(ParticleInstance)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(lists.alpha.size() * sizeof(ParticleInstance)), lists.alpha.data());
    // Additive instances follow directly after the alpha ones: with 300 alpha and 50 additive, the
    // second range starts at instance 300.
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(lists.alpha.size() * sizeof(ParticleInstance)),
                    GLsizeiptr(lists.additive.size() * sizeof(ParticleInstance)), lists.additive.data());

    sprites_.use();
    sprites_.set("uViewProjection", view.viewProjection);
    sprites_.set("uEye", view.eye);
    sprites_.set("uRight", view.right);
    sprites_.set("uUp", view.up);
    sprites_.set("uFogRange", view.fogRange);
    sprites_.set("uFogColour", view.fogColour);
    sprites_.set("uLight", view.light);
    // OpenGL 3.3 has no instanced draw with a base instance, so the attribute pointers are moved
    // to the range instead. They refer to the buffer bound at the time of the call, so spriteVbo_
    // and its vertex array must still be bound.
    auto drawRange = [&](std::size_t first, std::size_t count) {
        if (count == 0) return;
        // The instance attributes start at this range's first instance.
        const GLsizei stride = sizeof(ParticleInstance);
        const std::size_t base = first * sizeof(ParticleInstance);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(ParticleInstance, position)));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(ParticleInstance, axis)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(ParticleInstance, flip)));
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(base + offsetof(ParticleInstance, colour)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(count));
        ++stats_.drawCalls;
    };
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    sprites_.set("uAdditive", 0);
    drawRange(0, lists.alpha.size());
    // Plain addition comes out the same in any order, and drawn last, the glow lies over the smoke
    // instead of being covered by it. The blend function and uAdditive must change together, as
    // the shader's output differs between the two.
    glBlendFunc(GL_ONE, GL_ONE);
    sprites_.set("uAdditive", 1);
    drawRange(lists.alpha.size(), lists.additive.size());
    stats_.particles += int(total);
}

}  // namespace sd::gl
