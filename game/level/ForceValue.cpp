/*
 * Registers the behaviour and gives the static `instance` its storage.
 */
#include "game/level/ForceValue.h"

namespace game {
SD_REGISTER_BEHAVIOUR(ForceValue);
sd::BehaviourRef<ForceValue> ForceValue::instance;
}  // namespace game
