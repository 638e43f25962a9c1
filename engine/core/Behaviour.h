#pragma once
// A behaviour: a class of game code attached to a scene object. See Lifecycle.h for when each step
// runs. A behaviour declares its data fields once in describe() (scene loader, inspector and script
// runner all use that list) and registers its public handlers by name (see Registry.h).
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/core/Time.h"

namespace sd {

class Engine;
class Fields;
class SceneObject;
class Transform;
class Prefs;
class Log;
class Journal;
class Input;
class Platform;
class Scenes;
class AudioDevice;
class Objects;
class PhysicsQueries;
class Services;
struct Collision;
struct PointerEvent;

using SequenceId = std::uint64_t;

// Put SD_BEHAVIOUR(ClassName) inside the class body, and SD_REGISTER_BEHAVIOUR(ClassName) in its .cpp.
#define SD_BEHAVIOUR(Class)                                   \
public:                                                       \
    static constexpr const char* kClassName = #Class;         \
    const char* className() const override { return kClassName; }

class Behaviour {
public:
    virtual ~Behaviour() = default;
    virtual const char* className() const = 0;

    // Data fields in declaration order (see Fields.h).
    virtual void describe(Fields& f) {}

    // Lifecycle steps (Lifecycle.h). All default to nothing.
    virtual void wake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}       // once, before the first per-frame step
    virtual void update() {}      // per frame
    virtual void lateUpdate() {}  // after every behaviour's per-frame step
    virtual void fixedUpdate() {} // per fixed step (0.02 s of game time)
    virtual void onTriggerEnter(SceneObject& other) {}
    virtual void onCollisionEnter(const Collision& collision) {}
    virtual void onDestroy() {}
    // Pointer events on the UI rectangle of this behaviour's object (drag, press).
    virtual void onPointerDown(const PointerEvent& e) {}
    virtual void onPointerUp(const PointerEvent& e) {}
    virtual void onBeginDrag(const PointerEvent& e) {}
    virtual void onDrag(const PointerEvent& e) {}
    virtual void onEndDrag(const PointerEvent& e) {}

    // The behaviour's own enabled flag (a disabled behaviour gets no steps; toggling it on an active
    // object runs enable / disable).
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    // The engine's services, each behind a header of its own, so a behaviour includes only those it
    // uses (game code never includes engine/core/Engine.h):
    //   objects()   engine/core/Objects.h      scenes()    engine/core/Scenes.h
    //   time()      engine/core/Time.h         prefs()     engine/prefs/Prefs.h
    //   log()       engine/core/Log.h          journal()   engine/core/Journal.h
    //   input()     engine/input/Input.h       platform()  engine/platform/Platform.h
    //   audio()     engine/audio/Audio.h       physics()   engine/physics/PhysicsQueries.h
    //   services()  engine/core/Services.h: the components' services (services().get<Store>())
    Objects& objects() const;
    Time& time() const;
    Prefs& prefs() const;
    Log& log() const;
    Journal& journal() const;
    Input& input() const;
    Platform& platform() const;
    Scenes& scenes() const;
    AudioDevice& audio() const;
    PhysicsQueries& physics() const;
    Services& services() const;

    // Timed sequences: run `step` once `seconds` have passed on `clock` (game time stops while the
    // time scale is 0; real time always runs). The step does nothing if this object was destroyed;
    // it ends with the scene of this object. Returns an id for cancel().
    SequenceId after(Clock clock, float seconds, std::function<void()> step, std::string name = {});
    // Invokes this behaviour's registered method `method` after `seconds` of game time.
    SequenceId invoke(std::string method, float seconds);
    void cancel(SequenceId id);

    // Engine side.
    void attach(SceneObject* owner) { object_ = owner; }
    bool woken() const { return woken_; }
    bool started() const { return started_; }
    bool enableNotified() const { return enableNotified_; }
    void setWoken() { woken_ = true; }
    void setStarted() { started_ = true; }
    void setEnableNotified(bool v) { enableNotified_ = v; }
    void setEnabledRaw(bool v) { enabled_ = v; }

private:
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool woken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // onEnable has run without a matching onDisable
};

template <class T>
BehaviourRef<T>::BehaviourRef(T* behaviour)
    : object_(behaviour ? ObjectRef(&static_cast<Behaviour*>(behaviour)->object()) : ObjectRef()), ptr_(behaviour) {}

}  // namespace sd
