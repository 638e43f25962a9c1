#pragma once
// The engine components a scene object can carry (audio source, text, image, button, toggle, rect,
// camera, light, sky, renderer, collider, rigid body), one row each in one table.
//
// A component's fields (names, types, defaults) are written once, in the describe() of its settings
// type, next to the type (Audio.h, Ui.h, RenderData.h, Physics.h); the defaults are the members'
// initialisers. The row adds what the engine needs around that list: the component's key in scene
// data, what a reference field naming it asks for, where its method bindings are, and how to find
// and add it on an object. The scene loader reads and builds components through the table, copies of
// objects carry them through it, and the inspector shows them through it: a new field is one line in
// its type's describe(), a new component one row here (and its slot on SceneObject).
//
// The mesh filter is not in the table: scene data gives a recipe for its mesh ("mesh": {"shape":
// "box"}), not a list of fields; the scene loader reads it itself.
#include <any>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"

namespace sd {

class SceneObject;
struct MethodBinding;

class ComponentType {
public:
    // Method bindings read apart from the fields: "onClick": [ {target, class, method, arg}, ... ].
    struct Bindings {
        const char* key = nullptr;   // null: the component has none
        bool passValue = false;      // each call gets the component's new value ("true"/"false") as its argument
    };

    ComponentType(const char* key, std::optional<RefKind> refKind, Bindings bindings)
        : key_(key), refKind_(refKind), bindings_(bindings) {}
    virtual ~ComponentType() = default;
    ComponentType(const ComponentType&) = delete;
    ComponentType& operator=(const ComponentType&) = delete;

    const char* key() const { return key_; }  // in scene data: "audio", "rigidbody"
    // What a reference field asks for when it must name an object carrying this component; none when
    // no reference field kind names it.
    std::optional<RefKind> refKind() const { return refKind_; }
    const Bindings& bindings() const { return bindings_; }

    virtual bool on(const SceneObject& object) const = 0;
    // The fields of the object's component (the object carries one).
    virtual void describe(SceneObject& object, Fields& f) const = 0;
    // The object's method bindings; null when the component has none or the object lacks it.
    virtual std::vector<MethodBinding>* bindingList(SceneObject& object) const = 0;

    // Settings read from scene data and held until the object is built: the defaults to read into,
    // their field list, and the component added to an object with them.
    virtual std::any defaults() const = 0;
    virtual void describe(std::any& settings, Fields& f) const = 0;
    virtual void add(SceneObject& object, const std::any& settings) const = 0;

    // Gives `to` the component with the settings of `from`'s (nothing when `from` has none).
    virtual void copy(const SceneObject& from, SceneObject& to) const = 0;

private:
    const char* key_;
    std::optional<RefKind> refKind_;
    Bindings bindings_;
};

// Every engine component, in the order scene data documents them (content/scenes/README.md).
std::span<const ComponentType* const> componentTypes();
const ComponentType* findComponentType(std::string_view key);

}  // namespace sd
