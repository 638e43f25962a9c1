#pragma once
// A landscape: the ground of a level or of the free-roam park, made when the object wakes from its
// design (a seed and a few numbers, then the shapes the course needs) and the roads laid on it.
//
// The heights, in this order: rolling land (`relief` metres of hills `featureSize` metres apart,
// sharper ridges with `ridged`, from the seed); the rim rising towards the edges, so the world is
// closed in by hills; the design's hills and ridges; the ground shaped to meet each road in `roads`
// (flat across it, a little below its surface, then blending back into the land over `roadBlend`
// metres; a raised road only ever lowers the ground below it); the flats; the digs.
//
// The result is one height field (engine/core/HeightField.h): the object's collider, and the mesh
// drawn in square parts of `chunkCells` cells as children (so the camera skips what it cannot see),
// coloured by the landscape's style from height and slope, with the material "terrain_<style>".
// The grid's corner is the object's origin; it covers `size` metres along X and Z.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/HeightField.h"
#include "engine/core/Registry.h"
#include "game/world/TerrainShape.h"

namespace game {

class Terrain : public sd::Behaviour {
    SD_BEHAVIOUR(Terrain)
public:
    sd::Vec2 size{400, 400};  // metres along X and Z
    float spacing = 3;        // metres between grid points
    int seed = 1;
    std::string style = "meadow";
    float baseHeight = 0;
    float relief = 12;
    float featureSize = 160;
    float roughness = 0.5f;  // how much each finer octave of the land adds (0..1)
    float ridged = 0;        // 0: rolling hills .. 1: sharp ridges
    float rim = 25;          // metres the land rises at the edges
    float rimWidth = 60;     // metres from the edge over which it rises
    std::vector<TerrainShape> shapes;
    std::vector<sd::ObjectRef> roads;  // objects carrying a RoadRibbon
    float roadDepth = 0.12f;  // metres the ground stays below a road's surface
    float shoulder = 4;       // metres beside a road's edge kept level with it
    float roadBlend = 18;     // metres over which the land returns beside a road
    float bridgeClearance = 6;  // metres kept clear below a raised road
    int chunkCells = 32;

    void describe(sd::Fields& f) override;
    void wake() override;

    // The ground's height under a world point (the landscape built if it is not yet).
    float heightAt(const sd::Vec3& world);
    const sd::HeightField& field();
    // The terrain of the shown level (or park), if there is one.
    static Terrain* active(const sd::Objects& objects);

private:
    std::shared_ptr<sd::HeightField> build() const;
    void buildChunks(const sd::HeightField& f);

    std::shared_ptr<sd::HeightField> field_;
    bool built_ = false;
};

}  // namespace game
