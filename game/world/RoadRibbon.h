#pragma once
// A road: a ribbon of surface laid along its centre line (points in the object's space, a few metres
// apart), with a width and a banking at every point. Built when the object wakes: the drawn road
// (u across it 0..1, v along it one repeat per `repeatLength` metres) with skirts down its sides,
// the collider it is driven on (the surface alone), white edge lines and a dashed centre line on a
// sealed road, kerbs on the inside of the road's edge where it turns tighter than `kerbRadius`, and
// barriers along the spans the data names. A raised road (a bridge or a deck) has a thick deck and
// pillars instead of skirts. The landscape (Terrain) is shaped to meet it.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "game/world/RoadSpan.h"

namespace game {

class RoadRibbon : public sd::Behaviour {
    SD_BEHAVIOUR(RoadRibbon)
public:
    std::vector<sd::Vec3> points;   // the centre line, in the object's space
    std::vector<float> widths{12};  // metres, one per point (a single value serves them all)
    std::vector<float> banks;       // degrees per point, positive: the right edge lower; none: flat
    std::string surface = "road";   // the surface material: "road" (sealed), "dirt", "concrete", "metal"...
    sd::Colour colour{0.25f, 0.25f, 0.27f, 1};  // drawn where the material is not
    bool markings = true;          // edge and centre lines (sealed roads)
    bool closed = false;           // the last point joins the first (a circuit)
    bool raised = false;           // a bridge or deck: thick, on pillars
    float thickness = 0.9f;        // of a raised deck, metres
    float pillarDepth = 10;        // how far a raised road's pillars reach down, metres
    float skirt = 0.7f;            // how far the sides reach down into the ground, metres
    float kerbRadius = 45;         // metres: turns tighter than this have kerbs
    float repeatLength = 8;        // metres of road per texture repeat along it
    std::vector<RoadSpan> barriers;

    void describe(sd::Fields& f) override;
    void wake() override;

    // One point of the centre line, worked out from the data (no need to wake first).
    struct Frame {
        sd::Vec3 centre{0};   // object space
        sd::Vec3 forward{0, 0, 1};  // along the road (with its slope)
        sd::Vec3 right{1, 0, 0};    // across the surface towards the right edge (with the banking)
        sd::Vec3 normal{0, 1, 0};   // up from the surface
        float width = 12;
        float bank = 0;       // degrees
        float distance = 0;   // metres from the first point
        float turnRadius = 1e9f;  // of the centre line in plan, metres
    };
    std::vector<Frame> frames() const;
    // The frame at a distance along the road, between the points.
    static Frame frameAt(const std::vector<Frame>& frames, float distance);
    float length() const;

private:
    void buildSurface(const std::vector<Frame>& f);
    void buildMarkings(const std::vector<Frame>& f);
    void buildKerbs(const std::vector<Frame>& f);
    void buildBarrier(const std::vector<Frame>& f, const RoadSpan& span, int side);
    void buildPillars(const std::vector<Frame>& f);
    sd::SceneObject& part(const char* name);
};

}  // namespace game
