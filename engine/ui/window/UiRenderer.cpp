#include "engine/ui/window/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/ui/UiLayout.h"

namespace sd::gl {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec3 aShape;   // half width, half height, corner radius
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColour;
out vec2 vLocal;
out vec3 vShape;
void main() {
    vUv = aUv;
    vColour = aColour;
    vLocal = aLocal;
    vShape = aShape;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
in vec2 vLocal;
in vec3 vShape;
uniform sampler2D uAtlas;
out vec4 fragColour;
void main() {
    float coverage = texture(uAtlas, vUv).r;
    if (vShape.z > 0.0) {
        // Rounded rectangle: signed distance to the corner arcs, one pixel of anti-aliasing.
        vec2 q = abs(vLocal) - vShape.xy + vec2(vShape.z);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        coverage *= clamp(0.5 - d, 0.0, 1.0);
    }
    fragColour = vec4(vColour.rgb, vColour.a * coverage);
}
)";

Colour shade(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Colour lighten(const Colour& c, float t) {
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
Colour greyed(const Colour& c) {
    const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {l * 0.8f + 0.1f, l * 0.8f + 0.1f, l * 0.8f + 0.1f, c.a * 0.6f};
}

const Colour kButtonColour{0.16f, 0.45f, 0.85f, 1};
const Colour kFocusRing{1.0f, 0.85f, 0.25f, 1};
const Colour kToggleBox{0.95f, 0.95f, 0.95f, 1};
const Colour kToggleCheck{0.15f, 0.65f, 0.25f, 1};

bool hasOwnText(const SceneObject& o) {
    if (o.text()) return true;
    for (int i = 0; i < o.childCount(); ++i)
        if (const SceneObject* c = o.child(i); c && c->text()) return true;
    return false;
}

}  // namespace

UiRenderer::~UiRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::init(const std::filesystem::path& fontDir, std::string& error) {
    if (!shader_.build(kVertex, kFragment, error)) return false;
    std::string fontError;
    fontOk_ = font_.load(fontDir, fontError);
    if (!fontOk_) error = fontError;  // reported, but panels and buttons still draw
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, localX)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, halfW)));
    glBindVertexArray(0);
    return fontOk_;
}

// The keyboard and gamepad focus: a light ring just outside the control, drawn under its face.
void UiRenderer::focusRing(Vec2 min, Vec2 max, float radius, float px) {
    const float width = 3 * px;
    rect(min - Vec2(width), max + Vec2(width), kFocusRing, radius + width);
}

void UiRenderer::rect(Vec2 min, Vec2 max, const Colour& c, float radius) {
    if (c.a <= 0.0f) return;
    const Vec2 uv = font_.whiteUv();
    const Vec2 half = (max - min) * 0.5f;
    radius = std::min({radius, half.x, half.y});
    auto v = [&](float x, float y) {
        return Vertex{x, y, uv.x, uv.y, c.r, c.g, c.b, c.a, x - (min.x + half.x), y - (min.y + half.y), half.x, half.y, radius};
    };
    const Vertex a = v(min.x, min.y), b = v(max.x, min.y), cc = v(max.x, max.y), d = v(min.x, max.y);
    vertices_.insert(vertices_.end(), {a, b, cc, a, cc, d});
}

void UiRenderer::text(const std::string& s, float px, FontFace face, const Colour& c, TextAlign align, Vec2 min, Vec2 max) {
    if (!fontOk_ || s.empty() || px < 1 || c.a <= 0) return;
    const auto lines = font_.wrap(face, px, s, std::max(max.x - min.x, px));
    const float lh = font_.lineHeight(face, px);
    const float total = lh * float(lines.size());
    // Centred vertically; the first baseline sits one ascent below the block's top.
    float baseline = (min.y + max.y) * 0.5f + total * 0.5f - font_.ascent(face, px) - (lh - px * 1.17f) * 0.5f;
    std::vector<GlyphQuad> quads;
    for (const std::string& line : lines) {
        const float w = font_.width(face, px, line);
        float x = align == TextAlign::Left ? min.x : align == TextAlign::Right ? max.x - w : (min.x + max.x - w) * 0.5f;
        quads.clear();
        font_.layoutLine(face, px, line, Vec2(std::round(x), std::round(baseline)), quads);
        for (const GlyphQuad& g : quads) {
            auto v = [&](float x0, float y0, float u, float vv) {
                return Vertex{x0, y0, u, vv, c.r, c.g, c.b, c.a, 0, 0, 0, 0, 0};
            };
            const Vertex a = v(g.min.x, g.min.y, g.uvMin.x, g.uvMin.y), b = v(g.max.x, g.min.y, g.uvMax.x, g.uvMin.y);
            const Vertex cc = v(g.max.x, g.max.y, g.uvMax.x, g.uvMax.y), d = v(g.min.x, g.max.y, g.uvMin.x, g.uvMax.y);
            vertices_.insert(vertices_.end(), {a, b, cc, a, cc, d});
        }
        baseline -= lh;
    }
}

void UiRenderer::drawObject(SceneObject& o, Vec2 min, Vec2 max, float scale, float objectScale) {
    const float h = max.y - min.y;
    const float px = scale * objectScale;  // screen pixels per design pixel of this object
    if (Button* b = o.button()) {
        Colour c = o.image() ? o.image()->colour : kButtonColour;
        if (!b->interactable) c = greyed(c);
        else if (b->held) c = shade(c, 0.72f);
        else if (b->hovered || b->focused) c = lighten(c, 0.18f);
        const float pressDip = b->held ? 1.5f * px : 0.0f;
        const float radius = std::min(8.0f * px, h * 0.3f);
        if (b->focused) focusRing(min, max, radius, px);
        // A soft darker rim under the face gives the button some depth.
        rect(min - Vec2(0, 2 * px - pressDip), max - Vec2(0, pressDip), shade({c.r, c.g, c.b, c.a * 0.5f}, 0.5f), radius);
        rect(min - Vec2(0, pressDip), max - Vec2(0, pressDip), c, radius);
        if (!b->label.empty() && !hasOwnText(o))
            text(b->label, std::min(20.0f * px, h * 0.5f), FontFace::Bold, {1, 1, 1, b->interactable ? 1.0f : 0.7f},
                 TextAlign::Center, min - Vec2(0, pressDip), max - Vec2(0, pressDip));
    } else if (Toggle* t = o.toggle()) {
        if (o.image()) rect(min, max, o.image()->colour, 0);
        const float side = std::min(h, 24.0f * px);
        if (t->focused) focusRing(min, max, 4 * px, px);
        const Vec2 boxMin(min.x + 2 * px, (min.y + max.y - side) * 0.5f);
        const Vec2 boxMax = boxMin + Vec2(side);
        rect(boxMin, boxMax, t->interactable ? kToggleBox : greyed(kToggleBox), 4 * px);
        if (t->isOn) rect(boxMin + Vec2(side * 0.2f), boxMax - Vec2(side * 0.2f), kToggleCheck, 2 * px);
    } else if (Image* img = o.image()) {
        rect(min, max, img->colour, 0);
    }
    if (Text* t = o.text()) {
        // Never below 12 screen pixels, however small the window: the text stays readable. The
        // object's own scale applies after that floor, so a shrunken button's text shrinks with it.
        const float size = std::max(t->fontSize * scale, 12.0f) * objectScale;
        text(t->text, size, t->fontSize >= 24 ? FontFace::Bold : FontFace::Regular, t->colour, t->align, min, max);
    }
}

void UiRenderer::render(Engine& engine, int width, int height) {
    vertices_.clear();
    const float scale = uiScale(width, height);
    const auto elements = layoutUi(engine, uiCanvasSize(width, height));
    for (const UiElement& e : elements)
        drawObject(*e.object, e.box.min * scale, e.box.max * scale, scale, std::min(std::fabs(e.scale.x), std::fabs(e.scale.y)));
    elements_ = int(elements.size());
    if (vertices_.empty()) return;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    shader_.use();
    shader_.set("uProjection", glm::ortho(0.0f, float(width), 0.0f, float(height)));
    shader_.set("uAtlas", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_.texture());
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace sd::gl
