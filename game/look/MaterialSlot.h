#pragma once
// What a part of a modelled mesh is made of. Every part of a car or a wheel is built in one slot, and
// a finished mesh keeps its triangles grouped by slot, so a material can later be given to each
// group without the modelling code knowing about materials.
#include <array>
#include <cstdint>

#include "engine/ui/Ui.h"

namespace game {

enum class MaterialSlot : std::uint8_t { Paint, Glass, Chrome, Rubber, LampFront, LampRear, Trim, Livery };
inline constexpr int kMaterialSlotCount = 8;

inline const char* materialSlotName(MaterialSlot s) {
    static constexpr const char* kNames[kMaterialSlotCount] = {"paint",      "glass",     "chrome", "rubber",
                                                               "lamp-front", "lamp-rear", "trim",   "livery"};
    return kNames[int(s)];
}

// The colour a slot is drawn in until a material says otherwise. Paint is white with alpha 1: the
// renderer's colour tints it fully. Every other slot keeps its own colour (alpha 0). Lamps are
// brighter than white, so that they still read as lit in the shade (the light scales the colour).
inline sd::Colour slotColour(MaterialSlot s) {
    switch (s) {
        case MaterialSlot::Paint: return {1, 1, 1, 1};
        case MaterialSlot::Glass: return {0.07f, 0.09f, 0.12f, 0};
        case MaterialSlot::Chrome: return {0.80f, 0.82f, 0.85f, 0};
        case MaterialSlot::Rubber: return {0.06f, 0.06f, 0.065f, 0};
        case MaterialSlot::LampFront: return {1.7f, 1.65f, 1.45f, 0};
        case MaterialSlot::LampRear: return {2.2f, 0.10f, 0.07f, 0};
        case MaterialSlot::Trim: return {0.09f, 0.09f, 0.10f, 0};
        case MaterialSlot::Livery: return {0.95f, 0.95f, 0.95f, 0};
    }
    return {1, 1, 1, 1};
}

// A run of a mesh's triangle indices (first index, number of indices).
struct SlotRange {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};
using SlotRanges = std::array<SlotRange, kMaterialSlotCount>;

}  // namespace game
