#pragma once
// A magnifying strip of buttons: on every fixed step each button's scale is set from its horizontal
// distance d = marker X - button X. Full size for -0.5 <= d < 1.5 (the zone is lopsided), half a
// unit smaller for 1.5 < |d| < 2.5 (either side, outside the full zone), and a fixed small size
// elsewhere. It only scales; scrolling the strip is the strip's own business.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class ScrollRectSnap : public sd::Behaviour {
    SD_BEHAVIOUR(ScrollRectSnap)
public:
    sd::ObjectRef panel;              // the scrolling content
    std::vector<sd::ButtonRef> btn;   // the buttons, at least two
    sd::ObjectRef center;             // the centre marker
    float width = 0;                  // full-size scale X
    float Height = 0;                 // full-size scale Y
    sd::Vec2 oldSize{0, 0};
    sd::Vec2 userSize{0, 0};
    std::vector<float> distance;
    bool dragging = false;
    int buttonDistance = 0;
    int numberOfButon = 0;
    float speed = 0;

    void describe(sd::Fields& f) override;
    void start() override;
    void fixedUpdate() override;
};

}  // namespace game
