#pragma once
// Dents the meshes of a body where it is struck, and rebuilds its mesh collider from the dented
// shape. Surfaces tagged "Concrete" (ground, roads) never dent it. Dents add up and are permanent.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class MeshDamage : public sd::Behaviour {
    SD_BEHAVIOUR(MeshDamage)
public:
    static constexpr const char* kConcreteTag = "Concrete";

    float maxMoveDelta = 1;           // vertex displacement at force 1, at the contact point itself
    float maxCollisionStrength = 50;  // impact strength that gives force 1
    float YforceDamp = 0.1f;          // factor on the vertical part of the impact velocity
    float demolutionRange = 0.5f;     // world radius of a dent
    float impactDirManipulator = 0;   // 0: push away from the contact, 1: push horizontally inwards
    std::vector<sd::MeshFilterRef> optionalMeshList;  // empty: every active mesh on this object and below
    sd::AudioSourceRef hardCrashSound;
    sd::AudioSourceRef lowCrashSound;
    std::vector<sd::MeshFilterRef> meshfilters;  // the meshes dented, fixed before the first frame
    float sqrDemRange = 0;

    void describe(sd::Fields& f) override;
    void start() override;
    void onCollisionEnter(const sd::Collision& c) override;

    // Dents every listed mesh around the world point `originPos` with `force` (clamped to 0..1),
    // then rebuilds the mesh collider.
    void OnMeshForce(const sd::Vec3& originPos, float force);
    // x, y, z: the origin; w: the force.
    void OnMeshForce(const sd::Vec4& originPosAndForce);

    // The force an impact gives: |v| x alignment / maxCollisionStrength, clamped to 0..1, where v is
    // the relative velocity with its Y scaled by YforceDamp and alignment the cosine between the
    // contact normal and the direction from the contact to this object's position.
    float impactForce(const sd::Vec3& relativeVelocity, const sd::Vec3& contactPoint, const sd::Vec3& contactNormal) const;

private:
    void deform(sd::MeshFilter& filter, const sd::Transform& filterTransform, const sd::Vec3& originPos, float force);
    void rebuildCollider();
    std::vector<std::uint32_t> inRange_;  // scratch: the vertices within range of this impact
};

}  // namespace game
