#pragma once
// Shows the platform's messages for the player (Platform::tell: a screenshot written, a settings
// file found damaged) as toasts, "Message Toast", one after another, each for kSeconds of real time.
#include <deque>
#include <string>

#include "components/common/OverlayToast.h"
#include "engine/core/Services.h"

namespace sd::comp {

class MessageToasts : public sd::EngineService {
public:
    static constexpr double kSeconds = 4.0;

    explicit MessageToasts(sd::Engine&) {}
    void tick(sd::Engine& engine) override;

private:
    // Below the notification toast's place, so both can be read when they meet.
    OverlayToast toast_{"Message Toast", -140};
    std::deque<std::string> waiting_;
};

}  // namespace sd::comp
