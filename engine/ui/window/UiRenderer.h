#pragma once
// Draws the interface's draw list (engine/ui/UiDrawList.h: what the layout paints, back to front,
// with its colours) in one batch: rounded boxes, triangles and texts.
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
    void triangle(Vec2 min, Vec2 max, const Colour& c, float angle);
    void text(const std::string& s, float px, FontFace face, const Colour& c, TextAlign align, Vec2 min, Vec2 max);

    Shader shader_;
    Font font_;
    bool fontOk_ = false;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    int elements_ = 0;
};

}  // namespace sd::gl
