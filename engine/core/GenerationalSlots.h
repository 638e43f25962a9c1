#pragma once
// Slots addressed by index and generation: the storage behind handles that read null once what they
// named is gone (scene objects, physics vehicles). A freed slot is reused, the last freed first,
// with its generation raised, so an old handle never finds the slot's new occupant.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sd {

template <class T>
class GenerationalSlots {
public:
    // An empty slot to fill (the last freed, or a new one at the end); its generation is already
    // the one handles to the new occupant carry.
    std::uint32_t claim() {
        if (!free_.empty()) {
            const std::uint32_t index = free_.back();
            free_.pop_back();
            return index;
        }
        slots_.emplace_back();
        return std::uint32_t(slots_.size() - 1);
    }
    void fill(std::uint32_t index, std::unique_ptr<T> item) { slots_[index].item = std::move(item); }
    std::uint32_t generation(std::uint32_t index) const { return slots_[index].generation; }

    // The occupant a handle names, or null once it has gone.
    T* find(std::uint32_t index, std::uint32_t generation) const {
        if (index >= slots_.size() || slots_[index].generation != generation) return nullptr;
        return slots_[index].item.get();
    }

    // Empties the slot for reuse. The generation is raised before the caller lets the occupant go,
    // so handles to it already read null while it is torn down.
    std::unique_ptr<T> release(std::uint32_t index) {
        Slot& slot = slots_[index];
        ++slot.generation;
        free_.push_back(index);
        return std::move(slot.item);
    }

    // Slot access, in slot order (not the order of filling): null for an empty slot.
    std::size_t size() const { return slots_.size(); }
    T* at(std::size_t index) const { return slots_[index].item.get(); }
    void clear() {
        slots_.clear();
        free_.clear();
    }

private:
    struct Slot {
        std::unique_ptr<T> item;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace sd
