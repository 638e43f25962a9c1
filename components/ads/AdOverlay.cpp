/*
 * Forwards the overlay's button methods to the engine's AdMediation service, dropping the returned
 * bool that says whether a matching ad was showing.
 */
#include "components/ads/AdOverlay.h"

#include "components/ads/AdMediation.h"
#include "engine/core/Engine.h"

namespace sd::ads {

SD_REGISTER_BEHAVIOUR(AdOverlay);

void AdOverlay::Close() { engine().service<AdMediation>().close(); }
void AdOverlay::WatchToEnd() { engine().service<AdMediation>().watchToEnd(); }
void AdOverlay::CloseEarly() { engine().service<AdMediation>().closeEarly(); }

}  // namespace sd::ads
