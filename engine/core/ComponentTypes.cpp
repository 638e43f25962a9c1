/*
 * Builds one table through which code can test for, describe, add and copy components without
 * knowing their C++ types. Each row is a ComponentOf holding pointers to SceneObject's getter and
 * adder for one component and, for some, to its list of method bindings. Callers reach the rows as
 * ComponentType pointers from componentTypes() or findComponentType(). Settings not yet on an
 * object travel in a std::any that holds the row's type S.
 */
#include "engine/core/ComponentTypes.h"

#include <array>

#include "engine/core/SceneObject.h"

namespace sd {

namespace {

// One row of the table: component C on a SceneObject, whose scene-data settings are its base S (the
// part of an audio source or a rigid body that is not engine state) or C itself.
template <class C, class S = C>
class ComponentOf final : public ComponentType {
public:
    using Get = C* (SceneObject::*)() const;
    using Add = C& (SceneObject::*)();
    using List = std::vector<MethodBinding> C::*;

    ComponentOf(const char* key, std::optional<RefKind> refKind, Get get, Add add, Bindings bindings = {},
                List list = nullptr)
        : ComponentType(key, refKind, bindings), get_(get), add_(add), list_(list) {}

    bool on(const SceneObject& o) const override { return (o.*get_)() != nullptr; }
    // Dereferences the getter's result directly, so the object must carry the component; on()
    // tells whether it does.
    void describe(SceneObject& o, Fields& f) const override { settings(*(o.*get_)()).describe(f); }
    std::vector<MethodBinding>* bindingList(SceneObject& o) const override {
        C* c = (o.*get_)();
        // list_ is a pointer to member, so this yields the address of the list inside the
        // component itself, and edits land on the object.
        return c && list_ ? &(c->*list_) : nullptr;
    }

    std::any defaults() const override { return S{}; }
    void describe(std::any& s, Fields& f) const override { std::any_cast<S&>(s).describe(f); }
    // The any must hold exactly S, as defaults() makes it; with another type any_cast throws
    // std::bad_any_cast.
    void add(SceneObject& o, const std::any& s) const override { settings((o.*add_)()) = std::any_cast<const S&>(s); }

    void copy(const SceneObject& from, SceneObject& to) const override {
        // Only the S part is assigned, so for an audio source or a rigid body the engine state is
        // not carried over. Where S is C the whole component is assigned.
        if (const C* c = (from.*get_)()) settings((to.*add_)()) = settings(*c);
    }

private:
    static S& settings(C& c) { return c; }
    static const S& settings(const C& c) { return c; }

    Get get_;
    Add add_;
    List list_;
};

}  // namespace

std::span<const ComponentType* const> componentTypes() {
    using O = SceneObject;
    // Made on first use, so a static initialiser elsewhere may already ask for them.
    static const ComponentOf<AudioSource, AudioSourceSettings> audio{"audio", RefKind::AudioSource, &O::audio, &O::addAudio};
    static const ComponentOf<Text> text{"text", RefKind::Text, &O::text, &O::addText};
    static const ComponentOf<Image> image{"image", RefKind::Image, &O::image, &O::addImage};
    static const ComponentOf<Button> button{"button", RefKind::Button, &O::button, &O::addButton, {"onClick", false},
                                            &Button::onClick};
    static const ComponentOf<Toggle> toggle{"toggle", RefKind::Toggle, &O::toggle, &O::addToggle,
                                            {"onValueChanged", true}, &Toggle::onValueChanged};
    static const ComponentOf<UiRect> rect{"rect", std::nullopt, &O::uiRect, &O::addUiRect};
    static const ComponentOf<Camera> camera{"camera", RefKind::Camera, &O::camera, &O::addCamera};
    static const ComponentOf<Light> light{"light", std::nullopt, &O::light, &O::addLight};
    static const ComponentOf<Sky> sky{"sky", std::nullopt, &O::sky, &O::addSky};
    static const ComponentOf<MeshRenderer> renderer{"renderer", std::nullopt, &O::meshRenderer, &O::addMeshRenderer};
    static const ComponentOf<Collider> collider{"collider", std::nullopt, &O::collider, &O::addCollider};
    static const ComponentOf<RigidBody, RigidBodySettings> rigidbody{"rigidbody", RefKind::RigidBody, &O::rigidBody,
                                                                     &O::addRigidBody};
    // The size has to match the rows: with too few entries the rest would be null pointers, which
    // findComponentType() dereferences.
    static const std::array<const ComponentType*, 12> types = {&audio, &text,  &image,    &button,   &toggle,   &rect,     &camera,
                                                               &light, &sky,   &renderer, &collider, &rigidbody};
    return types;
}

const ComponentType* findComponentType(std::string_view key) {
    for (const ComponentType* t : componentTypes())
        if (key == t->key()) return t;
    return nullptr;
}

}  // namespace sd
