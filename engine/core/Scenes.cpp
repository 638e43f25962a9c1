/*
 * Each load records the pending name, then asks the engine, the flag marking an asynchronous
 * request.
 */
#include "engine/core/Scenes.h"

#include "engine/core/Engine.h"

namespace sd {

void Scenes::load(std::string_view name) {
    pending_ = std::string(name);
    engine_->requestLoad(name, false);
}

void Scenes::loadAsync(std::string_view name) {
    pending_ = std::string(name);
    engine_->requestLoad(name, true);
}

}  // namespace sd
