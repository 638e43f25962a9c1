/*
 * Opens a double-buffered OpenGL window and shows alternating cleared pictures in it. open must
 * have returned true before frame is called; the destructor also cleans up after an open that
 * failed halfway.
 */
#include "engine/platform/window/BareWindow.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/platform/window/FramesInFlight.h"

namespace sd {

struct BareWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int frames = 0;
    FramesInFlight inFlight;  // as the game's window keeps them
};

BareWindow::BareWindow() : impl_(std::make_unique<Impl>()) {}

BareWindow::~BareWindow() {
    if (impl_->context) impl_->inFlight.release();
    // The context goes before the window it was created for.
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool BareWindow::open(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // SDL reads these attributes when it creates the window and context, so setting them later
    // would have no effect on either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    impl_->window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
    if (impl_->window) impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) return false;
    // Acts on the current context, which creating one has just made current.
    SDL_GL_SetSwapInterval(0);
    return true;
}

void BareWindow::frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    // Blue alternates between 0 and 0.1, so consecutive pictures differ.
    glClearColor(0.1f, 0.2f, float(impl_->frames++ % 2) * 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(impl_->window);
    impl_->inFlight.afterSwap();
}

}  // namespace sd
