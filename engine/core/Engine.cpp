/*
 * Carries scene objects through their whole life. A scene is parsed, built beside the running one
 * under its own serial, and goes live only once the old scene has ended; waking then goes parent
 * before child. Each frame steps the objects in a fixed order, while destruction and joining the
 * physics world wait in queues that are emptied at set points. A callback may hide, destroy or
 * create objects, so the code holds ObjectRef handles or ids across such calls and checks again
 * afterwards.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/audio/RecordingAudioDevice.h"
#include "engine/core/Lifecycle.h"
#include "engine/physics/Physics.h"

namespace sd {

namespace {

std::filesystem::path defaultContentDir(const AppIdentity& app) {
    // A variable that is set but empty counts as unset, so the source tree's content directory is
    // used.
    if (!app.contentDirVariable.empty())
        if (const char* env = std::getenv(app.contentDirVariable.c_str()); env && *env) return env;
    return std::filesystem::path(SD_SOURCE_DIR) / "content";
}

// A scene name becomes a file name: it may not reach outside content/scenes/.
bool validSceneName(const std::string& name) {
    // A name of 128 bytes passes, one of 129 does not. Refusing the empty name here also lets
    // front() below be called.
    if (name.empty() || name.size() > 128) return false;
    // Both separators are refused on every platform, so a name means the same thing wherever the
    // content is loaded.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name == "." || name == ".." || name.front() == '.') return false;
    // Read as unsigned: with a signed char, the bytes of non-ASCII UTF-8 would be negative and
    // would count as control characters.
    for (unsigned char c : name)
        if (c < 0x20) return false;
    return true;
}

// The allocator keeps pages freed between live allocations for later use; give them back instead, so
// that a long run's resident memory follows what the game uses rather than its highest moment.
void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::string formatScale(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
    // Must be settled first: the audio device below and every later scene parse read
    // options_.contentDir.
    if (options_.contentDir.empty()) options_.contentDir = defaultContentDir(options_.app);
    log_.setEcho(options_.echoLog);
    scenes_.attach(this);
    platform_.attach(this);
    // Headless until a window gives its own: the frames move the voices on (and may record the mix).
    audio_ = std::make_unique<RecordingAudioDevice>(options_.contentDir, log_);
    prefs_ = std::make_unique<Prefs>(options_.dataDir, log_,
                                     options_.readOnlySave ? Prefs::Access::ReadOnly : Prefs::Access::ReadWrite);
    physics_ = std::make_unique<PhysicsWorld>();
    // The callback keeps a bare `this`, which stays right because an Engine can be neither copied
    // nor moved.
    time_.onTimeScaleSet = [this](float s) { journal_.record("timescale " + formatScale(s)); };
}

// After an explicit shutdown() this call returns at once, because prefs_ is already null.
Engine::~Engine() { shutdown(); }

// Swaps the device while running. A null device is ignored, so audio_ always points at something
// and audio() can dereference it.
void Engine::setAudioDevice(std::unique_ptr<AudioDevice> device) {
    if (!device) return;
    device->setSuspended(suspended_);
    device->setPaused(audio_->paused());  // the game's pause holds on the new device too
    // Reads the old device, so it has to come before the assignment that destroys it.
    device->takeMixFrom(*audio_);
    audio_ = std::move(device);
}

// Sound follows at once, but frame() reads the flag only at its start, so a change made in the
// middle of a frame reaches the behaviour steps from the next one.
void Engine::setSuspended(bool suspended) {
    suspended_ = suspended;
    audio_->setSuspended(suspended);
}

// --- Scenes ---------------------------------------------------------------------------------------

std::shared_ptr<const SceneData> Engine::parseByName(const std::string& name, SceneError* error) const {
    // Checked before the name becomes part of a path. `error` may be null; the caller then learns
    // of the failure from the null result alone. An asynchronous load runs this function on a
    // worker thread, so it must not touch state that the frame changes.
    if (!validSceneName(name)) {
        if (error) *error = SceneError{name, "", "", "not a valid scene name"};
        return nullptr;
    }
    const auto file = options_.contentDir / "scenes" / (name + ".json");
    return parseSceneFile(file, options_.contentDir, registry(), error);
}

bool Engine::start(std::string_view firstScene) {
    // Scene data names behaviours by class, so an ambiguous registry stops the start before
    // anything is parsed; each duplicate gets its own log line.
    if (!registry().duplicates().empty()) {
        for (const std::string& name : registry().duplicates())
            log_.error("behaviour class '" + name + "' is registered twice: scene data could not tell the two apart");
        return false;
    }
    SceneError error;
    auto data = parseByName(std::string(firstScene), &error);
    if (!data) {
        log_.error("cannot load scene '" + std::string(firstScene) + "': " + error.describe());
        return false;
    }
    // Journalled only once the scene has parsed, unlike requestLoad, which records the request
    // itself whatever comes of it.
    journal_.record("load " + std::string(firstScene) + " sync");
    return replaceScene(std::move(data));
}

bool Engine::loadSceneText(std::string_view json, SceneError* error, std::string_view label) {
    // Gives the parser somewhere to write when the caller passed no error.
    SceneError local;
    auto data = parseSceneText(json, label, options_.contentDir, registry(), error ? error : &local);
    if (!data) return false;
    return replaceScene(std::move(data));
}

// Only notes the request; the scene changes at the start of a later frame, so the behaviour asking
// for it can finish its step. There is one request slot: a second call before the change
// overwrites the first.
void Engine::requestLoad(std::string_view nameView, bool async) {
    std::string name(nameView);
    journal_.record("load " + name + (async ? " async" : " sync"));
    Scenes::Request& r = scenes_.request();
    r.name = name;
    r.async = async;
    // Headless the asynchronous load is ready at the start of the second frame after the request,
    // whatever the worker's speed, so runs stay deterministic.
    r.framesToWait = async ? 2 : 1;
    // The worker gets its own copy of the name, because the caller's view may be gone by the time
    // it runs. Assigning over an earlier parse that is still running waits for it to finish, since
    // the last future from std::async blocks when it is released.
    if (async) {
        asyncName_ = name;
        asyncParse_ = std::async(std::launch::async, [this, name] {
                          ParsedScene parsed;
                          parsed.data = parseByName(name, &parsed.error);
                          return parsed;
                      }).share();
    }
}

void Engine::applySceneChange() {
    Scenes::Request& r = scenes_.request();
    if (r.name.empty()) return;
    // A synchronous request goes 1 to 0 and is applied at the first frame start after it; an
    // asynchronous one goes 2 to 1, returns, and is applied at the second. Suspended frames do not
    // call this, so they do not count.
    if (--r.framesToWait > 0) return;
    // Copied out because `r` refers to the slot that clearRequest() empties.
    const std::string name = r.name;
    const bool async = r.async;
    scenes_.clearRequest();

    std::shared_ptr<const SceneData> data;
    SceneError error;
    // Uses the worker's result only if it belongs to this request; otherwise the file is parsed
    // here. get() waits when the worker is not done, which keeps the frame of the change fixed at
    // the cost of a longer frame.
    if (async && asyncParse_.valid() && asyncName_ == name) {
        // A reference into the future's shared state, so data and error are copied out before
        // asyncParse_ is reset.
        const ParsedScene& parsed = asyncParse_.get();
        data = parsed.data;
        error = parsed.error;
        asyncParse_ = {};
    } else {
        data = parseByName(name, &error);
    }
    if (!data) {
        log_.error("cannot load scene '" + name + "': " + error.describe());
        return;  // the current scene keeps running
    }
    replaceScene(std::move(data));
}

// Builds the new scene completely before touching the old one, so a failed build leaves the
// current scene running. The serial is used up even then, so no two builds share one. Until
// sceneSerial_ takes the new value, live() is false for the new objects and no lifecycle step runs
// for them.
bool Engine::replaceScene(std::shared_ptr<const SceneData> data) {
    const std::uint32_t serial = nextSceneSerial_++;
    std::vector<SceneObject*> roots;
    SceneError error;
    if (!buildScene(*data, *this, serial, roots, &error)) {
        log_.error("cannot build scene: " + error.describe());
        return false;
    }
    prefs_->commit();
    // endScene() picks its objects by sceneSerial_, so it must run before the serial moves on. It
    // also takes them out of the old physics world, which therefore has to exist until it returns.
    endScene();
    sceneSerial_ = serial;
    sceneLive_ = true;
    pool_.touch();
    scenes_.setCurrentName(sceneName(*data));
    physics_ = std::make_unique<PhysicsWorld>();
    // The unused part of a step belonged to the old world; the new scene starts from zero.
    fixedAccumulator_ = 0;
    // Persistent objects with physics join the new world.
    for (SceneObject* o : allObjects())
        if (o->persistent() && o->activeInHierarchy() && (o->collider() || o->rigidBody())) physicsPending_.push_back(o->ref());
    // The services hear of the change before any object of the new scene wakes.
    services_.sceneChangedAll();
    makeLive(roots);
    // The second commit takes in what the old scene's last callbacks and the new scene's wakes
    // changed.
    prefs_->commit();
    // The new scene was built while the old one still stood: the old one's pages are free now.
    releaseFreedMemory();
    return true;
}

// Destroys the scene's root objects, each with its whole subtree; persistent ones stay. The roots
// are collected first because destroying changes the pool being walked.
void Engine::endScene() {
    std::vector<SceneObject*> roots;
    for (std::size_t i = 0; i < pool_.orderCount(); ++i) {
        SceneObject* o = pool_.inOrder(i);
        // Only the ending scene's objects: the next scene is already built when this runs.
        if (o && !o->persistent() && !o->parent() && o->sceneSerial() == sceneSerial_) roots.push_back(o);
    }
    for (SceneObject* r : roots) destroyNow(*r);
    scheduler_.dropScene(sceneSerial_);
    // Requests for objects that went with the scene are dropped. Those that still resolve, such as
    // a persistent object waiting to be destroyed, stay queued for flushDestroys().
    pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                         [](const ObjectRef& r) { return !r; }),
                          pendingDestroy_.end());
    // This drops persistent objects as well; replaceScene() queues them again for the new world.
    physicsPending_.clear();
    // From here until the next scene goes live, live() holds only for persistent objects.
    sceneLive_ = false;
    pool_.touch();
}

// Brings built hierarchies into the running game, for a new scene and for a single copy from
// instantiate(). It works in three passes: persistent trees get their serial, active flags are
// settled for all roots, and only then do wakes run, so the first wake already sees correct flags
// everywhere.
void Engine::makeLive(const std::vector<SceneObject*>& roots) {
    std::vector<ObjectRef> refs;
    for (SceneObject* r : roots) {
        if (r->persistent()) {
            r->setSceneSerial(kPersistentScene);
            std::vector<SceneObject*> stack{r};
            while (!stack.empty()) {
                SceneObject* o = stack.back();
                stack.pop_back();
                o->setSceneSerial(kPersistentScene);
                for (const ObjectRef& c : o->children())
                    if (c) stack.push_back(c.get());
            }
        }
        refs.push_back(r->ref());
    }
    // First settle who is active, then wake parents before children in file order.
    for (const ObjectRef& ref : refs) {
        SceneObject* r = ref.get();
        if (!r) continue;
        // Both lists are left unread: wakeTree() below runs the steps for whatever is active, and
        // nothing here has been enabled yet that would need disabling.
        std::vector<SceneObject*> on, off;
        SceneObject* p = r->parent();
        setHierarchyActive(*r, p ? p->activeInHierarchy() : true, on, off);
        std::vector<SceneObject*> stack{r};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            // Nothing below a hidden object can be active, so its whole subtree is skipped.
            if (!o->activeInHierarchy()) continue;
            // Queued before the wakes so that a wake calling physics() already finds these objects
            // in the world. Those still queued are checked again at the flush, which leaves out
            // any that a wake has hidden.
            if (o->collider() || o->rigidBody()) physicsPending_.push_back(o->ref());
            for (const ObjectRef& c : o->children())
                if (SceneObject* child = c.get()) stack.push_back(child);
        }
    }
    for (const ObjectRef& ref : refs)
        if (SceneObject* r = ref.get()) wakeTree(*r);
    flushPhysicsPending();
}

// --- Activation -----------------------------------------------------------------------------------

bool Engine::live(const SceneObject& o) const {
    // Persistent objects are live whatever the scene does; others need their own scene to be the
    // running one. An object marked destroyed is never live.
    if (o.destroyed()) return false;
    if (o.persistent() || o.sceneSerial() == kPersistentScene) return true;
    return sceneLive_ && o.sceneSerial() == sceneSerial_;
}

// Recomputes the effective flag down the tree: an object is active only if it and all its
// ancestors are switched on. Each changed object is listed before its children, the order
// activationChanged() relies on. Children are visited even when this object did not change.
void Engine::setHierarchyActive(SceneObject& object, bool parentActive, std::vector<SceneObject*>& activated,
                                std::vector<SceneObject*>& deactivated) {
    const bool now = parentActive && object.activeSelf();
    if (now != object.activeInHierarchy()) {
        object.setActiveInHierarchyRaw(now);
        (now ? activated : deactivated).push_back(&object);
    }
    for (const ObjectRef& c : object.children())
        if (SceneObject* child = c.get()) setHierarchyActive(*child, now, activated, deactivated);
}

// Flags change for the whole subtree first and callbacks run afterwards, so no callback sees a
// half-updated hierarchy.
void Engine::activationChanged(SceneObject& object) {
    SceneObject* p = object.parent();
    std::vector<SceneObject*> on, off;
    setHierarchyActive(object, p ? p->activeInHierarchy() : true, on, off);
    if (!live(object)) return;  // still being built: the scene going live runs the steps
    // Hidden: disable children first. Shown: wake/enable parents first (the list is parent-first).
    std::vector<ObjectRef> offRefs, onRefs;
    // Handles replace the pointers because any callback below may destroy an object later in the
    // list.
    for (SceneObject* o : off) offRefs.push_back(o->ref());
    for (SceneObject* o : on) onRefs.push_back(o->ref());
    for (auto it = offRefs.rbegin(); it != offRefs.rend(); ++it) {
        SceneObject* o = it->get();
        if (!o) continue;
        // Leaves the physics world before onDisable runs, so the callback already finds the object
        // gone from it.
        if (physics_->contains(*o)) physics_->remove(*o);
        runDisable(*o);
    }
    for (const ObjectRef& r : onRefs) {
        SceneObject* o = r.get();
        // An earlier wake in this loop may have hidden the object again; it then gets neither a
        // physics entry nor a wake.
        if (!o || !o->activeInHierarchy()) continue;
        if (o->collider() || o->rigidBody()) physicsPending_.push_back(r);
        runWake(*o);
    }
}

void Engine::runWake(SceneObject& object) {
    // By index: a wake may add behaviours to this object.
    for (std::size_t i = 0; i < object.behaviours().size(); ++i) {
        if (!object.activeInHierarchy() || object.destroyed()) return;  // a step hid or destroyed it
        Behaviour& b = *object.behaviours()[i];
        // The flag is set before the call, so a wake that comes back here, for example by
        // switching its own behaviour off and on, cannot run wake() twice.
        if (!b.woken()) {
            b.setWoken();
            b.wake();
        }
        if (!object.activeInHierarchy() || object.destroyed()) return;
        // Tested after wake(), which may have disabled the behaviour or already caused its
        // onEnable.
        if (b.enabled() && !b.enableNotified()) {
            b.setEnableNotified(true);
            b.onEnable();
        }
    }
}

// Pairs each onDisable with an earlier onEnable: a behaviour that was never told it is enabled is
// skipped.
void Engine::runDisable(SceneObject& object) {
    for (std::size_t i = 0; i < object.behaviours().size(); ++i) {
        Behaviour& b = *object.behaviours()[i];
        if (b.enableNotified()) {
            b.setEnableNotified(false);
            b.onDisable();
        }
    }
}

void Engine::wakeTree(SceneObject& object) {
    if (!object.activeInHierarchy() || object.destroyed()) return;
    // Taken before the wake, so that afterwards it can be told whether the object still exists
    // before its children are read.
    const ObjectRef self = object.ref();
    runWake(object);
    if (!self) return;
    // Copy: a wake may re-parent or create children.
    const std::vector<ObjectRef> children = object.children();
    for (const ObjectRef& c : children)
        if (SceneObject* child = c.get()) wakeTree(*child);
}

void Engine::behaviourEnabledChanged(Behaviour& b, bool enabled) {
    pool_.touch();  // a search for enabled behaviours may now find another
    SceneObject& o = b.object();
    // Nothing to call yet for a hidden or unfinished object: runWake() reads the enabled flag when
    // it is shown or goes live.
    if (!live(o) || !o.activeInHierarchy()) return;
    if (enabled && !b.enableNotified()) {
        // A behaviour may be switched on by another one's wake before its own turn comes; it is
        // woken here first, so wake() still precedes onEnable().
        if (!b.woken()) {
            b.setWoken();
            b.wake();
        }
        b.setEnableNotified(true);
        b.onEnable();
    } else if (!enabled && b.enableNotified()) {
        b.setEnableNotified(false);
        b.onDisable();
    }
}

void Engine::behaviourAdded(SceneObject& object, Behaviour& b) {
    // On an object still being built, or a hidden one, the behaviour waits; runWake() picks it up
    // later.
    if (!live(object) || !object.activeInHierarchy()) return;
    b.setWoken();
    b.wake();
    // wake() may have disabled the behaviour, hidden its object or already led to onEnable, so all
    // three are tested again.
    if (b.enabled() && object.activeInHierarchy() && !b.enableNotified()) {
        b.setEnableNotified(true);
        b.onEnable();
    }
}

void Engine::physicsComponentAdded(SceneObject& object) {
    if (live(object) && object.activeInHierarchy()) physicsPending_.push_back(object.ref());
}

void Engine::flushPhysicsPending() {
    if (physicsPending_.empty()) return;
    std::vector<ObjectRef> pending;
    // Takes the whole queue in one go, so the loop never walks a list that is being added to.
    pending.swap(physicsPending_);
    for (const ObjectRef& r : pending) {
        // Time has passed since queueing: the object may have been destroyed or hidden, or its
        // scene may have ended. Such entries are dropped, and showing the object again queues it
        // anew.
        SceneObject* o = r.get();
        if (o && live(*o) && o->activeInHierarchy() && (o->collider() || o->rigidBody())) physics_->add(*o);
    }
}

PhysicsWorld& Engine::physics() {
    flushPhysicsPending();
    return *physics_;
}

PhysicsQueries& Engine::physicsQueries() { return physics(); }

// --- Objects --------------------------------------------------------------------------------------

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    SceneObject& o = pool_.create(*this, std::move(name));
    // A child takes its parent's serial, so one made under a persistent object survives scene
    // changes too. Without a parent it belongs to the current scene.
    o.setSceneSerial(parent ? parent->sceneSerial() : sceneSerial_);
    if (parent) parent->attachChildRaw(o);
    o.setActiveInHierarchyRaw(parent ? parent->activeInHierarchy() : true);
    return o;
}

SceneObject& Engine::createDetached(std::string name, std::uint32_t sceneSerial) {
    SceneObject& o = pool_.create(*this, std::move(name));
    o.setSceneSerial(sceneSerial);
    return o;
}

SceneObject& Engine::instantiate(const SceneObject& source, SceneObject* parent) {
    SceneObject& copy = copyHierarchy(*this, source, parent ? parent->sceneSerial() : sceneSerial_);
    // Attached before makeLive(), which reads the parent's state to decide whether the copy is
    // active. The copy's wakes have run by the time this function returns.
    if (parent) parent->attachChildRaw(copy);
    makeLive({&copy});
    return copy;
}

// Marks the whole subtree at once but frees nothing: the memory stays until flushDestroys(), so a
// behaviour may destroy its own object and still finish its step.
void Engine::destroy(SceneObject& object) {
    if (object.destroyed()) return;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->markDestroyPending();
        for (const ObjectRef& c : o->children())
            if (SceneObject* child = c.get()) stack.push_back(child);
    }
    // Only the top object is queued, since destroyNow() takes the children with it.
    pendingDestroy_.push_back(object.ref());
}

void Engine::keepAcrossScenes(SceneObject& object) {
    if (object.parent()) {
        log_.warn("only a root object can survive scene changes: '" + object.name() + "'");
        return;
    }
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->markPersistent();
        o->setSceneSerial(kPersistentScene);
        for (const ObjectRef& c : o->children())
            if (SceneObject* child = c.get()) stack.push_back(child);
    }
}

// The order is fixed: children, then the physics world, then onDisable on every behaviour, then
// onDestroy, and last the release that makes handles to the object stale.
void Engine::destroyNow(SceneObject& object) {
    const ObjectRef self = object.ref();
    // Children first.
    const std::vector<ObjectRef> children = object.children();
    for (const ObjectRef& c : children)
        if (SceneObject* child = c.get()) destroyNow(*child);
    if (!self) return;
    object.markDestroyPending();
    if (physics_->contains(object)) physics_->remove(object);
    for (std::size_t i = 0; i < object.behaviours().size(); ++i) {
        Behaviour& b = *object.behaviours()[i];
        if (b.enableNotified()) {
            b.setEnableNotified(false);
            b.onDisable();
        }
    }
    // A second loop, so every behaviour of the object is disabled before the first onDestroy runs.
    // A behaviour that never woke gets no onDestroy.
    for (std::size_t i = 0; i < object.behaviours().size(); ++i) {
        Behaviour& b = *object.behaviours()[i];
        if (b.woken()) b.onDestroy();
    }
    // Detached before the release, so the parent keeps no entry for a freed object.
    if (SceneObject* p = object.parent()) p->detachChildRaw(object);
    pool_.release(object.id());
}

void Engine::flushDestroys() {
    // An onDisable or onDestroy may destroy further objects; they land in the emptied queue and go
    // in the next round, until a round adds none.
    while (!pendingDestroy_.empty()) {
        std::vector<ObjectRef> batch;
        batch.swap(pendingDestroy_);
        for (const ObjectRef& r : batch)
            if (SceneObject* o = r.get()) destroyNow(*o);
    }
}

// Lists live objects in creation order, hidden ones included. A scene that is built but not yet
// running is left out, and so are objects marked destroyed.
std::vector<SceneObject*> Engine::allObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(pool_.liveCount());
    for (std::size_t i = 0; i < pool_.orderCount(); ++i) {
        SceneObject* o = pool_.inOrder(i);
        if (o && live(*o)) out.push_back(o);
    }
    return out;
}

std::vector<SceneObject*> Engine::rootObjects() const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : allObjects())
        if (!o->parent()) out.push_back(o);
    return out;
}

// When several active objects share the name, the one created first wins. Each search builds the
// full object list again, so a step that runs every frame does better to keep the answer while
// objectChanges() stands still.
SceneObject* Engine::find(std::string_view name) const {
    for (SceneObject* o : allObjects())
        if (o->activeInHierarchy() && o->name() == name) return o;
    return nullptr;
}

// Unlike find(), this also returns hidden objects.
SceneObject* Engine::findByName(std::string_view name) const {
    for (SceneObject* o : allObjects())
        if (o->name() == name) return o;
    return nullptr;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    for (SceneObject* o : allObjects())
        if (o->activeInHierarchy() && o->tag() == tag) return o;
    return nullptr;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : allObjects())
        if (o->activeInHierarchy() && o->tag() == tag) out.push_back(o);
    return out;
}

Behaviour* Engine::findBehaviour(std::string_view className, bool activeOnly) const {
    for (SceneObject* o : allObjects()) {
        // With activeOnly, both the object must be active in the hierarchy and the behaviour
        // itself enabled.
        if (activeOnly && !o->activeInHierarchy()) continue;
        for (const auto& b : o->behaviours())
            if (className == b->className() && (!activeOnly || b->enabled())) return b.get();
    }
    return nullptr;
}

std::vector<Behaviour*> Engine::findBehaviours(std::string_view className, bool activeOnly) const {
    std::vector<Behaviour*> out;
    for (SceneObject* o : allObjects()) {
        if (activeOnly && !o->activeInHierarchy()) continue;
        for (const auto& b : o->behaviours())
            if (className == b->className() && (!activeOnly || b->enabled())) out.push_back(b.get());
    }
    return out;
}

// --- The frame ------------------------------------------------------------------------------------

// The frame's walks visit the objects that are live, active in the hierarchy and have behaviours,
// in creation order. Which those are is kept in a list, made again only when something that can
// change it happened (ObjectPool::changes()): most objects of a level sit in hidden hierarchies
// (the other levels) and a walk need not look at them every step.
void Engine::refreshWalk() {
    walk_.clear();
    for (std::size_t k = 0; k < pool_.orderCount(); ++k) {
        SceneObject* o = pool_.inOrder(k);
        // Stores the id rather than a pointer, because the object may be released before the walk
        // reaches it.
        if (o && o->activeInHierarchy() && !o->behaviours().empty() && live(*o)) walk_.push_back({k, o->id()});
    }
    walkBuiltAt_ = pool_.changes();
}

// Calls perObject(object) for each object of the walk, as a walk over every object in creation
// order would: objects made during the walk wait for the next one; an object shown during the walk
// is visited when it comes after the one being stepped, one hidden or destroyed is not.
template <class F>
void Engine::walkObjects(F&& perObject) {
    const std::size_t count = pool_.orderCount();  // objects made during the walk wait for the next frame
    if (walkBuiltAt_ != pool_.changes()) refreshWalk();
    // Entries are in creation order, so the first one at or past `count` ends the walk.
    for (std::size_t e = 0; e < walk_.size() && walk_[e].order < count; ++e) {
        // A copy, because refreshWalk() clears walk_ while this entry is still needed.
        const WalkEntry entry = walk_[e];
        SceneObject* o = pool_.resolve(entry.id);
        if (!o || !o->activeInHierarchy() || !live(*o)) continue;
        perObject(*o);
        if (walkBuiltAt_ != pool_.changes()) {
            // The step changed what the walk reaches: go on from the next object in the new list.
            refreshWalk();
            // Finds the first entry created after the current object. If the list was 0, 3, 5 and
            // stepping 3 shows object 4, the new list is 0, 3, 4, 5: the search gives index 2, --e
            // makes it 1, and the loop goes on at 2, object 4. With nothing later, the search
            // gives the end and the walk stops.
            e = std::size_t(std::upper_bound(walk_.begin(), walk_.end(), entry.order,
                                             [](std::size_t order, const WalkEntry& w) { return order < w.order; }) -
                            walk_.begin());
            --e;  // the loop's ++e lands on it (unsigned wrap-around from 0 is defined)
        }
    }
}

template <class F>
void Engine::forEachActiveBehaviour(F&& f) {
    walkObjects([&](SceneObject& o) {
        const ObjectId id = o.id();
        // Fixed before the steps, so a behaviour added by one of them waits for the next walk; the
        // second test in the loop covers a list that became shorter.
        const std::size_t n = o.behaviours().size();
        for (std::size_t k = 0; k < n && k < o.behaviours().size(); ++k) {
            Behaviour& b = *o.behaviours()[k];
            // Starts run once per frame, ahead of the steps, so a behaviour added in the middle of
            // a frame gets its first update in the next one.
            if (b.enabled() && b.started()) f(b);
            // The step may have hidden, destroyed or replaced the object.
            if (pool_.resolve(id) != &o || !o.activeInHierarchy() || o.destroyed()) break;
        }
    });
}

void Engine::runStarts() {
    walkObjects([&](SceneObject& o) {
        const ObjectId id = o.id();
        // The size is read each time, so a behaviour that a start adds to the same object is
        // started in this same pass.
        for (std::size_t k = 0; k < o.behaviours().size(); ++k) {
            Behaviour& b = *o.behaviours()[k];
            if (b.enabled() && b.woken() && !b.started()) {
                b.setStarted();
                b.start();
            }
            if (pool_.resolve(id) != &o || !o.activeInHierarchy() || o.destroyed()) break;
        }
    });
}

void Engine::deliverPhysicsEvents() {
    // Moved into a local list first, so callbacks run on a fixed set of events.
    std::vector<PhysicsEvent> events = physics_->takeEvents();
    // A collider on a child without its own body also reports to the object that owns the body.
    auto receivers = [](SceneObject& o) {
        std::vector<ObjectRef> out{o.ref()};
        if (!o.rigidBody())
            for (SceneObject* p = o.parent(); p; p = p->parent())
                if (p->rigidBody()) {
                    out.push_back(p->ref());
                    break;
                }
        return out;
    };
    // A null collision marks a trigger event. The object itself is told first, then the nearest
    // ancestor with a rigid body if it has none of its own.
    auto deliver = [&](SceneObject& self, SceneObject& other, const Collision* collision) {
        for (const ObjectRef& r : receivers(self)) {
            SceneObject* o = r.get();
            if (!o || !o->activeInHierarchy() || o->destroyed()) continue;
            for (std::size_t k = 0; k < o->behaviours().size(); ++k) {
                Behaviour& b = *o->behaviours()[k];
                // Being woken is enough here: a behaviour can get a physics event before its
                // start() has run.
                if (!b.enabled() || !b.woken()) continue;
                if (collision)
                    b.onCollisionEnter(*collision);
                else
                    b.onTriggerEnter(other);
                if (!r.get() || !o->activeInHierarchy() || o->destroyed()) break;
            }
        }
    };
    for (const PhysicsEvent& ev : events) {
        SceneObject* a = ev.a.get();
        SceneObject* b = ev.b.get();
        if (!a || !b) continue;
        if (ev.trigger) {
            deliver(*a, *b, nullptr);
            // Both handles are resolved again, because the first side's callbacks may have
            // destroyed either object; the second side then hears nothing.
            if ((a = ev.a.get()) && (b = ev.b.get())) deliver(*b, *a, nullptr);
        } else {
            deliver(*a, *b, &ev.forA);
            if ((a = ev.a.get()) && (b = ev.b.get())) deliver(*b, *a, &ev.forB);
        }
    }
}

void Engine::fixedSteps() {
    fixedAccumulator_ += double(time_.deltaTime());
    const double step = Time::kFixedStep;
    // The small tolerance lets a sum that rounding left just short of a step still count as one;
    // the remainder can then fall slightly below zero, which the line after the loop resets.
    while (fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        time_.setInFixedStep(true);
        forEachActiveBehaviour([](Behaviour& b) { b.fixedUpdate(); });
        // Objects given a collider during fixedUpdate take part in this very step.
        flushPhysicsPending();
        physics_->step(Time::kFixedStep);
        deliverPhysicsEvents();
        time_.setInFixedStep(false);
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void Engine::frame(float frameSeconds) {
    inFrame_ = true;
    // Taken once: a screen closed by this frame's services lets the game run from the next frame.
    const bool suspended = suspended_;
    if (!suspended) applySceneChange();
    pool_.compactOrder();  // between walks: drop the entries of objects the last frame destroyed
    time_.beginFrame(frameSeconds, suspended);
    if (!suspended) {
        runStarts();
        fixedSteps();
        forEachActiveBehaviour([](Behaviour& b) { b.update(); });
        // Timed sequences run after every update and before lateUpdate, so lateUpdate sees what
        // both have moved.
        scheduler_.runDue(time_);
    }
    services_.tickAll();
    if (!suspended) forEachActiveBehaviour([](Behaviour& b) { b.lateUpdate(); });
    // Comes after the last behaviour step and before the commit, so values saved from an onDestroy
    // are written in the same frame.
    flushDestroys();
    prefs_->commit();
    input_.endFrame();
    audio_->advance(time_.unscaledDeltaTime());  // sound runs in real time, the pause apart
    inFrame_ = false;
}

void Engine::shutdown() {
    // prefs_ doubles as the mark that shutdown has run, which is why it is reset last.
    if (!prefs_) return;
    prefs_->commit();
    // The scene goes before the persistent objects, so its callbacks can still reach them.
    endScene();
    std::vector<SceneObject*> persistentRoots;
    for (std::size_t i = 0; i < pool_.orderCount(); ++i) {
        SceneObject* o = pool_.inOrder(i);
        if (o && !o->parent()) persistentRoots.push_back(o);
    }
    for (SceneObject* r : persistentRoots) destroyNow(*r);
    scheduler_.clear();
    // Cleared after all objects are gone, so their onDisable and onDestroy could still use the
    // services.
    services_.clear();
    // Writes what those last callbacks changed, before the store is released.
    prefs_->commit();
    prefs_.reset();
}

}  // namespace sd
