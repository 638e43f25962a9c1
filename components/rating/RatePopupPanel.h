#pragma once
// The behaviour on the rate pop-up object: the targets of its three buttons.
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace sd::rating {

class RatePopupPanel : public sd::Behaviour {
    SD_BEHAVIOUR(RatePopupPanel)
public:
    void Rate();
    void Later();
    void Never();

    static void methods(sd::Methods<RatePopupPanel>& m) {
        m.add("Rate", &RatePopupPanel::Rate);
        m.add("Later", &RatePopupPanel::Later);
        m.add("Never", &RatePopupPanel::Never);
    }
};

}  // namespace sd::rating
