#pragma once
// The splash scene: "Main Menu" follows after 3.5 seconds of game time.
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace game {

class SplashController : public sd::Behaviour {
    SD_BEHAVIOUR(SplashController)
public:
    static constexpr float kSplashSeconds = 3.5f;

    void start() override;
    void LoadSplash();  // invoked by name after the splash time

    static void methods(sd::Methods<SplashController>& m) { m.add("LoadSplash", &SplashController::LoadSplash); }
};

}  // namespace game
