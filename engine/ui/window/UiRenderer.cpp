#include "engine/ui/window/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/ui/UiDrawList.h"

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

void UiRenderer::rect(Vec2 min, Vec2 max, const Colour& c, float radius) {
    if (c.a <= 0.0f) return;
    const Vec2 uv = fontOk_ ? font_.whiteUv() : Vec2(0);
    const Vec2 half = (max - min) * 0.5f;
    radius = std::min({radius, half.x, half.y});
    auto v = [&](float x, float y) {
        return Vertex{x, y, uv.x, uv.y, c.r, c.g, c.b, c.a, x - (min.x + half.x), y - (min.y + half.y), half.x, half.y, radius};
    };
    const Vertex a = v(min.x, min.y), b = v(max.x, min.y), cc = v(max.x, max.y), d = v(min.x, max.y);
    vertices_.insert(vertices_.end(), {a, b, cc, a, cc, d});
}

// A triangle filling the rectangle, its tip towards `angle` (degrees clockwise from up).
void UiRenderer::triangle(Vec2 min, Vec2 max, const Colour& c, float angle) {
    const Vec2 uv = fontOk_ ? font_.whiteUv() : Vec2(0);
    const Vec2 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
    const float a = glm::radians(angle), cs = std::cos(a), sn = std::sin(a);
    auto v = [&](float x, float y) {  // a point of the upright triangle, turned about the centre
        const Vec2 p = centre + Vec2(x * cs + y * sn, -x * sn + y * cs);
        return Vertex{p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a, 0, 0, 0, 0, 0};
    };
    vertices_.insert(vertices_.end(), {v(0, half.y), v(half.x, -half.y), v(-half.x, -half.y)});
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

void UiRenderer::render(Engine& engine, int width, int height) {
    vertices_.clear();
    const std::vector<UiDrawItem> items = uiDrawList(engine, width, height);
    for (const UiDrawItem& item : items) {
        switch (item.kind) {
            case UiDrawItem::Kind::Box: rect(item.min, item.max, item.colour, item.radius); break;
            case UiDrawItem::Kind::Triangle: triangle(item.min, item.max, item.colour, item.angle); break;
            case UiDrawItem::Kind::Text:
                text(item.text, item.pixelSize, item.bold ? FontFace::Bold : FontFace::Regular, item.colour, item.align,
                     item.min, item.max);
                break;
        }
    }
    elements_ = int(items.size());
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
