#pragma once
// A scene object: name, tag, render layer, activation, parent and ordered children, a transform,
// optional engine components (audio source, text, button, camera, mesh, physics...) and behaviours.
//
// Objects are created and destroyed through the Engine; code holds ObjectRef handles (or raw
// pointers only within one step). Destroy takes effect at the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Ui.h"

namespace sd {

class Behaviour;
class Engine;
class Platform;

inline constexpr const char* kUntagged = "Untagged";

class SceneObject {
public:
    SceneObject(Engine& engine, ObjectId id, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Engine& engine() const { return *engine_; }
    // The screen and device the object is shown on (for helpers given an object, not a behaviour).
    Platform& platform() const;
    ObjectId id() const { return id_; }
    ObjectRef ref() const { return ObjectRef(id_); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Exact, case-sensitive; "Untagged" by default.
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);  // 0..31, clamped

    // Activation. activeSelf is the object's own flag; activeInHierarchy also needs every parent
    // active. Showing runs enable on the behaviours (wake first, the first time); hiding runs
    // disable. See Lifecycle.h for the order.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    SceneObject* parent() const;
    // Re-parents; keepWorld keeps the world pose (otherwise the local pose is kept).
    void setParent(SceneObject* parent, bool keepWorld = true);
    int childCount() const { return int(children_.size()); }
    SceneObject* child(int index) const;  // null when out of range or destroyed
    const std::vector<ObjectRef>& children() const { return children_; }
    // Depth-first search of the descendants by name (not this object), active or not.
    SceneObject* findChild(std::string_view name) const;

    // Behaviours, in the order they were added.
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    Behaviour* behaviour(std::string_view className) const;
    template <class T> T* get() const;
    template <class T> T* getInChildren() const;  // this object or any descendant, depth first
    template <class T> T* getInParent() const;    // this object or any ancestor
    // Adds a behaviour of a registered class; runs its wake/enable now when the object is active
    // and the scene is live. Null for an unknown class.
    Behaviour* addBehaviour(std::string_view className);
    template <class T> T* add();

    // Optional engine components; null when absent. Adding one returns it (existing or new).
    AudioSource* audio() const { return audio_.get(); }
    AudioSource& addAudio();
    Text* text() const { return text_.get(); }
    Text& addText();
    Image* image() const { return image_.get(); }
    Image& addImage();
    Button* button() const { return button_.get(); }
    Button& addButton();
    Toggle* toggle() const { return toggle_.get(); }
    Toggle& addToggle();
    UiRect* uiRect() const { return uiRect_.get(); }
    UiRect& addUiRect();
    Camera* camera() const { return camera_.get(); }
    Camera& addCamera();
    Light* light() const { return light_.get(); }
    Light& addLight();
    Sky* sky() const { return sky_.get(); }
    Sky& addSky();
    MeshFilter* meshFilter() const { return meshFilter_.get(); }
    MeshFilter& addMeshFilter();
    MeshRenderer* meshRenderer() const { return meshRenderer_.get(); }
    MeshRenderer& addMeshRenderer();
    Collider* collider() const { return collider_.get(); }
    Collider& addCollider();
    RigidBody* rigidBody() const { return rigidBody_.get(); }
    RigidBody& addRigidBody();

    // Survives scene changes (moves to the persistent root). Only a root object can survive.
    bool persistent() const { return persistent_; }
    bool destroyed() const { return destroyPending_; }
    std::uint32_t sceneSerial() const { return sceneSerial_; }
    // Increases with every object the engine makes (slots are reused, so slot order is not creation
    // order): the interface draws root objects in this order.
    std::uint64_t creationIndex() const { return creationIndex_; }

    // Engine side ------------------------------------------------------------------------------
    // These four tell the object pool of the change (ObjectPool::changes()).
    void setSceneSerial(std::uint32_t s);
    void setCreationIndex(std::uint64_t i) { creationIndex_ = i; }
    void markPersistent();
    void markDestroyPending();
    void setActiveSelfRaw(bool a) { activeSelf_ = a; }          // loader: before the scene is live
    void setActiveInHierarchyRaw(bool a);
    void attachChildRaw(SceneObject& child);                     // loader: append child, keep local
    void detachChildRaw(SceneObject& child);
    void addBehaviourRaw(std::unique_ptr<Behaviour> b);          // loader: no lifecycle calls
    void clearParentRaw() { parent_ = ObjectRef(); }

private:
    friend class Engine;
    Engine* engine_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = kUntagged;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the object goes live
    bool persistent_ = false;
    bool destroyPending_ = false;
    std::uint32_t sceneSerial_ = 0;
    std::uint64_t creationIndex_ = 0;
    Transform transform_;
    ObjectRef parent_;
    std::vector<ObjectRef> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;

    std::unique_ptr<AudioSource> audio_;
    std::unique_ptr<Text> text_;
    std::unique_ptr<Image> image_;
    std::unique_ptr<Button> button_;
    std::unique_ptr<Toggle> toggle_;
    std::unique_ptr<UiRect> uiRect_;
    std::unique_ptr<Camera> camera_;
    std::unique_ptr<Light> light_;
    std::unique_ptr<Sky> sky_;
    std::unique_ptr<MeshFilter> meshFilter_;
    std::unique_ptr<MeshRenderer> meshRenderer_;
    std::unique_ptr<Collider> collider_;
    std::unique_ptr<RigidBody> rigidBody_;
};

// Component lookup for CompRef<C>.
template <class C> C* componentOf(const SceneObject& o);
template <> inline Transform* componentOf<Transform>(const SceneObject& o) { return const_cast<Transform*>(&o.transform()); }
template <> inline SceneObject* componentOf<SceneObject>(const SceneObject& o) { return const_cast<SceneObject*>(&o); }
template <> inline AudioSource* componentOf<AudioSource>(const SceneObject& o) { return o.audio(); }
template <> inline Text* componentOf<Text>(const SceneObject& o) { return o.text(); }
template <> inline Image* componentOf<Image>(const SceneObject& o) { return o.image(); }
template <> inline Button* componentOf<Button>(const SceneObject& o) { return o.button(); }
template <> inline Toggle* componentOf<Toggle>(const SceneObject& o) { return o.toggle(); }
template <> inline Camera* componentOf<Camera>(const SceneObject& o) { return o.camera(); }
template <> inline MeshFilter* componentOf<MeshFilter>(const SceneObject& o) { return o.meshFilter(); }
template <> inline MeshRenderer* componentOf<MeshRenderer>(const SceneObject& o) { return o.meshRenderer(); }
template <> inline RigidBody* componentOf<RigidBody>(const SceneObject& o) { return o.rigidBody(); }
template <> inline Collider* componentOf<Collider>(const SceneObject& o) { return o.collider(); }

template <class C>
C* CompRef<C>::get() const {
    SceneObject* o = object_.get();
    return o ? componentOf<C>(*o) : nullptr;
}

using TransformRef = CompRef<Transform>;
using TextRef = CompRef<Text>;
using ImageRef = CompRef<Image>;
using ButtonRef = CompRef<Button>;
using ToggleRef = CompRef<Toggle>;
using CameraRef = CompRef<Camera>;
using MeshFilterRef = CompRef<MeshFilter>;
using AudioSourceRef = CompRef<AudioSource>;
using RigidBodyRef = CompRef<RigidBody>;

}  // namespace sd

#include "engine/core/Behaviour.h"

namespace sd {

template <class T>
T* SceneObject::get() const {
    for (const auto& b : behaviours_)
        if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
}

template <class T>
T* SceneObject::getInChildren() const {
    if (T* t = get<T>()) return t;
    for (const ObjectRef& c : children_)
        if (SceneObject* o = c.get())
            if (T* t = o->getInChildren<T>()) return t;
    return nullptr;
}

template <class T>
T* SceneObject::getInParent() const {
    for (const SceneObject* o = this; o; o = o->parent())
        if (T* t = o->get<T>()) return t;
    return nullptr;
}

template <class T>
T* SceneObject::add() {
    return dynamic_cast<T*>(addBehaviour(T::kClassName));
}

}  // namespace sd
