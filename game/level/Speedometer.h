#pragma once
// The speedometer: the driven vehicle's speed in km/h as a number, and a bar of segments that light
// up from green through yellow to red as it nears `fullScale`. The vehicle is the first shown one
// that carries a vehicle controller (the chosen car of a level or of free roam).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class Speedometer : public sd::Behaviour {
    SD_BEHAVIOUR(Speedometer)
public:
    sd::TextRef speedText;
    std::vector<sd::ObjectRef> segments;  // left to right, each with an Image
    float fullScale = 130;                // km/h at which the whole bar is lit
    sd::Colour lowColour{0.3f, 0.9f, 0.4f, 1};
    sd::Colour midColour{1, 0.85f, 0.2f, 1};
    sd::Colour highColour{1, 0.3f, 0.2f, 1};
    sd::Colour offColour{1, 1, 1, 0.15f};
    int kmh = 0;  // what it shows

    void describe(sd::Fields& f) override;
    void update() override;

private:
    sd::ObjectRef vehicle_;
};

}  // namespace game
