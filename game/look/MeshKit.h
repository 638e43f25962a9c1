#pragma once
// Builds a mesh from parts (game/look/MeshPart.h). Every part is made through part(), with its
// material slot; finish() welds each smooth part's coincident vertices, averages its normals, and
// writes the triangles grouped by slot (SlottedMesh::slots says where each slot's triangles are).
#include <deque>
#include <memory>
#include <string>

#include "engine/render/RenderData.h"
#include "game/look/MeshPart.h"

namespace game {

struct SlottedMesh {
    std::shared_ptr<sd::Mesh> mesh;
    SlotRanges slots{};
    int missedRays = 0;   // surface features that found no surface to sit on (a modelling fault)
    sd::Bounds modelled;  // the model's own bounds, before finish() fitted it to a size
};

class MeshKit {
public:
    explicit MeshKit(std::string name) : name_(std::move(name)) {}

    // The one way a part is made: in its slot, in the slot's own colour or a shade of it.
    MeshPart& part(MaterialSlot slot, MeshPart::Shading shading = MeshPart::Shading::Smooth);
    MeshPart& part(MaterialSlot slot, const sd::Colour& colour, MeshPart::Shading shading = MeshPart::Shading::Smooth);

    // Counted into the finished mesh's missedRays.
    void addMissedRays(int n) { missed_ += n; }

    // The mesh as modelled.
    SlottedMesh finish() const;
    // The mesh moved and scaled, axis by axis, so that its bounds are exactly `size` about the origin
    // (an axis whose size is 0, negative or not finite keeps its modelled extent, centred).
    SlottedMesh finish(const sd::Vec3& size) const;

private:
    SlottedMesh build(const sd::Vec3& offset, const sd::Vec3& scale) const;
    sd::Bounds modelledBounds() const;

    std::string name_;
    std::deque<MeshPart> parts_;  // stable references for the callers of part()
    int missed_ = 0;
};

}  // namespace game
