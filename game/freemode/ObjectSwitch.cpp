/*
 * Registers the behaviour that shows or hides its listed objects.
 */
#include "game/freemode/ObjectSwitch.h"

namespace game {
SD_REGISTER_BEHAVIOUR(ObjectSwitch);
}  // namespace game
