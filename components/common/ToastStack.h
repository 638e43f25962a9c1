#pragma once
// Toasts: short messages in their own corner of the screen, the top right under the banner, one
// under the other, each gone after a few seconds of the game's real time: a purchase's result, coins
// earned, a reminder that fell due. One service per engine (engine.service<ToastStack>()).
//
// A toast is a persistent interface object on the overlay layer (drawn above every scene's
// interface), opaque, and the pointer passes through it to the buttons under it. It slides in from
// the screen's edge and fades out. The corner keeps clear of dialogs: while a full-screen layer is up
// (a dialog's shade, an ad, a loading screen) toasts use only the top place, above the height any
// dialog reaches, and the others wait their turn; so do toasts beyond kMostShown. The clock is the
// game's real time, which stands still behind a full-screen ad: a toast is never used up unseen.
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Handle.h"
#include "engine/core/Services.h"

namespace sd {
class SceneObject;
}

namespace sd::comp {

class ToastStack : public EngineService {
public:
    static constexpr float kSeconds = 3.5f;     // on screen, the slide and the fade included
    static constexpr float kSlideSeconds = 0.25f;
    static constexpr float kFadeSeconds = 0.4f;
    static constexpr int kMostShown = 3;
    // Their place, design pixels: this wide, a line's height and kMoreLine more for each further
    // line, this far in from the right edge, the first this far below the top edge (clear of the
    // banner), each next one kGap under the one above.
    static constexpr float kWidth = 270, kLineHeight = 42, kMoreLine = 22, kMargin = 10, kTop = 56, kGap = 8;

    explicit ToastStack(Engine& engine);

    // Shows `text` (up to three short lines) as an object named `name` for `seconds`, with `clip` heard as it
    // appears (none when empty). A toast that finds no free place waits for one.
    void show(const std::string& text, const AudioClip& clip = {}, const std::string& name = "Toast",
              float seconds = kSeconds);
    // Takes the toasts of that name off the screen and out of the queue.
    void dismiss(const std::string& name);
    // The texts on screen now, top first, and those waiting.
    std::vector<std::string> shown() const;
    std::size_t waiting() const { return queue_.size(); }

    void tick(Engine& engine) override;

private:
    struct Toast {
        std::string text, name;
        AudioClip clip;
        float seconds = kSeconds;
        ObjectRef object;
        double shownAt = 0;
        float y = 0;  // the offset it has glided to so far
    };
    SceneObject& objectFor(const std::string& name);
    bool layerUp();
    void place(Toast& t, float top, double now, bool first);
    static float heightOf(const std::string& text);

    Engine& engine_;
    std::vector<Toast> shown_, queue_;
};

}  // namespace sd::comp
