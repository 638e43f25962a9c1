/*
 * Builds a mesh-only double of a vehicle and replays a recorded run on it. `build` copies the look
 * under a new root, keeps the run and places the ghost at time 0; `show` then sets the root's pose
 * for a given time, and the copied parts follow as its children. `split` reads the same run's
 * checkpoint times. Before `build`, `show` does nothing and `split` returns an empty string.
 */
#include "game/level/GhostCar.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderData.h"

namespace game {

namespace {
// A see-through copy of `from`'s mesh under `parent`, and of its shown children.
void copyLook(sd::Objects& objects, const sd::SceneObject& from, sd::SceneObject& parent) {
    // Goes through the children of `from` only, so a mesh on the vehicle's top object is not
    // copied.
    for (int i = 0; i < from.childCount(); ++i) {
        const sd::SceneObject* part = from.child(i);
        // A hidden part is left out together with everything below it.
        if (!part || !part->activeSelf()) continue;
        sd::SceneObject& copy = objects.createObject("Ghost " + part->name(), &parent);
        // The poses are local, so a part without a mesh still gets a copy: its children's places
        // depend on it.
        copy.transform().setLocalPosition(part->transform().localPosition());
        copy.transform().setLocalRotation(part->transform().localRotation());
        copy.transform().setLocalScale(part->transform().localScale());
        if (part->meshFilter() && part->meshRenderer()) {
            copy.addMeshFilter().mesh = part->meshFilter()->mesh;
            sd::MeshRenderer& r = copy.addMeshRenderer();
            // Takes over the whole renderer first; colour and shadow are changed afterwards, on
            // the copy alone, so the garage vehicle keeps its look.
            r = *part->meshRenderer();
            // Paled toward a cool white, so it reads as a ghost over any ground.
            r.colour = sd::Colour{0.5f * r.colour.r + 0.4f, 0.5f * r.colour.g + 0.45f, 0.5f * r.colour.b + 0.5f, GhostCar::kAlpha};
            r.castShadows = false;
        }
        copyLook(objects, *part, copy);
    }
}
}  // namespace

void GhostCar::build(sd::Objects& objects, const sd::SceneObject& look, sd::replay::Replay run) {
    sd::SceneObject& root = objects.createObject("Ghost");
    copyLook(objects, look, root);
    root_ = &root;
    run_ = std::move(run);
    show(0);
}

void GhostCar::show(double seconds) {
    sd::SceneObject* root = root_.get();
    sd::replay::PoseSample pose;
    // With no pose for that time the ghost stays where it last was.
    if (!root || !run_ || !run_->poseAt(seconds, pose)) return;
    root->transform().setPosition(pose.position);
    root->transform().setRotation(pose.rotation);
}

std::string GhostCar::split(std::size_t index, double seconds) const {
    if (!run_ || index >= run_->checkpoints.size()) return {};
    const double d = seconds - double(run_->checkpoints[index]);
    char text[32];
    // The sign is printed apart from the size: 31.2 s against a recorded 30.0 s gives "+1.2 s",
    // and an exact tie counts as behind.
    std::snprintf(text, sizeof text, "%c%.1f s", d >= 0 ? '+' : '-', std::abs(d));
    return text;
}

}  // namespace game
