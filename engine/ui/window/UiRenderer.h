#pragma once
// Draws the interface laid out by engine/ui/UiLayout.h, in its draw order, in one batch: panels
// (Image), buttons in their normal, hover, pressed and disabled looks, toggles (a check box at the
// left of their rectangle), and texts (regular face; bold from 24 design pixels up).
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/window/Shader.h"
#include "engine/ui/Ui.h"
#include "engine/ui/window/Font.h"

namespace sd {
class Engine;
class SceneObject;
}

namespace sd::gl {

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    bool init(const std::filesystem::path& fontDir, std::string& error);
    void render(Engine& engine, int width, int height);
    int elementsDrawn() const { return elements_; }

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float localX, localY, halfW, halfH, radius;
    };
    void rect(Vec2 min, Vec2 max, const Colour& c, float radius);
    void focusRing(Vec2 min, Vec2 max, float radius, float px);
    void text(const std::string& s, float px, FontFace face, const Colour& c, TextAlign align, Vec2 min, Vec2 max);
    // scale: screen pixels per design pixel; objectScale: the object's own UI scale (UiElement::scale).
    void drawObject(SceneObject& o, Vec2 min, Vec2 max, float scale, float objectScale);

    Shader shader_;
    Font font_;
    bool fontOk_ = false;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    int elements_ = 0;
};

}  // namespace sd::gl
