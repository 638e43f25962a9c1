#include "engine/render/window/MeshCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/render/Materials.h"

namespace sd::gl {
namespace {

struct Vertex {
    float position[3];
    float normal[3];
    float colour[4];
    float uv[2];
    float tangent[4];
};

// The axis (0 x, 1 y, 2 z) a face is turned to most, and the texture coordinates of a point on it
// in metres: u runs along the face's width, v up it (along z on a floor).
int dominantAxis(const Vec3& n) {
    const Vec3 a = glm::abs(n);
    return a.x >= a.y && a.x >= a.z ? 0 : a.y >= a.z ? 1 : 2;
}

Vec2 projected(const Vec3& p, int axis) {
    switch (axis) {
        case 0: return Vec2(p.z, p.y);
        case 1: return Vec2(p.x, p.z);
        default: return Vec2(p.x, p.y);
    }
}

// Per-vertex tangents from the triangles' texture coordinates (summed over the triangles at each
// vertex, then made perpendicular to the normal). Degenerate mappings get any perpendicular.
void computeTangents(std::vector<Vertex>& v, const std::vector<std::uint32_t>& indices) {
    std::vector<Vec3> tan(v.size(), Vec3(0)), bit(v.size(), Vec3(0));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        const Vec3 pa(v[a].position[0], v[a].position[1], v[a].position[2]);
        const Vec3 e1 = Vec3(v[b].position[0], v[b].position[1], v[b].position[2]) - pa;
        const Vec3 e2 = Vec3(v[c].position[0], v[c].position[1], v[c].position[2]) - pa;
        const Vec2 d1(v[b].uv[0] - v[a].uv[0], v[b].uv[1] - v[a].uv[1]);
        const Vec2 d2(v[c].uv[0] - v[a].uv[0], v[c].uv[1] - v[a].uv[1]);
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::abs(det) < 1e-12f) continue;
        const float r = 1.0f / det;
        const Vec3 t = (e1 * d2.y - e2 * d1.y) * r, bt = (e2 * d1.x - e1 * d2.x) * r;
        for (std::uint32_t k : {a, b, c}) {
            tan[k] += t;
            bit[k] += bt;
        }
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec3 n(v[i].normal[0], v[i].normal[1], v[i].normal[2]);
        Vec3 t = tan[i] - n * glm::dot(n, tan[i]);
        if (glm::dot(t, t) < 1e-12f) t = glm::cross(n, std::abs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
        t = glm::normalize(t);
        const float w = glm::dot(glm::cross(n, t), bit[i]) < 0 ? -1.0f : 1.0f;
        v[i].tangent[0] = t.x;
        v[i].tangent[1] = t.y;
        v[i].tangent[2] = t.z;
        v[i].tangent[3] = w;
    }
}

}  // namespace

MeshCache::~MeshCache() {
    for (auto& [key, gpu] : meshes_) release(gpu);
}

void MeshCache::release(GpuMesh& gpu) {
    if (gpu.ebo) glDeleteBuffers(1, &gpu.ebo);
    if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    gpu = GpuMesh{};
}

const GpuMesh& MeshCache::get(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& gpu = meshes_[mesh.get()];
    // The same address can come back for a new mesh once the old one is freed: check the owner too.
    const bool sameMesh = !gpu.source.expired() && gpu.source.lock() == mesh;
    if (!sameMesh && gpu.vao) release(gpu);
    if (!gpu.vao || gpu.version != mesh->version()) {
        if (gpu.vao) gpu.reuploaded = true;
        gpu.source = mesh;
        upload(gpu, *mesh);
    }
    return gpu;
}

void MeshCache::upload(GpuMesh& gpu, const Mesh& mesh) {
    ++uploads_;
    const std::size_t n = mesh.vertices.size();
    // Normals may be missing or stale in hand-made data: derive them rather than light garbage.
    const Mesh* source = &mesh;
    Mesh repaired;
    if (mesh.normals.size() != n) {
        repaired = mesh;
        repaired.recalculateNormals();
        source = &repaired;
    }
    const bool ownUvs = mesh.uvs.size() == n && n > 0;
    auto vertexAt = [&](std::uint32_t i, Vec2 uv) {
        const Vec3& p = source->vertices[i];
        const Vec3& nn = source->normals[i];
        const Colour c = i < source->colours.size() ? source->colours[i] : Colour{1, 1, 1, 1};
        return Vertex{{p.x, p.y, p.z}, {nn.x, nn.y, nn.z}, {toLinear(c.r), toLinear(c.g), toLinear(c.b), c.a}, {uv.x, uv.y}, {1, 0, 0, 1}};
    };
    // A triangle that points past the vertex list becomes an empty one (not handed to the driver as
    // it is, and not dropped: the sub-meshes' ranges count triangles as the mesh does).
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.indices.size() / 3 * 3);
    if (ownUvs) {
        vertices.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) vertices.push_back(vertexAt(i, mesh.uvs[i]));
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            if (a < n && b < n && c < n)
                indices.insert(indices.end(), {a, b, c});
            else
                indices.insert(indices.end(), {0, 0, 0});
        }
    } else {
        // Each vertex once per axis its triangles are projected along.
        constexpr std::uint32_t kNone = ~0u;
        std::vector<std::array<std::uint32_t, 3>> made(n, {kNone, kNone, kNone});
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const std::uint32_t t[3] = {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
            if (t[0] >= n || t[1] >= n || t[2] >= n) {
                indices.insert(indices.end(), {0, 0, 0});
                continue;
            }
            const Vec3& p0 = source->vertices[t[0]];
            const int axis = dominantAxis(glm::cross(source->vertices[t[1]] - p0, source->vertices[t[2]] - p0));
            for (std::uint32_t k : t) {
                std::uint32_t& at = made[k][std::size_t(axis)];
                if (at == kNone) {
                    at = std::uint32_t(vertices.size());
                    vertices.push_back(vertexAt(k, projected(source->vertices[k], axis)));
                }
                indices.push_back(at);
            }
        }
        if (vertices.empty()) vertices.push_back(Vertex{});  // the empty triangles' vertex 0
    }
    computeTangents(vertices, indices);

    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
        auto attribute = [](GLuint at, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(at);
            glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset));
        };
        attribute(0, 3, offsetof(Vertex, position));
        attribute(1, 3, offsetof(Vertex, normal));
        attribute(2, 4, offsetof(Vertex, colour));
        attribute(3, 2, offsetof(Vertex, uv));
        attribute(4, 4, offsetof(Vertex, tangent));
    } else {
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    }
    const GLenum usage = gpu.reuploaded ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(), usage);
    glBindVertexArray(0);
    gpu.indexCount = GLsizei(indices.size());
    gpu.version = mesh.version();
    gpu.ownUvs = ownUvs;
    gpu.lowestUp = 1;
    for (const Vertex& v : vertices) {
        const float length = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
        gpu.lowestUp = std::min(gpu.lowestUp, length > 0 ? v.normal[1] / length : -1.0f);
    }
}

void MeshCache::collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace sd::gl
