/*
 * Owns scene objects in reusable slots and hands out ids made of pool serial, slot index and
 * generation. A separate list of ids records creation order; release() leaves its entry there
 * until compactOrder() runs. An ObjectRef holds just an id and looks up the pool, then the slot,
 * at each get().
 */
#include "engine/core/ObjectPool.h"

#include "engine/core/SceneObject.h"
#include "engine/core/SerialTable.h"

namespace sd {

namespace {
// The live pools, one per engine.
SerialTable<ObjectPool>& pools() {
    static SerialTable<ObjectPool> all;
    return all;
}
}  // namespace

ObjectPool::ObjectPool() : serial_(pools().add(this)) {}

ObjectPool::~ObjectPool() {
    // Leaves the table first, so an ObjectRef read while the objects are being destroyed finds no
    // pool.
    pools().remove(serial_);
    slots_.clear();
}

SceneObject& ObjectPool::create(Engine& engine, std::string name) {
    // The slot is claimed before the object exists because its constructor needs the finished id.
    const std::uint32_t index = slots_.claim();
    const ObjectId id{serial_, index, slots_.generation(index)};
    auto object = std::make_unique<SceneObject>(engine, id, std::move(name));
    SceneObject& made = *object;
    slots_.fill(index, std::move(object));
    made.setCreationIndex(++created_);
    order_.push_back(id);
    ++live_;
    touch();
    return made;
}

void ObjectPool::release(ObjectId id) {
    // A stale or repeated id stops here, so the counts change once per object.
    if (!resolve(id)) return;
    // Handles read null while the object is torn down.
    std::unique_ptr<SceneObject> dying = slots_.release(id.index);
    dying.reset();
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
    // The serial is compared first because another pool can have the same index and generation in
    // use.
    return id.pool == serial_ ? slots_.find(id.index, id.generation) : nullptr;
}

SceneObject* ObjectPool::resolveAny(ObjectId id) {
    const ObjectPool* pool = pools().find(id.pool);
    return pool ? pool->resolve(id) : nullptr;
}

// ObjectRef lives in Handle.h; its resolution needs the pools.
ObjectRef::ObjectRef(const SceneObject* object) : id_(object ? object->id() : ObjectId{}) {}
SceneObject* ObjectRef::get() const { return ObjectPool::resolveAny(id_); }

}  // namespace sd
