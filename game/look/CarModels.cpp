/*
 * Builds each car body from hand-set tables and measurements, and hands bodies and wheels out
 * through one cached entry point. Each body function follows the same path: a CarBuilder gets the
 * cross-sections, then windows and mirrors, then lamps, trim and livery laid on that shell, and
 * finish() turns the result into a mesh for the requested size. carModel() finds the name in the
 * body or wheel table, builds on the first request and returns a private copy from a cache guarded
 * by a mutex. The registrations at the end route scene shape names into that same function, so a
 * new car needs its table entries and its registrations.
 */
#include "game/look/CarModels.h"

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/render/RenderData.h"
#include "game/look/CarBuilder.h"
#include "game/look/MeshShapes.h"
#include "game/look/WheelModels.h"

namespace game {
namespace {

using sd::Vec2;
using sd::Vec3;
using shapes::roundedBox;

// Livery colours: fixed (alpha 0), chosen against each car's paint in the vehicle list.
constexpr sd::Colour kWhite{0.93f, 0.93f, 0.92f, 0};
constexpr sd::Colour kBlack{0.05f, 0.05f, 0.06f, 0};
constexpr sd::Colour kPlate{0.92f, 0.90f, 0.80f, 0};
constexpr sd::Colour kAmber{2.0f, 1.1f, 0.15f, 0};  // lamps: brighter than white, as lit (see slotColour)
constexpr sd::Colour kReverse{1.6f, 1.6f, 1.65f, 0};

// Lift of each layer laid on the panels, so that layers never flicker through each other.
constexpr float kBase = 0.007f;  // lamps, grilles, plates, stripes, number panels
constexpr float kTop = 0.011f;   // digits and lenses on those

// Turns about the X axis. A positive angle raises the end toward -Z, the car's rear, and a
// negative one lowers it: at 8 degrees a point 0.09 behind the centre rises by 0.09 * sin(8°),
// about 0.0125.
sd::Quat tilt(float degrees) { return glm::angleAxis(degrees * sd::math::kDeg2Rad, Vec3(1, 0, 0)); }

// Measures the height at (x, z) so that scoops, wings and spoilers follow the shell when its table
// changes. It has to be called after car.body(). A miss gives 0 rather than an error, so a part
// placed outside the car's outline would end up near Y = 0.
float topAt(const CarBuilder& car, float x, float z) {
    const auto h = car.hit(View::Top, Vec2(x, z));
    return h ? h->point.y : 0.0f;
}

// A round lamp in a chrome can, shining along `dir`.
void spotLamp(MeshKit& kit, const Vec3& centre, const Vec3& dir, float radius, float depth) {
    MeshPart& can = kit.part(MaterialSlot::Chrome);
    // The can runs backwards from `centre` by `depth`, so `centre` is the middle of its front face
    // and callers can bury the rear end in a bar. `dir` must have length 1, because it scales both
    // this depth and the lens offset.
    shapes::sweep(can, {centre - dir * depth, centre}, shapes::circleOutline(8, radius));
    MeshPart& lens = kit.part(MaterialSlot::LampFront);
    std::vector<Vec3> rim;
    // u and v span the plane across `dir`. The helper axis changes to X when `dir` is nearly
    // vertical, since a cross product of parallel vectors is zero and cannot be normalised. For
    // dir = +Z, u comes out as -X and v as +Y.
    const Vec3 u = glm::normalize(glm::cross(dir, std::fabs(dir.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
    const Vec3 v = glm::cross(u, dir);
    for (int i = 0; i < 8; ++i) {
        const float a = 2 * sd::math::kPi * float(i) / 8.0f;
        // The lens is an octagon 0.003 in front of the can's end, which keeps the two faces from
        // coinciding. At 0.85 of the radius it leaves a chrome ring showing around it.
        rim.push_back(centre + dir * 0.003f + (u * std::cos(a) + v * std::sin(a)) * radius * 0.85f);
    }
    shapes::polygon(lens, rim, dir);
}

// A race number on a round panel, on both doors.
void doorRoundel(CarBuilder& car, const Vec2& at, float radius, const sd::Colour& panel, const sd::Colour& digits,
                 const char* number) {
    // Part references are kept while further parts are requested, here and in the body functions,
    // so they rely on the kit leaving earlier parts in place when it adds one.
    MeshPart& disc = car.kit().part(MaterialSlot::Livery, panel);
    MeshPart& text = car.kit().part(MaterialSlot::Livery, digits);
    // Side views take (Z, Y) in car coordinates, so the same `at` serves both doors without a
    // change of sign. Front and back views take (X, Y), and the top view takes (X, Z).
    for (View side : {View::Right, View::Left}) {
        car.ellipse(disc, side, at, Vec2(radius), kBase, 18);
        // The digits scale with the disc: a radius of 0.16 gives a number size of 0.184. They sit
        // at kTop, 0.004 above the disc at kBase.
        car.number(text, side, at, radius * 1.15f, number, kTop);
    }
}

// An open load bed behind a cab: side walls and a tailgate standing on the shell, whose top is the
// bed's floor, and a dark liner on the floor.
struct LoadBed {
    float floor, top;    // heights of the floor and of the walls' top
    float front, tail;   // Z of the cab's back and of the tail
    // The side walls are placed from this value and reach 0.005 beyond it, so that their outer
    // faces do not coincide with the body's side.
    float halfWidth;     // of the body at the bed
    // Lies below `floor`, so that the tailgate also covers the end of the shell under the bed: the
    // pickup's runs from 0.24 to 1.08 while its floor is at 0.80.
    float tailgateFoot;  // where the tailgate reaches down to
};

// Needs the shell built first, with its deck at b.floor, because no floor is modelled here. Call
// it before laying lamps or stripes that reach above the deck.
void loadBed(CarBuilder& car, const LoadBed& b) {
    MeshPart& bed = car.kit().part(MaterialSlot::Paint);
    // roundedBox takes a centre and half extents, hence the halves. For the pickup wallHalf is
    // (1.08 - 0.80) / 2 = 0.14 and length is (-0.61 + 2.51) / 2 = 0.95, which centres the walls at
    // Y 0.94 and Z -1.56.
    const float wallHalf = (b.top - b.floor) * 0.5f, length = (b.front - b.tail) * 0.5f;
    for (float s : {-1.0f, 1.0f})
        roundedBox(bed, Vec3(s * (b.halfWidth - 0.065f), b.floor + wallHalf, b.tail + length),
                   Vec3(0.07f, wallHalf, length), 0.03f);
    roundedBox(bed, Vec3(0, (b.tailgateFoot + b.top) * 0.5f, b.tail + 0.01f),
               Vec3(b.halfWidth - 0.01f, (b.top - b.tailgateFoot) * 0.5f, 0.045f), 0.03f);
    // Makes the finished walls and tailgate a surface for later decals. The pickup's side band
    // spans Y 0.76 to 0.88 and its tail lamps reach 1.00, both above the shell's deck at 0.80, so
    // without this their upper parts would have nothing to lie on.
    car.addSurface(bed);
    // The liner stops just inside the walls: with a half width of 1.0 it ends at X 0.85, and the
    // walls begin at 0.865.
    car.rect(car.kit().part(MaterialSlot::Trim), View::Top, Vec2(-(b.halfWidth - 0.15f), b.tail + 0.09f),
             Vec2(b.halfWidth - 0.15f, b.front - 0.05f), kBase, 3, 3);
}

// --- the hatchback: short and tall, an upright tailgate, a white roof -----------------------------
constexpr WheelLayout kHatchbackWheels{1.25f, -1.2f, 0.78f, 0.36f, 0.24f, 0.15f, 0.05f, 0.04f};

// `size` is used only in finish(), as in the other body functions. Everything before that is in
// the fixed coordinates of the tables, so details keep their places on the car whatever size is
// asked for.
SlottedMesh hatchback(const Vec3& size) {
    CarBuilder car("hatchback", kHatchbackWheels);
    // Fields left out keep LoftStyle's own defaults. Designated initialisers have to follow the
    // order in which the members are declared.
    const LoftStyle style{.roofRadius = 0.09f, .noseRadius = 0.16f, .tailRadius = 0.10f, .endDrop = 0.45f};
    // The sections run from tail to nose with Z rising. Where roof equals belt there is no cabin:
    // at Z 1.10 both are 0.73, while at 0.38 the roof is 1.29 over a belt of 0.75, so the surface
    // between those two rows is the sloping windscreen.
    car.body(
        {// z, bottom, half, waist, shoulder, belt, glass, roof, roofHalf, crown
         {-1.90f, 0.16f, 0.83f, 0.50f, 0.80f, 0.80f, 0.71f, 1.13f, 0.56f, 0.03f},
         {-1.62f, 0.06f, 0.86f, 0.45f, 0.82f, 0.79f, 0.72f, 1.28f, 0.62f, 0.04f},
         {-0.80f, 0.00f, 0.86f, 0.45f, 0.83f, 0.77f, 0.72f, 1.30f, 0.64f, 0.05f},
         {0.38f, 0.00f, 0.86f, 0.45f, 0.83f, 0.75f, 0.72f, 1.29f, 0.63f, 0.05f},
         {1.10f, 0.00f, 0.86f, 0.45f, 0.83f, 0.73f, 0.72f, 0.73f, 0.60f, 0.04f},
         {1.90f, 0.14f, 0.80f, 0.40f, 0.76f, 0.60f, 0.55f, 0.60f, 0.45f, 0.05f}},
        style);
    // These four Z values repeat rows of the section table, here 1.10, 0.38, -1.62 and -1.90. Move
    // a row and its value here together, or the windows no longer meet the slopes they belong to.
    // The same holds for the other five bodies.
    car.glasshouse({.screenBase = 1.10f, .screenTop = 0.38f, .rearTop = -1.62f, .rearBase = -1.90f,
                    .rearPillar = 0.30f, .bPillar = -0.45f});
    car.mirrors(0.98f);

    MeshKit& kit = car.kit();
    MeshPart& trim = kit.part(MaterialSlot::Trim);
    car.bumper(trim, true, 0.30f, 0.15f, 0.05f, 0.30f);
    car.bumper(trim, false, 0.32f, 0.16f, 0.05f, 0.28f);
    MeshPart& flatTrim = kit.part(MaterialSlot::Trim);
    car.rect(flatTrim, View::Front, Vec2(-0.28f, 0.39f), Vec2(0.28f, 0.49f), kBase);
    car.rectPair(kit.part(MaterialSlot::LampFront), View::Front, Vec2(0.33f, 0.40f), Vec2(0.56f, 0.51f), kBase, 2, 3);
    // The indicator shares the headlamp's lift, so the two must not overlap: the headlamp ends at
    // X 0.56 and this starts at 0.565.
    car.rectPair(kit.part(MaterialSlot::LampFront, kAmber), View::Front, Vec2(0.565f, 0.41f), Vec2(0.62f, 0.50f), kBase,
                 2, 2);
    car.rectPair(kit.part(MaterialSlot::LampRear), View::Back, Vec2(0.52f, 0.58f), Vec2(0.70f, 0.86f), kBase, 3, 2);
    // Lies wholly within the tail lamp's rectangle, and so needs the higher layer to show in front
    // of it.
    car.rectPair(kit.part(MaterialSlot::LampRear, kReverse), View::Back, Vec2(0.54f, 0.60f), Vec2(0.68f, 0.64f), kTop);
    car.rect(kit.part(MaterialSlot::Livery, kPlate), View::Back, Vec2(-0.2f, 0.44f), Vec2(0.2f, 0.54f), kBase);

    // Livery: a white roof, a pinstripe, the number 7 on the doors.
    car.rect(kit.part(MaterialSlot::Livery, kWhite), View::Top, Vec2(-0.56f, -1.56f), Vec2(0.56f, 0.34f), kBase, 8, 7);
    MeshPart& stripe = kit.part(MaterialSlot::Livery, kWhite);
    for (View side : {View::Right, View::Left})
        car.rect(stripe, side, Vec2(-1.72f, 0.645f), Vec2(1.70f, 0.67f), kBase, 2, 16);
    doorRoundel(car, Vec2(0.22f, 0.46f), 0.16f, kWhite, kBlack, "7");

    // A small spoiler over the tailgate.
    const float roofEnd = topAt(car, 0, -1.62f);
    // Set from the roof height at Z -1.62, the last row before the tailgate. The box reaches from
    // about -1.77 to -1.59, so its front edge overlaps the roof and no gap opens between them.
    roundedBox(kit.part(MaterialSlot::Paint), Vec3(0, roofEnd + 0.005f, -1.68f), Vec3(0.56f, 0.022f, 0.09f), 0.02f,
               tilt(8));
    return car.finish(size);
}

// --- the sports coupe: low and wide, a long raked screen, a fastback and a ducktail ---------------
constexpr WheelLayout kCoupeWheels{1.45f, -1.35f, 0.85f, 0.35f, 0.26f, 0.11f, 0.05f, 0.06f};

SlottedMesh coupe(const Vec3& size) {
    CarBuilder car("coupe", kCoupeWheels);
    const LoftStyle style{.roofRadius = 0.07f, .shoulderRadius = 0.06f, .lowerRadius = 0.06f, .tuck = 0.04f,
                          .noseRadius = 0.18f, .tailRadius = 0.12f, .endDrop = 0.5f};
    // The ducktail is part of the shell: the roof column rises from 0.77 at Z -2.00 to 0.80 at
    // -2.17. The rear window's slope is the fall from 1.10 at -0.65 to 0.78 at -1.55.
    car.body({{-2.17f, 0.14f, 0.88f, 0.55f, 0.84f, 0.80f, 0.70f, 0.80f, 0.55f, 0.03f},
              {-2.00f, 0.10f, 0.91f, 0.52f, 0.86f, 0.77f, 0.72f, 0.77f, 0.56f, 0.03f},
              {-1.55f, 0.04f, 0.93f, 0.50f, 0.88f, 0.76f, 0.74f, 0.78f, 0.58f, 0.04f},
              {-0.65f, 0.00f, 0.93f, 0.50f, 0.87f, 0.73f, 0.66f, 1.10f, 0.52f, 0.04f},
              {-0.10f, 0.00f, 0.93f, 0.50f, 0.86f, 0.72f, 0.66f, 1.14f, 0.54f, 0.04f},
              {0.45f, 0.00f, 0.93f, 0.50f, 0.86f, 0.70f, 0.68f, 1.10f, 0.54f, 0.04f},
              {1.35f, 0.00f, 0.92f, 0.50f, 0.86f, 0.66f, 0.66f, 0.66f, 0.50f, 0.03f},
              {2.17f, 0.10f, 0.84f, 0.45f, 0.78f, 0.48f, 0.50f, 0.48f, 0.40f, 0.05f}},
             style);
    car.glasshouse({.screenBase = 1.35f, .screenTop = 0.45f, .rearTop = -0.65f, .rearBase = -1.55f, .pillar = 0.06f,
                    .rearPillar = 0.16f});
    car.mirrors(1.08f);

    MeshKit& kit = car.kit();
    MeshPart& trim = kit.part(MaterialSlot::Trim);
    car.rect(trim, View::Front, Vec2(-0.55f, 0.21f), Vec2(0.55f, 0.30f), kBase, 2, 5);
    // Placed from the loft's nose rather than a fixed Z. With a half depth of 0.08 around a centre
    // 0.05 behind the nose, the splitter sticks out by 0.03.
    roundedBox(trim, Vec3(0, 0.205f, car.loft().nose() - 0.05f), Vec3(0.80f, 0.015f, 0.08f), 0.01f);
    car.rectPair(kit.part(MaterialSlot::LampFront), View::Front, Vec2(0.44f, 0.33f), Vec2(0.72f, 0.40f), kBase, 2, 4);
    // Side intakes ahead of the rear wheels.
    car.decalPair(trim, View::Right,
                  {Vec2(-0.92f, 0.30f), Vec2(-0.55f, 0.30f), Vec2(-0.62f, 0.55f), Vec2(-0.86f, 0.55f)}, 2, 3, kBase);
    // Tail: four round lamps on a black panel, a diffuser and two exhausts.
    car.rect(trim, View::Back, Vec2(-0.72f, 0.56f), Vec2(0.72f, 0.68f), kBase, 2, 8);
    MeshPart& tail = kit.part(MaterialSlot::LampRear);
    // Each call also draws the mirrored lamp, so two X values give four lamps. They use kTop
    // because the black panel beneath is already at kBase.
    for (float x : {0.38f, 0.60f}) car.ellipsePair(tail, View::Back, Vec2(x, 0.62f), Vec2(0.07f, 0.06f), kTop);
    car.rect(trim, View::Back, Vec2(-0.60f, 0.20f), Vec2(0.60f, 0.33f), kBase, 2, 6);
    MeshPart& pipes = kit.part(MaterialSlot::Chrome);
    // The pipes start 0.15 inside the tail, which hides their inner ends, and come out 0.04 behind
    // it.
    for (float x : {-0.24f, 0.24f})
        shapes::tube(pipes, {Vec3(x, 0.26f, car.loft().tail() + 0.15f), Vec3(x, 0.26f, car.loft().tail() - 0.04f)},
                     0.045f, 8);

    // Livery: twin black stripes over bonnet, roof and deck, the number 23 on the doors.
    MeshPart& stripes = kit.part(MaterialSlot::Livery, kBlack);
    // Three spans per stripe keep the paint off the glass: they stop 0.03 to 0.05 short of the
    // window limits at Z 1.35, 0.45, -0.65 and -1.55. If the glasshouse moves, these must follow.
    for (float s : {-1.0f, 1.0f})
        for (const Vec2& span : {Vec2(1.40f, 2.12f), Vec2(-0.62f, 0.40f), Vec2(-2.12f, -1.60f)}) {
            // On the negative side a = -0.07 and b = -0.19, the wrong way round for a lower and an
            // upper corner. The min and max below restore the order, giving -0.19 to -0.07.
            const float a = s * 0.07f, b = s * 0.19f;
            car.rect(stripes, View::Top, Vec2(std::min(a, b), span.x), Vec2(std::max(a, b), span.y), kBase, 6, 2);
        }
    doorRoundel(car, Vec2(0.55f, 0.42f), 0.15f, kWhite, kBlack, "23");
    return car.finish(size);
}

// --- the pickup: a tall cab, an open load bed, chrome bumpers and grille ---------------------------
constexpr WheelLayout kPickupWheels{1.70f, -1.60f, 0.90f, 0.45f, 0.30f, 0.25f, 0.05f, 0.03f};

SlottedMesh pickuptruck(const Vec3& size) {
    CarBuilder car("pickuptruck", kPickupWheels);
    const LoftStyle style{.roofRadius = 0.06f, .shoulderRadius = 0.04f, .lowerRadius = 0.06f, .tuck = 0.02f,
                          .noseRadius = 0.12f, .tailRadius = 0.05f, .endDrop = 0.3f};
    // Three rows within 0.04 of Z make the upright back of the cab: the roof goes from 0.80 to
    // 1.05 to 1.58. Rows sharing one Z would leave no length between sections, so they are kept
    // 0.02 apart.
    car.body({{-2.50f, 0.22f, 0.99f, 0.50f, 0.97f, 0.80f, 0.90f, 0.80f, 0.80f, 0.01f},
              {-0.62f, 0.03f, 1.00f, 0.50f, 0.98f, 0.80f, 0.90f, 0.80f, 0.80f, 0.01f},
              {-0.60f, 0.03f, 1.00f, 0.50f, 0.98f, 1.05f, 0.88f, 1.05f, 0.80f, 0.02f},
              {-0.58f, 0.03f, 1.00f, 0.50f, 0.98f, 1.05f, 0.86f, 1.58f, 0.76f, 0.03f},
              {0.50f, 0.00f, 1.00f, 0.50f, 0.98f, 1.05f, 0.86f, 1.60f, 0.76f, 0.03f},
              {1.05f, 0.00f, 1.00f, 0.50f, 0.98f, 1.05f, 0.88f, 1.05f, 0.80f, 0.03f},
              {2.48f, 0.22f, 0.96f, 0.45f, 0.93f, 0.96f, 0.85f, 0.96f, 0.72f, 0.04f}},
             style);
    car.glasshouse({.screenBase = 1.05f, .screenTop = 0.50f, .rearTop = -0.58f, .rearBase = -0.60f, .pillar = 0.08f,
                    .rearPillar = 0.12f});
    car.mirrors(0.92f, 0.04f);

    MeshKit& kit = car.kit();
    // The floor repeats the 0.80 deck height of the two rear rows, and the front at -0.61 falls
    // within the step up to the cab, so the walls end against it. Change these together with the
    // table.
    loadBed(car, {.floor = 0.80f, .top = 1.08f, .front = -0.61f, .tail = -2.51f, .halfWidth = 1.0f,
                  .tailgateFoot = 0.24f});

    MeshPart& chrome = kit.part(MaterialSlot::Chrome);
    car.bumper(chrome, true, 0.40f, 0.20f, 0.07f, 0.25f);
    car.bumper(chrome, false, 0.36f, 0.16f, 0.06f, 0.15f);
    // The grille is built in three layers: this chrome backing at 0.0042, the dark insert at 0.007
    // and the bars at 0.011. The backing is larger than the insert by 0.06 at each side and 0.04
    // above and below, which leaves a chrome frame.
    car.rect(chrome, View::Front, Vec2(-0.56f, 0.54f), Vec2(0.56f, 0.88f), kBase * 0.6f, 2, 5);
    MeshPart& grille = kit.part(MaterialSlot::Trim);
    car.rect(grille, View::Front, Vec2(-0.50f, 0.58f), Vec2(0.50f, 0.84f), kBase, 2, 5);
    for (float y : {0.645f, 0.735f}) car.rect(chrome, View::Front, Vec2(-0.50f, y), Vec2(0.50f, y + 0.02f), kTop, 2, 5);
    car.rectPair(kit.part(MaterialSlot::LampFront), View::Front, Vec2(0.60f, 0.62f), Vec2(0.84f, 0.80f), kBase, 2, 3);
    car.rectPair(kit.part(MaterialSlot::LampFront, kAmber), View::Front, Vec2(0.60f, 0.56f), Vec2(0.84f, 0.60f), kBase);
    car.rectPair(kit.part(MaterialSlot::LampRear), View::Back, Vec2(0.80f, 0.66f), Vec2(0.95f, 1.00f), kBase, 3, 2);
    car.rect(kit.part(MaterialSlot::Livery, kPlate), View::Back, Vec2(-0.2f, 0.50f), Vec2(0.2f, 0.60f), kBase);
    // Side steps between the wheels.
    MeshPart& steps = kit.part(MaterialSlot::Trim);
    for (float s : {-1.0f, 1.0f}) roundedBox(steps, Vec3(s * 0.93f, 0.10f, 0.05f), Vec3(0.10f, 0.025f, 0.55f), 0.02f);

    // Livery: a white band down each side, the number 5 on the doors.
    MeshPart& band = kit.part(MaterialSlot::Livery, kWhite);
    for (View side : {View::Right, View::Left})
        car.rect(band, side, Vec2(-2.45f, 0.76f), Vec2(2.40f, 0.88f), kBase, 2, 20);
    MeshPart& digits = kit.part(MaterialSlot::Livery, kWhite);
    // The digits lie straight on the paint with no panel under them, so kBase is enough. They stay
    // clear of the white band, which starts at Y 0.76.
    for (View side : {View::Right, View::Left}) car.number(digits, side, Vec2(0.22f, 0.50f), 0.26f, "5", kBase);
    return car.finish(size);
}

// --- the rally car: a compact notchback with a roof scoop, a lamp pod, a wing and mud flaps --------
constexpr WheelLayout kRallyWheels{1.30f, -1.25f, 0.80f, 0.37f, 0.24f, 0.18f, 0.05f, 0.05f};

SlottedMesh rallycar(const Vec3& size) {
    CarBuilder car("rallycar", kRallyWheels);
    const LoftStyle style{.roofRadius = 0.08f, .lowerRadius = 0.06f, .noseRadius = 0.15f, .tailRadius = 0.12f,
                          .endDrop = 0.45f};
    car.body({{-2.02f, 0.16f, 0.84f, 0.50f, 0.80f, 0.78f, 0.72f, 0.78f, 0.60f, 0.03f},
              {-1.60f, 0.06f, 0.87f, 0.45f, 0.84f, 0.80f, 0.74f, 0.82f, 0.62f, 0.04f},
              {-1.05f, 0.02f, 0.87f, 0.45f, 0.84f, 0.78f, 0.73f, 1.26f, 0.62f, 0.05f},
              {0.35f, 0.00f, 0.87f, 0.45f, 0.84f, 0.75f, 0.73f, 1.27f, 0.63f, 0.05f},
              {1.10f, 0.00f, 0.87f, 0.45f, 0.84f, 0.73f, 0.72f, 0.73f, 0.62f, 0.04f},
              {2.02f, 0.14f, 0.82f, 0.42f, 0.78f, 0.60f, 0.55f, 0.60f, 0.45f, 0.05f}},
             style);
    car.glasshouse({.screenBase = 1.10f, .screenTop = 0.35f, .rearTop = -1.05f, .rearBase = -1.60f,
                    .rearPillar = 0.12f, .bPillar = -0.35f});
    car.mirrors(1.0f);

    MeshKit& kit = car.kit();
    MeshPart& trim = kit.part(MaterialSlot::Trim);
    car.bumper(trim, true, 0.30f, 0.16f, 0.05f, 0.30f);
    car.bumper(trim, false, 0.32f, 0.16f, 0.05f, 0.25f);
    car.rect(trim, View::Front, Vec2(-0.26f, 0.38f), Vec2(0.26f, 0.49f), kBase, 2, 3);
    car.ellipsePair(kit.part(MaterialSlot::LampFront), View::Front, Vec2(0.50f, 0.44f), Vec2(0.085f, 0.07f), kBase);
    car.rectPair(kit.part(MaterialSlot::LampRear), View::Back, Vec2(0.48f, 0.60f), Vec2(0.74f, 0.72f), kBase, 2, 3);
    car.rect(kit.part(MaterialSlot::Livery, kPlate), View::Back, Vec2(-0.2f, 0.46f), Vec2(0.2f, 0.56f), kBase);

    // Roof scoop.
    MeshPart& paint = kit.part(MaterialSlot::Paint);
    const float roof = topAt(car, 0, 0.15f);
    // The scoop spans Z -0.05 to 0.29, ahead of the roof's number panel, which ends at -0.25. Its
    // lower edge is 0.015 below the measured roof, so it shows no gap underneath.
    roundedBox(paint, Vec3(0, roof + 0.03f, 0.12f), Vec3(0.13f, 0.045f, 0.17f), 0.035f);
    // The dark mouth reaches Z 0.297, just past the scoop's front at 0.29, and so shows as an
    // opening. Its edges are square (radius 0), which is why the part asks for flat shading.
    roundedBox(kit.part(MaterialSlot::Trim, MeshPart::Shading::Flat), Vec3(0, roof + 0.04f, 0.285f),
               Vec3(0.10f, 0.025f, 0.012f), 0, sd::math::identity(), 0);
    // Four spot lamps on a pod across the front of the bonnet.
    const float bonnet = topAt(car, 0, 1.72f);
    roundedBox(trim, Vec3(0, bonnet + 0.07f, 1.70f), Vec3(0.62f, 0.045f, 0.05f), 0.02f);
    // Each can reaches back from Z 1.80 to 1.72, and the pod's front is at 1.75, so the lamps are
    // rooted 0.03 deep in it.
    for (float x : {-0.46f, -0.17f, 0.17f, 0.46f})
        spotLamp(kit, Vec3(x, bonnet + 0.08f, 1.80f), Vec3(0, 0, 1), 0.08f, 0.08f);
    // Wing on two struts over the boot.
    const float deck = topAt(car, 0, -1.85f);
    // The struts stand from the deck up to deck + 0.20. The wing's underside is at about deck +
    // 0.192, so the pieces overlap slightly instead of merely touching.
    for (float x : {-0.55f, 0.55f}) roundedBox(trim, Vec3(x, deck + 0.10f, -1.85f), Vec3(0.02f, 0.10f, 0.06f), 0.01f);
    roundedBox(paint, Vec3(0, deck + 0.21f, -1.88f), Vec3(0.82f, 0.018f, 0.15f), 0.015f, tilt(-6));
    for (float x : {-0.83f, 0.83f}) roundedBox(paint, Vec3(x, deck + 0.19f, -1.88f), Vec3(0.012f, 0.06f, 0.16f), 0.01f);
    // Mud flaps behind every wheel.
    const WheelLayout& w = car.wheels();
    MeshPart& flaps = kit.part(MaterialSlot::Livery, sd::Colour{0.80f, 0.08f, 0.06f, 0}, MeshPart::Shading::Flat);
    // The front is toward +Z, so subtracting the wheel radius and arch gap from the axle's Z puts
    // the flap behind the tyre, with 0.03 to spare. Taking the values from the layout keeps flaps
    // and wheels together.
    for (float axle : {w.frontAxle, w.rearAxle})
        for (float s : {-1.0f, 1.0f})
            roundedBox(flaps, Vec3(s * w.halfTrack, 0.20f, axle - w.radius - w.archGap - 0.03f),
                       Vec3(w.tyreWidth * 0.55f, 0.17f, 0.008f), 0, sd::math::identity(), 0);

    // Livery: white number panels on the doors and the roof, a yellow flash along the doors.
    MeshPart& panels = kit.part(MaterialSlot::Livery, kWhite);
    MeshPart& digits = kit.part(MaterialSlot::Livery, kBlack);
    for (View side : {View::Right, View::Left}) {
        car.rect(panels, side, Vec2(0.02f, 0.34f), Vec2(0.62f, 0.66f), kBase, 2, 3);
        car.number(digits, side, Vec2(0.32f, 0.50f), 0.24f, "4", kTop);
    }
    // The panel is centred on (0, -0.55), the point given to the number below. Move both together
    // to keep the digit in the middle.
    car.rect(panels, View::Top, Vec2(-0.30f, -0.85f), Vec2(0.30f, -0.25f), kBase, 3, 3);
    car.number(digits, View::Top, Vec2(0, -0.55f), 0.40f, "4", kTop);
    MeshPart& flash = kit.part(MaterialSlot::Livery, sd::Colour{0.98f, 0.82f, 0.10f, 0});
    for (View side : {View::Right, View::Left})
        car.rect(flash, side, Vec2(-0.80f, 0.24f), Vec2(0.86f, 0.30f), kBase, 2, 8);
    return car.finish(size);
}

// --- the muscle car: a long bonnet with a scoop, a short fastback, chrome and twin stripes ---------
constexpr WheelLayout kMuscleWheels{1.55f, -1.45f, 0.88f, 0.38f, 0.30f, 0.13f, 0.05f, 0.05f};

SlottedMesh musclecar(const Vec3& size) {
    CarBuilder car("musclecar", kMuscleWheels);
    const LoftStyle style{.roofRadius = 0.06f, .lowerRadius = 0.06f, .noseRadius = 0.10f, .tailRadius = 0.08f,
                          .endDrop = 0.4f};
    car.body({{-2.40f, 0.18f, 0.92f, 0.50f, 0.90f, 0.82f, 0.82f, 0.82f, 0.70f, 0.03f},
              {-1.75f, 0.06f, 0.96f, 0.50f, 0.93f, 0.80f, 0.80f, 0.83f, 0.64f, 0.03f},
              {-0.95f, 0.00f, 0.96f, 0.50f, 0.92f, 0.77f, 0.74f, 1.18f, 0.60f, 0.04f},
              {-0.15f, 0.00f, 0.96f, 0.50f, 0.92f, 0.75f, 0.74f, 1.20f, 0.62f, 0.04f},
              {0.55f, 0.00f, 0.96f, 0.50f, 0.92f, 0.73f, 0.72f, 0.73f, 0.66f, 0.03f},
              {2.40f, 0.14f, 0.92f, 0.45f, 0.88f, 0.66f, 0.80f, 0.66f, 0.70f, 0.03f}},
             style);
    car.glasshouse(
        {.screenBase = 0.55f, .screenTop = -0.15f, .rearTop = -0.95f, .rearBase = -1.75f, .rearPillar = 0.12f});
    car.mirrors(0.45f);

    MeshKit& kit = car.kit();
    MeshPart& chrome = kit.part(MaterialSlot::Chrome);
    car.bumper(chrome, true, 0.30f, 0.13f, 0.05f, 0.25f);
    car.bumper(chrome, false, 0.32f, 0.13f, 0.05f, 0.22f);
    // A full-width grille with twin round lamps each side, a full-width tail lamp bar.
    car.rect(chrome, View::Front, Vec2(-0.82f, 0.38f), Vec2(0.82f, 0.62f), kBase * 0.6f, 2, 8);
    // Leaves 0.03 of the chrome behind it showing at the sides and 0.02 above and below. The lamps
    // then go over this insert at kTop.
    car.rect(kit.part(MaterialSlot::Trim), View::Front, Vec2(-0.79f, 0.40f), Vec2(0.79f, 0.60f), kBase, 2, 8);
    MeshPart& lamps = kit.part(MaterialSlot::LampFront);
    // The centres are 0.18 apart and the radii add up to 0.15, so 0.03 of grille shows between
    // neighbouring lamps.
    for (float x : {0.50f, 0.68f}) car.ellipsePair(lamps, View::Front, Vec2(x, 0.50f), Vec2(0.075f, 0.075f), kTop);
    car.rect(chrome, View::Back, Vec2(-0.84f, 0.53f), Vec2(0.84f, 0.70f), kBase * 0.6f, 2, 8);
    car.rect(kit.part(MaterialSlot::LampRear), View::Back, Vec2(-0.81f, 0.555f), Vec2(0.81f, 0.675f), kBase, 2, 8);
    car.rect(kit.part(MaterialSlot::Livery, kPlate), View::Back, Vec2(-0.2f, 0.38f), Vec2(0.2f, 0.48f), kBase);
    for (float x : {-0.55f, 0.55f})
        shapes::tube(chrome, {Vec3(x, 0.22f, car.loft().tail() + 0.15f), Vec3(x, 0.22f, car.loft().tail() - 0.06f)},
                     0.045f, 8);

    // Bonnet scoop and a ducktail spoiler.
    MeshPart& paint = kit.part(MaterialSlot::Paint);
    const float bonnet = topAt(car, 0, 1.35f);
    // The centre is only 0.01 above the bonnet while the half height is 0.06, so most of the lower
    // half is sunk in. This keeps the base closed although the bonnet slopes along the scoop's
    // length.
    roundedBox(paint, Vec3(0, bonnet + 0.01f, 1.35f), Vec3(0.24f, 0.06f, 0.36f), 0.05f);
    roundedBox(kit.part(MaterialSlot::Trim, MeshPart::Shading::Flat), Vec3(0, bonnet + 0.03f, 1.71f),
               Vec3(0.20f, 0.03f, 0.012f), 0, sd::math::identity(), 0);
    const float deck = topAt(car, 0, -2.22f);
    roundedBox(paint, Vec3(0, deck + 0.05f, -2.24f), Vec3(0.82f, 0.022f, 0.10f), 0.018f, tilt(-10));
    // Two feet join the spoiler to the deck. They run from 0.02 below the measured height to 0.06
    // above it, while the spoiler's underside is at about 0.028 before the tilt.
    for (float x : {-0.70f, 0.70f}) roundedBox(paint, Vec3(x, deck + 0.02f, -2.22f), Vec3(0.03f, 0.04f, 0.05f), 0.015f);

    // Livery: twin white stripes nose to tail, the number 88 on the doors.
    MeshPart& stripes = kit.part(MaterialSlot::Livery, kWhite);
    // As on the coupe, the spans leave out the windows: they stop 0.05 before the screen's base at
    // 0.55 and 0.03 from the other three limits. The corners need sorting for the negative side
    // too.
    for (float s : {-1.0f, 1.0f})
        for (const Vec2& span : {Vec2(0.60f, 2.36f), Vec2(-0.92f, -0.18f), Vec2(-2.36f, -1.78f)}) {
            const float a = s * 0.10f, b = s * 0.26f;
            car.rect(stripes, View::Top, Vec2(std::min(a, b), span.x), Vec2(std::max(a, b), span.y), kBase, 8, 2);
        }
    MeshPart& digits = kit.part(MaterialSlot::Livery, kWhite);
    for (View side : {View::Right, View::Left}) car.number(digits, side, Vec2(-0.35f, 0.42f), 0.24f, "88", kBase);
    return car.finish(size);
}

// --- the monster truck: a pickup body high over huge wheels, a roll bar, flares and a light bar ----
constexpr WheelLayout kMonsterWheels{1.50f, -1.45f, 1.05f, 0.62f, 0.56f, 0.53f, 0.10f, 0.0f};

SlottedMesh monstertruck(const Vec3& size) {
    CarBuilder car("monstertruck", kMonsterWheels);
    const LoftStyle style{.roofRadius = 0.07f, .lowerRadius = 0.06f, .tuck = 0.02f, .noseRadius = 0.12f,
                          .tailRadius = 0.06f, .endDrop = 0.3f};
    // The bottom column starts at 0.80 instead of near zero, which lifts the whole body and leaves
    // room for the chassis below. The cab's back is again three close rows, with the roof going
    // from 1.30 to 1.55 to 1.88.
    car.body({{-2.28f, 0.86f, 0.98f, 0.50f, 0.96f, 1.30f, 0.86f, 1.30f, 0.76f, 0.01f},
              {-0.52f, 0.80f, 1.00f, 0.50f, 0.98f, 1.30f, 0.86f, 1.30f, 0.76f, 0.01f},
              {-0.50f, 0.80f, 1.00f, 0.50f, 0.98f, 1.55f, 0.86f, 1.55f, 0.78f, 0.02f},
              {-0.48f, 0.80f, 1.00f, 0.50f, 0.98f, 1.55f, 0.84f, 1.88f, 0.74f, 0.03f},
              {0.30f, 0.80f, 1.00f, 0.50f, 0.98f, 1.55f, 0.84f, 1.90f, 0.74f, 0.03f},
              {0.78f, 0.80f, 1.00f, 0.50f, 0.98f, 1.53f, 0.86f, 1.53f, 0.78f, 0.03f},
              {2.28f, 0.86f, 0.96f, 0.45f, 0.92f, 1.42f, 0.82f, 1.42f, 0.70f, 0.04f}},
             style);
    car.glasshouse({.screenBase = 0.78f, .screenTop = 0.30f, .rearTop = -0.48f, .rearBase = -0.50f, .pillar = 0.08f,
                    .rearPillar = 0.12f});
    car.mirrors(0.68f, 0.04f);

    MeshKit& kit = car.kit();
    const WheelLayout& w = car.wheels();
    // Axles, shock absorbers and flares are all placed from this height, so they stay with the
    // wheels if the layout changes. The rails, roll bar and other bars have fixed heights and must
    // be moved by hand.
    const float hub = car.wheelCentreY();
    loadBed(
        car,
        {.floor = 1.30f, .top = 1.58f, .front = -0.52f, .tail = -2.28f, .halfWidth = 0.995f, .tailgateFoot = 0.90f});

    // Chassis: rails, axles with their differentials, shock absorbers.
    MeshPart& rails = kit.part(MaterialSlot::Trim, MeshPart::Shading::Flat);
    for (float s : {-1.0f, 1.0f})
        roundedBox(rails, Vec3(s * 0.45f, 0.64f, 0), Vec3(0.06f, 0.09f, 2.05f), 0, sd::math::identity(), 0);
    MeshPart& frame = kit.part(MaterialSlot::Trim);
    MeshPart& chrome = kit.part(MaterialSlot::Chrome);
    for (float axle : {w.frontAxle, w.rearAxle}) {
        shapes::tube(frame, {Vec3(-0.80f, hub, axle), Vec3(0.80f, hub, axle)}, 0.09f, 8);
        roundedBox(frame, Vec3(0, hub + 0.08f, axle), Vec3(0.20f, 0.17f, 0.15f), 0.08f);
        // Points from the axle to the middle of the car. It is subtracted below, so the shock
        // absorbers lean outwards as they rise: for an axle at Z 1.50 the foot is at 1.62 and the
        // top at 1.85.
        const float toward = axle > 0 ? -1.0f : 1.0f;
        for (float s : {-1.0f, 1.0f})
            shapes::tube(
                chrome,
                {Vec3(s * 0.40f, hub + 0.05f, axle - toward * 0.12f), Vec3(s * 0.36f, 0.74f, axle - toward * 0.35f)},
                0.05f, 8);
    }
    // Black flares over the wheels.
    MeshPart& flares = kit.part(MaterialSlot::Trim);
    for (float axle : {w.frontAxle, w.rearAxle})
        for (float s : {-1.0f, 1.0f}) {
            // One `ups` entry goes with each path point, so the two lists must grow together.
            std::vector<Vec3> path, ups;
            const float r = w.radius + w.archGap;
            for (int k = 0; k <= 7; ++k) {
                // Eight points run from 15 to 165 degrees in steps of about 21.4. Zero degrees
                // points to +Z and 90 straight up, so the arc goes over the wheel from front to
                // back and both ends stop above hub height.
                const float a = (15.0f + 150.0f / 7.0f * float(k)) * sd::math::kDeg2Rad;
                path.emplace_back(s * 1.06f, hub + std::sin(a) * r, axle + std::cos(a) * r);
                // The up vector points away from the hub, which turns the strip's section with the
                // arc. A fixed up vector would leave it edge-on near the ends.
                ups.emplace_back(0, std::sin(a), std::cos(a));
            }
            shapes::sweep(flares, path, shapes::chamferedRect(0.33f, 0.035f, 0.02f), ups);
        }

    // Roll bar in the bed, a light bar on the roof, a bull bar and a tow bar.
    const float floorY = 1.30f;
    // The hoop's feet stand on floorY, which repeats the load bed's floor. At X 0.78 they are
    // inside the walls, whose inner faces are at 0.86.
    shapes::tube(chrome,
                 {Vec3(-0.78f, floorY, -0.78f), Vec3(-0.74f, 1.80f, -0.78f), Vec3(0.74f, 1.80f, -0.78f),
                  Vec3(0.78f, floorY, -0.78f)},
                 0.045f, 8);
    for (float s : {-1.0f, 1.0f})
        shapes::tube(chrome, {Vec3(s * 0.745f, 1.76f, -0.80f), Vec3(s * 0.78f, floorY, -1.65f)}, 0.035f, 8);
    MeshPart& trim = kit.part(MaterialSlot::Trim);
    roundedBox(trim, Vec3(0, 1.95f, 0.18f), Vec3(0.62f, 0.045f, 0.05f), 0.02f);
    // The cans run from Z 0.21 to 0.24 and the bar's front is at 0.23, so their rear ends are
    // buried in it.
    for (float x : {-0.48f, -0.24f, 0.0f, 0.24f, 0.48f})
        spotLamp(kit, Vec3(x, 1.95f, 0.24f), Vec3(0, 0, 1), 0.045f, 0.03f);
    const float nose = car.loft().nose();
    // Both ends begin 0.05 inside the nose so that they join the body, while the middle stands
    // 0.12 in front. The tow bar does the same at the tail.
    shapes::tube(chrome,
                 {Vec3(-0.70f, 0.86f, nose - 0.05f), Vec3(-0.62f, 1.02f, nose + 0.12f),
                  Vec3(0.62f, 1.02f, nose + 0.12f), Vec3(0.70f, 0.86f, nose - 0.05f)},
                 0.05f, 8);
    for (float x : {-0.35f, 0.35f})
        shapes::tube(chrome, {Vec3(x, 0.89f, nose + 0.12f), Vec3(x, 1.34f, nose + 0.10f)}, 0.04f, 8);
    const float tailZ = car.loft().tail();
    shapes::tube(chrome,
                 {Vec3(-0.70f, 0.89f, tailZ + 0.05f), Vec3(-0.62f, 0.89f, tailZ - 0.14f),
                  Vec3(0.62f, 0.89f, tailZ - 0.14f), Vec3(0.70f, 0.89f, tailZ + 0.05f)},
                 0.05f, 8);

    // Lamps and grille.
    car.rect(chrome, View::Front, Vec2(-0.50f, 0.99f), Vec2(0.50f, 1.32f), kBase * 0.6f, 2, 5);
    car.rect(trim, View::Front, Vec2(-0.45f, 1.02f), Vec2(0.45f, 1.29f), kBase, 2, 5);
    car.rectPair(kit.part(MaterialSlot::LampFront), View::Front, Vec2(0.56f, 1.14f), Vec2(0.84f, 1.32f), kBase, 2, 3);
    // Reaches up to Y 1.52, above the deck at 1.30, so it depends on the tailgate added by
    // loadBed() earlier.
    car.rectPair(kit.part(MaterialSlot::LampRear), View::Back, Vec2(0.78f, 1.24f), Vec2(0.95f, 1.52f), kBase, 2, 2);

    // Livery: black claw marks down the sides, the number 9 on a white disc on the doors.
    MeshPart& claws = kit.part(MaterialSlot::Livery, kBlack);
    for (int k = 0; k < 4; ++k) {
        // The marks start at Z -1.95, -1.75, -1.55 and -1.35. Each is 0.09 wide and leans forward
        // by 0.27 over its height, which leaves 0.11 of paint between neighbours.
        const float z = -1.95f + 0.20f * float(k);
        car.decalPair(claws, View::Right,
                      {Vec2(z, 0.92f), Vec2(z + 0.09f, 0.92f), Vec2(z + 0.36f, 1.24f), Vec2(z + 0.27f, 1.24f)}, 2, 2,
                      kBase);
    }
    doorRoundel(car, Vec2(0.10f, 1.12f), 0.20f, kWhite, kBlack, "9");
    return car.finish(size);
}

struct Model {
    const char* shape;
    SlottedMesh (*build)(const Vec3& size);
};

// carModel() searches this table by name, and the order is the one carBodyShapes() returns.
// kWheels lists the cars in the same order.
const Model kBodies[] = {
    {"hatchback", &hatchback}, {"coupe", &coupe},         {"pickuptruck", &pickuptruck},
    {"rallycar", &rallycar},   {"musclecar", &musclecar}, {"monstertruck", &monstertruck},
};

// Each body's wheels: a steel-look six-spoke, a fine ten-spoke on low tyres, a chrome six-spoke, a white
// rally six-spoke on gravel blocks, a chrome five-spoke, a beadlocked eight-spoke on lugs.
struct WheelModel {
    const char* shape;
    WheelStyle style;
};

// Style fields not named here keep WheelStyle's defaults. The names must match the registrations
// below exactly, since a name found in neither table yields no mesh.
const WheelModel kWheels[] = {
    {"hatchback-wheel", {.rim = 0.60f, .spokes = 6, .spokeWidth = 0.30f}},
    {"coupe-wheel", {.rim = 0.74f, .spokes = 10, .spokeWidth = 0.12f, .dish = 0.06f}},
    {"pickuptruck-wheel", {.rim = 0.58f, .spokes = 6, .spokeWidth = 0.32f, .paintedRim = false}},
    {"rallycar-wheel",
     {.rim = 0.62f,
      .spokes = 6,
      .spokeWidth = 0.22f,
      .lugs = true,
      .treadRows = 16,
      .treadDepth = 0.05f,
      .blockShare = 0.55f}},
    {"musclecar-wheel", {.rim = 0.64f, .spokes = 5, .spokeWidth = 0.30f, .dish = 0.14f, .paintedRim = false}},
    {"monstertruck-wheel",
     {.rim = 0.46f,
      .spokes = 8,
      .spokeWidth = 0.16f,
      .lugs = true,
      .treadRows = 14,
      .treadDepth = 0.08f,
      .blockShare = 0.5f,
      .beadlock = true,
      .hub = 0.3f}},
};

}  // namespace

const std::vector<std::string>& carBodyShapes() {
    // Filled on the first call, which the language makes thread-safe for a local static, and never
    // changed after that. The returned reference therefore stays valid while the program runs.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Model& m : kBodies) n.emplace_back(m.shape);
        return n;
    }();
    return names;
}

const std::vector<std::string>& carWheelShapes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const WheelModel& m : kWheels) n.emplace_back(m.shape);
        return n;
    }();
    return names;
}

SlottedMesh carModel(std::string_view shape, const Vec3& size) {
    // Scenes name the same few shapes again and again (six cars in a level, one in each garage
    // slot): each is modelled once per size. Scene data that asks for ever new sizes only costs time.
    constexpr std::size_t kKept = 64;
    static std::mutex lock;
    static std::map<std::tuple<std::string, float, float, float>, SlottedMesh, std::less<>> cache;
    // Held through the lookup, the build and the copy, so two threads asking for the same new
    // shape build it once and no clear() can remove an entry being copied. A body or wheel builder
    // must not call carModel(), because this mutex cannot be locked twice by one thread.
    const std::lock_guard<std::mutex> guard(lock);
    // Sizes are compared exactly, so the slightest difference makes a new entry. Z is part of the
    // key for wheels as well, although buildWheel() receives only X and Y.
    const auto key = std::make_tuple(std::string(shape), size.x, size.y, size.z);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // At 64 entries the next new key empties the whole cache, and that model becomes the first
        // of a new set. Models handed out earlier are unaffected, because callers hold their own
        // meshes.
        if (cache.size() >= kKept) cache.clear();
        // Stays as default-constructed if neither table has the name. That empty result is cached
        // too, so an unknown name takes up an entry but is not searched for again while it stays
        // there.
        SlottedMesh model;
        for (const Model& m : kBodies)
            if (shape == m.shape) model = m.build(size);
        for (const WheelModel& w : kWheels)
            if (shape == w.shape) model = buildWheel(w.shape, w.style, size.x, size.y);
        // Stored only once the build has succeeded. If a builder throws, no entry is left for this
        // key and the next request tries again.
        it = cache.emplace(key, std::move(model)).first;
    }
    SlottedMesh copy = it->second;
    // Copying the SlottedMesh copies only the shared pointer, so the mesh itself is duplicated
    // here. Otherwise a caller editing its mesh would change the cached one and every later copy.
    // The check covers unknown shapes, which have no mesh to duplicate.
    if (copy.mesh) copy.mesh = std::make_shared<sd::Mesh>(*copy.mesh);
    return copy;
}

namespace {

// Passes on only the mesh and drops the rest of the SlottedMesh. Code that needs the grouping by
// material slot has to call carModel() itself.
std::shared_ptr<sd::Mesh> shapeMesh(std::string_view shape, const Vec3& size) { return carModel(shape, size).mesh; }

// Each name is written twice, once as the name scenes use and once as the key for carModel(), and
// both must agree with the tables above. The table entries alone do not register a shape.
SD_REGISTER_MESH_SHAPE("hatchback", [](const Vec3& s) { return shapeMesh("hatchback", s); });
SD_REGISTER_MESH_SHAPE("hatchback-wheel", [](const Vec3& s) { return shapeMesh("hatchback-wheel", s); });
SD_REGISTER_MESH_SHAPE("coupe", [](const Vec3& s) { return shapeMesh("coupe", s); });
SD_REGISTER_MESH_SHAPE("coupe-wheel", [](const Vec3& s) { return shapeMesh("coupe-wheel", s); });
SD_REGISTER_MESH_SHAPE("pickuptruck", [](const Vec3& s) { return shapeMesh("pickuptruck", s); });
SD_REGISTER_MESH_SHAPE("pickuptruck-wheel", [](const Vec3& s) { return shapeMesh("pickuptruck-wheel", s); });
SD_REGISTER_MESH_SHAPE("rallycar", [](const Vec3& s) { return shapeMesh("rallycar", s); });
SD_REGISTER_MESH_SHAPE("rallycar-wheel", [](const Vec3& s) { return shapeMesh("rallycar-wheel", s); });
SD_REGISTER_MESH_SHAPE("musclecar", [](const Vec3& s) { return shapeMesh("musclecar", s); });
SD_REGISTER_MESH_SHAPE("musclecar-wheel", [](const Vec3& s) { return shapeMesh("musclecar-wheel", s); });
SD_REGISTER_MESH_SHAPE("monstertruck", [](const Vec3& s) { return shapeMesh("monstertruck", s); });
SD_REGISTER_MESH_SHAPE("monstertruck-wheel", [](const Vec3& s) { return shapeMesh("monstertruck-wheel", s); });

}  // namespace

}  // namespace game
