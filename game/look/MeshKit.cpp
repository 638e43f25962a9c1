#include "game/look/MeshKit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace game {
namespace {

// Vertices of a smooth part closer than this (as modelled, in metres) are one vertex.
constexpr float kWeld = 1e-5f;

struct CellKey {
    long long x, y, z;
    std::uint32_t surface;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        using U = unsigned long long;  // wraps, where a signed product could overflow
        return std::size_t(U(k.x) * 73856093ULL ^ U(k.y) * 19349663ULL ^ U(k.z) * 83492791ULL ^
                           U(k.surface) * 2654435761ULL);
    }
};

// Appends one part to the mesh: welded and smoothed, or with a vertex per triangle corner. Which
// vertices are one and which triangles have collapsed is decided as modelled, so it holds at any
// size; the normals follow the scaled shape (a face's normal scales by the cofactors of the scale).
void appendPart(const MeshPart& part, const sd::Vec3& offset, const sd::Vec3& scale, sd::Mesh& mesh) {
    const auto& src = part.positions();
    std::vector<sd::Vec3> pos(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) pos[i] = (src[i] + offset) * scale;
    const sd::Vec3 unit = scale / std::max({scale.x, scale.y, scale.z});
    const sd::Vec3 cofactors(unit.y * unit.z, unit.x * unit.z, unit.x * unit.y);
    auto faceNormal = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {  // area-weighted, as scaled
        return glm::cross(src[b] - src[a], src[c] - src[a]) * cofactors;
    };

    // Smooth: coincident vertices of one surface become one (the first one's colour wins).
    std::vector<std::uint32_t> remap(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) remap[i] = std::uint32_t(i);
    if (part.shading() == MeshPart::Shading::Smooth) {
        std::unordered_map<CellKey, std::uint32_t, CellHash> seen;
        for (std::size_t i = 0; i < src.size(); ++i) {
            const CellKey key{std::llround(src[i].x / kWeld), std::llround(src[i].y / kWeld),
                              std::llround(src[i].z / kWeld), part.surfaces()[i]};
            remap[i] = seen.emplace(key, std::uint32_t(i)).first->second;
        }
    }
    // Triangles that welding or modelling collapsed are dropped.
    std::vector<std::uint32_t> tris;
    const auto& idx = part.indices();
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const std::uint32_t a = remap[idx[t]], b = remap[idx[t + 1]], c = remap[idx[t + 2]];
        if (a == b || b == c || a == c) continue;
        const sd::Vec3 n = glm::cross(src[b] - src[a], src[c] - src[a]);
        if (glm::dot(n, n) < 1e-20f) continue;
        tris.insert(tris.end(), {a, b, c});
    }
    auto unitOr = [](const sd::Vec3& n) {
        const float len = glm::length(n);
        return len > 1e-30f && std::isfinite(len) ? n / len : sd::Vec3(0, 1, 0);
    };

    const std::uint32_t base = std::uint32_t(mesh.vertices.size());
    if (part.shading() == MeshPart::Shading::Flat) {
        for (std::size_t t = 0; t < tris.size(); t += 3) {
            const sd::Vec3 n = unitOr(faceNormal(tris[t], tris[t + 1], tris[t + 2]));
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
    std::vector<std::uint32_t> out(src.size(), std::numeric_limits<std::uint32_t>::max());
    std::vector<sd::Vec3> normals;
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        const sd::Vec3 face = faceNormal(tris[t], tris[t + 1], tris[t + 2]);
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
    for (const sd::Vec3& n : normals) mesh.normals.push_back(unitOr(n));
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
        if (size[a] > 0 && std::isfinite(size[a]) && extent[a] > 1e-9f) scale[a] = size[a] / extent[a];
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
        // Each slot's triangles drawn in the slot's own material ("car-paint", "car-glass"...).
        if (out.slots[s].count > 0)
            out.mesh->subMeshes.push_back(
                {out.slots[s].first, out.slots[s].count, std::string("car-") + materialSlotName(MaterialSlot(s))});
    }
    out.mesh->recalculateBounds();
    return out;
}

}  // namespace game
