#pragma once
// The workbench a car body is modelled on: the lofted shell with its wheel arches, and the features
// every car has (glass, bumpers, mirrors, lamps, livery) laid onto it. Model space: X right, Y up from
// the body's lowest point, Z forward, metres; finish() fits the model to the size a scene asks for.
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/look/BodyLoft.h"
#include "game/look/MeshKit.h"
#include "game/look/SurfaceProjector.h"

namespace game {

// Where the wheels of the car a body is made for turn (as its vehicle's tuning places them), so the
// arches fit round them.
struct WheelLayout {
    float frontAxle = 1.25f;  // Z of the axles
    float rearAxle = -1.2f;
    float halfTrack = 0.78f;  // X of the wheel centres
    float radius = 0.36f;
    float tyreWidth = 0.24f;
    float clearance = 0.15f;  // the body's lowest point above the road, the car settled on its springs
    float archGap = 0.05f;    // between the tyre and the arch above it
    float flare = 0.04f;      // how far the fenders swell out over the wheels
};

// The directions features are laid onto the body from. A view's flat coordinates: Top (x, z),
// Right and Left (z, y), Front and Back (x, y).
enum class View { Top, Right, Left, Front, Back };

struct Glasshouse {
    float screenBase = 1.1f;   // Z where the windscreen meets the bonnet ...
    float screenTop = 0.4f;    // ... and the roof
    float rearTop = -1.4f;     // Z where the rear window meets the roof ...
    float rearBase = -1.8f;    // ... and the boot or tailgate
    float pillar = 0.07f;      // width of the pillars round the glass
    float rearPillar = 0.07f;  // width of the pillar behind the rearmost side window
    float bPillar = NAN;       // Z of the pillar between the front and rear side windows (NaN: one a side)
    float sill = 0.035f;       // the glass starts this far above the belt ...
    float header = 0.04f;      // ... and stops this far below the roof's edge
};

class CarBuilder {
public:
    CarBuilder(std::string name, const WheelLayout& wheels);

    MeshKit& kit() { return kit_; }
    const WheelLayout& wheels() const { return wheels_; }
    float wheelCentreY() const { return wheels_.radius - wheels_.clearance; }

    // The shell: arches over both axles of the wheel layout.
    void body(std::vector<LoftSection> sections, const LoftStyle& style);
    const BodyLoft& loft() const { return *loft_; }

    // Makes a part built on top of the shell (a tailgate, a load bed) surface that features are laid on.
    void addSurface(const MeshPart& part) { surface_.add(part); }

    // Where a ray from `view` at its flat point `at` meets the shell.
    std::optional<SurfaceProjector::Hit> hit(View view, const sd::Vec2& at) const;
    // The same point seen from the mirror side (x negated; Right and Left swapped).
    static View mirrored(View v);
    static sd::Vec2 mirrored(View v, const sd::Vec2& at);

    // Features laid onto the shell from `view`, `lift` off it. A quad's corners go round its edge;
    // its rows run from the edge c0-c1 to the edge c3-c2. `shade` colours by (row, column) fraction.
    void decal(MeshPart& part, View view, const std::array<sd::Vec2, 4>& corners, int rows, int cols, float lift,
               const std::function<sd::Colour(float, float)>& shade = {});
    void rect(MeshPart& part, View view, const sd::Vec2& lo, const sd::Vec2& hi, float lift, int rows = 2,
              int cols = 2);
    void ellipse(MeshPart& part, View view, const sd::Vec2& centre, const sd::Vec2& radii, float lift,
                 int segments = 14);
    // Both sides: the feature and its mirror image.
    void decalPair(MeshPart& part, View view, const std::array<sd::Vec2, 4>& corners, int rows, int cols, float lift);
    void rectPair(MeshPart& part, View view, const sd::Vec2& lo, const sd::Vec2& hi, float lift, int rows = 2,
                  int cols = 2);
    void ellipsePair(MeshPart& part, View view, const sd::Vec2& centre, const sd::Vec2& radii, float lift,
                     int segments = 14);
    // A race number `height` tall centred at `centre`, reading the right way round from `view`.
    void number(MeshPart& part, View view, const sd::Vec2& centre, float height, std::string_view digits, float lift);

    // Windscreen, side windows and rear window, shaded lighter toward the top like glass under the sky.
    void glasshouse(const Glasshouse& g);
    // A bumper wrapped round the nose or tail at height `y` (its middle), sweeping `wrap` back along the
    // sides; `depth` is how far it stands off the panel.
    void bumper(MeshPart& part, bool front, float y, float height, float depth, float wrap);
    // Door mirrors on both sides at `z`, on stalks from the door's top edge, `raise` higher than usual.
    void mirrors(float z, float raise = 0);

    SlottedMesh finish(const sd::Vec3& size) const { return kit_.finish(size); }

private:
    MeshKit kit_;
    WheelLayout wheels_;
    SurfaceProjector surface_;
    std::optional<BodyLoft> loft_;
};

}  // namespace game
