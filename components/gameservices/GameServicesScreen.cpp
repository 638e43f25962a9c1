/*
 * Hands the overlay's Close button on to GameServices, which keeps the reference to the screen.
 */
#include "components/gameservices/GameServicesScreen.h"

#include "components/gameservices/GameServices.h"
#include "engine/core/Engine.h"

namespace sd::comp {

SD_REGISTER_BEHAVIOUR(GameServicesScreen);

void GameServicesScreen::Close() { engine().service<GameServices>().closeScreen(); }

}  // namespace sd::comp
