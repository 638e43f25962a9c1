#pragma once
// The chase camera of the driven vehicle: follows the vehicle chosen in the garage.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class SmoothFollowCSharp : public sd::Behaviour {
    SD_BEHAVIOUR(SmoothFollowCSharp)
public:
    static sd::BehaviourRef<SmoothFollowCSharp> instance;

    sd::TransformRef target;
    float distance = 6;
    float height = 1.5f;
    float heightDamping = 2;
    float rotationDamping = 3;
    std::vector<sd::TransformRef> vehicles;  // vehicle-number order: entry 0 is vehicle 1

    void describe(sd::Fields& f) override;
    void wake() override;
    void start() override;
    void update() override;

    // Puts the camera on the vehicle, 3 units up; the next steps glide it back behind.
    void ResetCar1();

    static void methods(sd::Methods<SmoothFollowCSharp>& m) { m.add("ResetCar1", &SmoothFollowCSharp::ResetCar1); }
};

}  // namespace game
