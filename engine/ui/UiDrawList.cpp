/*
 * Turns the laid-out interface into a flat list of boxes, triangles and texts, and holds the
 * colour arithmetic for measuring contrast. uiDrawList converts each element's rectangle from
 * design to screen pixels and passes the elements, in layout order, to one Builder that appends to
 * a shared output list. List order is paint order, so within an object whatever lies underneath
 * has to be added first. The Builder remembers the object it is drawing, and add stamps that
 * object on each new item.
 */
#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/UiLayout.h"

namespace sd {
namespace {

Colour shade(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Colour lighten(const Colour& c, float t) {
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
// Takes the weighted brightness of the colour and squeezes it into 0.1 to 0.9, so white becomes
// 0.9 grey and black 0.1, both at 60% of their alpha.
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

class Builder {
public:
    explicit Builder(std::vector<UiDrawItem>& out) : out_(out) {}

    void object(SceneObject& o, Vec2 min, Vec2 max, float scale, float objectScale);

private:
    void box(Vec2 min, Vec2 max, const Colour& c, float radius) {
        // Written as a negated "greater than" so that a NaN side is rejected along with empty and
        // inverted rectangles.
        if (c.a <= 0.0f || !(max.x > min.x && max.y > min.y)) return;
        const Vec2 half = (max - min) * 0.5f;
        // Caps the radius at half the shorter side: a 40 x 20 box asked for 30 gets 10, and a
        // negative radius becomes 0.
        add(UiDrawItem::Kind::Box, min, max, c).radius = std::max(0.0f, std::min({radius, half.x, half.y}));
    }
    void triangle(Vec2 min, Vec2 max, const Colour& c, float angle) {
        if (c.a <= 0.0f || !(max.x > min.x && max.y > min.y)) return;
        add(UiDrawItem::Kind::Triangle, min, max, c).angle = angle;
    }
    void text(const std::string& s, float px, bool bold, const Colour& c, TextAlign align, Vec2 min, Vec2 max) {
        if (s.empty() || px < 1 || c.a <= 0) return;
        UiDrawItem& item = add(UiDrawItem::Kind::Text, min, max, c);
        item.text = s;
        item.pixelSize = px;
        item.bold = bold;
        item.align = align;
    }
    // A new item of the object being drawn, at the end of the list.
    UiDrawItem& add(UiDrawItem::Kind kind, Vec2 min, Vec2 max, const Colour& c) {
        // The reference holds only until the next add, because the vector may move its items as it
        // grows; callers fill in the extra fields at once.
        UiDrawItem& item = out_.emplace_back();
        item.kind = kind;
        item.object = object_;
        item.min = min;
        item.max = max;
        item.colour = c;
        return item;
    }
    void focusRing(Vec2 min, Vec2 max, float radius, float px) {
        // This is a full box, not an outline. It has to be added before the control, which is then
        // painted over its middle and leaves a border 3 design pixels wide.
        const float width = 3 * px;
        box(min - Vec2(width), max + Vec2(width), kFocusRing, radius + width);
    }

    std::vector<UiDrawItem>& out_;
    SceneObject* object_ = nullptr;
};

void Builder::object(SceneObject& o, Vec2 min, Vec2 max, float scale, float objectScale) {
    object_ = &o;
    const float h = max.y - min.y;
    const float px = scale * objectScale;  // screen pixels per design pixel of this object
    if (Button* b = o.button()) {
        Colour c = o.image() ? o.image()->colour : kButtonColour;
        // The states are ranked: not interactable beats held, and held beats hovered or focused.
        if (!b->interactable) c = greyed(c);
        else if (b->held) c = shade(c, 0.72f);
        else if (b->hovered || b->focused) c = lighten(c, 0.18f);
        const float pressDip = b->held ? 1.5f * px : 0.0f;
        // Without an Image radius the corner is 8 design pixels, but at most 30% of the height: at
        // px = 1, a button 20 high gets 6.
        const float radius = o.image() && o.image()->radius > 0 ? o.image()->radius * px : std::min(8.0f * px, h * 0.3f);
        if (b->focused) focusRing(min, max, radius, px);
        // A soft darker rim under the face gives the button some depth.
        box(min - Vec2(0, 2 * px - pressDip), max - Vec2(0, pressDip), shade({c.r, c.g, c.b, c.a * 0.5f}, 0.5f), radius);
        // Y points up, so subtracting moves down. At px = 1 the rim reaches 2 below the rectangle
        // at rest; while held, the face drops 1.5 and the rim reaches only 0.5, so the face covers
        // it.
        box(min - Vec2(0, pressDip), max - Vec2(0, pressDip), c, radius);
        if (!b->label.empty() && !hasOwnText(o))
            text(b->label, std::min(20.0f * px, h * 0.5f), true, {1, 1, 1, b->interactable ? 1.0f : 0.7f},
                 TextAlign::Center, min - Vec2(0, pressDip), max - Vec2(0, pressDip));
    } else if (Toggle* t = o.toggle()) {
        if (o.image()) box(min, max, o.image()->colour, o.image()->radius * px);
        const float side = std::min(h, 24.0f * px);
        if (t->focused) focusRing(min, max, 4 * px, px);
        const Vec2 boxMin(min.x + 2 * px, (min.y + max.y - side) * 0.5f);
        const Vec2 boxMax = boxMin + Vec2(side);
        box(boxMin, boxMax, t->interactable ? kToggleBox : greyed(kToggleBox), 4 * px);
        // An inset of 20% on each side leaves a mark 60% as wide as the box: 14.4 for a side of
        // 24.
        if (t->isOn) box(boxMin + Vec2(side * 0.2f), boxMax - Vec2(side * 0.2f), kToggleCheck, 2 * px);
    } else if (Image* img = o.image()) {
        if (img->shape == ImageShape::Triangle) triangle(min, max, img->colour, img->angle);
        else box(min, max, img->colour, img->radius * px);
    }
    // Not part of the chain above, so a Text is painted over a button, toggle or image on the same
    // object.
    if (Text* t = o.text()) {
        // Never below 12 screen pixels, however small the window: the text stays readable. The
        // object's own scale applies after that floor, so a shrunken button's text shrinks with it.
        const float size = std::max(t->fontSize * scale, 12.0f) * objectScale;
        const bool bold = t->fontSize >= 24;
        if (t->shadow.a > 0) {
            // A dark rim all round the letters and a drop below them: the text reads over a white
            // roof as over a dark road.
            const float rim = std::max(1.0f, size * 0.04f), drop = std::max(1.5f, size * 0.06f);
            const Vec2 offsets[] = {{drop, -drop}, {-rim, 0}, {rim, 0}, {0, -rim}, {0, rim},
                                    {-rim, -rim}, {rim, -rim}, {-rim, rim}, {rim, rim}};
            for (const Vec2& at : offsets) text(t->text, size, bold, t->shadow, t->align, min + at, max + at);
        }
        text(t->text, size, bold, t->colour, t->align, min, max);
    }
}

// Decodes an sRGB channel to linear light: 0.5 becomes about 0.214. Clamping first keeps the base
// of the power positive.
float channel(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

std::vector<UiDrawItem> uiDrawList(Engine& engine, int width, int height) {
    std::vector<UiDrawItem> out;
    const float scale = uiScale(width, height);
    Builder builder(out);
    // A mirrored object has a negative scale; without fabs its text size would come out negative
    // and the text would be dropped.
    for (const UiElement& e : layoutUi(engine, uiCanvasSize(width, height)))
        builder.object(*e.object, e.box.min * scale, e.box.max * scale, scale,
                       std::min(std::fabs(e.scale.x), std::fabs(e.scale.y)));
    return out;
}

// Alpha is ignored, so flatten a translucent colour with blendOver first.
float relativeLuminance(const Colour& c) {
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

// The swap makes the order of the arguments irrelevant, and the 0.05 keeps the divisor above zero
// for black.
float contrastRatio(float a, float b) {
    if (a < b) std::swap(a, b);
    return (a + 0.05f) / (b + 0.05f);
}

Colour blendOver(const Colour& top, const Colour& below) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 1};
}

}  // namespace sd
