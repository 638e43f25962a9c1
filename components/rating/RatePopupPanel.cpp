/*
 * Passes each button press to the engine's RatePopup service as a RateChoice; the panel keeps no
 * state, so the service decides what follows.
 */
#include "components/rating/RatePopupPanel.h"

#include "components/rating/RatePopup.h"
#include "engine/core/Engine.h"

namespace sd::rating {

SD_REGISTER_BEHAVIOUR(RatePopupPanel);

void RatePopupPanel::Rate() { engine().service<RatePopup>().choose(RateChoice::Rate); }
void RatePopupPanel::Later() { engine().service<RatePopup>().choose(RateChoice::Later); }
void RatePopupPanel::Never() { engine().service<RatePopup>().choose(RateChoice::Never); }

}  // namespace sd::rating
