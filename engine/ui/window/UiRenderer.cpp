#include "engine/ui/window/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/window/DriverAllocations.h"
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
    quad({v(min.x, min.y), v(max.x, min.y), v(max.x, max.y), v(min.x, max.y)}, false);
}

void UiRenderer::quad(const std::array<Vertex, 4>& corners, bool text) {
    if (runs_.empty() || runs_.back().text != text) runs_.push_back({vertices_.size(), 0, text});
    const auto& [a, b, c, d] = corners;
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
    runs_.back().count += 6;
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
        if (&o != clearedBy_) rect(min, max, img->colour, 0);  // the panel that hides the screen is a clear
    }
    if (Text* t = o.text()) {
        // Never below 12 screen pixels, however small the window: the text stays readable. The
        // object's own scale applies after that floor, so a shrunken button's text shrinks with it.
        const float size = std::max(t->fontSize * scale, 12.0f) * objectScale;
        text(t->text, size, t->fontSize >= 24 ? FontFace::Bold : FontFace::Regular, t->colour, t->align, min, max);
    }
}

namespace {

// An opaque plain panel over the whole canvas hides everything drawn before it.
bool hidesTheScreen(const UiElement& e, const Vec2& canvas) {
    const SceneObject& o = *e.object;
    if (!o.image() || o.button() || o.toggle() || o.image()->colour.a < 1.0f) return false;
    return e.box.min.x <= 0 && e.box.min.y <= 0 && e.box.max.x >= canvas.x && e.box.max.y >= canvas.y;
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
    const float scale = uiScale(width, height);
    const Vec2 canvas = uiCanvasSize(width, height);
    const auto elements = layoutUi(engine, canvas);
    std::size_t first = 0;
    covers_ = false;
    clearedBy_ = nullptr;
    for (std::size_t i = elements.size(); i-- > 0;)
        if (hidesTheScreen(elements[i], canvas)) {
            // Everything before it is hidden; it is drawn as a clear of the screen to its colour,
            // which needs no shading of each pixel.
            first = i;
            covers_ = true;
            clearedBy_ = elements[i].object;
            clearColour_ = clearedBy_->image()->colour;
            break;
        }
    for (std::size_t i = first; i < elements.size(); ++i) {
        const UiElement& e = elements[i];
        drawObject(*e.object, e.box.min * scale, e.box.max * scale, scale, std::min(std::fabs(e.scale.x), std::fabs(e.scale.y)));
    }
    elements_ = int(elements.size() - first);
    clearedBy_ = nullptr;  // valid during prepare() only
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
