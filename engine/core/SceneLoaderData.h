#pragma once
// The parsed, validated form of a scene file, shared by the parser (SceneLoader.cpp) and the
// builder (SceneLoaderBuild.cpp). Private to the scene loader.
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

namespace sd {

// The ids visible to the objects of one prefab instance: its template's local ids mapped to the
// scene-wide ids they became ("flag" -> "cp1/flag"). Lookups fall back to the enclosing instance,
// then to the scene.
struct Scope {
    std::map<std::string, std::string, std::less<>> local;
    std::shared_ptr<const Scope> outer;
};

struct BindingData {
    std::string target;  // id, without '#'
    std::string className;
    std::string method;
    std::string arg;
    bool hasArg = false;
};

struct MeshData {
    std::string shape;  // procedural shape, or empty for inline vertices
    Vec3 size{1, 1, 1};
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Colour> colours;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
};

// One engine component of an object: its settings as read (the type's settings struct in a std::any)
// and its method bindings.
struct ComponentData {
    const ComponentType* type = nullptr;
    std::any settings;
    std::vector<BindingData> bindings;
};

struct BehaviourData {
    std::string className;
    bool enabled = true;
    nlohmann::json fields = nlohmann::json::object();
};

struct ObjectData {
    std::string id;    // scene-wide id, may be empty
    std::string label; // for messages: the id, else the name, else its place in the file
    std::string file;  // the file the object came from
    std::string name;
    std::string tag = kUntaggedTag;
    int layer = 0;
    bool active = true;
    bool persistent = false;
    int parent = -1;  // index into SceneData::objects
    std::shared_ptr<const Scope> scope;  // for its references (null: scene level)

    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // Euler degrees
    Vec3 scale{1, 1, 1};

    std::vector<ComponentData> components;  // in the order of componentTypes()
    std::optional<MeshData> mesh;
    std::vector<BehaviourData> behaviours;

    static constexpr const char* kUntaggedTag = "Untagged";

    const ComponentData* component(const ComponentType& type) const {
        for (const ComponentData& c : components)
            if (c.type == &type) return &c;
        return nullptr;
    }
    // The settings read for the component of that key, when the object has one.
    template <class S>
    const S* settings(std::string_view key) const {
        for (const ComponentData& c : components)
            if (key == c.type->key()) return std::any_cast<S>(&c.settings);
        return nullptr;
    }
};

struct SceneData {
    std::string name;
    std::string file;
    std::vector<ObjectData> objects;
    std::unordered_map<std::string, int> byId;

    // The object `id` names as seen from `scope`; -1 when there is none.
    int lookup(const Scope* scope, std::string_view id) const {
        for (const Scope* s = scope; s; s = s->outer.get()) {
            auto it = s->local.find(id);
            if (it != s->local.end()) return lookupGlobal(it->second);
        }
        return lookupGlobal(std::string(id));
    }
    int lookupGlobal(const std::string& id) const {
        auto it = byId.find(id);
        return it == byId.end() ? -1 : it->second;
    }
};

}  // namespace sd
