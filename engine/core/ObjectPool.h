#pragma once
// Storage of every scene object of one engine, addressed by generation-checked handles.
#include <cstdint>
#include <memory>
#include <vector>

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

    // Iteration in slot order (creation order, reusing freed slots). `upTo` bounds the walk so
    // objects created while walking are not visited.
    std::size_t slotCount() const { return slots_.size(); }
    SceneObject* at(std::size_t slot) const { return slots_[slot].object.get(); }
    std::size_t liveCount() const { return live_; }

private:
    struct Slot {
        std::unique_ptr<SceneObject> object;
        std::uint32_t generation = 1;
    };
    std::uint32_t serial_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    std::uint64_t created_ = 0;
};

}  // namespace sd
