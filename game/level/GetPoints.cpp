/*
 * Turns the vehicle's contacts into points by the tag of the object touched. Trigger contacts
 * handle footballs and cards, while solid collisions handle footballs and the other props. Each
 * matching case lights an indicator, applies its own effect, then calls `hit`, which retags the
 * prop, adds the points and schedules `off`.
 */
#include "game/level/GetPoints.h"

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "game/level/PropBody.h"

namespace game {

SD_REGISTER_BEHAVIOUR(GetPoints);

sd::BehaviourRef<GetPoints> GetPoints::instance;

void GetPoints::describe(sd::Fields& f) {
    f.field("score", score);
    f.slot("instance", instance);
    f.field("foot", foot);
    f.field("tri", tri);
    f.field("vlc", vlc);
    f.field("spawnTemplate", spawnTemplate);
    f.field("footballs", footballs);
}

void GetPoints::start() {
    // Rebuilt from the scene, so whatever the described field held before is dropped.
    footballs.clear();
    for (sd::SceneObject* o : objects().findAllWithTag("cards")) footballs.push_back(o);
}

// One matching row: indicator, (the caller's further effect came first), retag, tally, off timer.
void GetPoints::hit(sd::SceneObject& other, int amount) {
    // The callers test one tag after another without leaving early, and a prop can be touched
    // again; once its tag is gone, no later test matches it.
    retagProp(other, sd::kUntagged);
    score += amount;
    // Runs on the game clock, so an indicator lit when the game is paused stays lit until play
    // goes on.
    after(sd::Clock::Game, 1, [this] { off(); }, "off");
}

void GetPoints::onTriggerEnter(sd::SceneObject& other) {
    auto showIndicator = [](const sd::ObjectRef& o) {
        if (sd::SceneObject* obj = o.get()) obj->setActive(true);
    };
    if (other.compareTag("football")) {
        showIndicator(foot);
        releaseProp(other);
        hit(other, 10);
    }
    if (other.compareTag("card")) {
        showIndicator(foot);
        // Touching the "card" object releases every piece gathered in `start`, not just the one
        // touched, so the whole stack comes loose.
        for (const sd::ObjectRef& piece : footballs)
            if (sd::SceneObject* o = piece.get()) releaseProp(*o);
        hit(other, 10);
    }
    if (other.compareTag("cards")) {
        showIndicator(foot);
        hit(other, 10);
    }
}

void GetPoints::onCollisionEnter(const sd::Collision& collision) {
    sd::SceneObject* other = collision.other.get();
    if (!other) return;
    auto showIndicator = [](const sd::ObjectRef& o) {
        if (sd::SceneObject* obj = o.get()) obj->setActive(true);
    };
    if (other->compareTag("football")) {
        showIndicator(foot);
        hit(*other, 10);
    }
    if (other->compareTag("bottle")) {
        showIndicator(tri);
        hit(*other, 20);
    }
    if (other->compareTag("vlc")) {
        showIndicator(vlc);
        hit(*other, 20);
    }
    if (other->compareTag("box")) {
        showIndicator(tri);
        hit(*other, 20);
    }
    if (other->compareTag("target")) {
        showIndicator(tri);
        other->setActive(false);
        if (sd::Transform* t = spawnTemplate.get()) {
            // The template itself is moved to the struck target's place first, and the copy then
            // takes its pose from the template; the target is already hidden by then.
            t->setPosition(other->transform().position());
            sd::SceneObject& copy = objects().instantiate(t->object());
            copy.transform().setPosition(t->position());
            copy.transform().setRotation(t->rotation());
        }
        hit(*other, 20);
    }
    if (other->compareTag("pipe")) {
        showIndicator(tri);
        hit(*other, 20);
    }
}

void GetPoints::off() {
    for (const sd::ObjectRef* o : {&foot, &tri, &vlc})
        if (sd::SceneObject* obj = o->get()) obj->setActive(false);
}

}  // namespace game
