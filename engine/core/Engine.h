#pragma once
// The engine: one per run. Owns the objects, the current scene and its physics world, time and the
// scheduler, the save store, input, audio, the platform services, the log and the journal, and the
// components' global services. Engine::frame runs one frame in the order of Lifecycle.h.
//
// This header is the whole engine, for the application, tests and the components' own sources.
// Game code never includes it: a behaviour reaches the narrow services it uses through its own
// accessors (objects(), scenes(), time(), prefs(), physics(), input(), audio(), log(), services()),
// so a change here or in the physics world rebuilds none of the game.
#include <filesystem>
#include <future>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/AppIdentity.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Objects.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Scenes.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"

namespace sd {

class PhysicsWorld;
class PhysicsQueries;

struct EngineOptions {
    std::filesystem::path contentDir;  // empty: the identity's content variable, else the source tree's content/
    std::filesystem::path dataDir;     // save store directory; empty: memory only
    bool readOnlySave = false;         // read the saved values but never write them (another game owns the store)
    bool headless = true;
    bool echoLog = false;
    AppIdentity app;                   // the application's name, window title and environment variables
    Registry* registry = nullptr;      // the behaviour classes; null: those the program registered
};

class Engine final : public Objects {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineOptions& options() const { return options_; }
    const std::filesystem::path& contentDir() const { return options_.contentDir; }

    // Loads the first scene now (its objects wake); false with a log line when it cannot be loaded.
    bool start(std::string_view firstScene);
    // Loads a scene from text (tests): replaces the current scene now. False with `error` set.
    bool loadSceneText(std::string_view json, SceneError* error = nullptr, std::string_view label = "test");
    // Runs one frame of `frameSeconds` (see Lifecycle.h).
    void frame(float frameSeconds);
    // Commits the store and ends the scene (onDisable/onDestroy) and the persistent objects.
    void shutdown();

    Time& time() { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    Scenes& scenes() { return scenes_; }
    Prefs& prefs() { return *prefs_; }
    Log& log() { return log_; }
    Journal& journal() { return journal_; }
    Input& input() { return input_; }
    Platform& platform() { return platform_; }
    AudioDevice& audio() { return *audio_; }
    void setAudioDevice(std::unique_ptr<AudioDevice> device);
    // The current scene's physics world (objects given colliders since the last step join it first);
    // physicsQueries() is the part of it game code may use.
    PhysicsWorld& physics();
    PhysicsQueries& physicsQueries();
    Registry& registry() const { return options_.registry ? *options_.registry : Registry::global(); }
    Objects& objects() { return *this; }
    Services& services() { return services_; }
    ObjectPool& pool() { return pool_; }

    // Objects (see Objects.h) --------------------------------------------------------------------
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr) override;
    // For the scene loader and copies: an object outside any hierarchy, inactive to the lifecycle
    // until the scene it belongs to goes live (no step runs for it; attach with attachChildRaw).
    SceneObject& createDetached(std::string name, std::uint32_t sceneSerial);
    SceneObject& instantiate(const SceneObject& source, SceneObject* parent = nullptr) override;
    void destroy(SceneObject& object) override;
    void keepAcrossScenes(SceneObject& object) override;
    SceneObject* find(std::string_view name) const override;
    SceneObject* findByName(std::string_view name) const override;
    SceneObject* findWithTag(std::string_view tag) const override;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const override;
    Behaviour* findBehaviour(std::string_view className, bool activeOnly = true) const override;
    std::vector<Behaviour*> findBehaviours(std::string_view className, bool activeOnly = true) const override;
    using Objects::findBehaviour;
    std::vector<SceneObject*> allObjects() const override;
    std::vector<SceneObject*> rootObjects() const override;

    // Moves whenever an object is made or destroyed, shown or hidden, given a behaviour or has one
    // switched on or off, or the scene changes: a search over the objects (findBehaviour...) made
    // at one value gives the same answer until the value moves, so a per-frame step can keep it.
    std::uint64_t objectChanges() const { return pool_.changes(); }

    std::uint32_t currentSceneSerial() const { return sceneSerial_; }
    static constexpr std::uint32_t kPersistentScene = 1;

    // The components' services (see Services.h).
    template <class S> S& service() { return services_.get<S>(); }
    template <class S> S* findService() const { return services_.find<S>(); }

    // Scene change requests (Scenes::load / loadAsync land here).
    void requestLoad(std::string_view name, bool async);

    // Suspends the game while a component's full-screen screen (an ad) is up, as a phone does behind
    // one: from the next frame on, frames run only the services (which keep that screen going and
    // take its keys) and the end-of-frame steps; no behaviour step, timed sequence, physics step or
    // scene change runs, game time and the game's real time stand still, and nothing is heard.
    // Resumed, the game carries on exactly where it was.
    void setSuspended(bool suspended);
    bool suspended() const { return suspended_; }

    // Hooks for SceneObject and Behaviour (engine side) -----------------------------------------
    void activationChanged(SceneObject& object);  // after setActive / setParent
    void behaviourEnabledChanged(Behaviour& b, bool enabled);
    void behaviourAdded(SceneObject& object, Behaviour& b);
    void physicsComponentAdded(SceneObject& object);  // joins the physics world at the next step
    bool live(const SceneObject& object) const;   // the object's scene is running

private:
    void applySceneChange();
    bool replaceScene(std::shared_ptr<const SceneData> data);
    void endScene();
    void makeLive(const std::vector<SceneObject*>& roots);
    void wakeTree(SceneObject& object);
    void disableTree(SceneObject& object);
    void runStarts();
    void fixedSteps();
    void deliverPhysicsEvents();
    void flushDestroys();
    void destroyNow(SceneObject& object);
    template <class F> void forEachActiveBehaviour(F&& f);
    template <class F> void walkObjects(F&& perObject);
    void refreshWalk();

    EngineOptions options_;
    Log log_;
    Journal journal_;
    Time time_;
    Scheduler scheduler_;
    Scenes scenes_;
    Input input_;
    Platform platform_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<Prefs> prefs_;
    ObjectPool pool_;
    std::unique_ptr<PhysicsWorld> physics_;
    Services services_{*this};
    std::vector<ObjectRef> pendingDestroy_;
    struct WalkEntry {
        std::size_t order;  // position in the pool's creation order
        ObjectId id;
    };
    std::vector<WalkEntry> walk_;  // what the frame's walks visit (see refreshWalk)
    std::uint64_t walkBuiltAt_ = 0;
    struct ParsedScene {
        std::shared_ptr<const SceneData> data;
        SceneError error;
    };
    std::shared_future<ParsedScene> asyncParse_;  // the worker's result: scene data or the error
    std::string asyncName_;
    std::vector<ObjectRef> physicsPending_;
    void flushPhysicsPending();
    void setHierarchyActive(SceneObject& object, bool parentActive, std::vector<SceneObject*>& activated,
                            std::vector<SceneObject*>& deactivated);
    void runWake(SceneObject& object);
    void runDisable(SceneObject& object);
    std::shared_ptr<const SceneData> parseByName(const std::string& name, SceneError* error) const;
    bool sceneLive_ = true;
    // Before the first scene loads, objects live in an empty scene of their own.
    std::uint32_t sceneSerial_ = 2;
    std::uint32_t nextSceneSerial_ = 3;
    double fixedAccumulator_ = 0;
    bool inFrame_ = false;
    bool suspended_ = false;
};

}  // namespace sd
