// gen_icon: draws the game's icon, a car mid-jump over a ramp, as SVG and as the PNG sizes a
// desktop's icon theme asks for (run it through tools/gen-icon). With --check it writes nothing
// and fails when a committed file differs from what it draws.
#include <cstdio>
#include <string>
#include <vector>

#include "Output.h"
#include "VectorArt.h"

namespace {

using art::Group;
using art::Paint;
using art::Shape;
using art::Stroke;

const char* kInk = "#1a2233";  // the outline round every solid shape: keeps them apart at 16 px

// The corner radius may be larger than the rectangle allows; rasterise limits it when drawing.
Shape rect(float x, float y, float w, float h, float r, Paint fill, Stroke stroke = {}) {
    Shape s;
    s.kind = Shape::Rect;
    s.x = x, s.y = y, s.w = w, s.h = h, s.r = r;
    s.fill = fill, s.stroke = stroke;
    return s;
}
Shape circle(float x, float y, float r, Paint fill, Stroke stroke = {}) {
    Shape s;
    s.kind = Shape::Circle;
    s.x = x, s.y = y, s.r = r;
    s.fill = fill, s.stroke = stroke;
    return s;
}
// The radii travel in w and h, where the drawing code looks for them, and r stays unused. There is
// no stroke parameter, so an ellipse made here has no outline.
Shape ellipse(float x, float y, float rx, float ry, Paint fill) {
    Shape s;
    s.kind = Shape::Ellipse;
    s.x = x, s.y = y, s.w = rx, s.h = ry;
    s.fill = fill;
    return s;
}
// Needs no kind, because a new Shape is already a Path. An empty fill, written {}, leaves just the
// stroke.
Shape path(std::string d, Paint fill, Stroke stroke = {}) {
    Shape s;
    s.d = std::move(d);
    s.fill = fill, s.stroke = stroke;
    return s;
}
// Works on its own copy and returns it, so it can wrap any of the makers above. A minSize of 0
// keeps the shape at every size; 32 leaves it out of the 16 and 24 pixel icons.
Shape noted(Shape s, std::string note, int minSize = 0) {
    s.note = std::move(note);
    s.minSize = minSize;
    return s;
}

// The 0.7 is the least width in pixels. For a 10 unit line it takes effect at 16, 24 and 32
// pixels; at 48 the line is already 0.94 wide.
Stroke outline(float width) { return {kInk, width, 0.7f}; }

// Coordinates are in the default 512 unit box, with y pointing down.
art::Picture icon() {
    art::Picture p;
    p.title = "Stunt Drive's icon: a car mid-jump over a ramp, under a sky with the sun.";
    p.gradientTop = "#1d5fc2";
    p.gradientBottom = "#79c6f1";

    Group scenery;
    // The order here is the painting order: the sky lies under everything, and the ramp's shaded
    // side covers part of the ramp drawn just before it.
    scenery.shapes = {
        noted(rect(0, 0, 512, 512, 104, {"url(#gradient)"}), "sky: a rounded square, edge to edge so small sizes keep a crisp border"),
        noted(circle(396, 124, 60, {"#ffd54f"}), "sun", 32),
        noted(path("M0,396 H512 V408 C512,465 465,512 408,512 H104 C47,512 0,465 0,408 Z", {"#3c8d3f"}),
              "ground, following the square's lower corners"),
        noted(ellipse(356, 410, 92, 11, {"#000000", 0.28f}), "the car's shadow", 32),
        noted(path("M48,396 L262,396 L262,286 Z", {"#f6ad2b"}, outline(10)), "the ramp"),
        noted(path("M262,396 L262,286 L230,302 L230,396 Z", {"#c27a12"}, outline(10)), "its side, in shade", 24),
        noted(path("M92,376 L228,306", {}, Stroke{"#ffffff", 9, 0, 0.55f}), "a highlight along the ramp's edge", 48),
    };

    Group speed;
    speed.note = "speed lines behind the car";
    speed.shapes = {
        noted(path("M118,232 L196,214", {}, Stroke{"#ffffff", 13, 0, 0.9f}), "", 32),
        noted(path("M100,276 L206,252", {}, Stroke{"#ffffff", 13, 0, 0.9f}), "", 32),
        noted(path("M146,318 L212,302", {}, Stroke{"#ffffff", 13, 0, 0.9f}), "", 32),
    };

    // The car, drawn level and facing right round its centre, then turned nose-up.
    Group car;
    car.note = "the car, nose up, in the air";
    // Places the car's own origin (0,0) in the picture. The car's coordinates below are relative
    // to this point, so moving or tilting the car needs no change to its shapes.
    car.tx = 352;
    car.ty = 214;
    // Negative turns counter-clockwise on screen, which lifts the front of a car that faces right.
    car.degrees = -16;
    // The wheels come after the body to cover its lower edge, and each rim after its tyre.
    car.shapes = {
        noted(path("M-118,22 L-118,-20 C-118,-32 -110,-38 -98,-40 L-58,-44 L-30,-82 C-26,-88 -20,-90 -12,-90 L34,-90 "
                   "C42,-90 48,-87 52,-81 L78,-46 L106,-40 C116,-38 122,-32 122,-22 L122,22 Z",
                   {"#e53935"}, outline(10)),
              "body"),
        noted(path("M-46,-48 L-22,-80 L4,-80 L4,-48 Z M16,-48 L16,-80 L32,-80 C38,-80 40,-78 44,-72 L62,-48 Z", {"#bfe6ff"},
                   outline(6)),
              "windows", 24),
        noted(rect(-118, -12, 240, 12, 0, {"#ffffff"}), "racing stripe", 32),
        noted(rect(108, -34, 14, 12, 4, {"#fff3b0"}), "headlight", 48),
        noted(circle(-70, 24, 34, {"#1e1f24"}, outline(8)), "rear wheel"),
        noted(circle(-70, 24, 15, {"#c9ced6"}), "its rim", 24),
        noted(circle(72, 24, 34, {"#1e1f24"}, outline(8)), "front wheel"),
        noted(circle(72, 24, 15, {"#c9ced6"}), "its rim", 24),
    };
    // Painted in this order, so the car ends up in front of the speed lines and the scenery.
    p.groups = {scenery, speed, car};
    return p;
}

// Every size side by side at its real size, on a light and on a dark strip (as on desktop panels),
// then 16, 24, 32 and 48 px magnified 8, 6, 4 and 3 times to see their pixels.
art::Image sheet(const std::vector<art::Image>& sizes) {
    // Two strips, starting at y = 0 and y = 540. In each, the real sizes end by 266 and the
    // magnified row runs from 280 to 424, so the rows do not meet and the second strip fits within
    // 1040.
    art::Image out(1200, 1040, 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.setRgb(x, y, y < 540 ? art::hex(0xe8e8e8) : art::hex(0x2b2b30));
    // Enlarges by repeating pixels, with no smoothing: at zoom 8, x from 0 to 7 all read column 0.
    // The picture's alpha mixes it with the strip behind. Only the right and bottom edges are
    // checked, so ox and oy must not be negative.
    auto blit = [&](const art::Image& img, int ox, int oy, int zoom) {
        for (int y = 0; y < img.height * zoom; ++y) {
            for (int x = 0; x < img.width * zoom; ++x) {
                const float* p = img.at(x / zoom, y / zoom);
                if (ox + x >= out.width || oy + y >= out.height) continue;
                out.setRgb(ox + x, oy + y, art::mix(out.rgb(ox + x, oy + y), {p[0], p[1], p[2]}, p[3]));
            }
        }
    };
    for (int strip = 0; strip < 2; ++strip) {
        int x = 10;
        const int oy = strip * 540;
        for (const art::Image& img : sizes) {
            // The 512 pixel icon is left out; the seven others end at x = 650.
            if (img.width > 256) continue;
            blit(img, x, oy + 10, 1);
            x += img.width + 12;
        }
        int zx = 10;
        // Takes the first four entries by position, so the list must hold at least four and begin
        // with 16, 24, 32 and 48 for the zooms to match.
        for (std::size_t i = 0; i < 4; ++i) {
            // The last step would give 2, and the added 1 makes it 3.
            const int zoom = 8 - int(i) * 2 + (i == 3 ? 1 : 0);  // 8, 6, 4, 3
            blit(sizes[i], zx, oy + 280, zoom);
            zx += sizes[i].width * zoom + 16;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, sheetFile;
    bool check = false;
    // An unknown argument, or an option without its value, clears outDir and ends the loop, so it
    // meets the same usage message as a missing --out.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") check = true;
        else if (a == "--out" && i + 1 < argc) outDir = argv[++i];
        else if (a == "--sheet" && i + 1 < argc) sheetFile = argv[++i];
        else outDir.clear(), i = argc;
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: gen_icon --out DIR [--check] [--sheet FILE.png]\n"
                     "  writes DIR/stuntdrive.svg and DIR/hicolor/NxN/apps/stuntdrive.png; --sheet also draws every size\n"
                     "  side by side, the small ones magnified, to look at\n");
        return 2;
    }
    // One picture feeds both the SVG and every PNG, which keeps them in step.
    const art::Picture picture = icon();
    art::Output out(outDir, check, "tools/gen-icon");
    out.text("stuntdrive.svg", art::toSvg(picture));
    std::vector<art::Image> sizes;
    // Smallest first, because sheet() relies on this order. Each size is drawn afresh from the
    // shapes, not shrunk from a larger one, so minSize and minPixels can act.
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        sizes.push_back(art::rasterise(picture, size));
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        out.png("hicolor/" + dir + "/apps/stuntdrive.png", sizes.back());
    }
    if (!sheetFile.empty()) {
        std::string error;
        // A failed save goes to out.fail instead of returning here, so finish() still runs and
        // gives the exit status.
        if (!art::savePng(sheet(sizes), sheetFile, error)) out.fail(error);
    }
    return out.finish();
}
