#pragma once
// Audio as data plus a device. Sources journal what the game asks to play ("sound CLIP"); both
// devices mix through one software mixer (SoundMixer.h): the headless one keeps the state of every
// voice and can record the mix, the windowed one plays it through SDL_mixer.
#include <memory>
#include <string>
#include <vector>

namespace sd {

class Engine;
class SceneObject;

// A sound clip, named by its path under content/, e.g. "sounds/click.wav". Empty name: no clip.
struct AudioClip {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

// One voice as a device plays it: volume 0..1 (amplitude), pitch as a playback-rate factor (2: an
// octave up, and twice as fast).
struct VoiceState {
    int voice = 0;
    AudioClip clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool paused = false;  // held: by the global audio pause, or while the game is suspended
};

// What the player's volume settings govern: one-shots (clicks, impacts, checkpoints) are effects,
// looping voices (the vehicles' engines, tyres, wind) the engine group.
enum class MixGroup { Effects, Engine };

class AudioDevice {
public:
    AudioDevice() : serial_(++lastSerial_) {}
    virtual ~AudioDevice() = default;
    virtual void playOneShot(const AudioClip& clip, float volume, const SceneObject* source, float pitch = 1) = 0;
    // Looping voices (engine, tyres, wind): started, retuned as often as every frame, and stopped by
    // the source that owns them. Several play at once; ids are never reused by a device.
    virtual int startLoop(const AudioClip& clip, float volume, float pitch) { return 0; }
    virtual void setLoop(int voice, float volume, float pitch) {}
    virtual void stopLoop(int voice) {}
    // The global audio pause: while on, nothing is heard and no voice moves on; one-shots requested
    // meanwhile are held and heard when it lifts.
    void setPaused(bool paused) {
        paused_ = paused;
        hold(held());
    }
    bool paused() const { return paused_; }
    // While the game is suspended (Engine::setSuspended) nothing is heard either; the game's own
    // pause is left as it stands.
    void setSuspended(bool suspended) {
        suspended_ = suspended;
        hold(held());
    }
    bool suspended() const { return suspended_; }
    bool held() const { return paused_ || suspended_; }
    // The end of a frame of `realSeconds`: a device without a sound card of its own (headless) moves
    // its voices on by that much.
    virtual void advance(double realSeconds) {}
    // What is playing, in the order it started (tests, the inspector).
    virtual std::vector<VoiceState> voices() const { return {}; }
    // Tells devices apart over the engine's life: a loop started on a device replaced since (the
    // window's opens after the headless one) must be started again on the new one.
    unsigned serial() const { return serial_; }

    // The mix: a master volume over the two groups (each 0 .. 1), applied at once to what is playing.
    // Muted (the window lost the focus), nothing is heard, whatever the volumes; the pause and the
    // suspension are left as they stand.
    void setVolumes(float master, float effects, float engine);
    void setMuted(bool muted);
    bool muted() const { return muted_; }
    float masterVolume() const { return master_; }
    float groupVolume(MixGroup g) const { return g == MixGroup::Effects ? effects_ : engine_; }
    // What is heard of a group now: master x group volume, 0 while muted.
    float gain(MixGroup g) const { return muted_ ? 0.0f : master_ * groupVolume(g); }
    // Takes the mix of the device this one replaces (the window's device replaces the silent one).
    void takeMixFrom(const AudioDevice& other);

protected:
    // The device's side: hold every sound, or let them be heard again.
    virtual void hold(bool) {}
    // The device's side: the gains changed.
    virtual void mixChanged() {}

private:
    bool paused_ = false;
    bool suspended_ = false;
    static inline unsigned lastSerial_ = 0;
    unsigned serial_;
    bool muted_ = false;
    float master_ = 1, effects_ = 1, engine_ = 1;
};

// What scene data sets on an audio source, apart from its playing state. describe() is its field list
// (see engine/core/Fields.h; a template, so this header needs no Fields.h): scene files, copies of
// objects and the inspector all go through it, so a new setting is one member and one line here.
struct AudioSourceSettings {
    AudioClip clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    template <class F>
    void describe(F& f) {
        f.field("clip", clip);
        f.field("volume", volume);
        f.field("pitch", pitch);
        f.field("loop", loop);
        f.field("playOnAwake", playOnAwake);
        f.field("mute", mute);
    }
};

class AudioSource : public AudioSourceSettings {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other) : AudioSourceSettings(other) {}  // the settings, not the playing voice
    AudioSource& operator=(const AudioSource& other);
    ~AudioSource();

    // Plays `c` once on this source (journal: "sound NAME"), whatever the source's own clip, at
    // `pitch` times its rate.
    void playOneShot(const AudioClip& c, float volumeScale = 1.0f, float pitch = 1.0f);
    // Plays `clip`: looping when `loop` (called again while it plays, it takes the source's current
    // volume and pitch: call it every frame to follow them), else once.
    void play();
    void stop();
    bool isPlaying() const { return voice_ != 0 || playingOnce_; }

    // Engine side.
    void attach(Engine* engine, SceneObject* owner) { engine_ = engine; owner_ = owner; }

private:
    Engine* engine_ = nullptr;
    SceneObject* owner_ = nullptr;
    int voice_ = 0;
    unsigned voiceDevice_ = 0;  // serial of the device the loop plays on
    bool playingOnce_ = false;
};

}  // namespace sd
