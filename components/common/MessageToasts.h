#pragma once
// Shows the platform's messages for the player (Platform::tell: a screenshot written, a settings
// file found damaged) as toasts named "Message Toast" in the toasts' corner (ToastStack.h), each for
// kSeconds of real time.
#include "engine/core/Services.h"

namespace sd::comp {

class MessageToasts : public sd::EngineService {
public:
    static constexpr float kSeconds = 4.0f;

    explicit MessageToasts(sd::Engine&) {}
    void tick(sd::Engine& engine) override;
};

}  // namespace sd::comp
