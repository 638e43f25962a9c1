#pragma once
// The garage's "OWNED" badge beside the price: `badge` is shown while the garage shows a vehicle the
// player owns, and hidden over a locked one (which shows the lock and the buy button instead).
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class OwnedBadge : public sd::Behaviour {
    SD_BEHAVIOUR(OwnedBadge)
public:
    sd::ObjectRef badge;

    void describe(sd::Fields& f) override;
    void lateUpdate() override;
};

}  // namespace game
