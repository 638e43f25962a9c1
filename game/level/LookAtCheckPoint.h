#pragma once
// The checkpoint chain on the player's vehicle: each checkpoint entered adds 30 seconds and shows
// the next one (the finish after the last); a crash zone ends the run at once.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class LookAtCheckPoint : public sd::Behaviour {
    SD_BEHAVIOUR(LookAtCheckPoint)
public:
    static sd::BehaviourRef<LookAtCheckPoint> instance;  // never assigned
    bool check = false;
    float lerpSpeed = 100;

    void describe(sd::Fields& f) override {
        f.field("check", check);
        f.field("lerpSpeed", lerpSpeed);
        f.slot("instance", instance);
    }
    void start() override;
    void onTriggerEnter(sd::SceneObject& other) override;

    int checkpointsEntered() const { return count; }

private:
    int levelPrefs = 0;
    sd::TransformRef activeCheckPoint;
    int count = 0;
    bool isGameCompleted = false;
};

}  // namespace game
