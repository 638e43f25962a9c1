#pragma once
// The behaviour of the game service's screen overlay: its close button.
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace sd::comp {

class GameServicesScreen : public Behaviour {
    SD_BEHAVIOUR(GameServicesScreen)
public:
    void Close();
    static void methods(Methods<GameServicesScreen>& m) { m.add("Close", &GameServicesScreen::Close); }
};

}  // namespace sd::comp
