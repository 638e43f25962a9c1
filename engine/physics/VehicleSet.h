#pragma once
// Private to engine/physics: the ray-cast vehicles of one world, each a btRaycastVehicle action on
// its chassis's body, in slots addressed by generation-checked ids (see RaycastVehicle.h).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GenerationalSlots.h"
#include "engine/core/SerialTable.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/RaycastVehicle.h"
#include "engine/physics/VehicleRaycaster.h"

namespace sd::physics_detail {

struct VehicleRecord {
    Body* chassis = nullptr;
    std::unique_ptr<VehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<WheelState> wheels;  // as of the end of the last step
    // Per wheel: its axes in the chassis's space (unsteered, unspun), and the steering turn last
    // worked out, with its angle.
    struct Turns {
        Quat frame{1, 0, 0, 0};
        float steering = 0;
        Quat steer{1, 0, 0, 0};
    };
    std::vector<Turns> turns;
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
    VehicleRecord* find(VehicleId id) const {
        return id.world == serial_ ? slots_.find(id.index, id.generation) : nullptr;
    }
    // Through the world the id names, while that world lives (main thread). Here, inline: every
    // call on a handle starts with it.
    static VehicleSet* setOf(VehicleId id) { return live().find(id.world); }
    static VehicleRecord* resolve(VehicleId id) {
        const VehicleSet* set = setOf(id);
        return set ? set->find(id) : nullptr;
    }

    // The chassis is leaving the world: its vehicles end first.
    void chassisLeaving(const Body& chassis);
    // After each step: every wheel's pose and contact.
    void afterStep();
    static void reset(VehicleRecord& record, const Vec3& position, const Quat& rotation);

private:
    // The live vehicle sets, one per physics world.
    static SerialTable<VehicleSet>& live() {
        static SerialTable<VehicleSet> all;
        return all;
    }
    void release(std::uint32_t index);
    static void takeWheelStates(VehicleRecord& record);

    btDiscreteDynamicsWorld& world_;
    std::uint32_t serial_;
    GenerationalSlots<VehicleRecord> slots_;
};

}  // namespace sd::physics_detail
