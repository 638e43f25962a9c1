#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace sd {

namespace {
// Frame times accumulate with rounding (60 x 1/60 is not exactly 1.0); a wait that is due within this
// margin counts as due, so a 3.5 s wait at 60 fps fires on frame 210, not 211.
constexpr double kDueSlack = 1e-7;
}

std::uint64_t Scheduler::schedule(Clock clock, double due, ObjectRef owner, std::uint32_t sceneSerial,
                                  std::function<void()> step, std::string name) {
    Entry e;
    e.id = nextId_++;
    e.clock = clock;
    e.due = due;
    e.owner = owner;
    e.sceneSerial = sceneSerial;
    e.name = std::move(name);
    e.step = std::move(step);
    entries_.push_back(std::move(e));
    return entries_.back().id;
}

void Scheduler::cancel(std::uint64_t id) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
                   entries_.end());
}

void Scheduler::runDue(const Time& time) {
    const std::uint64_t passLimit = nextId_;  // entries started during this pass wait
    std::vector<std::uint64_t> due;
    std::vector<std::pair<double, std::uint64_t>> order;
    for (const Entry& e : entries_)
        if (e.id < passLimit && e.due <= time.now(e.clock) + kDueSlack) order.emplace_back(e.due, e.id);
    if (order.empty()) return;
    std::sort(order.begin(), order.end());
    for (const auto& [when, id] : order) {
        // Take the entry out before running it; an earlier step may have cancelled it or ended its scene.
        auto it = std::find_if(entries_.begin(), entries_.end(), [id = id](const Entry& e) { return e.id == id; });
        if (it == entries_.end()) continue;
        Entry entry = std::move(*it);
        entries_.erase(it);
        SceneObject* owner = entry.owner.get();
        if (!owner || owner->destroyed()) continue;  // its object is gone: the step does nothing
        entry.step();
    }
}

void Scheduler::dropScene(std::uint32_t sceneSerial) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [sceneSerial](const Entry& e) { return e.sceneSerial == sceneSerial; }),
                   entries_.end());
}

}  // namespace sd
