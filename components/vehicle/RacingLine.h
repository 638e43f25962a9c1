#pragma once
// The line a course wants driven, for the autopilot: points along the road (through the stunts,
// round the loop, over the jumps) and at each the speed the course asks for there: 0 as fast as the
// turn allows, above 0 this speed and no other (the speed a jump needs to land on its landing), below
// 0 flat out (a loop). The autopilot of every vehicle in the scene follows the shown line, if any.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace sd {
class Objects;
}

namespace sd::vehicle {

class RacingLine : public sd::Behaviour {
    SD_BEHAVIOUR(RacingLine)
public:
    std::vector<Vec3> points;  // in the object's space
    std::vector<float> speeds; // m/s, one per point (missing ones: 0)

    void describe(sd::Fields& f) override;

    // The points in world space, and per point the radius of the line's turn in plan (a huge value
    // on the straight and where the line is flown flat out), worked out once.
    const std::vector<Vec3>& world();
    const std::vector<float>& turnRadii();
    float speedAt(std::size_t i) const { return i < speeds.size() ? speeds[i] : 0.0f; }

    // The line of the shown level, if there is one.
    static RacingLine* active(const sd::Objects& objects);

private:
    void prepare();
    std::vector<Vec3> world_;
    std::vector<float> radii_;
    bool prepared_ = false;
};

}  // namespace sd::vehicle
