#pragma once
// The game's name as the engine shows and uses it: the window title, the save store's folder and
// the environment variables that move the save store and the content elsewhere.
#include "engine/core/AppIdentity.h"

namespace sd::app {

inline AppIdentity gameIdentity() {
    AppIdentity id;
    id.name = "stuntdrive";
    id.title = "Stunt Drive";
    id.dataDirVariable = "STUNTDRIVE_DATA_DIR";
    id.contentDirVariable = "STUNTDRIVE_CONTENT_DIR";
    return id;
}

// Where the player's settings live when set (app/Options.h, settingsDir).
inline constexpr const char* kConfigDirVariable = "STUNTDRIVE_CONFIG_DIR";

}  // namespace sd::app
