#pragma once
// Object handles: index + generation, plus the serial of the object pool (one pool per Engine) they
// belong to. A handle to a destroyed object, or to an object of an engine that no longer exists,
// resolves to null instead of dangling.
#include <cstdint>
#include <functional>

namespace sd {

class SceneObject;
class ObjectPool;

struct ObjectId {
    std::uint32_t pool = 0;        // 0: no pool, the null handle
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool isNull() const { return pool == 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// A reference to a scene object that reads as null once the object is destroyed.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const SceneObject* object);  // NOLINT: implicit on purpose, like a pointer
    explicit ObjectRef(ObjectId id) : id_(id) {}

    SceneObject* get() const;  // null when destroyed (or never set)
    SceneObject* operator->() const { return get(); }
    SceneObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    bool operator==(const ObjectRef& other) const { return id_ == other.id_; }

private:
    ObjectId id_;
};

// A reference to one component of a scene object (its Transform, Text, Button, AudioSource...).
// Null when the object is gone or has no such component.
template <class C>
class CompRef {
public:
    CompRef() = default;
    CompRef(const SceneObject* object) : object_(object) {}  // NOLINT
    CompRef(ObjectRef object) : object_(object) {}           // NOLINT

    C* get() const;  // defined in SceneObject.h
    C* operator->() const { return get(); }
    C& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectRef object() const { return object_; }
    SceneObject* sceneObject() const { return object_.get(); }

private:
    ObjectRef object_;
};

// A reference to a behaviour of class T on a scene object; null once the object is destroyed.
template <class T>
class BehaviourRef {
public:
    BehaviourRef() = default;
    BehaviourRef(T* behaviour);  // NOLINT; defined in Behaviour.h
    T* get() const { return object_ ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectRef object() const { return object_; }
    void reset() { object_ = ObjectRef(); ptr_ = nullptr; }

private:
    ObjectRef object_;
    T* ptr_ = nullptr;
};

}  // namespace sd

template <>
struct std::hash<sd::ObjectId> {
    std::size_t operator()(const sd::ObjectId& id) const noexcept {
        return (std::size_t(id.pool) << 48) ^ (std::size_t(id.generation) << 24) ^ id.index;
    }
};
