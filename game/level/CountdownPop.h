#pragma once
// The countdown's look and sound, on the countdown text: each new text ("Ready", "2", "1", "GO!")
// pops in large and settles (`popScale` down to 1 over `popSeconds`), holds, then fades towards
// `fadeTo` of its colour by the end of its second, with a beep, a brighter one (`goBeep`) and
// `goColour` for `goText`. While `coveredBy` (the info panel) is up nothing pops; "Ready" pops when
// it goes. The texts and their timing are the level run controller's: this only watches them, in
// real time, as the countdown runs.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class CountdownPop : public sd::Behaviour {
    SD_BEHAVIOUR(CountdownPop)
public:
    sd::AudioClip beep;
    sd::AudioClip goBeep;
    std::string goText = "GO!";
    sd::ObjectRef coveredBy;
    sd::Colour goColour{0.45f, 1, 0.45f, 1};
    float popScale = 1.8f;
    float popSeconds = 0.25f;
    float holdSeconds = 0.55f;
    float fadeTo = 0.2f;
    int pops = 0;  // how many texts have popped

    void describe(sd::Fields& f) override;
    void start() override;
    void update() override;

private:
    bool covered() const;
    void pop(sd::Text& t);
    std::string last_;
    bool wasCovered_ = false;
    float age_ = -1;
    sd::Colour colour_;
    sd::Colour shown_;
    float shadowAlpha_ = 0;
};

}  // namespace game
