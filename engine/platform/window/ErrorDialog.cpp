/*
 * Shows a modal SDL error box without a parent window, blocking until it is dismissed.
 */
#include "engine/platform/window/ErrorDialog.h"

#include <SDL2/SDL.h>

namespace sd {

bool showErrorDialog(const std::string& title, const std::string& message) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

}  // namespace sd
