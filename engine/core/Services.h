#pragma once
// The components' global services (ad mediation, store, notifications...): one of each kind per
// engine, made on first use. The engine ticks them once a frame at the place Lifecycle.h gives, and
// tells them of scene changes, always in the order they were made, so equal runs stay equal.
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace sd {

class Engine;

class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void tick(Engine& engine) {}
    virtual void sceneChanged(Engine& engine) {}
};

class Services {
public:
    explicit Services(Engine& engine) : engine_(engine) {}
    ~Services() { clear(); }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The service of type S, made now (S(Engine&)) if this is its first use.
    template <class S>
    S& get() {
        if (S* s = find<S>()) return *s;
        auto made = std::make_unique<S>(engine_);
        S& s = *made;
        entries_.push_back({std::type_index(typeid(S)), std::move(made)});
        return s;
    }
    // The service of type S if it was made, else null.
    template <class S>
    S* find() const {
        for (const Entry& e : entries_)
            if (e.type == std::type_index(typeid(S))) return static_cast<S*>(e.service.get());
        return nullptr;
    }

    // Engine side: in the order the services were made. One made during the walk waits for the next.
    void tickAll() {
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) entries_[i].service->tick(engine_);
    }
    void sceneChangedAll() {
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) entries_[i].service->sceneChanged(engine_);
    }
    // The last made goes first: a service may use those made before it while it is taken down.
    void clear() {
        while (!entries_.empty()) {
            std::unique_ptr<EngineService> last = std::move(entries_.back().service);
            entries_.pop_back();
            last.reset();
        }
    }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::type_index type;
        std::unique_ptr<EngineService> service;
    };
    Engine& engine_;
    std::vector<Entry> entries_;
};

}  // namespace sd
