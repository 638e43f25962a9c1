#include "engine/render/window/MeshCache.h"

#include <vector>

namespace sd::gl {
namespace {

struct Vertex {
    float position[3];
    float normal[3];
    float colour[4];
};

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
    std::vector<Vertex> vertices(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3& p = source->vertices[i];
        const Vec3& nn = source->normals[i];
        const Colour c = i < source->colours.size() ? source->colours[i] : Colour{1, 1, 1, 1};
        vertices[i] = Vertex{{p.x, p.y, p.z}, {nn.x, nn.y, nn.z}, {c.r, c.g, c.b, c.a}};
    }
    // Triangles that point past the vertex list are dropped, not handed to the driver.
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.indices.size());
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a < n && b < n && c < n) indices.insert(indices.end(), {a, b, c});
    }

    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, colour)));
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
