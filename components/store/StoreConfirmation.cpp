/*
 * Forwards the overlay's button clicks to the engine's Store, ignoring whether a purchase was
 * still waiting.
 */
#include "components/store/StoreConfirmation.h"

#include "components/store/Store.h"
#include "engine/core/Engine.h"

namespace sd::comp {

SD_REGISTER_BEHAVIOUR(StoreConfirmation);

void StoreConfirmation::Buy() { engine().service<Store>().approve(); }
void StoreConfirmation::Cancel() { engine().service<Store>().decline(); }

}  // namespace sd::comp
