/*
 * On start it schedules LoadSplash by its registered name and turns off screen sleep; LoadSplash
 * then loads the menu asynchronously.
 */
#include "game/foundation/SplashController.h"

#include "engine/core/Scenes.h"
#include "game/foundation/SceneConventions.h"
#include "game/foundation/SceneNames.h"

namespace game {

SD_REGISTER_BEHAVIOUR(SplashController);

void SplashController::start() {
    invoke("LoadSplash", kSplashSeconds);
    keepScreenOn(*this);
}

void SplashController::LoadSplash() { scenes().loadAsync(scenes::MainMenu); }

}  // namespace game
