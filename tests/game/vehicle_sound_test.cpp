// What the driven vehicle sounds like, through the real "GamePlay" scene on real physics: the
// voices the headless device lists, and the mix it records, measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "components/vehicle/AutopilotSwitch.h"
#include "components/vehicle/VehicleController.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "game/freemode/FreeModeGameManager.h"
#include "game/vehicle/VehicleSound.h"
#include "tests/game/level_fixtures.h"
#include "tests/support/MixMeasure.h"

namespace {

using level_test::LevelScene;
using sd::test::Samples;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRate = sd::RecordingAudioDevice::kRate;

// Drives with one command for every physics step.
struct Pedals : sd::vehicle::VehicleInputSource {
    sd::vehicle::VehicleCommand command;
    sd::vehicle::VehicleCommand read(sd::vehicle::VehicleController&) override { return command; }
};

struct Drive : LevelScene {
    sd::RecordingAudioDevice& device = dynamic_cast<sd::RecordingAudioDevice&>(engine.audio());
    Pedals pedals;

    explicit Drive(int vehicle = 1, int level = 1) : LevelScene(vehicle, level) {
        if (!ok) return;
        device.startRecording();
        controller().setInputSource(&pedals);
    }
    game::VehicleSound& sound() { return *car().get<game::VehicleSound>(); }
    // The voice of one of this car's loops, if it plays.
    const sd::VoiceState* voice(const sd::AudioClip& clip) {
        voices_ = device.voices();
        for (const sd::VoiceState& v : voices_)
            if (v.clip == clip && v.loop) return &v;
        return nullptr;
    }
    float level(const sd::AudioClip& clip) {
        const sd::VoiceState* v = voice(clip);
        return v ? v->volume : 0.0f;
    }
    // Frames for `seconds`; the mix they made.
    Samples play(double seconds) {
        const std::size_t at = device.recorded().size();
        run(seconds, kFrame);
        return sd::test::toFloat(device.recorded(), at);
    }
    // The one-shots the game asked for since the journal held `mark` entries.
    std::vector<std::string> shotsSince(std::size_t mark) {
        std::vector<std::string> out;
        const auto& j = engine.journal().entries();
        for (std::size_t i = mark; i < j.size(); ++i)
            if (j[i].rfind("sound ", 0) == 0) out.push_back(j[i].substr(6));
        return out;
    }
    // Frames for `seconds`, listening for one-shots: those the game asked for meanwhile, and the
    // loudest volume any of `clips` was played at.
    struct Shots {
        std::vector<std::string> asked;
        float loudest = 0;
    };
    Shots listen(double seconds, std::initializer_list<sd::AudioClip> clips) {
        Shots heard;
        const std::size_t mark = engine.journal().entries().size();
        for (long f = 0, n = std::lround(seconds / kFrame); f < n; ++f) {
            run(kFrame);
            for (const sd::VoiceState& v : device.voices())
                if (!v.loop && std::find(clips.begin(), clips.end(), v.clip) != clips.end())
                    heard.loudest = std::max(heard.loudest, v.volume);
        }
        heard.asked = shotsSince(mark);
        return heard;
    }

private:
    std::vector<sd::VoiceState> voices_;
};

// Firing rate of the engine in a stretch of the mix (see sd::test::period).
double firing(const Samples& mix) {
    const double p = sd::test::period(mix, kRate, 1 / 200.0, 1 / 15.0);
    return p > 0 ? 1 / p : 0.0;
}

}  // namespace

// Every vehicle of the level run, and free roam's, has its one engine voice and no other loop while
// it waits at the start, heard in the mix; the menus have no loop. The heavy vehicles (the two
// heaviest) idle deeper than every other: their engines fire more slowly in the mix.
TEST(VehicleSound, OneEngineVoicePerDrivenVehicleTheHeavyOnesDeeper) {
    struct Heard {
        float mass;
        double firing;
    };
    std::vector<Heard> heard;
    int vehicles = 0;
    {
        LevelScene probe;
        ASSERT_TRUE(probe.ok);
        vehicles = int(probe.hud().Cars.size());
    }
    ASSERT_GE(vehicles, 3);
    for (int n = 1; n <= vehicles; ++n) {
        Drive d(n);
        ASSERT_TRUE(d.ok);
        const Samples idle = sd::test::slice(d.play(1.5), kRate / 2, kRate);
        const std::vector<sd::VoiceState> all = d.device.voices();
        ASSERT_EQ(all.size(), 1u) << "vehicle " << n;
        EXPECT_EQ(all[0].clip, d.sound().engineClip) << "vehicle " << n;
        EXPECT_TRUE(all[0].loop);
        EXPECT_GT(sd::test::rms(idle), 0.02f) << "vehicle " << n << " idles audibly";
        heard.push_back({d.controller().tuning.mass, firing(idle)});
        EXPECT_GT(heard.back().firing, 15) << "vehicle " << n << ": no engine heard in the mix";
    }
    std::sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) { return a.mass > b.mass; });
    for (std::size_t light = 2; light < heard.size(); ++light)
        for (std::size_t heavy = 0; heavy < 2; ++heavy)
            EXPECT_LT(heard[heavy].firing, heard[light].firing) << "the " << heard[heavy].mass << " kg vehicle against the "
                                                                << heard[light].mass << " kg one";

    sd::Engine roam;
    roam.prefs().setInt(game::keys::Vehicle, vehicles);
    ASSERT_TRUE(roam.start("FreeMode"));
    for (int i = 0; i < 30; ++i) roam.frame(kFrame);
    int loops = 0;
    for (const sd::VoiceState& v : roam.audio().voices()) loops += v.loop;
    EXPECT_EQ(loops, 1) << "free roam's vehicle";

    sd::Engine menus;
    ASSERT_TRUE(menus.start("Main Menu"));
    for (int i = 0; i < 60; ++i) menus.frame(kFrame);
    for (const sd::VoiceState& v : menus.audio().voices()) EXPECT_FALSE(v.loop) << v.clip.name << " loops in the menus";
}


// Flat out from rest down level 1's straight: the engine's pitch climbs with speed through gears
// (each shift heard as the revs dropping back), the mix fires at the rate the pitch gives, the wind
// comes up with speed; pausing holds it all silent while the revs fall, and resuming brings the
// engine back.
TEST(VehicleSound, EnginePitchRisesWithSpeedAndFallsWhenPaused) {
    Drive d(1);
    ASSERT_TRUE(d.ok);
    const sd::AudioClip engineClip = d.sound().engineClip, windClip = d.sound().windClip;
    const Samples rest = sd::test::slice(d.play(1.0), kRate / 2, kRate / 2);
    ASSERT_NE(d.voice(engineClip), nullptr);
    const float restPitch = d.voice(engineClip)->pitch;
    const double restFiring = firing(rest);
    EXPECT_EQ(d.level(windClip), 0.0f) << "no wind standing still";

    struct Sample {
        float speed, pitch, wind;
        Samples mix;
    };
    std::vector<Sample> samples;
    d.pedals.command.throttle = 1;
    for (int f = 0; f < 7 * 60; ++f) {
        Samples mix = d.play(kFrame);
        const sd::VoiceState* e = d.voice(engineClip);
        ASSERT_NE(e, nullptr);
        samples.push_back({d.controller().speed(), e->pitch, d.level(windClip), std::move(mix)});
    }
    const float top = samples.back().speed;
    ASSERT_GT(top, 20) << "the car did not get going";

    // Over quarters of the speed range the pitch rises, on average and at its highest.
    float meanBefore = 0, peakBefore = 0;
    for (int band = 0; band < 4; ++band) {
        float sum = 0, peak = 0;
        int n = 0;
        for (const Sample& s : samples)
            if (s.speed >= top * band / 4 && s.speed < top * (band + 1) / 4) sum += s.pitch, peak = std::max(peak, s.pitch), ++n;
        ASSERT_GT(n, 0);
        EXPECT_GT(sum / n, meanBefore) << "speed band " << band;
        EXPECT_GT(peak, peakBefore) << "speed band " << band;
        meanBefore = sum / n, peakBefore = peak;
    }
    EXPECT_GT(meanBefore, restPitch * 2);
    // Gear changes: the pitch drops while the speed keeps rising.
    int shifts = 0;
    for (std::size_t i = 10; i < samples.size(); ++i)
        shifts += samples[i].pitch < samples[i - 10].pitch - 0.08f && samples[i - 10].pitch >= samples[i - 11].pitch;
    EXPECT_GE(shifts, 2);

    // The mix at a moment of each band fires at the rate its pitch gives: the pitch is what is heard.
    for (std::size_t at : {samples.size() / 5, samples.size() / 2, samples.size() - 30}) {
        Samples window;
        for (std::size_t k = at; k < at + 12 && k < samples.size(); ++k)
            window.insert(window.end(), samples[k].mix.begin(), samples[k].mix.end());
        const float pitch = samples[at + 6].pitch;
        EXPECT_NEAR(firing(window) / restFiring, pitch / restPitch, 0.04 * pitch / restPitch) << "at " << samples[at].speed << " m/s";
    }
    // The wind: rising with speed.
    const auto windAt = [&](float speed) {
        for (const Sample& s : samples)
            if (s.speed >= speed) return s.wind;
        return 0.0f;
    };
    EXPECT_EQ(windAt(3), 0.0f);
    EXPECT_GT(windAt(top * 0.6f), 0.0f);
    EXPECT_GT(windAt(top), windAt(top * 0.6f));

    const float cruising = samples.back().pitch;
    d.hud().pauseFunction();
    const Samples paused = d.play(0.3);
    const sd::VoiceState* held = d.voice(engineClip);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->paused);
    EXPECT_LT(held->pitch, cruising * 0.8f) << "the revs fall while paused";
    for (const sd::VoiceState& v : d.device.voices()) EXPECT_TRUE(v.paused) << v.clip.name;
    EXPECT_EQ(sd::test::peak(paused), 0.0f);
    EXPECT_EQ(sd::test::peak(d.play(2.0)), 0.0f) << "nothing heard through the pause";

    d.hud().resumeFunction();
    const Samples resumed = d.play(1.0);
    const sd::VoiceState* back = d.voice(engineClip);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->paused);
    EXPECT_GT(back->pitch, cruising * 0.9f) << "still flat out";
    EXPECT_GT(sd::test::rms(sd::test::slice(resumed, kRate / 2, kRate / 2)), 0.03f);
}

// The car rolled into a wall at a range of speeds: a nudge is silent; above that each harder impact
// is louder than the last, with the soft clip for knocks and the hard one for crashes.
TEST(VehicleSound, AnImpactIsLouderTheFasterTheCollision) {
    struct Struck {
        bool touched = false;  // the car met the wall (its dents say so in the log)
        Drive::Shots shots;
    };
    auto strike = [](float speed) {
        Struck s;
        Drive d(1);
        if (!d.ok) return s;
        d.run(0.5);  // settled on its wheels
        // A wall half a metre ahead of the car's nose; the car rolls into it at `speed`.
        const sd::Vec3 at = d.car().transform().position();
        const sd::Collider& body = *d.car().collider();
        sd::SceneObject& wall = d.engine.createObject("Wall");
        wall.transform().setPosition(at + sd::Vec3(0, 1, body.center.z + body.size.z / 2 + 0.5f + 0.5f));
        wall.addCollider().size = sd::Vec3(14, 4, 1);
        d.car().rigidBody()->setVelocity(sd::Vec3(0, 0, speed));
        s.shots = d.listen(2, {d.sound().softImpactClip, d.sound().hardImpactClip});
        s.touched = d.engine.log().contains("Collision Entered");
        return s;
    };
    const Struck nudge = strike(1.2f);
    EXPECT_TRUE(nudge.touched);
    EXPECT_TRUE(nudge.shots.asked.empty()) << "a nudge is silent";

    struct Case {
        float speed;
        const char* clip;
    };
    const Case cases[] = {{3, "sounds/impact_soft.wav"}, {5, "sounds/impact_soft.wav"}, {9, "sounds/impact_hard.wav"},
                          {14, "sounds/impact_hard.wav"}, {20, "sounds/impact_hard.wav"}};
    float louder = 0;
    for (const Case& c : cases) {
        const Struck s = strike(c.speed);
        EXPECT_EQ(s.shots.asked, std::vector<std::string>{c.clip}) << c.speed << " m/s: one impact, one sound";
        EXPECT_GT(s.shots.loudest, louder) << c.speed << " m/s";
        louder = s.shots.loudest;
    }
    EXPECT_GT(louder, 0.8f) << "a crash at 20 m/s is near full volume";
}

// Dropped from a height onto the road: a hop is no jump and makes no thump; from higher, one
// landing thump, louder the longer the fall.
TEST(VehicleSound, ALandingThumpsLouderTheLongerTheFall) {
    auto drop = [](float height) {
        Drive d(1);
        if (!d.ok) return Drive::Shots{};
        d.run(0.5);
        d.controller().resetTo(d.car().transform().position() + sd::Vec3(0, height, 0), d.car().transform().rotation());
        return d.listen(3, {d.sound().landingClip});
    };
    EXPECT_TRUE(drop(0.2f).asked.empty()) << "a hop";
    float louder = 0;
    for (float height : {1.5f, 3.0f, 6.0f}) {
        const Drive::Shots s = drop(height);
        EXPECT_EQ(s.asked, std::vector<std::string>{"sounds/landing.wav"}) << height << " m";
        EXPECT_GT(s.loudest, louder) << height << " m";
        louder = s.loudest;
    }
}

// Down the straight at speed: the tyres are quiet running straight, squeal when the wheel is turned
// hard and when the car slides sideways.
TEST(VehicleSound, TyresSquealInHardCornersAndSlides) {
    Drive d(1);
    ASSERT_TRUE(d.ok);
    const sd::AudioClip squeal = d.sound().squealClip;
    d.pedals.command.throttle = 1;
    float straight = 0;
    for (int f = 0; f < 4 * 60; ++f) {
        d.run(kFrame);
        straight = std::max(straight, d.level(squeal));
    }
    EXPECT_EQ(straight, 0.0f) << "running straight";
    ASSERT_GT(d.controller().speed(), 15);
    d.pedals.command.steer = 1;
    float turning = 0;
    for (int f = 0; f < 60; ++f) {
        d.run(kFrame);
        turning = std::max(turning, d.level(squeal));
    }
    EXPECT_GT(turning, 0.2f) << "full lock at speed";

    Drive slide(1);
    ASSERT_TRUE(slide.ok);
    slide.run(0.5);
    slide.car().rigidBody()->setVelocity(slide.car().transform().right() * 10.0f);
    float sliding = 0;
    for (int f = 0; f < 30; ++f) {
        slide.run(kFrame);
        sliding = std::max(sliding, slide.level(squeal));
    }
    EXPECT_GT(sliding, 0.2f) << "sliding sideways";
}

// The vehicle's controller switched off (as after the finish) silences it, and switched on again
// the engine comes back. Free roam's pause stops the game but not the sound: there the engine
// idles, the tyres and wind fall quiet.
TEST(VehicleSound, SilentWithTheControllerOffIdlingWhileTheGameStandsStill) {
    Drive d(1);
    ASSERT_TRUE(d.ok);
    d.pedals.command.throttle = 1;
    d.run(3);
    const sd::AudioClip engineClip = d.sound().engineClip;
    ASSERT_NE(d.voice(engineClip), nullptr);
    d.controller().setEnabled(false);
    const Samples off = d.play(1.0);
    EXPECT_TRUE(d.device.voices().empty());
    EXPECT_EQ(sd::test::peak(sd::test::slice(off, kRate * 7 / 10, kRate)), 0.0f);
    d.controller().setEnabled(true);
    d.run(kFrame);
    EXPECT_NE(d.voice(engineClip), nullptr);

    sd::Engine roam;
    roam.prefs().setInt(game::keys::Vehicle, 1);
    ASSERT_TRUE(roam.start("FreeMode"));
    auto& device = dynamic_cast<sd::RecordingAudioDevice&>(roam.audio());
    roam.frame(kFrame);
    auto* manager = game::FreeModeGameManager::instance.get();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->target.get(), nullptr);
    sd::SceneObject& car = manager->target.get()->object();
    auto* sound = car.get<game::VehicleSound>();
    Pedals pedals;
    car.get<sd::vehicle::VehicleController>()->setInputSource(&pedals);
    auto loops = [&] {
        std::vector<sd::VoiceState> out;
        for (const sd::VoiceState& v : device.voices())
            if (v.loop) out.push_back(v);
        return out;
    };
    float restPitch = 0;
    for (int f = 0; f < 30; ++f) roam.frame(kFrame);
    ASSERT_EQ(loops().size(), 1u);
    restPitch = loops()[0].pitch;
    pedals.command.throttle = 1;
    pedals.command.steer = 0.3f;
    for (int f = 0; f < 5 * 60; ++f) roam.frame(kFrame);
    ASSERT_GE(loops().size(), 2u) << "wind or tyres join the engine at speed";
    manager->PauseButton();
    device.startRecording();
    for (int f = 0; f < 60; ++f) roam.frame(kFrame);
    const auto still = loops();
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0].clip, sound->engineClip);
    EXPECT_FALSE(still[0].paused);
    EXPECT_NEAR(still[0].pitch, restPitch, 0.02f) << "idling";
    EXPECT_GT(sd::test::rms(sd::test::toFloat(device.recorded(), kRate / 2)), 0.02f) << "heard";
}

// A whole level driven by the autopilot, listened to: the tyres squeal in the turns and not on the
// straights, every jump ends in a landing thump, and the mix never clips.
TEST(VehicleSound, ADriveThroughALevelSquealsInTheTurnsThumpsOnLandingsAndNeverClips) {
    Drive d(1, 1);
    ASSERT_TRUE(d.ok);
    d.controller().setInputSource(nullptr);
    d.hud().OnclickInfo();
    sd::vehicle::AutopilotSwitch::set(d.engine, true);
    const sd::AudioClip squeal = d.sound().squealClip;
    struct Frame {
        float heading, speed, squeal;
        bool airborne, landing;
    };
    std::vector<Frame> frames;
    std::size_t mark = d.engine.journal().entries().size();
    while (d.outcome().empty() && d.engine.time().realTimeExact() < 120) {
        d.run(kFrame);
        if (!d.controller().isActiveAndEnabled()) continue;  // the finish: the car is frozen
        const sd::Vec3 f = d.car().transform().forward();
        const std::vector<std::string> shots = d.shotsSince(mark);
        mark = d.engine.journal().entries().size();
        frames.push_back({std::atan2(f.x, f.z) * sd::math::kRad2Deg, d.controller().speed(), d.level(squeal),
                          d.controller().wheelsOnGround() == 0,
                          std::find(shots.begin(), shots.end(), d.sound().landingClip.name) != shots.end()});
    }
    EXPECT_EQ(d.outcome(), "LevelComplete");
    // Over each second: a straight second is quiet (at most a chirp 30 dB under the squeal of a turn,
    // as when a jump lands a little askew). The autopilot drives the racing line within its tyres'
    // grip, so how loud its turns are is left to TyresSquealInHardCornersAndSlides, which turns hard.
    int straights = 0;
    for (std::size_t i = 60; i + 60 < frames.size(); i += 30) {
        float turn = std::abs(frames[i + 60].heading - frames[i].heading);
        turn = std::min(turn, 360 - turn);
        float loudest = 0, slowest = 1e9f;
        for (std::size_t k = i; k < i + 60; ++k) loudest = std::max(loudest, frames[k].squeal), slowest = std::min(slowest, frames[k].speed);
        if (slowest < 15) continue;
        if (turn < 1) {
            ++straights;
            EXPECT_LT(loudest, 0.03f) << "straight on at " << frames[i].speed << " m/s, frame " << i;
        }
    }
    EXPECT_GE(straights, 10);
    // Every flight of half a second or more lands with a thump, within a few frames of touching down.
    int jumps = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::size_t end = i;
        while (end < frames.size() && frames[end].airborne) ++end;
        if (end - i >= 30 && end < frames.size()) {
            ++jumps;
            bool thump = false;
            for (std::size_t k = end; k < end + 5 && k < frames.size(); ++k) thump = thump || frames[k].landing;
            EXPECT_TRUE(thump) << "a " << (end - i) / 60.0 << " s jump landing at frame " << end;
        }
        i = std::max(i, end);
    }
    EXPECT_GE(jumps, 1) << "level 1's table-top and kicker";
    const Samples mix = sd::test::toFloat(d.device.recorded());
    EXPECT_LE(sd::test::peak(mix), 0.8913f) << "above -1 dBFS";
    EXPECT_GT(sd::test::rms(mix), 0.03f);
}
