#pragma once
// The player vehicle's trigger handling in a level run: checkpoints, the finish, balls, coins, break
// boxes, fail zones and balloon triggers, told apart by the other object's tag.
#include <random>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class checkp : public sd::Behaviour {
    SD_BEHAVIOUR(checkp)
public:
    std::vector<sd::ObjectRef> particls;
    sd::ObjectRef coinparticle;
    sd::ObjectRef winparticle;
    sd::ObjectRef losep;
    sd::AudioSourceRef ballhit;
    sd::AudioSourceRef checkpoint;

    void describe(sd::Fields& f) override;
    void start() override;
    void onTriggerEnter(sd::SceneObject& other) override;
    void waittorig();

    static void methods(sd::Methods<checkp>& m) { m.add("waittorig", &checkp::waittorig); }

private:
    void waitfor();
    void waittofail();
    void waitparticl();
    void wait();
    void waittohide();

    int levelPrefs = 0;
    sd::ObjectRef currtparticle;
    int index = 0;
    int count = 0;
    sd::ObjectRef des;
    sd::ObjectRef carr;
    sd::ObjectRef breakb;
    // Effects are picked with a fixed seed, so a replayed run shows the same ones.
    std::minstd_rand random_{20240611u};
};

}  // namespace game
