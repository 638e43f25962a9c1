#pragma once
// GPU copies of meshes. A mesh is uploaded the first time it is drawn and again whenever its
// version() changes (the dent model edits vertices); copies of meshes that no longer exist are
// freed by collect().
//
// What the shaders get per vertex: position, normal, colour (turned from sRGB into linear light;
// its alpha, the tint share, as it is), texture coordinates and a tangent (xyz, w the handedness of
// the bitangent) for normal maps. A mesh without texture coordinates of its own gets them from its
// shape: each triangle is projected along the axis its face is turned to most, in metres, so a box,
// a ramp or a plane shows its material at its true size without seams across a face.
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

#include "engine/render/RenderData.h"

namespace sd::gl {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;  // triangle for triangle as the mesh's indices: sub-mesh ranges hold
    std::uint64_t version = 0;
    std::weak_ptr<Mesh> source;
    bool ownUvs = false;      // the texture coordinates are the mesh's own (else metres, projected)
    float lowestUp = -1;      // the smallest upward (Y) share of any vertex normal
    bool reuploaded = false;  // uploaded more than once: use a dynamic buffer
};

class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The mesh ready to draw (bound vertex array inside), uploading it if needed.
    const GpuMesh& get(const std::shared_ptr<Mesh>& mesh);
    // Frees the copies of meshes that are gone.
    void collect();
    std::size_t size() const { return meshes_.size(); }
    std::size_t uploads() const { return uploads_; }

private:
    void upload(GpuMesh& gpu, const Mesh& mesh);
    static void release(GpuMesh& gpu);
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::size_t uploads_ = 0;
};

}  // namespace sd::gl
