#pragma once
// Wheels: a tyre with sidewalls and a banded or blocky tread, a rim whose spokes stand out against its dark
// dish (so a turning wheel is seen to turn), and a hub. Axis X; symmetric, so one model serves both
// sides of a car.
#include <string>

#include "game/look/MeshKit.h"

namespace game {

struct WheelStyle {
    float rim = 0.62f;  // rim radius over tyre radius
    int spokes = 6;
    float spokeWidth = 0.22f;  // over the rim radius
    float dish = 0.10f;        // how far the spokes sit in from the rim's lip, over the tyre width
    bool lugs = false;         // an off-road tyre with blocks standing out; else a road tyre, banded
    int treadRows = 20;        // an off-road tyre's rows of blocks round it ...
    float treadDepth = 0.03f;  // ... how far they stand out, over the tyre radius ...
    float blockShare = 0.6f;   // ... and how much of each row's pitch a block fills
    bool paintedRim = true;    // the rim takes the renderer's colour (else chrome)
    bool beadlock = false;     // a bolted chrome ring round the rim
    float hub = 0.22f;         // hub radius over rim radius
};

// A wheel `width` across (X) and `diameter` tall, as modelled (bounds exactly width x diameter x diameter).
SlottedMesh buildWheel(const std::string& name, const WheelStyle& style, float width, float diameter);

}  // namespace game
