/*
 * Passes each drag or end-of-drag event to the matching list of listeners, in the order they were
 * added.
 */
#include "game/vehicle/PointerEventRelay.h"

namespace game {

void PointerEventRelay::onDrag(const sd::PointerEvent& e) {
    const auto listeners = onDragListeners_;  // a listener may add more
    for (const Listener& l : listeners) l(e);
}

void PointerEventRelay::onEndDrag(const sd::PointerEvent& e) {
    const auto listeners = onEndDragListeners_;
    for (const Listener& l : listeners) l(e);
}

SD_REGISTER_BEHAVIOUR(PointerEventRelay);

}  // namespace game
