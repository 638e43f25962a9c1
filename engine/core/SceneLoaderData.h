#pragma once
// The parsed, validated form of a scene file, shared by the parser (SceneLoader.cpp) and the
// builder (SceneLoaderBuild.cpp). Private to the scene loader.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderData.h"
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
    std::vector<std::uint32_t> indices;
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

    std::optional<AudioSource> audio;
    std::optional<Text> text;
    std::optional<Image> image;
    std::optional<Button> button;
    std::vector<BindingData> onClick;
    std::optional<Toggle> toggle;
    std::vector<BindingData> onValueChanged;
    std::optional<UiRect> rect;
    std::optional<Camera> camera;
    std::optional<Light> light;
    std::optional<MeshData> mesh;
    std::optional<MeshRenderer> renderer;
    std::optional<Collider> collider;
    std::optional<RigidBody> rigidbody;
    std::vector<BehaviourData> behaviours;

    static constexpr const char* kUntaggedTag = "Untagged";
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

// Engine components as field lists, so scene data binds them exactly like behaviour fields.
void describeAudio(Fields& f, AudioSource& a);
void describeText(Fields& f, Text& t);
void describeImage(Fields& f, Image& i);
void describeButton(Fields& f, Button& b);  // without onClick
void describeToggle(Fields& f, Toggle& t);  // without onValueChanged
void describeRect(Fields& f, UiRect& r);
void describeCamera(Fields& f, Camera& c);
void describeLight(Fields& f, Light& l);
void describeRenderer(Fields& f, MeshRenderer& r);
void describeCollider(Fields& f, Collider& c);
void describeRigidBody(Fields& f, RigidBody& r);

// Copies an audio source's settings (not its playing state or owner).
void copyAudioSettings(const AudioSource& from, AudioSource& to);
void copyRigidBodySettings(const RigidBody& from, RigidBody& to);

}  // namespace sd
