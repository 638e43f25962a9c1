#pragma once
// The ghost of a level's best run: the look of the vehicle it was driven with (its body and wheels,
// see-through, casting no shadow), moved along the run's recorded pose track as the run's own time
// goes by. Nothing but meshes: no collider, no body, no behaviour, so it touches nothing, fires no
// trigger and changes nothing of the run. Also the split against it at each checkpoint.
#include <optional>
#include <string>

#include "components/replay/Replay.h"
#include "engine/core/Handle.h"

namespace sd {
class Objects;
class SceneObject;
}  // namespace sd

namespace game {

class GhostCar {
public:
    static constexpr float kAlpha = 0.35f;

    // Makes the ghost from the shown parts of `look` (a vehicle of the level's garage), placed at the
    // run's start.
    void build(sd::Objects& objects, const sd::SceneObject& look, sd::replay::Replay run);
    bool built() const { return run_.has_value(); }
    sd::SceneObject* object() const { return root_.get(); }
    const sd::replay::Replay* run() const { return run_ ? &*run_ : nullptr; }

    // Moves the ghost to where its run was `seconds` in.
    void show(double seconds);
    // The split at checkpoint `index` (0-based) passed `seconds` into this run: "+1.2 s" behind the
    // ghost, "-0.8 s" ahead of it; empty when the ghost's run has no such checkpoint.
    std::string split(std::size_t index, double seconds) const;

private:
    sd::ObjectRef root_;
    std::optional<sd::replay::Replay> run_;
};

}  // namespace game
