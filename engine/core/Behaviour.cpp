/*
 * Connects a behaviour to the engine through the object it is attached to. The service accessors
 * go through object_ without a null test, so attach() has to come first. Delayed work goes to the
 * engine's scheduler: invoke() wraps a named method in a step and passes it to after().
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"

namespace sd {

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    // Set before the engine is told, so that it sees the new state when it reacts.
    enabled_ = on;
    object_->engine().behaviourEnabledChanged(*this, on);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

Transform& Behaviour::transform() const { return object_->transform(); }
Engine& Behaviour::engine() const { return object_->engine(); }
Objects& Behaviour::objects() const { return engine().objects(); }
Time& Behaviour::time() const { return engine().time(); }
Prefs& Behaviour::prefs() const { return engine().prefs(); }
Log& Behaviour::log() const { return engine().log(); }
Journal& Behaviour::journal() const { return engine().journal(); }
Input& Behaviour::input() const { return engine().input(); }
Platform& Behaviour::platform() const { return engine().platform(); }
Scenes& Behaviour::scenes() const { return engine().scenes(); }
AudioDevice& Behaviour::audio() const { return engine().audio(); }
PhysicsQueries& Behaviour::physics() const { return engine().physicsQueries(); }
Services& Behaviour::services() const { return engine().services(); }

SequenceId Behaviour::after(Clock clock, float seconds, std::function<void()> step, std::string name) {
    Engine& e = engine();
    // The serial ties the step to a scene; a persistent object uses kPersistentScene instead of a
    // scene's own serial.
    const std::uint32_t serial = object_->persistent() ? Engine::kPersistentScene : object_->sceneSerial();
    // The due time is absolute on the chosen clock: now at 10.0 and seconds of 0.5 give 10.5.
    return e.scheduler().schedule(clock, e.time().now(clock) + double(seconds), object_->ref(), serial,
                                  std::move(step), std::move(name));
}

SequenceId Behaviour::invoke(std::string method, float seconds) {
    return after(
        Clock::Game, seconds,
        [this, method] {
            // The name is looked up when the step runs, so a wrong one is logged then and not at
            // the invoke() call.
            std::string error;
            if (!engine().registry().call(*this, method, nullptr, error))
                log().error(std::string("invoke ") + className() + "." + method + ": " + error);
        },
        "invoke " + method);
}

void Behaviour::cancel(SequenceId id) { engine().scheduler().cancel(id); }

}  // namespace sd
