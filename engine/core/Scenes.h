#pragma once
// Scene loading as game code sees it. Both loads are requests: nothing changes during the call.
#include <string>
#include <string_view>

namespace sd {

class Engine;

class Scenes {
public:
    // The named scene replaces the current one at the start of the next frame.
    void load(std::string_view name);
    // The named scene is prepared while the current one keeps running, then replaces it (headless:
    // at the start of the second frame after the request, so runs stay deterministic).
    void loadAsync(std::string_view name);
    const std::string& currentName() const { return current_; }
    // The scene the current one replaced (empty for the first).
    const std::string& previousName() const { return previous_; }
    bool changePending() const { return !pending_.empty(); }
    const std::string& pendingName() const { return pending_; }

    // Engine side.
    void attach(Engine* engine) { engine_ = engine; }
    void setCurrentName(std::string n) {
        previous_ = std::move(current_);
        current_ = std::move(n);
    }
    struct Request {
        std::string name;
        bool async = false;
        int framesToWait = 0;
    };
    Request& request() { return request_; }
    void clearRequest() { request_ = {}; pending_.clear(); }

private:
    Engine* engine_ = nullptr;
    std::string current_;
    std::string previous_;
    std::string pending_;
    Request request_;
};

}  // namespace sd
