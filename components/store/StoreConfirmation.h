#pragma once
// The purchase confirmation overlay's behaviour: its two buttons answer the store's waiting purchase.
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace sd::comp {

class StoreConfirmation : public Behaviour {
    SD_BEHAVIOUR(StoreConfirmation)
public:
    void Buy();
    void Cancel();
    static void methods(Methods<StoreConfirmation>& m) {
        m.add("Buy", &StoreConfirmation::Buy);
        m.add("Cancel", &StoreConfirmation::Cancel);
    }
};

}  // namespace sd::comp
