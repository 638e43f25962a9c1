#include "game/look/MeshKit.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace game {
namespace {

// Vertices of a smooth part closer than this (after scaling) are one vertex.
constexpr float kWeld = 1e-5f;

struct CellKey {
    long long x, y, z;
    std::uint32_t surface;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        return std::size_t(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL ^
                           (long long)k.surface * 2654435761LL);
    }
};

// Appends one part to the mesh: welded and smoothed, or with a vertex per triangle corner.
void appendPart(const MeshPart& part, const sd::Vec3& offset, const sd::Vec3& scale, sd::Mesh& mesh) {
    const auto& src = part.positions();
    std::vector<sd::Vec3> pos(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) pos[i] = (src[i] + offset) * scale;

    // Smooth: coincident vertices of one surface become one (the first one's colour wins).
    std::vector<std::uint32_t> remap(pos.size());
    for (std::size_t i = 0; i < pos.size(); ++i) remap[i] = std::uint32_t(i);
    if (part.shading() == MeshPart::Shading::Smooth) {
        std::unordered_map<CellKey, std::uint32_t, CellHash> seen;
        for (std::size_t i = 0; i < pos.size(); ++i) {
            const CellKey key{std::llround(pos[i].x / kWeld), std::llround(pos[i].y / kWeld),
                              std::llround(pos[i].z / kWeld), part.surfaces()[i]};
            remap[i] = seen.emplace(key, std::uint32_t(i)).first->second;
        }
    }
    // Triangles that welding or modelling collapsed are dropped.
    std::vector<std::uint32_t> tris;
    const auto& idx = part.indices();
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const std::uint32_t a = remap[idx[t]], b = remap[idx[t + 1]], c = remap[idx[t + 2]];
        if (a == b || b == c || a == c) continue;
        const sd::Vec3 n = glm::cross(pos[b] - pos[a], pos[c] - pos[a]);
        if (glm::dot(n, n) < 1e-20f) continue;
        tris.insert(tris.end(), {a, b, c});
    }

    const std::uint32_t base = std::uint32_t(mesh.vertices.size());
    if (part.shading() == MeshPart::Shading::Flat) {
        for (std::size_t t = 0; t < tris.size(); t += 3) {
            const sd::Vec3& a = pos[tris[t]];
            const sd::Vec3 n = glm::normalize(glm::cross(pos[tris[t + 1]] - a, pos[tris[t + 2]] - a));
            for (int k = 0; k < 3; ++k) {
                mesh.vertices.push_back(pos[tris[t + k]]);
                mesh.normals.push_back(n);
                mesh.colours.push_back(part.colours()[tris[t + k]]);
                mesh.indices.push_back(std::uint32_t(mesh.vertices.size() - 1));
            }
        }
        return;
    }
    // Smooth: only the vertices the triangles use, normals weighted by triangle area.
    std::vector<std::uint32_t> out(pos.size(), std::numeric_limits<std::uint32_t>::max());
    std::vector<sd::Vec3> normals;
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        const sd::Vec3 face = glm::cross(pos[tris[t + 1]] - pos[tris[t]], pos[tris[t + 2]] - pos[tris[t]]);
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t v = tris[t + k];
            if (out[v] == std::numeric_limits<std::uint32_t>::max()) {
                out[v] = std::uint32_t(mesh.vertices.size() - base);
                mesh.vertices.push_back(pos[v]);
                mesh.colours.push_back(part.colours()[v]);
                normals.emplace_back(0);
            }
            normals[out[v]] += face;
            mesh.indices.push_back(base + out[v]);
        }
    }
    for (sd::Vec3& n : normals) {
        const float len = glm::length(n);
        mesh.normals.push_back(len > 1e-12f ? n / len : sd::Vec3(0, 1, 0));
    }
}

}  // namespace

MeshPart& MeshKit::part(MaterialSlot slot, MeshPart::Shading shading) { return part(slot, slotColour(slot), shading); }

MeshPart& MeshKit::part(MaterialSlot slot, const sd::Colour& colour, MeshPart::Shading shading) {
    return parts_.emplace_back(slot, colour, shading);
}

SlottedMesh MeshKit::finish() const { return build(sd::Vec3(0), sd::Vec3(1)); }

sd::Bounds MeshKit::modelledBounds() const {
    sd::Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const MeshPart& p : parts_)
        for (const sd::Vec3& v : p.positions()) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
    return lo.x > hi.x ? sd::Bounds{} : sd::Bounds{lo, hi};
}

SlottedMesh MeshKit::finish(const sd::Vec3& size) const {
    const sd::Bounds b = modelledBounds();
    const sd::Vec3 lo = b.min, hi = b.max, extent = b.size();
    sd::Vec3 scale(1);
    for (int a = 0; a < 3; ++a)
        if (size[a] > 0 && extent[a] > 1e-9f) scale[a] = size[a] / extent[a];
    return build(-(lo + hi) * 0.5f, scale);
}

SlottedMesh MeshKit::build(const sd::Vec3& offset, const sd::Vec3& scale) const {
    SlottedMesh out;
    out.mesh = std::make_shared<sd::Mesh>();
    out.mesh->name = name_;
    out.missedRays = missed_;
    out.modelled = modelledBounds();
    for (int s = 0; s < kMaterialSlotCount; ++s) {
        out.slots[s].first = std::uint32_t(out.mesh->indices.size());
        for (const MeshPart& p : parts_)
            if (int(p.slot()) == s) appendPart(p, offset, scale, *out.mesh);
        out.slots[s].count = std::uint32_t(out.mesh->indices.size()) - out.slots[s].first;
    }
    out.mesh->recalculateBounds();
    return out;
}

}  // namespace game
