#pragma once
// What an input source asks of the vehicle for one physics step.
namespace sd::vehicle {

struct VehicleCommand {
    float throttle = 0;  // -1 full reverse .. 1 full forward
    float steer = 0;     // -1 full left .. 1 full right
    float brake = 0;     // 0 .. 1

    bool idle() const { return throttle == 0 && steer == 0 && brake == 0; }
};

}  // namespace sd::vehicle
