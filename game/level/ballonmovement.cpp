/*
 * Defines the shared instance through which checkp reaches the balloon list.
 */
#include "game/level/ballonmovement.h"

namespace game {
SD_REGISTER_BEHAVIOUR(ballonmovement);
sd::BehaviourRef<ballonmovement> ballonmovement::instance;
}  // namespace game
