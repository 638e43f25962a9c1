#pragma once
// Timed sequences and delayed invokes: a small scheduler of callbacks, each waiting on one clock.
// Entries belong to the scene of the object that started them and are dropped with it; an entry
// whose object was destroyed does nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Time.h"

namespace sd {

class Scheduler {
public:
    struct Entry {
        std::uint64_t id = 0;
        Clock clock = Clock::Game;
        double due = 0;
        ObjectRef owner;
        std::uint32_t sceneSerial = 0;
        std::string name;
        std::function<void()> step;
    };

    std::uint64_t schedule(Clock clock, double due, ObjectRef owner, std::uint32_t sceneSerial,
                           std::function<void()> step, std::string name = {});
    void cancel(std::uint64_t id);
    // Runs every entry due at `time` that existed when the pass began, in due order (ties: start
    // order). Entries added during the pass wait for a later pass.
    void runDue(const Time& time);
    void dropScene(std::uint32_t sceneSerial);
    void clear() { entries_.clear(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t pending() const { return entries_.size(); }

private:
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
};

}  // namespace sd
