/*
 * Keeps an object's place in the tree, its state flags, its behaviours and its optional
 * components. Parent and child links are handles that can outlive their object, so they are
 * resolved at each use and may give null. Setters whose value really changes either touch the pool
 * or tell the engine, and return early otherwise. The Raw methods do the bare bookkeeping, which
 * lets the scene builder assemble a tree first; setActive, setParent and addBehaviour also notify
 * the engine. Components are made on first request and owned by the object.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace sd {

SceneObject::SceneObject(Engine& engine, ObjectId id, std::string name)
    : engine_(&engine), id_(id), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

Platform& SceneObject::platform() const { return engine_->platform(); }

// Out-of-range layers are pulled in, not refused: 40 becomes 31 and -3 becomes 0.
void SceneObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void SceneObject::setSceneSerial(std::uint32_t s) {
    if (sceneSerial_ == s) return;
    sceneSerial_ = s;
    engine_->pool().touch();
}

void SceneObject::markPersistent() {
    if (persistent_) return;
    persistent_ = true;
    engine_->pool().touch();
}

// Sets the flag only; the object stays in the pool and in its parent's list.
void SceneObject::markDestroyPending() {
    if (destroyPending_) return;
    destroyPending_ = true;
    engine_->pool().touch();
}

// Stores the result without calling activationChanged, unlike setActive.
void SceneObject::setActiveInHierarchyRaw(bool a) {
    if (activeInHierarchy_ == a) return;
    activeInHierarchy_ = a;
    engine_->pool().touch();
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_->activationChanged(*this);
}

SceneObject* SceneObject::parent() const { return parent_.get(); }

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parent()) return;
    // Refuse cycles: the new parent may not be this object or one of its descendants.
    for (SceneObject* p = newParent; p; p = p->parent())
        if (p == this) return;
    // Read before detaching, because the world values depend on the old parent.
    const Vec3 worldPos = transform_.position();
    const Quat worldRot = transform_.rotation();
    const Vec3 worldScale = transform_.lossyScale();
    if (SceneObject* old = parent()) old->detachChildRaw(*this);
    // Also clears a handle whose parent no longer exists, which the line above cannot do.
    parent_ = ObjectRef();
    if (newParent) newParent->attachChildRaw(*this);
    if (keepWorld) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
        // The local scale is the world scale divided by the parent's: 6 under a parent of 2 gives
        // 3. An axis where the parent's scale is 0 takes the world value as it is.
        const Vec3 ps = newParent ? newParent->transform().lossyScale() : Vec3(1);
        transform_.setLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                      ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                      ps.z != 0 ? worldScale.z / ps.z : worldScale.z));
    }
    // Comes last, as the new parent may differ from the old one in being active.
    engine_->activationChanged(*this);
}

// Does not look for an earlier parent or an existing entry, so the child must be detached first,
// as setParent does.
void SceneObject::attachChildRaw(SceneObject& child) {
    child.parent_ = ref();
    children_.push_back(child.ref());
}

void SceneObject::detachChildRaw(SceneObject& child) {
    const ObjectRef r = child.ref();
    children_.erase(std::remove(children_.begin(), children_.end(), r), children_.end());
    // Leaves the child alone if it already belongs to another parent.
    if (child.parent_ == ref()) child.parent_ = ObjectRef();
}

SceneObject* SceneObject::child(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[std::size_t(index)].get();
}

// Searches depth first, without testing this object itself. A match deep under the first child
// wins over the second child being one.
SceneObject* SceneObject::findChild(std::string_view name) const {
    for (const ObjectRef& c : children_) {
        SceneObject* o = c.get();
        if (!o) continue;
        if (o->name() == name) return o;
        if (SceneObject* deeper = o->findChild(name)) return deeper;
    }
    return nullptr;
}

// With several behaviours of one class, the first added is returned.
Behaviour* SceneObject::behaviour(std::string_view className) const {
    for (const auto& b : behaviours_)
        if (className == b->className()) return b.get();
    return nullptr;
}

// Takes ownership of a behaviour that must not be null.
void SceneObject::addBehaviourRaw(std::unique_ptr<Behaviour> b) {
    b->attach(this);
    behaviours_.push_back(std::move(b));
    engine_->pool().touch();
}

Behaviour* SceneObject::addBehaviour(std::string_view className) {
    std::unique_ptr<Behaviour> b = engine_->registry().create(className);
    if (!b) {
        engine_->log().error("no behaviour class named '" + std::string(className) + "' (object '" + name_ + "')");
        return nullptr;
    }
    // Taken before the move, which leaves `b` empty.
    Behaviour* raw = b.get();
    addBehaviourRaw(std::move(b));
    engine_->behaviourAdded(*this, *raw);
    return raw;
}

AudioSource& SceneObject::addAudio() {
    if (!audio_) {
        audio_ = std::make_unique<AudioSource>();
        audio_->attach(engine_, this);
    }
    return *audio_;
}

#define SD_ADD_COMPONENT(Type, member, fn) \
    Type& SceneObject::fn() {              \
        if (!member) member = std::make_unique<Type>(); \
        return *member;                    \
    }
// Calling one of these again returns the existing component with its settings intact.
SD_ADD_COMPONENT(Text, text_, addText)
SD_ADD_COMPONENT(Image, image_, addImage)
SD_ADD_COMPONENT(Button, button_, addButton)
SD_ADD_COMPONENT(Toggle, toggle_, addToggle)
SD_ADD_COMPONENT(UiRect, uiRect_, addUiRect)
SD_ADD_COMPONENT(Camera, camera_, addCamera)
SD_ADD_COMPONENT(Light, light_, addLight)
SD_ADD_COMPONENT(Sky, sky_, addSky)
SD_ADD_COMPONENT(MeshFilter, meshFilter_, addMeshFilter)
SD_ADD_COMPONENT(MeshRenderer, meshRenderer_, addMeshRenderer)
#undef SD_ADD_COMPONENT

Collider& SceneObject::addCollider() {
    // The engine hears of the collider once, when it is made, and not on later calls.
    if (!collider_) {
        collider_ = std::make_unique<Collider>();
        engine_->physicsComponentAdded(*this);
    }
    return *collider_;
}

RigidBody& SceneObject::addRigidBody() {
    if (!rigidBody_) {
        rigidBody_ = std::make_unique<RigidBody>();
        engine_->physicsComponentAdded(*this);
    }
    return *rigidBody_;
}

}  // namespace sd
