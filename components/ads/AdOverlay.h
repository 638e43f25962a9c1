#pragma once
// The behaviour on the ad overlay object: the targets of its buttons (close an interstitial, watch a
// rewarded video to the end, close it early).
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace sd::ads {

class AdOverlay : public sd::Behaviour {
    SD_BEHAVIOUR(AdOverlay)
public:
    void Close();
    void WatchToEnd();
    void CloseEarly();

    static void methods(sd::Methods<AdOverlay>& m) {
        m.add("Close", &AdOverlay::Close);
        m.add("WatchToEnd", &AdOverlay::WatchToEnd);
        m.add("CloseEarly", &AdOverlay::CloseEarly);
    }
};

}  // namespace sd::ads
