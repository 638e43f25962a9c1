#include "engine/core/ObjectPool.h"

#include <mutex>

#include "engine/core/SceneObject.h"

namespace sd {

namespace {
// Live pools by serial, so a handle can be resolved from anywhere and reads null once its engine is
// gone. Serials are never reused. Touched only on the main thread, except at pool creation and
// destruction (tests may make engines on other threads), hence the mutex there.
std::vector<ObjectPool*>& pools() {
    static std::vector<ObjectPool*> all = [] {
        std::vector<ObjectPool*> v{nullptr};  // serial 0 is the null pool
        v.reserve(1 << 16);  // no reallocation under a concurrent reader for the first 65k engines
        return v;
    }();
    return all;
}
std::mutex& poolsMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

ObjectPool::ObjectPool() {
    std::lock_guard lock(poolsMutex());
    serial_ = std::uint32_t(pools().size());
    pools().push_back(this);
}

ObjectPool::~ObjectPool() {
    {
        std::lock_guard lock(poolsMutex());
        pools()[serial_] = nullptr;
    }
    slots_.clear();
}

SceneObject& ObjectPool::create(Engine& engine, std::string name) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = std::uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    const ObjectId id{serial_, index, slot.generation};
    slot.object = std::make_unique<SceneObject>(engine, id, std::move(name));
    slot.object->setCreationIndex(++created_);
    order_.push_back(id);
    ++live_;
    touch();
    return *slot.object;
}

void ObjectPool::release(ObjectId id) {
    if (id.pool != serial_ || id.index >= slots_.size()) return;
    Slot& slot = slots_[id.index];
    if (slot.generation != id.generation || !slot.object) return;
    // Bump the generation first so handles read null while the object is torn down.
    ++slot.generation;
    std::unique_ptr<SceneObject> dying = std::move(slot.object);
    dying.reset();
    free_.push_back(id.index);
    --live_;
    ++deadInOrder_;
    touch();
}

void ObjectPool::compactOrder() {
    if (deadInOrder_ == 0) return;
    std::erase_if(order_, [this](const ObjectId& id) { return resolve(id) == nullptr; });
    deadInOrder_ = 0;
    touch();  // positions in the order moved
}

SceneObject* ObjectPool::resolve(ObjectId id) const {
    if (id.pool != serial_ || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object.get() : nullptr;
}

SceneObject* ObjectPool::resolveAny(ObjectId id) {
    if (id.pool == 0) return nullptr;
    auto& all = pools();
    if (id.pool >= all.size() || !all[id.pool]) return nullptr;
    return all[id.pool]->resolve(id);
}

// ObjectRef lives in Handle.h; its resolution needs the pools.
ObjectRef::ObjectRef(const SceneObject* object) : id_(object ? object->id() : ObjectId{}) {}
SceneObject* ObjectRef::get() const { return ObjectPool::resolveAny(id_); }

}  // namespace sd
