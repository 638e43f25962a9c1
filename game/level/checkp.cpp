/*
 * Sorts what the vehicle drives into by tag and gives each kind its score, sound, effect and
 * follow-up. onTriggerEnter() acts at once and schedules the rest on delayed callbacks, which find
 * their object through the fields des, carr and breakb set at the moment of contact. The finish
 * and fail zones lead, after their delays, to LevelComplete() and LevelFailed() on the level
 * controller. Where no controller exists, sounds and effects still run but nothing is scored.
 */
#include "game/level/checkp.h"

#include "components/vehicle/VehicleChaseCamera.h"
#include "components/vehicle/VehicleController.h"
#include "engine/audio/Audio.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/PrefKeys.h"
#include "game/level/HudCameraScript.h"
#include "game/level/ballonmovement.h"
#include "game/level/PropBody.h"

namespace game {

SD_REGISTER_BEHAVIOUR(checkp);

namespace {
void show(const sd::ObjectRef& o, bool on) {
    if (sd::SceneObject* obj = o.get()) obj->setActive(on);
}
void play(const sd::AudioSourceRef& a) {
    if (sd::AudioSource* s = a.get()) s->play();
}
}  // namespace

void checkp::describe(sd::Fields& f) {
    f.field("particls", particls);
    f.field("coinparticle", coinparticle);
    f.field("winparticle", winparticle);
    f.field("losep", losep);
    f.field("ballhit", ballhit);
    f.field("checkpoint", checkpoint);
}

// Sets audio, body and clock running, whatever state a pause or an earlier stop left them in.
void checkp::start() {
    audio().setPaused(false);
    if (sd::RigidBody* rb = object().rigidBody()) rb->isKinematic = false;
    time().setTimeScale(1);
    levelPrefs = prefs().getInt(keys::Level);
}

void checkp::onTriggerEnter(sd::SceneObject& other) {
    HudCameraScript* hud = HudCameraScript::instance.get();
    if (other.compareTag("CheckPoint")) {
        play(checkpoint);
        if (hud) {
            hud->scoreadd();
            hud->checkpointPassed();
        }
        other.setActive(false);
        count += 1;
    }
    if (other.compareTag("Finish")) {
        // Set before scheduling, since waittorig() stops the object held in carr.
        carr = &object();
        if (hud) {
            // Told at once, so the timer cannot fail the run during the 7 seconds before
            // LevelComplete().
            hud->finishReached();
            show(hud->controls, false);
        }
        show(winparticle, true);
        // Called by name, so it depends on the entry in methods(); renaming one means renaming the
        // other.
        invoke("waittorig", 0.75f);
        after(sd::Clock::Game, 7, [this] { waitfor(); }, "waitfor");
    }
    if (other.compareTag("ball")) {
        play(ballhit);
        if (hud) hud->scoreadd();
        des = &propOf(other);  // the whole ball, when its trigger part was met
        if (!particls.empty()) {
            // Both bounds are inclusive, so three effects give 0 to 2; an empty list would make
            // the range 0 to -1, hence the check above.
            index = std::uniform_int_distribution<int>(0, int(particls.size()) - 1)(random_);
            currtparticle = particls[std::size_t(index)];
            show(currtparticle, true);
        }
        // The ball rolls freely from here until wait() destroys it 4 seconds later.
        releaseProp(other);
        after(sd::Clock::Game, 0.75f, [this] { waitparticl(); }, "waitparticl");
        after(sd::Clock::Game, 4, [this] { wait(); }, "wait");
    }
    if (other.compareTag("coin")) {
        if (hud) hud->scoreadd();
        show(coinparticle, true);
        // Hidden at once so the same coin cannot score twice.
        other.setActive(false);
        after(sd::Clock::Game, 0.75f, [this] { waitparticl(); }, "waitparticl");
    }
    if (other.compareTag("breakbox")) {
        play(ballhit);
        breakb = &other;
        if (hud) hud->scoreadd();
        after(sd::Clock::Game, 5, [this] { waittohide(); }, "waittohide");
    }
    if (other.compareTag("Fail")) {
        // The chase stops on contact, 3 seconds before waittofail() reports the failure.
        if (hud)
            if (sd::SceneObject* cam = hud->OutSideCamera.get())
                if (auto* chase = cam->get<sd::vehicle::VehicleChaseCamera>()) chase->setEnabled(false);
        show(losep, true);
        after(sd::Clock::Game, 3, [this] { waittofail(); }, "waittofail");
    }
    if (other.compareTag("ballon")) {
        static constexpr const char* names[] = {"c1b1", "c2b2", "c3b3", "c4b4", "c5b5"};
        ballonmovement* holder = ballonmovement::instance.get();
        // The trigger's name picks the balloon by position: "c3b3" shows ballons[2]. A list
        // shorter than five is tolerated.
        for (std::size_t k = 0; k < 5; ++k)
            if (other.name() == names[k] && holder && k < holder->ballons.size()) show(holder->ballons[k], true);
    }
}

// Takes control away first, then freezes the body, so the vehicle stands still while the win
// effect plays; its first child is shown with it.
void checkp::waittorig() {
    sd::SceneObject* car = carr.get();
    if (!car) return;
    if (auto* controller = car->get<sd::vehicle::VehicleController>()) controller->setEnabled(false);
    if (sd::RigidBody* rb = car->rigidBody()) rb->isKinematic = true;
    if (sd::SceneObject* flag = car->child(0)) flag->setActive(true);
}

void checkp::waitfor() {
    if (HudCameraScript* hud = HudCameraScript::instance.get()) hud->LevelComplete();
    show(winparticle, false);
}

void checkp::waittofail() {
    show(losep, false);
    if (HudCameraScript* hud = HudCameraScript::instance.get()) hud->LevelFailed();
}

void checkp::waitparticl() { show(coinparticle, false); }

// The reference is looked up again because the ball may be gone after the delay.
void checkp::wait() {
    if (sd::SceneObject* ball = des.get()) objects().destroy(*ball);
}

void checkp::waittohide() { show(breakb, false); }

}  // namespace game
