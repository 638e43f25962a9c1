/*
 * Turns a click into calls on behaviours, by the names held in scene data. The button and toggle
 * paths refuse objects that cannot be clicked, then pass their bindings one by one to a shared
 * function that resolves and calls them. A binding that cannot be resolved is logged and the next
 * still runs. Handlers may change the scene under the loop, so it works on a copy and watches a
 * handle to the clicked object.
 */
#include "engine/ui/Ui.h"

#include "engine/core/Engine.h"

namespace sd {

bool invokeBinding(Engine& engine, const MethodBinding& binding, const std::string* argOverride) {
    SceneObject* target = binding.target.get();
    if (!target) {
        engine.log().warn("button target is gone (" + binding.className + "." + binding.method + ")");
        return false;
    }
    Behaviour* b = target->behaviour(binding.className);
    if (!b) {
        engine.log().warn("object '" + target->name() + "' has no " + binding.className + " for " + binding.method);
        return false;
    }
    // An override wins over the argument stored in the binding; with neither, the registry is
    // given a null pointer.
    const std::string* arg = argOverride ? argOverride : (binding.hasArg ? &binding.arg : nullptr);
    std::string error;
    if (!engine.registry().call(*b, binding.method, arg, error)) {
        engine.log().warn(binding.className + "." + binding.method + ": " + error);
        return false;
    }
    return true;
}

bool pressButton(Engine& engine, SceneObject& object) {
    Button* button = object.button();
    if (!button || !button->interactable || !object.activeInHierarchy()) return false;
    const ObjectRef self = object.ref();
    // Copy: a handler may edit the bindings or destroy the button.
    const std::vector<MethodBinding> bindings = button->onClick;
    for (const MethodBinding& binding : bindings) {
        invokeBinding(engine, binding);
        // The object may be gone after a handler, in which case the remaining bindings are
        // dropped.
        if (!self) break;
    }
    // True means the click was accepted, even if a binding failed or there were none.
    return true;
}

bool clickToggle(Engine& engine, SceneObject& object) {
    Toggle* toggle = object.toggle();
    if (!toggle || !toggle->interactable || !object.activeInHierarchy()) return false;
    // Flipped before the calls, so a handler reading the toggle sees the new state. The argument
    // text is fixed here and does not follow later changes by a handler.
    toggle->isOn = !toggle->isOn;
    const std::string value = toggle->isOn ? "true" : "false";
    const ObjectRef self = object.ref();
    const std::vector<MethodBinding> bindings = toggle->onValueChanged;
    for (const MethodBinding& binding : bindings) {
        invokeBinding(engine, binding, &value);
        if (!self) break;
    }
    return true;
}

}  // namespace sd
