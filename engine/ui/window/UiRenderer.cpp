#include "engine/ui/window/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/window/DriverAllocations.h"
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

// Shapes and text are drawn by two programs, so that a panel's pixels (most of the screen) need no
// texture look-up and a glyph's need no corner test; the batch is drawn in runs of one kind, in order.
const char* kShapeFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
in vec2 vLocal;
in vec3 vShape;
out vec4 fragColour;
void main() {
    float coverage = 1.0;
    if (vShape.z > 0.0) {
        // Rounded rectangle: signed distance to the corner arcs, one pixel of anti-aliasing.
        vec2 q = abs(vLocal) - vShape.xy + vec2(vShape.z);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        coverage = clamp(0.5 - d, 0.0, 1.0);
    }
    fragColour = vec4(vColour.rgb, vColour.a * coverage);
}
)";

const char* kTextFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uAtlas;
out vec4 fragColour;
void main() {
    fragColour = vec4(vColour.rgb, vColour.a * texture(uAtlas, vUv).r);
}
)";

}  // namespace

UiRenderer::~UiRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::init(const std::filesystem::path& fontDir, Log& log, std::string& error) {
    log_ = &log;
    shapes_.fragment = kShapeFragment;
    text_.fragment = kTextFragment;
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
    const Vec2 uv = font_.whiteUv();
    const Vec2 half = (max - min) * 0.5f;
    radius = std::min({radius, half.x, half.y});
    auto v = [&](float x, float y) {
        return Vertex{x, y, uv.x, uv.y, c.r, c.g, c.b, c.a, x - (min.x + half.x), y - (min.y + half.y), half.x, half.y, radius};
    };
    quad({v(min.x, min.y), v(max.x, min.y), v(max.x, max.y), v(min.x, max.y)}, false);
}

void UiRenderer::quad(const std::array<Vertex, 4>& corners, bool text) {
    if (runs_.empty() || runs_.back().text != text) runs_.push_back({vertices_.size(), 0, text});
    const auto& [a, b, c, d] = corners;
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
    runs_.back().count += 6;
}

// A triangle filling the rectangle, its tip towards `angle` (degrees clockwise from up).
void UiRenderer::triangle(Vec2 min, Vec2 max, const Colour& c, float angle) {
    if (c.a <= 0.0f) return;
    const Vec2 uv = font_.whiteUv();
    const Vec2 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
    const float a = glm::radians(angle), cs = std::cos(a), sn = std::sin(a);
    auto v = [&](float x, float y) {  // a point of the upright triangle, turned about the centre
        const Vec2 p = centre + Vec2(x * cs + y * sn, -x * sn + y * cs);
        return Vertex{p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a, 0, 0, 0, 0, 0};
    };
    if (runs_.empty() || runs_.back().text) runs_.push_back({vertices_.size(), 0, false});
    vertices_.insert(vertices_.end(), {v(0, half.y), v(half.x, -half.y), v(-half.x, -half.y)});
    runs_.back().count += 3;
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
            quad({v(g.min.x, g.min.y, g.uvMin.x, g.uvMin.y), v(g.max.x, g.min.y, g.uvMax.x, g.uvMin.y),
                  v(g.max.x, g.max.y, g.uvMax.x, g.uvMax.y), v(g.min.x, g.max.y, g.uvMin.x, g.uvMax.y)},
                 true);
        }
        baseline -= lh;
    }
}

namespace {

// An opaque plain panel's box over the whole screen hides everything drawn before it.
bool hidesTheScreen(const UiDrawItem& item, int width, int height) {
    const SceneObject* o = item.object;
    if (item.kind != UiDrawItem::Kind::Box || !o || !o->image() || o->button() || o->toggle()) return false;
    return item.colour.a >= 1.0f && item.radius <= 0 && item.covers(Vec2(0), Vec2(float(width), float(height)));
}

}  // namespace

// Compiles the program if no frame has needed it yet; false (logged once) when it cannot be.
bool UiRenderer::build(Program& p) {
    if (!p.built && !p.failed) {
        std::string error;
        p.built = p.shader.build(kVertex, p.fragment, error);
        p.failed = !p.built;
        if (p.failed && log_) log_->error("interface shader: " + error);
    }
    return p.built;
}

bool UiRenderer::compileShaders() { return build(shapes_) && build(text_); }

// The program, compiled the first time a frame needs it (a splash of text alone never compiles
// the shapes'), with this frame's projection; null when it cannot be compiled.
Shader* UiRenderer::ready(Program& p) {
    if (!build(p)) return nullptr;
    if (!p.projectionSet) {
        p.shader.use();
        p.shader.set("uProjection", projection_);
        if (&p == &text_) p.shader.set("uAtlas", 0);
        p.projectionSet = true;
    }
    return &p.shader;
}

void UiRenderer::prepare(Engine& engine, int width, int height) {
    vertices_.clear();
    runs_.clear();
    width_ = width;
    height_ = height;
    const std::vector<UiDrawItem> items = uiDrawList(engine, width, height);
    std::size_t first = 0;
    covers_ = false;
    for (std::size_t i = items.size(); i-- > 0;)
        if (hidesTheScreen(items[i], width, height)) {
            // Everything before it is hidden; it is drawn as a clear of the screen to its colour,
            // which needs no shading of each pixel.
            first = i + 1;
            covers_ = true;
            clearColour_ = items[i].colour;
            break;
        }
    for (std::size_t i = first; i < items.size(); ++i) {
        const UiDrawItem& item = items[i];
        switch (item.kind) {
            case UiDrawItem::Kind::Box: rect(item.min, item.max, item.colour, item.radius); break;
            case UiDrawItem::Kind::Triangle: triangle(item.min, item.max, item.colour, item.angle); break;
            case UiDrawItem::Kind::Text:
                text(item.text, item.pixelSize, item.bold ? FontFace::Bold : FontFace::Regular, item.colour, item.align,
                     item.min, item.max);
                break;
        }
    }
    elements_ = int(items.size() - first);
}

// Two triangles' corners that draw the same pixels: positions within 1/64 of a pixel, texture
// places within a quarter of an atlas texel, colours within 1/1024. Animations that ease towards
// their end (a button growing to its size) approach it by ever smaller steps for ever; those steps
// are not changes. Each frame is held against the picture last drawn, so a slow drift that adds up
// to a visible one is drawn.
bool UiRenderer::Vertex::drawsAs(const Vertex& o) const {
    auto near = [](float a, float b, float within) { return std::fabs(a - b) <= within; };
    constexpr float kPixel = 1.0f / 64, kTexel = 0.25f / 2048, kColour = 1.0f / 1024;
    return near(x, o.x, kPixel) && near(y, o.y, kPixel) && near(u, o.u, kTexel) && near(v, o.v, kTexel) &&
           near(r, o.r, kColour) && near(g, o.g, kColour) && near(b, o.b, kColour) && near(a, o.a, kColour) &&
           near(localX, o.localX, kPixel) && near(localY, o.localY, kPixel) && near(halfW, o.halfW, kPixel) &&
           near(halfH, o.halfH, kPixel) && near(radius, o.radius, kPixel);
}

bool UiRenderer::showsPrepared() const {
    auto same = [](const Colour& a, const Colour& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    return width_ == drawnWidth_ && height_ == drawnHeight_ && covers_ == drawnCovers_ &&
           (!covers_ || same(clearColour_, drawnClearColour_)) &&
           std::equal(vertices_.begin(), vertices_.end(), drawnVertices_.begin(), drawnVertices_.end(),
                      [](const Vertex& a, const Vertex& b) { return a.drawsAs(b); });
}

void UiRenderer::draw() {
    drawnVertices_ = vertices_;
    drawnWidth_ = width_;
    drawnHeight_ = height_;
    drawnCovers_ = covers_;
    drawnClearColour_ = clearColour_;
    const int width = width_, height = height_;
    if (covers_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClearColor(clearColour_.r, clearColour_.g, clearColour_.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (vertices_.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    projection_ = glm::ortho(0.0f, float(width), 0.0f, float(height));
    for (Program* p : {&shapes_, &text_}) p->projectionSet = false;
    glActiveTexture(GL_TEXTURE0);
    {
        const DriverAllocations driver;  // an upload
        font_.upload();                  // glyphs baked for this frame's texts
    }
    glBindTexture(GL_TEXTURE_2D, font_.texture());
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    for (const Run& run : runs_) {
        Shader* program = ready(run.text ? text_ : shapes_);
        if (!program) continue;
        program->use();
        glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace sd::gl
