#pragma once
// The scene's objects as game code sees them: making, copying, destroying and finding objects and
// their behaviours, over the current scene and the persistent objects. The engine implements it;
// a behaviour reaches it through objects().
#include <string>
#include <string_view>
#include <vector>

namespace sd {

class Behaviour;
class SceneObject;

class Objects {
public:
    // A new empty object in the current scene, live at once (active).
    virtual SceneObject& createObject(std::string name, SceneObject* parent = nullptr) = 0;
    // A copy of `source` and its descendants, live at once (wake/enable now when active).
    virtual SceneObject& instantiate(const SceneObject& source, SceneObject* parent = nullptr) = 0;
    // Destroys the object and its descendants at the end of the frame.
    virtual void destroy(SceneObject& object) = 0;
    // Moves a root object to the persistent root: it survives scene changes.
    virtual void keepAcrossScenes(SceneObject& object) = 0;

    virtual SceneObject* find(std::string_view name) const = 0;        // active objects only
    virtual SceneObject* findByName(std::string_view name) const = 0;  // active or not
    virtual SceneObject* findWithTag(std::string_view tag) const = 0;  // active objects only
    virtual std::vector<SceneObject*> findAllWithTag(std::string_view tag) const = 0;
    // The first behaviour of the class on an active object (script runner: `call Class.method`).
    virtual Behaviour* findBehaviour(std::string_view className, bool activeOnly = true) const = 0;
    virtual std::vector<Behaviour*> findBehaviours(std::string_view className, bool activeOnly = true) const = 0;
    template <class T> T* findBehaviour(bool activeOnly = true) const {
        return dynamic_cast<T*>(findBehaviour(T::kClassName, activeOnly));
    }
    // Every live object (current scene and persistent), in slot order.
    virtual std::vector<SceneObject*> allObjects() const = 0;
    virtual std::vector<SceneObject*> rootObjects() const = 0;

protected:
    ~Objects() = default;
};

}  // namespace sd
