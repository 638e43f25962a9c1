#pragma once
// Audio as data plus a device. The headless device records what played (in the journal as
// "sound CLIP"); the windowed device plays through SDL_mixer.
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

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void playOneShot(const AudioClip& clip, float volume, const SceneObject* source) = 0;
    // Looping voices (engine hum): started, retuned and stopped by the source that owns them.
    virtual int startLoop(const AudioClip& clip, float volume, float pitch) { return 0; }
    virtual void setLoop(int voice, float volume, float pitch) {}
    virtual void stopLoop(int voice) {}
    // The global audio pause: while on, nothing is heard; one-shots requested meanwhile are held and
    // heard when it lifts.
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

protected:
    // The device's side: hold every sound, or let them be heard again.
    virtual void hold(bool) {}

private:
    bool paused_ = false;
    bool suspended_ = false;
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

    // Plays `c` once on this source (journal: "sound NAME"), whatever the source's own clip.
    void playOneShot(const AudioClip& c, float volumeScale = 1.0f);
    void play();  // plays `clip` (looping when `loop`)
    void stop();
    bool isPlaying() const { return voice_ != 0 || playingOnce_; }

    // Engine side.
    void attach(Engine* engine, SceneObject* owner) { engine_ = engine; owner_ = owner; }

private:
    Engine* engine_ = nullptr;
    SceneObject* owner_ = nullptr;
    int voice_ = 0;
    bool playingOnce_ = false;
};

}  // namespace sd
