/*
 * Moves the platform's waiting messages into the shared toast stack each tick, without a sound
 * clip.
 */
#include "components/common/MessageToasts.h"

#include "components/common/ToastStack.h"
#include "engine/core/Engine.h"

namespace sd::comp {

void MessageToasts::tick(sd::Engine& engine) {
    for (std::string& m : engine.platform().takeMessages())
        engine.service<ToastStack>().show(m, {}, "Message Toast", kSeconds);
}

}  // namespace sd::comp
