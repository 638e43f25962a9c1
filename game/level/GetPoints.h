#pragma once
// The vehicle's tally of struck props: footballs, card stacks, bottles, boxes, targets and pipes.
// A counted prop is retagged "Untagged" so it counts once; each hit flashes an indicator for a second.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class GetPoints : public sd::Behaviour {
    SD_BEHAVIOUR(GetPoints)
public:
    int score = 0;
    static sd::BehaviourRef<GetPoints> instance;
    sd::ObjectRef foot;
    sd::ObjectRef tri;
    sd::ObjectRef vlc;
    sd::TransformRef spawnTemplate;
    std::vector<sd::ObjectRef> footballs;

    void describe(sd::Fields& f) override;
    void wake() override { instance = this; }
    void start() override;
    void onTriggerEnter(sd::SceneObject& other) override;
    void onCollisionEnter(const sd::Collision& collision) override;

private:
    void hit(sd::SceneObject& other, int amount);
    void off();
};

}  // namespace game
