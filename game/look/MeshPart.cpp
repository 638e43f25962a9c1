/*
 * Appends to a part's vertex and triangle lists; quad() and grid() both end in triangle(), and
 * triangleFacing() reads positions, so the corners must have been made first.
 */
#include "game/look/MeshPart.h"

#include <utility>

namespace game {

std::uint32_t MeshPart::vertex(const sd::Vec3& p, const sd::Colour& c) {
    positions_.push_back(p);
    colours_.push_back(c);
    // The three lists grow together, so one index serves them all.
    surfaces_.push_back(surface_);
    return std::uint32_t(positions_.size() - 1);
}

void MeshPart::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices_.insert(indices_.end(), {a, b, c});
}

void MeshPart::triangleFacing(std::uint32_t a, std::uint32_t b, std::uint32_t c, const sd::Vec3& outward) {
    const sd::Vec3 n = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    // A collapsed triangle gives a dot product of 0 and keeps its given order.
    if (glm::dot(n, outward) < 0) std::swap(b, c);
    triangle(a, b, c);
}

void MeshPart::quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
}

void MeshPart::grid(const std::vector<std::vector<std::uint32_t>>& ids, bool flip) {
    for (std::size_t i = 0; i + 1 < ids.size(); ++i)
        for (std::size_t j = 0; j + 1 < ids[i].size() && j + 1 < ids[i + 1].size(); ++j) {
            // Cells stop at the shorter of two neighbouring rows; either winding splits along a-c.
            const std::uint32_t a = ids[i][j], b = ids[i + 1][j], c = ids[i + 1][j + 1], d = ids[i][j + 1];
            if (flip)
                quad(a, d, c, b);
            else
                quad(a, b, c, d);
        }
}

}  // namespace game
