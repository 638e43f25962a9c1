#pragma once
// The order of the behaviour steps. This is the one place that states it; Engine.cpp implements it
// and tests/engine/lifecycle_test.cpp checks it with counting behaviours.
//
// Start (Engine::start): refused, with a log line, when two behaviour classes were registered under
// one name (Registry::duplicates()).
//
// Scene load (synchronous load at the start of the next frame; asynchronous when ready):
//   1. The old scene's objects (all but the persistent ones) get onDisable (if enabled) and
//      onDestroy, its sequences and delayed invokes are dropped, its physics world is discarded.
//   2. The new scene is built whole (no step runs while it is built; a bad file builds nothing).
//   3. wake: objects active in the hierarchy, parents before children, in file order; each
//      behaviour gets wake() then, if enabled, onEnable(), before the next behaviour's wake.
//      Objects that start hidden are woken the first time they are shown.
//
// One frame (Engine::frame):
//   1. apply a pending scene change (above); the persistent objects stay live
//   2. advance the clocks (game time by frame time x time scale, real time by frame time)
//   3. start(): every enabled behaviour on an active object that has not started yet
//   4. fixed steps: while the scaled-time accumulator holds a fixed step (0.02 s):
//        fixedUpdate() on every active behaviour, then the physics step, then the physics events:
//        onTriggerEnter / onCollisionEnter on both objects' behaviours, once per new contact pair
//   5. update() on every active behaviour (objects in creation order, behaviours in added order;
//      the same order for start, fixed and late steps)
//   6. timed sequences and delayed invokes that are due, in order of due time (then start order);
//      a step started during this pass runs in a later frame at the earliest
//   7. the components' services tick (ad mediation, store, notifications...: Services.h), in the
//      order they were made; one made during this pass ticks from the next frame on
//   8. lateUpdate() on every active behaviour
//   9. destroys requested during the frame take effect (onDisable, onDestroy, children first)
//  10. the save store commits the frame's writes in one transaction
// While the game is suspended (Engine::setSuspended, a full-screen ad), a frame runs only 2 (real
// time alone advances), 7 (the services), 9 and 10.
//
// At a scene change (step 1 of the frame above, or a load outside a frame) the services hear of it
// after the old scene ended and before the new scene's objects wake, in the same order as they tick.
//
// Activation: setActive(false) runs onDisable on every enabled, notified behaviour of the object and
// of its descendants that were active in the hierarchy (children first), and they get no further
// steps. setActive(true) runs wake (first time) and onEnable (parents first). A behaviour created
// or shown during a frame gets start() at step 3 of the next frame, before its first update().
// A behaviour hidden before it ever started keeps its start() for the frame after it is shown.
// Disabled behaviours receive no physics events; hidden objects are outside the physics world.
