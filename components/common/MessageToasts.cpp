#include "components/common/MessageToasts.h"

#include "engine/core/Engine.h"

namespace sd::comp {

void MessageToasts::tick(sd::Engine& engine) {
    for (std::string& m : engine.platform().takeMessages()) waiting_.push_back(std::move(m));
    toast_.tick(engine);
    if (!toast_.showing() && !waiting_.empty()) {
        toast_.show(engine, waiting_.front(), kSeconds);
        waiting_.pop_front();
    }
}

}  // namespace sd::comp
