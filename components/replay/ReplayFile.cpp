/*
 * Turns a Replay into one string of bytes and back, and stores that string as a file. Encoding
 * builds the body first, because the header in front of it carries the body's length and checksum.
 * Decoding checks magic, version, length and checksum, and reads the body only when they all pass.
 * Fields carry no tags, so encodeBody and decodeBody must handle them in the same order, as must
 * each pair of write and read helpers. A failed read clears the Reader's ok flag, which the loops
 * and the end of decodeBody test.
 */
#include "components/replay/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Crc32.h"
#include "engine/core/TextFile.h"
#include "engine/core/Time.h"

namespace sd::replay {

namespace {

constexpr char kMagic[4] = {'S', 'D', 'R', 'P'};
// Magic, version, body length and checksum: 14 bytes before the body starts.
constexpr std::size_t kHeader = 4 + 2 + 4 + 4;
// Reader::count refuses anything above this (720000), so a damaged size cannot make a reader
// reserve a huge vector.
constexpr std::uint32_t kMaxCount = 50u * 60u * 60u * 4u;  // four hours of steps: more is a damaged count
constexpr float kPositionUnit = 0.01f;                     // pose track: centimetres
constexpr float kRotationUnit = 32767.0f;

// Moves the sign into the lowest bit so that small numbers of either sign make short varints: 0,
// -1, 1, -2 become 0, 1, 2, 3. A plain cast of -1 would take ten bytes.
std::uint64_t zigzag(std::int64_t v) { return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63); }
// The low bit restores the sign: 3 >> 1 is 1, and 1 ^ -1 is -2.
std::int64_t unzigzag(std::uint64_t v) { return std::int64_t(v >> 1) ^ -std::int64_t(v & 1); }

// Appends to out low byte first, built with shifts, so the format does not depend on the machine's
// byte order.
struct Writer {
    std::string out;
    void byte(std::uint8_t b) { out.push_back(char(b)); }
    void u16(std::uint16_t v) { byte(std::uint8_t(v)), byte(std::uint8_t(v >> 8)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(std::uint8_t(v >> (8 * i)));
    }
    // Seven bits a byte, lowest first, the high bit saying more follow: 300 becomes 0xAC 0x02.
    void varint(std::uint64_t v) {
        while (v >= 0x80) byte(std::uint8_t(v | 0x80)), v >>= 7;
        byte(std::uint8_t(v));
    }
    void svarint(std::int64_t v) { varint(zigzag(v)); }
    void f32(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        u32(u);
    }
    void text(const std::string& s) {
        varint(s.size());
        out += s;
    }
};

// Reads what Writer wrote. Once ok is false it stays false, so a caller may read several fields
// and test it afterwards. The reader only refers to its input, which must outlive it, and at never
// passes the input's end.
struct Reader {
    const std::string& in;
    std::size_t at = 0;
    bool ok = true;
    std::uint8_t byte() {
        if (at >= in.size()) {
            ok = false;
            // A zero has no continuation bit, so a varint cut off by the end of the input still
            // stops.
            return 0;
        }
        return std::uint8_t(in[at++]);
    }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(byte()) << (8 * i);
        return v;
    }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        // Ten groups of seven bits cover a 64-bit value; if the tenth byte still says more follow,
        // the data is damaged.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
    std::int64_t svarint() { return unzigzag(varint()); }
    std::uint32_t count() {
        const std::uint64_t n = varint();
        if (n > kMaxCount) ok = false;
        // Zero after any failure, so that loops and reservations sized by it do nothing.
        return ok ? std::uint32_t(n) : 0;
    }
    float f32() {
        const std::uint32_t u = u32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    std::string text() {
        const std::uint32_t n = count();
        // The subtraction cannot wrap because at is at most the input's size.
        if (!ok || n > in.size() - at) {
            ok = false;
            return {};
        }
        std::string s = in.substr(at, n);
        at += n;
        return s;
    }
};

// A channel of small numbers in half-bytes: 0..12 a step of -6..+6 from the value before, 13 and a
// count (3 bits a half-byte, the high bit saying more follow) the value before repeated 2 + count
// times, 14 and two half-bytes a new value outright.
struct NibbleWriter {
    Writer& w;
    // The half-byte waiting for its partner, -1 when there is none. The first of a pair takes the
    // low half.
    int pending = -1;
    void put(int n) {
        if (pending < 0) {
            pending = n;
        } else {
            w.byte(std::uint8_t(pending | (n << 4)));
            pending = -1;
        }
    }
    // Lowest three bits first: 10 is put as 10 (8 + 2, more follow) and then 1.
    void count(std::uint32_t v) {
        while (v >= 8) put(int(8 | (v & 7))), v >>= 3;
        put(int(v));
    }
    void flush() {
        // Fills up the last byte. 15 is no token, and readChannel stops at its value count before
        // reaching it.
        if (pending >= 0) put(15);
    }
};

// Takes the low half first, as NibbleWriter put it. A half left over at the end goes away with
// this reader, so the next field starts on a whole byte.
struct NibbleReader {
    Reader& r;
    int pending = -1;
    int get() {
        if (pending >= 0) {
            const int n = pending;
            pending = -1;
            return n;
        }
        const std::uint8_t b = r.byte();
        pending = b >> 4;
        return b & 15;
    }
    std::uint32_t count() {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 3) {
            const int n = get();
            v |= std::uint32_t(n & 7) << shift;
            if (!(n & 8)) return v;
        }
        // Eleven half-bytes are enough for 32 bits; a longer chain is damage.
        r.ok = false;
        return 0;
    }
};

// Writes the value count, then the tokens. The values 0, 0, 0, 5, 100 give the half-bytes 13 1
// (three repeats of the starting 0), 11 (step +5), 14 4 6 (100 is 0x64, low half first).
void writeChannel(Writer& w, const std::vector<std::int8_t>& values) {
    w.varint(values.size());
    NibbleWriter n{w};
    int prev = 0;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t run = 0;
        while (i + run < values.size() && values[i + run] == prev) ++run;
        // A single repeat is cheaper as the one half-byte for step 0; a run token takes at least
        // two.
        if (run >= 2) {
            n.put(13);
            n.count(std::uint32_t(run - 2));
            i += run;
            continue;
        }
        const int v = values[i];
        if (std::abs(v - prev) <= 6) {
            n.put(v - prev + 6);
        } else {
            n.put(14);
            n.put(std::uint8_t(v) & 15);
            n.put(std::uint8_t(v) >> 4);
        }
        prev = v;
        ++i;
    }
    n.flush();
}

// Mirrors writeChannel, starting from the same 0. After a failure the result may be short or hold
// a bad last value, so the caller must look at r.ok.
std::vector<std::int8_t> readChannel(Reader& r) {
    const std::uint32_t size = r.count();
    std::vector<std::int8_t> values;
    values.reserve(size);
    NibbleReader n{r};
    int prev = 0;
    while (r.ok && values.size() < size) {
        const int t = n.get();
        if (t <= 12) {
            prev += t - 6;
            // Steps from a damaged file could walk out of the eight-bit range, which the cast
            // below would hide.
            if (prev < -128 || prev > 127) r.ok = false;
            values.push_back(std::int8_t(prev));
        } else if (t == 13) {
            const std::uint32_t run = n.count() + 2;
            if (run > size - values.size()) r.ok = false;
            for (std::uint32_t k = 0; r.ok && k < run; ++k) values.push_back(std::int8_t(prev));
        } else if (t == 14) {
            const int lo = n.get();
            const int hi = n.get();
            // The eight-bit cast brings the sign back: halves 12 and 9 make 0x9C, which is -100.
            prev = std::int8_t(std::uint8_t(lo | (hi << 4)));
            values.push_back(std::int8_t(prev));
        } else {
            r.ok = false;
        }
    }
    return values;
}

// Frame lengths. A window's frames last whole milliseconds (the game loop rounds them so), up to
// 127: then the lengths in milliseconds as a channel of small steps. Else runs of one length, each a
// whole number of milliseconds (a step from the run before) where it is one, else the float itself.
bool wholeMilliseconds(float f, std::int64_t& ms) {
    const double m = std::round(double(f) * 1000.0);
    // The test is written so that NaN fails it too. Converting back must give the same float,
    // because the readers rebuild it with the same division: 0.016f passes as 16, while 1/60 s
    // rounds to 17 and fails.
    if (!(m >= 0 && m < 1e6) || float(m / 1000.0) != f) return false;
    ms = std::int64_t(m);
    return true;
}

void writeFrames(Writer& w, const std::vector<float>& frames) {
    std::vector<std::int8_t> small;
    std::int64_t ms = 0;
    for (float f : frames)
        if (wholeMilliseconds(f, ms) && ms <= 127) small.push_back(std::int8_t(ms));
    // Equal sizes mean every frame fitted; one that did not sends the whole list to the run form.
    // An empty list takes this branch as an empty channel.
    if (small.size() == frames.size()) {
        w.byte(1);
        writeChannel(w, small);
        return;
    }
    w.byte(0);
    w.varint(frames.size());
    std::int64_t prevMs = 0;
    for (std::size_t i = 0; i < frames.size();) {
        std::size_t run = 1;
        while (i + run < frames.size() && std::memcmp(&frames[i + run], &frames[i], 4) == 0) ++run;
        const float f = frames[i];
        if (wholeMilliseconds(f, ms)) {
            // The lowest bit tells the two forms apart, 0 for a millisecond step and 1 for a raw
            // float. A first run of 200 ms gives 400 << 1 = 800; a next one of 16 ms is a step of
            // -184, so 367 << 1 = 734.
            w.varint(zigzag(ms - prevMs) << 1);
            prevMs = ms;
        } else {
            w.varint(1);
            w.f32(f);
        }
        // A run has at least one frame, so one less is stored and readFrames adds it back.
        w.varint(run - 1);
        i += run;
    }
}

std::vector<float> readFrames(Reader& r) {
    const std::uint8_t mode = r.byte();
    std::vector<float> frames;
    if (mode == 1) {
        for (std::int8_t ms : readChannel(r)) {
            // A channel can carry negative values, but a frame cannot last less than no time.
            if (ms < 0) r.ok = false;
            frames.push_back(float(double(ms) / 1000.0));
        }
        return frames;
    }
    // With ok cleared, the count below is 0 and the result stays empty.
    if (mode != 0) r.ok = false;
    const std::uint32_t size = r.count();
    frames.reserve(size);
    std::int64_t prevMs = 0;
    while (r.ok && frames.size() < size) {
        const std::uint64_t head = r.varint();
        float f;
        if (head & 1) {
            f = r.f32();
        } else {
            // Raw floats leave prevMs alone on both sides, so the next step still counts from the
            // last whole-millisecond run.
            prevMs += unzigzag(head >> 1);
            f = float(double(prevMs) / 1000.0);
        }
        const std::uint64_t run = r.varint() + 1;
        if (run > size - frames.size() || !(f >= 0) || !std::isfinite(f)) {
            r.ok = false;
            break;
        }
        frames.insert(frames.end(), std::size_t(run), f);
    }
    return frames;
}

// Each of the seven numbers is stored as its step from the sample before, and the first sample as
// its step from zero.
void writePoses(Writer& w, const std::vector<PoseSample>& poses) {
    w.varint(poses.size());
    std::int64_t prev[7] = {};
    for (const PoseSample& p : poses) {
        const float q[7] = {p.position.x / kPositionUnit, p.position.y / kPositionUnit, p.position.z / kPositionUnit,
                            p.rotation.w * kRotationUnit, p.rotation.x * kRotationUnit, p.rotation.y * kRotationUnit,
                            p.rotation.z * kRotationUnit};
        for (int k = 0; k < 7; ++k) {
            // Rounding a non-finite or huge value to an integer has no defined result, hence the 0
            // and the clamp.
            const std::int64_t v = std::isfinite(q[k]) ? std::llround(std::clamp(q[k], -1e9f, 1e9f)) : 0;
            w.svarint(v - prev[k]);
            // Keeps the rounded value, the one the reader will hold, so rounding errors do not add
            // up along the track.
            prev[k] = v;
        }
    }
}

std::vector<PoseSample> readPoses(Reader& r) {
    const std::uint32_t size = r.count();
    std::vector<PoseSample> poses;
    poses.reserve(size);
    std::int64_t prev[7] = {};
    for (std::uint32_t i = 0; r.ok && i < size; ++i) {
        for (std::int64_t& v : prev) v += r.svarint();
        PoseSample p;
        p.position = Vec3(float(prev[0]), float(prev[1]), float(prev[2])) * kPositionUnit;
        Quat q(float(prev[3]) / kRotationUnit, float(prev[4]) / kRotationUnit, float(prev[5]) / kRotationUnit,
               float(prev[6]) / kRotationUnit);
        // Rounding leaves the quaternion slightly off unit length, so it is scaled back; one too
        // short to scale becomes no rotation.
        const float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
        p.rotation = len > 1e-3f ? Quat(q.w / len, q.x / len, q.y / len, q.z / len) : Quat(1, 0, 0, 0);
        poses.push_back(p);
    }
    return poses;
}

void writeVec(Writer& w, const Vec3& v) { w.f32(v.x), w.f32(v.y), w.f32(v.z); }
Vec3 readVec(Reader& r) {
    const float x = r.f32(), y = r.f32(), z = r.f32();
    return {x, y, z};
}

// The order of these writes is the body's format. Changing it, or a field's type, needs the same
// change in decodeBody and a new kReplayVersion.
std::string encodeBody(const Replay& rp) {
    Writer w;
    // A negative number cast to unsigned would exceed what Reader::count accepts, so it is stored
    // as 0.
    w.varint(std::uint64_t(std::max(0, rp.level)));
    w.varint(std::uint64_t(std::max(0, rp.vehicle)));
    w.f32(rp.fixedStep);
    w.text(rp.outcome);
    w.svarint(rp.timeLeft);
    w.svarint(rp.score);
    w.byte(rp.finished ? 1 : 0);
    writeVec(w, rp.finishPosition);
    w.f32(rp.finishTime);
    writeFrames(w, rp.frames);
    // Kept apart because one control often holds still while another moves, which gives longer
    // runs than mixed triples would.
    std::vector<std::int8_t> throttle, steer, brake;
    for (const StepCommand& c : rp.commands) throttle.push_back(c.throttle), steer.push_back(c.steer), brake.push_back(c.brake);
    writeChannel(w, throttle);
    writeChannel(w, steer);
    writeChannel(w, brake);
    w.varint(rp.resets.size());
    for (const StepReset& s : rp.resets) {
        w.varint(s.step);
        writeVec(w, s.position);
        w.f32(s.rotation.w), w.f32(s.rotation.x), w.f32(s.rotation.y), w.f32(s.rotation.z);
        w.byte(s.keepVelocity ? 1 : 0);
    }
    writePoses(w, rp.poses);
    w.varint(rp.checkpoints.size());
    for (float t : rp.checkpoints) w.f32(t);
    return w.out;
}

// Expects a fresh Replay, since resets and checkpoints are appended.
bool decodeBody(const std::string& body, Replay& rp) {
    Reader r{body};
    rp.level = int(r.count());
    rp.vehicle = int(r.count());
    rp.fixedStep = r.f32();
    rp.outcome = r.text();
    rp.timeLeft = int(r.svarint());
    rp.score = int(r.svarint());
    rp.finished = r.byte() != 0;
    rp.finishPosition = readVec(r);
    rp.finishTime = r.f32();
    rp.frames = readFrames(r);
    const std::vector<std::int8_t> throttle = readChannel(r), steer = readChannel(r), brake = readChannel(r);
    // The three channels describe the same steps and are indexed together below.
    if (throttle.size() != steer.size() || steer.size() != brake.size()) return false;
    rp.commands.resize(throttle.size());
    for (std::size_t i = 0; i < throttle.size(); ++i) rp.commands[i] = {throttle[i], steer[i], brake[i]};
    const std::uint32_t resets = r.count();
    for (std::uint32_t i = 0; r.ok && i < resets; ++i) {
        StepReset s;
        s.step = std::uint32_t(r.varint());
        s.position = readVec(r);
        // Read into locals first: as arguments of the Quat call their order of evaluation would be
        // unspecified.
        const float qw = r.f32(), qx = r.f32(), qy = r.f32(), qz = r.f32();
        s.rotation = Quat(qw, qx, qy, qz);
        s.keepVelocity = r.byte() != 0;
        rp.resets.push_back(s);
    }
    rp.poses = readPoses(r);
    const std::uint32_t checkpoints = r.count();
    for (std::uint32_t i = 0; r.ok && i < checkpoints; ++i) rp.checkpoints.push_back(r.f32());
    // The body must be used up exactly; leftover bytes mean that some field was misread.
    return r.ok && r.at == body.size();
}

}  // namespace

std::string encodeReplay(const Replay& replay) {
    const std::string body = encodeBody(replay);
    Writer w;
    w.out.append(kMagic, 4);
    w.u16(kReplayVersion);
    w.u32(std::uint32_t(body.size()));
    w.u32(crc32(body.data(), body.size()));
    w.out += body;
    return w.out;
}

bool decodeReplay(const std::string& bytes, Replay& replay, std::string& error) {
    // The length test comes first, so the fixed offsets below and the subtraction of kHeader
    // cannot run past the data.
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = bytes.size() < 4 ? "not a replay (cut short)" : "not a replay file";
        return false;
    }
    // Without the unsigned casts a byte of 0x80 or more could extend its sign over the other one.
    const std::uint16_t version = std::uint16_t(std::uint8_t(bytes[4]) | (std::uint8_t(bytes[5]) << 8));
    // Tested before length and checksum, so a file of another version is reported as such and not
    // as damaged.
    if (version != kReplayVersion) {
        error = "replay format version " + std::to_string(version) + (version > kReplayVersion ? " is newer than" : " is older than") +
                " this game's (" + std::to_string(kReplayVersion) + ")";
        return false;
    }
    Reader head{bytes};
    head.at = 6;
    const std::uint32_t size = head.u32();
    const std::uint32_t crc = head.u32();
    if (bytes.size() - kHeader != size) {
        error = bytes.size() - kHeader < size ? "cut short (" + std::to_string(bytes.size()) + " of " + std::to_string(size + kHeader) + " bytes)"
                                              : "has bytes after its end";
        return false;
    }
    if (crc32(bytes.data() + kHeader, size) != crc) {
        error = "damaged (its checksum does not match)";
        return false;
    }
    // Decoded aside and moved over at the end, so a failure leaves the caller's replay untouched.
    Replay decoded;
    if (!decodeBody(bytes.substr(kHeader), decoded)) {
        error = "damaged (its contents do not read back)";
        return false;
    }
    // Exact comparison works because f32 keeps the float's bits. Commands are stored one per
    // physics step, so another step length would play a different run.
    if (decoded.fixedStep != Time::kFixedStep) {
        error = "recorded at a physics step of " + std::to_string(decoded.fixedStep) + " s, not this game's " +
                std::to_string(Time::kFixedStep) + " s";
        return false;
    }
    replay = std::move(decoded);
    return true;
}

bool writeReplayFile(const std::filesystem::path& file, const Replay& replay, std::string& error) {
    return writeTextFileAtomically(file, encodeReplay(replay), error);
}

bool readReplayFile(const std::filesystem::path& file, Replay& replay, std::string& error) {
    std::string bytes;
    if (!readTextFile(file, bytes, error)) return false;
    if (!decodeReplay(bytes, replay, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

}  // namespace sd::replay
