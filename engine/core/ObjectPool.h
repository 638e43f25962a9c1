#pragma once
// Storage of every scene object of one engine, addressed by generation-checked handles.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GenerationalSlots.h"
#include "engine/core/Handle.h"

namespace sd {

class Engine;

class ObjectPool {
public:
    ObjectPool();
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    std::uint32_t serial() const { return serial_; }
    SceneObject& create(Engine& engine, std::string name);
    void release(ObjectId id);  // frees the slot; its handles read null from now on
    SceneObject* resolve(ObjectId id) const;
    static SceneObject* resolveAny(ObjectId id);  // through the pool named by id.pool, if alive

    // Slot access (slots are reused, so slot order is not creation order).
    std::size_t slotCount() const { return slots_.size(); }
    SceneObject* at(std::size_t slot) const { return slots_.at(slot); }
    std::size_t liveCount() const { return live_; }

    // Iteration in creation order: entry k is null once its object is gone. A walk bounded by the
    // count taken before it does not visit objects made during the walk. compactOrder() drops the
    // entries of destroyed objects; the engine calls it only between walks.
    std::size_t orderCount() const { return order_.size(); }
    SceneObject* inOrder(std::size_t k) const { return resolve(order_[k]); }
    void compactOrder();

    // Counts the changes that can change which objects the frame's steps reach: an object made or
    // released, shown or hidden, given a behaviour, marked for destruction, moved between scenes;
    // the engine adds scene changes. A list of objects built at one count holds until it moves.
    std::uint64_t changes() const { return changes_; }
    void touch() { ++changes_; }

private:
    std::uint32_t serial_;
    GenerationalSlots<SceneObject> slots_;
    std::vector<ObjectId> order_;
    std::size_t deadInOrder_ = 0;
    std::size_t live_ = 0;
    std::uint64_t created_ = 0;
    std::uint64_t changes_ = 1;
};

}  // namespace sd
