#pragma once
// Live owners of handles by serial (object pools, physics worlds), so a handle resolves from
// anywhere and reads null once its owner is gone. Serials are never reused; 0 is the null handle's.
// Read on the main thread only; owners are added and removed under a lock (tests may make engines
// on other threads), and room for the first 65k is reserved so none moves under a reader.
#include <cstdint>
#include <mutex>
#include <vector>

namespace sd {

template <class T>
class SerialTable {
public:
    SerialTable() {
        owners_.reserve(1 << 16);
        owners_.push_back(nullptr);
    }

    std::uint32_t add(T* owner) {
        std::lock_guard lock(mutex_);
        owners_.push_back(owner);
        return std::uint32_t(owners_.size() - 1);
    }
    void remove(std::uint32_t serial) {
        std::lock_guard lock(mutex_);
        owners_[serial] = nullptr;
    }
    T* find(std::uint32_t serial) const { return serial < owners_.size() ? owners_[serial] : nullptr; }

private:
    std::vector<T*> owners_;
    std::mutex mutex_;
};

}  // namespace sd
