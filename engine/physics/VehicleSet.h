#pragma once
// Private to engine/physics: the ray-cast vehicles of one world, each a btRaycastVehicle action on
// its chassis's body, in slots addressed by generation-checked ids (see RaycastVehicle.h).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GenerationalSlots.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/RaycastVehicle.h"
#include "engine/physics/VehicleRaycaster.h"

namespace sd::physics_detail {

struct VehicleRecord {
    Body* chassis = nullptr;
    std::unique_ptr<VehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<WheelState> wheels;  // as of the end of the last step
    std::vector<Quat> wheelFrames;   // each wheel's axes in the chassis's space, unsteered and unspun
};

// Why the settings cannot make a vehicle ("wheel 2 radius must be above 0"), or empty.
std::string vehicleSettingsProblem(const VehicleSettings& settings);

class VehicleSet {
public:
    explicit VehicleSet(btDiscreteDynamicsWorld& world);
    ~VehicleSet();
    VehicleSet(const VehicleSet&) = delete;
    VehicleSet& operator=(const VehicleSet&) = delete;

    // A vehicle on a body with a RigidBody, in the world; the settings are valid.
    VehicleId create(Body& chassis, const VehicleSettings& settings);
    void destroy(VehicleId id);
    VehicleRecord* find(VehicleId id) const;
    // Through the world the id names, while that world lives (main thread).
    static VehicleSet* setOf(VehicleId id);
    static VehicleRecord* resolve(VehicleId id);

    // The chassis is leaving the world: its vehicles end first.
    void chassisLeaving(const Body& chassis);
    // After each step: every wheel's pose and contact.
    void afterStep();
    static void reset(VehicleRecord& record, const Vec3& position, const Quat& rotation);

private:
    void release(std::uint32_t index);
    static void takeWheelStates(VehicleRecord& record);

    btDiscreteDynamicsWorld& world_;
    std::uint32_t serial_;
    GenerationalSlots<VehicleRecord> slots_;
};

}  // namespace sd::physics_detail
