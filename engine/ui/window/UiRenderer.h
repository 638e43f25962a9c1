#pragma once
// Draws the interface's draw list (engine/ui/UiDrawList.h: what the layout paints, back to front,
// with its colours) in one batch: rounded boxes, triangles and texts.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/window/Shader.h"
#include "engine/ui/Ui.h"
#include "engine/ui/window/Font.h"

namespace sd {
class Engine;
class Log;
class SceneObject;
}

namespace sd::gl {

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    // `log` hears of a program that cannot be compiled when it is first needed.
    bool init(const std::filesystem::path& fontDir, Log& log, std::string& error);
    // Compiles the programs no frame has needed yet (each is compiled when first needed anyway);
    // false (logged) when one cannot be.
    bool compileShaders();
    bool shadersCompiled() const { return shapes_.built && text_.built; }
    // Lays the interface out and makes its triangles for a screen of width x height pixels, from
    // the last element that hides the whole screen (an opaque full-screen panel) on: what lies
    // under it would be drawn over. That panel itself is drawn by clearing the screen to its colour.
    void prepare(Engine& engine, int width, int height);
    // An element hides the whole screen: nothing under the interface (the scene) can be seen, and
    // draw() clears the screen first.
    bool coversScreen() const { return covers_; }
    // The picture last drawn shows exactly what prepare() made.
    bool showsPrepared() const;
    void draw();
    void render(Engine& engine, int width, int height) {
        prepare(engine, width, height);
        draw();
    }
    int elementsDrawn() const { return elements_; }
    Font& font() { return font_; }

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float localX, localY, halfW, halfH, radius;
        bool drawsAs(const Vertex& o) const;  // no visible difference between the two
    };
    void quad(const std::array<Vertex, 4>& corners, bool text);  // two triangles, in the run of their kind
    void rect(Vec2 min, Vec2 max, const Colour& c, float radius);
    void triangle(Vec2 min, Vec2 max, const Colour& c, float angle);
    void text(const std::string& s, float px, FontFace face, const Colour& c, TextAlign align, Vec2 min, Vec2 max);

    struct Run {  // consecutive triangles drawn by one program
        std::size_t first, count;
        bool text;
    };
    struct Program {
        const char* fragment = nullptr;  // set by init()
        Shader shader;
        bool built = false, failed = false, projectionSet = false;
    };
    bool build(Program& p);
    Shader* ready(Program& p);
    Program shapes_, text_;
    Log* log_ = nullptr;
    Mat4 projection_{1};
    std::vector<Run> runs_;
    Font font_;
    bool fontOk_ = false;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_, drawnVertices_;
    int width_ = 0, height_ = 0, drawnWidth_ = -1, drawnHeight_ = -1;
    bool covers_ = false, drawnCovers_ = false;
    Colour clearColour_, drawnClearColour_;
    int elements_ = 0;
};

}  // namespace sd::gl
