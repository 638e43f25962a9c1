#pragma once
// The F1 debug overlay (Dear ImGui): the frame time, and every object of the scene and the
// persistent root with its active state, tag, layer and behaviours with their fields. Set up the
// first time it is shown, so runs that never open it never touch ImGui.
#include <SDL2/SDL.h>

namespace sd {

class Engine;

class Inspector {
public:
    Inspector(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~Inspector();
    void toggle();
    bool visible() const { return visible_; }
    // Feeds an event to the overlay; true when the overlay wants the mouse (the game should not see it).
    bool handle(const SDL_Event& e);
    void draw(Engine& engine, float frameSeconds);

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    bool visible_ = false;
    bool ready_ = false;
    bool failed_ = false;
};

}  // namespace sd
