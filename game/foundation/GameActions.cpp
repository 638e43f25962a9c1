#include "game/foundation/GameActions.h"

#include "components/vehicle/KeyboardInputSource.h"
#include "engine/input/Actions.h"

namespace game::actions {

// After the vehicle's own driving actions, in the same group: all of them are pressed while driving.
SD_DEFINE_ACTIONS(hud,
    {ResetCar, "Reset car", sd::vehicle::KeyboardInputSource::kGroup, 60, {"R", "GamepadYButton"}},
    {Pause, "Pause", sd::vehicle::KeyboardInputSource::kGroup, 70, {"Escape", "P", "GamepadStart"}},
    {Camera, "Camera view", sd::vehicle::KeyboardInputSource::kGroup, 80, {"C", "GamepadRightShoulder"}},
    {Skip, "Skip (free roam)", sd::vehicle::KeyboardInputSource::kGroup, 90, {"K"}},
    {Tilt, "Tilt control (free roam)", sd::vehicle::KeyboardInputSource::kGroup, 100, {"T"}});

}  // namespace game::actions
