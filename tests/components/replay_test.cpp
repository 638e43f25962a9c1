// Recorded runs: the file format (round trip, and every way a file can be bad), and a run on a tiny
// scene on real physics recorded and driven again from its file, the same to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "components/replay/ReplayFile.h"
#include "components/replay/ReplayInputSource.h"
#include "components/replay/ReplayRecorder.h"
#include "components/vehicle/VehicleController.h"
#include "engine/core/Crc32.h"
#include "engine/core/Engine.h"

namespace {

using sd::Quat;
using sd::Vec3;
using sd::replay::Replay;
using sd::replay::StepCommand;

// Compares the bytes because the tests promise bit equality: == would take 0.0 and -0.0 for the
// same value and would find a NaN unequal to itself.
bool sameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A replay that fills each part of the format with awkward values. fixedStep is left at its
// default, which the decoder accepts; another test changes it to be refused.
Replay sampleReplay() {
    Replay r;
    r.level = 7;
    r.vehicle = 4;
    r.outcome = "LevelComplete";
    r.timeLeft = 23;
    r.score = 70;
    r.finished = true;
    r.finishPosition = Vec3(-12.345678f, 3.25f, 812.0625f);
    r.finishTime = 61.24f;
    // Frame lengths: a headless 1/60, whole milliseconds going up and down, a pause (0), a long stall.
    for (int i = 0; i < 40; ++i) r.frames.push_back(1.0f / 60.0f);
    for (float f : {0.016f, 0.017f, 0.017f, 0.016f, 0.0f, 0.0f, 0.25f, 0.033f, 0.0123456f}) r.frames.push_back(f);
    // Commands: long runs, small steps, big jumps, the extremes.
    for (int i = 0; i < 300; ++i) {
        StepCommand c;
        // Long runs of equal values at both ends of the range: full ahead for 100 steps, full back
        // for 50, then nothing.
        c.throttle = std::int8_t(i < 100 ? 127 : (i < 150 ? -127 : 0));
        // Swings between -120 and 120, which fits int8_t, mostly in small steps from one command
        // to the next.
        c.steer = std::int8_t(std::lround(120 * std::sin(i * 0.07)));
        // Single steps of full brake at 0, 37, 74 and so on, each a jump up and straight down
        // again.
        c.brake = std::int8_t(i % 37 == 0 ? 127 : 0);
        r.commands.push_back(c);
    }
    // The two resets differ in their last flag, so both of its values make the trip through the
    // file.
    r.resets.push_back({17, Vec3(1.5f, 2.0f, -3.0f), Quat(0.70710677f, 0, 0.70710677f, 0), false});
    r.resets.push_back({230, Vec3(100.125f, -4.0f, 7.75f), Quat(1, 0, 0, 0), true});
    // Unit rotations, since the test that reads them back compares them by their dot product.
    for (int i = 0; i < 30; ++i)
        r.poses.push_back({Vec3(i * 4.37f, 0.6f + i * 0.01f, -i * 9.11f), glm::normalize(Quat(1.0f, 0.1f * i, -0.05f * i, 0.02f))});
    r.checkpoints = {12.5f, 30.02f, 47.0f};
    return r;
}

TEST(ReplayFile, ReadsBackWhatItWrote) {
    const Replay r = sampleReplay();
    Replay back;
    std::string error;
    // error is streamed into the message, so a refusal shows the decoder's own reason.
    ASSERT_TRUE(sd::replay::decodeReplay(sd::replay::encodeReplay(r), back, error)) << error;
    EXPECT_EQ(back.level, r.level);
    EXPECT_EQ(back.vehicle, r.vehicle);
    EXPECT_EQ(back.fixedStep, r.fixedStep);
    EXPECT_EQ(back.outcome, r.outcome);
    EXPECT_EQ(back.timeLeft, r.timeLeft);
    EXPECT_EQ(back.score, r.score);
    EXPECT_TRUE(back.finished);
    EXPECT_TRUE(sameBits(back.finishPosition, r.finishPosition));
    EXPECT_EQ(back.finishTime, r.finishTime);
    ASSERT_EQ(back.frames.size(), r.frames.size());
    // Frame lengths must come back to the bit: a slightly different length could change how many
    // physics steps a frame runs when the replay is driven.
    for (std::size_t i = 0; i < r.frames.size(); ++i) EXPECT_EQ(std::memcmp(&back.frames[i], &r.frames[i], 4), 0) << "frame " << i;
    EXPECT_EQ(back.commands, r.commands);
    EXPECT_EQ(back.resets, r.resets);
    EXPECT_EQ(back.checkpoints, r.checkpoints);
    ASSERT_EQ(back.poses.size(), r.poses.size());
    for (std::size_t i = 0; i < r.poses.size(); ++i) {
        // The ghost's track is kept to the centimetre and to 1/32767 of each rotation component.
        EXPECT_LE(sd::math::distance(back.poses[i].position, r.poses[i].position), 0.01f) << "pose " << i;
        // The absolute value, because q and -q are the same rotation and the decoder may return
        // either. For unit rotations the product is 1 when they agree.
        EXPECT_GT(std::abs(glm::dot(back.poses[i].rotation, r.poses[i].rotation)), 0.99999f) << "pose " << i;
    }
}

// A window's frames (whole milliseconds, 16 and 17 at 60 Hz) cost half a byte each; other lengths
// (a headless 1/60) read back to the bit too.
TEST(ReplayFile, KeepsFrameLengthsSmallAndExact) {
    struct Case {
        const char* name;
        std::vector<float> frames;
        std::size_t atMost;  // bytes for the frames
    };
    std::vector<float> window, headless, mixed;
    // Lengths of 16, 17 and 17 ms add up to 50 ms for three frames, which is 60 Hz. At half a byte
    // each, 3600 of them take 1800 bytes, within the 2100 allowed.
    for (int i = 0; i < 3600; ++i) window.push_back((i % 3 == 0 ? 16 : 17) / 1000.0f);  // a minute at 60 Hz
    // The same length 3600 times must shrink to 16 bytes or less, so a repeated length can't be
    // stored frame by frame.
    for (int i = 0; i < 3600; ++i) headless.push_back(1.0f / 60);
    mixed = window;
    // Two odd values among thousands of ordinary ones. The bound of 12000 is still below the 14400
    // bytes of plain floats.
    mixed[100] = 0.25f;  // a stall over 127 ms
    mixed[200] = 1.0f / 144;
    const Case cases[] = {{"a window at 60 Hz", window, 2100}, {"headless 1/60", headless, 16}, {"a stall and an odd length", mixed, 12000}};
    for (const Case& c : cases) {
        Replay r = sampleReplay();
        // The comma operator empties the frames first and then encodes, so this is the size of
        // everything else. The difference below is the cost of the frames alone.
        const std::size_t without = (r.frames.clear(), sd::replay::encodeReplay(r).size());
        r.frames = c.frames;
        const std::string bytes = sd::replay::encodeReplay(r);
        EXPECT_LE(bytes.size() - without, c.atMost) << c.name;
        Replay back;
        std::string error;
        ASSERT_TRUE(sd::replay::decodeReplay(bytes, back, error)) << c.name << ": " << error;
        ASSERT_EQ(back.frames.size(), c.frames.size()) << c.name;
        EXPECT_EQ(std::memcmp(back.frames.data(), c.frames.data(), c.frames.size() * sizeof(float)), 0) << c.name;
    }
}

TEST(ReplayFile, RefusesABadFileAndSaysWhy) {
    const std::string good = sd::replay::encodeReplay(sampleReplay());
    std::string flipped = good;
    // The exclusive or changes one bit, so the byte is sure to differ. The middle of the file lies
    // in the body, which the checksum covers.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x10);
    std::string future = good;
    // Byte 4 holds the format version. With 2 called newer and 0 called older, the current one is
    // 1.
    future[4] = 2;  // format version 2
    std::string old = good;
    old[4] = 0;
    Replay otherStep = sampleReplay();
    // Encoded properly, with a matching length and checksum, so the physics step is the one thing
    // to refuse it for.
    otherStep.fixedStep = 1.0f / 60;
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    // The header is 14 bytes long. A cut at 9 leaves too little to recognise, while a cut at 14
    // leaves a whole header whose body is absent, hence the different answers.
    const Case cases[] = {
        {"empty", "", "not a replay"},
        {"another kind of file", "PNG\x0d\x0a" + good.substr(5), "not a replay"},
        {"cut in the header", good.substr(0, 9), "not a replay"},
        {"cut short", good.substr(0, good.size() - 7), "cut short"},
        {"cut to the header", good.substr(0, 14), "cut short"},
        {"bytes after its end", good + "xx", "after its end"},
        {"a byte changed", flipped, "checksum"},
        {"a newer version", future, "newer"},
        {"an older version", old, "older"},
        {"another physics step", sd::replay::encodeReplay(otherStep), "physics step"},
    };
    for (const Case& c : cases) {
        Replay kept = sampleReplay();
        // Differs from the 7 in the sample, so a decoder that wrote into its output before
        // refusing would show here.
        kept.level = 3;
        std::string error;
        EXPECT_FALSE(sd::replay::decodeReplay(c.bytes, kept, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(kept.level, 3) << c.name << ": a refused file changed the replay";
    }
}

// A body that passes the checksum but was written wrong (bytes changed, cut, grown) is refused or
// read, never read past its end: thousands of such bodies, deterministic, under the sanitizers.
TEST(ReplayFile, ABodyWithAGoodChecksumButBadContentsIsRefusedSafely) {
    const std::string good = sd::replay::encodeReplay(sampleReplay());
    // The first 6 bytes are kept as they are. The 8 after them are the body's length and checksum,
    // which the loop makes anew for each altered body.
    const std::string header = good.substr(0, 6);
    const std::string body = good.substr(14);
    // A fixed seed, so a failure comes back in the same round on the next run.
    std::minstd_rand random(7);
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string b = body;
        const int edits = 1 + int(random() % 6);
        for (int k = 0; k < edits; ++k) b[random() % b.size()] = char(random());
        // Every third body is cut to a shorter length, possibly to nothing.
        if (i % 3 == 1) b.resize(random() % b.size());
        // Every fifth one grows by 0 to 8 copies of one byte. Some rounds are both cut and grown:
        // i = 7 gives 7 % 3 = 1 and 7 % 5 = 2.
        if (i % 5 == 2) b.append(std::size_t(random() % 9), char(random()));
        std::string file = header;
        // Length first, then checksum, each as four bytes with the lowest first, whatever the
        // machine's own byte order.
        for (std::uint32_t v : {std::uint32_t(b.size()), sd::crc32(b.data(), b.size())})
            for (int k = 0; k < 4; ++k) file.push_back(char((v >> (8 * k)) & 0xFF));
        file += b;
        Replay r;
        std::string error;
        if (!sd::replay::decodeReplay(file, r, error)) {
            ++refused;
            // Length and checksum fit the body, so just these two reasons remain. The second turns
            // up when an edit hits the stored step.
            EXPECT_TRUE(error == "damaged (its contents do not read back)" || error.find("physics step") != std::string::npos) << error;
        }
    }
    // Not all can be refused: an edit may merely change one valid value into another. The bound
    // guards against a decoder that accepts nearly everything.
    EXPECT_GT(refused, 1000) << "bad contents read as a replay";
}

// Ground and one car, as in the vehicle tests.
const char* kScene = R"({"scene": "T", "objects": [
  {"id": "ground", "name": "Ground", "mesh": {"shape": "plane", "size": [1200, 0, 1200]}, "collider": {"shape": "Mesh", "friction": 1}},
  {"id": "ramp", "name": "Ramp", "transform": {"position": [4, 0.2, 40], "rotation": [-12, 0, 0]},
   "collider": {"shape": "Box", "size": [8, 1, 12]}},
  {"id": "car", "name": "Car", "tag": "Player", "transform": {"position": [0, 0.7, 0]},
   "rigidbody": {"mass": 900}, "collider": {"shape": "Box", "center": [0, 0.35, 0], "size": [1.6, 0.9, 3.6]},
   "behaviours": [{"class": "VehicleController", "fields": {}}]}]})";

// A driver that weaves, brakes and reverses: every channel changes often.
class WeavingDriver : public sd::vehicle::VehicleInputSource {
public:
    // Counts the calls to read, so the driving depends on the step alone and not on time or on
    // where the car is.
    int step = 0;
    sd::vehicle::VehicleCommand read(sd::vehicle::VehicleController&) override {
        ++step;
        sd::vehicle::VehicleCommand c;
        // For 300 of every 400 steps a saw-tooth that climbs from 0.3 to 0.986 over 50 steps, then
        // reverse at -0.6.
        c.throttle = step % 400 < 300 ? 0.3f + 0.7f * float(step % 50) / 50.0f : -0.6f;
        // A full weave takes about 203 steps, out of time with the throttle and the brake, so
        // their combinations keep changing.
        c.steer = 0.8f * std::sin(float(step) * 0.031f);
        c.brake = step % 170 < 12 ? 0.55f : 0.0f;
        return c;
    }
};

// An engine with the scene loaded and a recorder on its car. The first run and its repeat both use
// it, so they start from the same state.
struct Drive {
    sd::Engine engine;
    sd::replay::ReplayRecorder recorder;
    Drive() {
        sd::SceneError err;
        // ADD_FAILURE because the fatal ASSERT macros return from the function, which a
        // constructor doesn't allow.
        if (!engine.loadSceneText(kScene, &err)) ADD_FAILURE() << err.describe();
        recorder.begin(controller(), 1, 1, engine.time().fixedDeltaTime());
    }
    sd::vehicle::VehicleController& controller() { return *engine.findByName("Car")->get<sd::vehicle::VehicleController>(); }
    void frame(float seconds) {
        // The length is recorded before the engine runs the frame, so it is in the recording ahead
        // of the steps it causes.
        recorder.frame(seconds);
        engine.frame(seconds);
    }
};

TEST(ReplayRun, ATinyRunDrivenAgainFromItsFileIsTheSameAtEverySampledStep) {
    // Frames of changing length, a pause (no game time), a reset onto the wheels and a lift.
    Drive first;
    WeavingDriver driver;
    first.controller().setInputSource(&driver);
    const float lengths[] = {1.0f / 60, 1.0f / 30, 0.017f, 0.0f, 0.05f, 1.0f / 144};
    for (int i = 0; i < 900; ++i) {
        if (i == 300) first.controller().ResetVehicle();
        if (i == 520) first.controller().liftTo(first.controller().transform().position() + Vec3(0, 2, 0));
        // Each length lasts for 7 frames before the next takes over, so the cycle of six repeats
        // every 42 frames, with the pause among them.
        first.frame(lengths[(i / 7) % 6]);
    }
    const Replay recorded = first.recorder.take();
    ASSERT_GT(recorded.poses.size(), 50u);
    // The reset and the lift are both stored as resets.
    ASSERT_EQ(recorded.resets.size(), 2u);
    const Vec3 end = first.controller().transform().position();
    // A car that stood still would repeat perfectly and prove nothing.
    ASSERT_GT(sd::math::magnitude(end), 20.0f) << "the run went nowhere";

    Replay fromFile;
    std::string error;
    ASSERT_TRUE(sd::replay::decodeReplay(sd::replay::encodeReplay(recorded), fromFile, error)) << error;
    // A new engine on the same scene. It gets no WeavingDriver and no calls to reset or lift:
    // commands and resets have to come from the replay.
    Drive again;
    sd::replay::ReplayInputSource source(fromFile);
    again.controller().setInputSource(&source);
    // The same frame lengths in the same order, so that each frame splits into the same physics
    // steps as before.
    for (float f : fromFile.frames) again.frame(f);
    const Replay replayed = again.recorder.take();

    EXPECT_EQ(replayed.commands, recorded.commands);
    // Compared with the recording in memory and not with fromFile, whose poses are rounded to
    // about a centimetre and couldn't match to the bit. The sizes must agree before the loop
    // indexes both lists.
    ASSERT_EQ(replayed.poses.size(), recorded.poses.size());
    for (std::size_t i = 0; i < recorded.poses.size(); ++i) {
        // Stops at the first sample that differs, since the later ones would differ as a result
        // and hide where the runs parted.
        ASSERT_TRUE(sameBits(replayed.poses[i].position, recorded.poses[i].position)) << "sample " << i << " moved";
        ASSERT_TRUE(sameBits(replayed.poses[i].rotation, recorded.poses[i].rotation)) << "sample " << i << " turned";
    }
    // Also covers the steps after the last sampled pose.
    EXPECT_TRUE(sameBits(again.controller().transform().position(), end));
}

}  // namespace
