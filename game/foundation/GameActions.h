#pragma once
// The actions of the driving HUD's keys (engine/input/Actions.h), which scene data names in the
// HUD buttons' hotkeys, so that the keys the player binds press them. The driving itself is the
// vehicle component's (Accelerate, Reverse, SteerLeft, SteerRight, Handbrake).
namespace game::actions {

inline constexpr const char* Pause = "Pause";        // pauses and resumes a level or free roam
inline constexpr const char* ResetCar = "ResetCar";  // lifts the car back onto its wheels
inline constexpr const char* Camera = "Camera";      // free roam: the next camera view
inline constexpr const char* Skip = "Skip";          // free roam: the skip prompt
inline constexpr const char* Tilt = "Tilt";          // free roam: the tilt control setting

}  // namespace game::actions
