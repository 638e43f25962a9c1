#pragma once
// The centre line of the stunt kit's "loop" shape (game/look/StuntShapes.cpp), for whatever follows
// it: the loop entered at the origin heading +Z, `height` high, drifting `shift` metres to the
// right on the way round. `steps` + 1 points from the entry to the exit; the exit is
// loopExitAhead(height) metres ahead of the entry.
#include <vector>

#include "engine/core/Math.h"

namespace game {

std::vector<sd::Vec3> loopCentreLine(float height, float shift, int steps);
// Towards the loop's middle from each of those points: the driven surface's normal.
std::vector<sd::Vec3> loopInward(float height, int steps);
float loopExitAhead(float height);
float loopLength(float height);  // of the track round it

}  // namespace game
