#pragma once
// Shows or hides a group of scene objects from a button (the free-roam skip prompt's panel): the
// controller's handlers change only the time scale and the pause menu, the panels are scene data.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class ObjectSwitch : public sd::Behaviour {
    SD_BEHAVIOUR(ObjectSwitch)
public:
    std::vector<sd::ObjectRef> objects;

    void describe(sd::Fields& f) override { f.field("objects", objects); }
    void show() { set(true); }
    void hide() { set(false); }

    static void methods(sd::Methods<ObjectSwitch>& m) {
        m.add("show", &ObjectSwitch::show);
        m.add("hide", &ObjectSwitch::hide);
    }

private:
    void set(bool on) {
        for (const sd::ObjectRef& r : objects)
            if (sd::SceneObject* o = r.get()) o->setActive(on);
    }
};

}  // namespace game
