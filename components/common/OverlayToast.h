#pragma once
// A toast: a short line for the player in a box near the top of the screen, over everything (the
// interface overlay layer), for a few seconds of real time, surviving scene changes. The box is made
// the first time it shows, as a persistent object of the given name (scripts read it by that name).
#include <string>

#include "engine/core/Handle.h"

namespace sd {
class Engine;
}

namespace sd::comp {

class OverlayToast {
public:
    explicit OverlayToast(std::string name, float offsetFromTop = -60) : name_(std::move(name)), offset_(offsetFromTop) {}

    void show(sd::Engine& engine, const std::string& text, double seconds);
    // Hides the toast once its time is up; call once a frame.
    void tick(sd::Engine& engine);
    void hide();
    bool showing() const { return hideAt_ >= 0; }

private:
    std::string name_;
    float offset_;
    sd::ObjectRef object_;
    double hideAt_ = -1;
};

}  // namespace sd::comp
