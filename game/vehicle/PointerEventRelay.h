#pragma once
// Relays the drag events of the screen area of its object (a full-screen UI rectangle, as a rule)
// to listeners that other behaviours add at run time, e.g. the garage's orbit camera.
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"

namespace game {

class PointerEventRelay : public sd::Behaviour {
    SD_BEHAVIOUR(PointerEventRelay)
public:
    using Listener = std::function<void(const sd::PointerEvent&)>;

    void addDragListener(Listener l) { onDragListeners_.push_back(std::move(l)); }
    void addEndDragListener(Listener l) { onEndDragListeners_.push_back(std::move(l)); }

    void onDrag(const sd::PointerEvent& e) override;
    void onEndDrag(const sd::PointerEvent& e) override;

private:
    std::vector<Listener> onDragListeners_, onEndDragListeners_;
};

}  // namespace game
