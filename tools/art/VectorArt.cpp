/*
 * Turns a picture of grouped shapes into SVG text or into pixels, from the same data. For pixels,
 * each shape is flattened into polylines in its group's units, the points are turned, moved and
 * scaled, a coverage mask is built from the edges, and the mask is blended onto the image with the
 * shape's paint. A stroke goes the same way after being cut into small polygons. Shapes are
 * painted in list order, fill before stroke, so later ones cover earlier ones. The SVG side writes
 * the shapes almost as they stand and leaves the geometry to the viewer.
 */
#include "VectorArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSubRows = 16;

struct Pt {
    double x, y;
};
using Polyline = std::vector<Pt>;

// Group units to pixels: turn, then move, then scale, the same order as the translate(...)
// rotate(...) that toSvg writes. Because y points down, a positive angle turns clockwise on
// screen. With -16 degrees and a move of (352, 214), the point (122, -22) lands near (463, 159)
// before scaling.
struct Transform {
    double scale, tx, ty, cosA, sinA;
    Pt apply(Pt p) const {
        const double x = p.x * cosA - p.y * sinA + tx, y = p.x * sinA + p.y * cosA + ty;
        return {x * scale, y * scale};
    }
};

// How many segments a curve or arc of this length in pixels is cut into.
int segmentsFor(double pixels) { return std::clamp(int(std::ceil(pixels / 2.0)), 8, 256); }

// The curve is cut by its size in pixels, not in picture units, so large renderings get more
// segments. A radius of 34 at scale 1 has a circumference of about 214 pixels and gets 107
// segments. The first point is not repeated at the end, since the users of the outline join last
// to first.
Polyline ellipsePoints(double cx, double cy, double rx, double ry, double pixelScale) {
    const int n = segmentsFor(2 * kPi * std::max(rx, ry) * pixelScale);
    Polyline out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return out;
}

Polyline roundedRect(const Shape& s, double pixelScale) {
    // Keeps opposite corners from overlapping: the radius is at most half the shorter side, which
    // turns a too large radius into a half-circle end.
    const double r = std::min({double(s.r), s.w / 2.0, s.h / 2.0});
    if (r <= 0) return {{s.x, s.y}, {s.x + s.w, s.y}, {s.x + s.w, s.y + s.h}, {s.x, s.y + s.h}};
    Polyline out;
    const int n = segmentsFor(kPi / 2 * r * pixelScale);
    const Pt centres[4] = {{s.x + s.w - r, s.y + r}, {s.x + s.w - r, s.y + s.h - r}, {s.x + r, s.y + s.h - r}, {s.x + r, s.y + r}};
    for (int c = 0; c < 4; ++c) {
        // Both ends of each quarter turn are included, so the straight sides appear by themselves
        // between the last point of one corner and the first of the next.
        for (int i = 0; i <= n; ++i) {
            const double a = (c - 1) * kPi / 2 + (kPi / 2) * i / n;  // from the top-right corner, clockwise on screen
            out.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
        }
    }
    return out;
}

// Path data into polylines; `closed` says for each whether it ended with Z.
std::vector<Polyline> parsePath(const std::string& d, double pixelScale, std::vector<bool>& closed) {
    // `out` and `closed` grow together, one entry for each M, and must stay the same length
    // because rasterise reads them by the same index.
    std::vector<Polyline> out;
    std::size_t i = 0;
    char command = 0;
    Pt at{0, 0};
    auto skip = [&] {
        while (i < d.size() && (d[i] == ' ' || d[i] == ',' || d[i] == '\n')) ++i;
    };
    // Reads the next number and moves `i` past it. Bad path data ends the program with status 2,
    // so callers get no error to handle.
    auto number = [&] {
        skip();
        char* end = nullptr;
        const double v = std::strtod(d.c_str() + i, &end);
        if (end == d.c_str() + i) {
            std::fprintf(stderr, "path data: a number expected at %zu in \"%s\"\n", i, d.c_str());
            std::exit(2);
        }
        i = std::size_t(end - d.c_str());
        return v;
    };
    while (true) {
        skip();
        if (i >= d.size()) break;
        // A letter replaces the current command, while a number leaves it in place, so "L 1,2 3,4"
        // draws two lines.
        if (std::isalpha(static_cast<unsigned char>(d[i]))) command = d[i++];
        switch (command) {
        case 'M':
            // Braces evaluate their items from left to right, so x is read before y. Function
            // arguments would not promise that order.
            at = {number(), number()};
            out.push_back({at});
            closed.push_back(false);
            command = 'L';  // further pairs are lines
            break;
        case 'L': at = {number(), number()}; out.back().push_back(at); break;
        case 'H': at.x = number(); out.back().push_back(at); break;
        case 'V': at.y = number(); out.back().push_back(at); break;
        case 'C': {
            const Pt a = at, b{number(), number()}, c{number(), number()}, e{number(), number()};
            // The path through the control points is never shorter than the curve, so it gives a
            // cheap upper estimate of the length for choosing the number of segments.
            const double len = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y) + std::hypot(e.x - c.x, e.y - c.y);
            const int n = segmentsFor(len * pixelScale);
            // Starts at 1 because the curve's start is already the last point of the polyline. At
            // k = n, s is 0 and the curve ends exactly on e, where the next command starts.
            for (int k = 1; k <= n; ++k) {
                const double t = double(k) / n, s = 1 - t;
                out.back().push_back({s * s * s * a.x + 3 * s * s * t * b.x + 3 * s * t * t * c.x + t * t * t * e.x,
                                      s * s * s * a.y + 3 * s * s * t * b.y + 3 * s * t * t * c.y + t * t * t * e.y});
            }
            at = e;
            break;
        }
        case 'Z':
            // The closing edge is not stored as a point. For fills it makes no difference, since
            // coverage joins last to first for each outline, but strokePieces draws that last
            // segment only when the flag is set.
            closed.back() = true;
            at = out.back().front();
            // Clears the repeat, so a number straight after Z is reported as an error instead of
            // continuing the closed outline.
            command = 0;
            break;
        default: std::fprintf(stderr, "path data: command %c is not drawn (use M L H V C Z)\n", command); std::exit(2);
        }
    }
    return out;
}

// Shoelace formula, with the last point joined to the first. Only the sign matters to
// strokePieces: it tells which way round the points run.
double signedArea(const Polyline& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Pt &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

// A stroke as a union of pieces: a quad along each segment and a disc at each point (round joins
// and caps). All pieces wind the same way, so the non-zero rule joins them without overlaps.
std::vector<Polyline> strokePieces(const Polyline& line, bool closed, double halfWidth) {
    std::vector<Polyline> pieces;
    auto orient = [](Polyline p) {
        if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
        return p;
    };
    // The line needs at least one point, or n - 1 would wrap round. A single open point has no
    // segments and becomes just a disc.
    const std::size_t n = line.size(), segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Pt a = line[i], b = line[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // Repeated points have no direction, and dividing by their length would fail. This also
        // covers a closed path whose last point already lies on its start.
        if (len < 1e-9) continue;
        // The segment's normal, scaled to half the width. From (0,0) to (10,0) with halfWidth 2 it
        // is (0,2), giving corners (0,2), (10,2), (10,-2), (0,-2). Their signed area is -40, so
        // orient reverses them.
        const double nx = -(b.y - a.y) / len * halfWidth, ny = (b.x - a.x) / len * halfWidth;
        pieces.push_back(orient({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}));
    }
    const int discSegments = std::clamp(int(halfWidth * 2), 12, 48);
    for (const Pt& p : line) {
        Polyline disc;
        for (int k = 0; k < discSegments; ++k) {
            const double a = 2 * kPi * k / discSegments;
            disc.push_back({p.x + halfWidth * std::cos(a), p.y + halfWidth * std::sin(a)});
        }
        pieces.push_back(orient(disc));
    }
    return pieces;
}

// Coverage (0 to 1) of each pixel by the polygons under the non-zero winding rule.
std::vector<float> coverage(const std::vector<Polyline>& polys, int size) {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    // Starts as an empty range: without any edges firstRow is `size`, past lastRow, and the mask
    // stays zero.
    double top = size, bottom = 0;
    for (const Polyline& p : polys) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Pt a = p[i], b = p[(i + 1) % p.size()];
            // A horizontal edge never changes the winding along a row, and it would divide by zero
            // where the crossing is computed.
            if (a.y == b.y) continue;
            // Edges are stored top to bottom, with the original direction kept in `dir`. The
            // crossing test can then take y0 as included and y1 as excluded, so a point shared by
            // two edges going the same way counts once.
            edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
            top = std::min(top, std::min(a.y, b.y));
            bottom = std::max(bottom, std::max(a.y, b.y));
        }
    }
    std::vector<float> cover(std::size_t(size) * size, 0.0f);
    std::vector<std::pair<double, int>> crossings;
    const int firstRow = std::max(0, int(std::floor(top))), lastRow = std::min(size - 1, int(std::ceil(bottom)));
    for (int row = firstRow; row <= lastRow; ++row) {
        float* line = &cover[std::size_t(row) * size];
        for (int sub = 0; sub < kSubRows; ++sub) {
            // Samples the middle of each sub-row.
            const double y = row + (sub + 0.5) / kSubRows;
            crossings.clear();
            for (const Edge& e : edges)
                if (y >= e.y0 && y < e.y1) crossings.push_back({e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            double spanStart = 0;
            for (const auto& [x, dir] : crossings) {
                const int before = winding;
                winding += dir;
                // A span opens when the winding leaves zero and closes when it returns, so
                // overlapping pieces of a stroke merge into one span and are not added twice.
                if (before == 0 && winding != 0) spanStart = x;
                if (before != 0 && winding == 0) {
                    // Add the span [spanStart, x) to the row, exactly, a pixel at a time.
                    const double a = std::clamp(spanStart, 0.0, double(size)), b = std::clamp(x, 0.0, double(size));
                    // A span from 2.25 to 4.5 adds 0.75, 1 and 0.5 sixteenths to pixels 2, 3 and
                    // 4. Parts outside the picture are clamped to zero length and add nothing.
                    for (int px = int(a); px < size && px < b; ++px) {
                        const double overlap = std::min(b, px + 1.0) - std::max(a, double(px));
                        if (overlap > 0) line[px] += float(overlap / kSubRows);
                    }
                }
            }
        }
    }
    return cover;
}

struct Rgb8 {
    float r, g, b;
};
// Expects "#rrggbb": the first character is skipped without a check and the rest is read as hex.
// In "#1d5fc2" red is 0x1d, or 29/255.
Rgb8 parseColour(const std::string& c) {
    const unsigned v = unsigned(std::strtoul(c.c_str() + 1, nullptr, 16));
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f};
}

// Paints a coverage mask onto the picture: source over, straight alpha.
void composite(Image& img, const std::vector<float>& cover, const Paint& paint, const Picture& pic, double unitsPerPixel) {
    // Any colour that starts with "url(" means the picture's own gradient; the id inside is not
    // looked at.
    const bool gradient = paint.colour.rfind("url(", 0) == 0;
    const Rgb8 flat = gradient ? Rgb8{0, 0, 0} : parseColour(paint.colour);
    const Rgb8 top = gradient ? parseColour(pic.gradientTop) : flat, bottom = gradient ? parseColour(pic.gradientBottom) : flat;
    for (int y = 0; y < img.height; ++y) {
        // The gradient follows the whole picture from top to bottom, not the shape. At 16 pixels
        // for a 512 box, row 7 gives 7.5 * 32 / 512, about 0.47.
        const float t = float(std::clamp((y + 0.5) * unitsPerPixel / pic.size, 0.0, 1.0));
        const Rgb8 c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t};
        for (int x = 0; x < img.width; ++x) {
            // Summed spans can end slightly above 1 through rounding, hence the limit.
            const float a = std::min(1.0f, cover[std::size_t(y) * img.width + x]) * paint.opacity;
            if (a <= 0) continue;
            float* p = img.at(x, y);
            // Colours are stored unmultiplied, so the mix is divided by the new alpha. Half-opaque
            // paint over a half-opaque pixel gives alpha 0.75, with two thirds of the new colour.
            // Skipping a <= 0 above keeps this divisor from being zero.
            const float outA = a + p[3] * (1 - a);
            p[0] = (c.r * a + p[0] * p[3] * (1 - a)) / outA;
            p[1] = (c.g * a + p[1] * p[3] * (1 - a)) / outA;
            p[2] = (c.b * a + p[2] * p[3] * (1 - a)) / outA;
            p[3] = outA;
        }
    }
}

// %g drops trailing zeros and rounds to six digits, so 13 prints as "13" and the float 0.28 as
// "0.28" without its rounding tail.
std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

std::string paintAttributes(const Shape& s) {
    // "none" has to be written out, because SVG fills a shape with black when the attribute is
    // missing.
    std::string a = " fill=\"" + (s.fill.colour.empty() ? std::string("none") : s.fill.colour) + "\"";
    if (s.fill.opacity < 1) a += " fill-opacity=\"" + num(s.fill.opacity) + "\"";
    if (!s.stroke.colour.empty()) {
        a += " stroke=\"" + s.stroke.colour + "\" stroke-width=\"" + num(s.stroke.width) +
             "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
        if (s.stroke.opacity < 1) a += " stroke-opacity=\"" + num(s.stroke.opacity) + "\"";
    }
    return a;
}

}  // namespace

// Writes every shape at its nominal width: minSize and minPixels depend on a pixel size and act
// only in rasterise. Titles and notes go in unescaped, so they must not contain "--", which XML
// forbids inside a comment.
std::string toSvg(const Picture& pic) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    o << "<!-- " << pic.title << " Drawn by tools/gen-icon: change the shapes there, not here. -->\n";
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << pic.size << "\" height=\"" << pic.size << "\" viewBox=\"0 0 "
      << pic.size << " " << pic.size << "\">\n";
    o << "  <defs>\n    <linearGradient id=\"gradient\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"" << pic.size
      << "\" gradientUnits=\"userSpaceOnUse\">\n      <stop offset=\"0\" stop-color=\"" << pic.gradientTop
      << "\"/>\n      <stop offset=\"1\" stop-color=\"" << pic.gradientBottom << "\"/>\n    </linearGradient>\n  </defs>\n";
    for (const Group& g : pic.groups) {
        if (!g.note.empty()) o << "  <!-- " << g.note << " -->\n";
        // A group that is neither moved nor turned is written without a <g>, and its shapes are
        // indented one level less.
        const bool moved = g.tx != 0 || g.ty != 0 || g.degrees != 0;
        const std::string indent = moved ? "    " : "  ";
        if (moved) o << "  <g transform=\"translate(" << num(g.tx) << " " << num(g.ty) << ") rotate(" << num(g.degrees) << ")\">\n";
        for (const Shape& s : g.shapes) {
            if (!s.note.empty()) o << indent << "<!-- " << s.note << " -->\n";
            o << indent;
            switch (s.kind) {
            case Shape::Rect:
                o << "<rect x=\"" << num(s.x) << "\" y=\"" << num(s.y) << "\" width=\"" << num(s.w) << "\" height=\"" << num(s.h)
                  << "\" rx=\"" << num(s.r) << "\"";
                break;
            case Shape::Circle: o << "<circle cx=\"" << num(s.x) << "\" cy=\"" << num(s.y) << "\" r=\"" << num(s.r) << "\""; break;
            case Shape::Ellipse:
                o << "<ellipse cx=\"" << num(s.x) << "\" cy=\"" << num(s.y) << "\" rx=\"" << num(s.w) << "\" ry=\"" << num(s.h) << "\"";
                break;
            case Shape::Path: o << "<path d=\"" << s.d << "\""; break;
            }
            o << paintAttributes(s) << "/>\n";
        }
        if (moved) o << "  </g>\n";
    }
    o << "</svg>\n";
    return o.str();
}

Image rasterise(const Picture& pic, int pixels) {
    Image img(pixels, pixels, 4);
    const double scale = double(pixels) / pic.size;
    for (const Group& g : pic.groups) {
        const double a = g.degrees * kPi / 180;
        const Transform t{scale, g.tx, g.ty, std::cos(a), std::sin(a)};
        for (const Shape& s : g.shapes) {
            if (pixels < s.minSize) continue;
            std::vector<Polyline> outline;
            std::vector<bool> closed;
            switch (s.kind) {
            case Shape::Rect: outline = {roundedRect(s, scale)}; break;
            case Shape::Circle: outline = {ellipsePoints(s.x, s.y, s.r, s.r, scale)}; break;
            case Shape::Ellipse: outline = {ellipsePoints(s.x, s.y, s.w, s.h, scale)}; break;
            case Shape::Path: outline = parsePath(s.d, scale, closed); break;
            }
            // Only parsePath fills `closed`. For the other kinds it is still empty, and this marks
            // their outlines as closed.
            closed.resize(outline.size(), true);
            for (Polyline& p : outline)
                for (Pt& q : p) q = t.apply(q);
            if (!s.fill.colour.empty()) composite(img, coverage(outline, pixels), s.fill, pic, 1 / scale);
            if (!s.stroke.colour.empty()) {
                // A width of 10 units in a 512 box is only 0.31 pixels at size 16; with minPixels
                // 0.7 it is drawn 0.7 wide, so half is 0.35.
                const double half = std::max(s.stroke.width * scale, double(s.stroke.minPixels)) / 2;
                std::vector<Polyline> pieces;
                for (std::size_t i = 0; i < outline.size(); ++i) {
                    std::vector<Polyline> more = strokePieces(outline[i], closed[i], half);
                    // The pieces of all outlines go into one mask and are painted once. Painting
                    // them one by one would darken a see-through stroke wherever they overlap.
                    pieces.insert(pieces.end(), more.begin(), more.end());
                }
                composite(img, coverage(pieces, pixels), Paint{s.stroke.colour, s.stroke.opacity}, pic, 1 / scale);
            }
        }
    }
    return img;
}

}  // namespace art
