#pragma once
// Scene files: content/scenes/<Name>.json. Parsing validates everything (JSON syntax, known
// classes, field names and types, references by id, duplicate ids, includes/prefabs) before a single
// object is built, so a bad file builds nothing; the error names the file, the object and the field.
//
// File format (see content/scenes/README.md for the full description):
//   { "scene": "Name", "objects": [ { "id": "...", "name": "...", "tag": "...", "layer": 0,
//       "active": true, "parent": "#id", "persistent": false,
//       "transform": { "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z] },
//       "audio": {...}, "text": {...}, "image": {...}, "button": {...}, "toggle": {...}, "rect": {...},
//       "camera": {...}, "light": {...}, "mesh": {...}, "renderer": {...}, "collider": {...},
//       "rigidbody": {...}, "behaviours": [ { "class": "Name", "enabled": true, "fields": {...} } ] } ] }
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

class Engine;
class Registry;
class SceneObject;
struct SceneData;  // parsed, validated scene: defined in SceneLoader.cpp

struct SceneError {
    std::string file;     // the scene file (or label)
    std::string object;   // the object's id or name, empty when not about one object
    std::string field;    // the field path, e.g. "behaviours[0].fields.levels[2].EndPoint"
    std::string message;
    std::string describe() const;  // "file: object 'x': field 'y': message"
};

// Parses and validates a scene file; null with `error` set on failure. Includes and prefabs are
// looked up relative to `contentDir`/scenes. Safe to call from a worker thread (asynchronous loads).
std::shared_ptr<const SceneData> parseSceneFile(const std::filesystem::path& file,
                                                const std::filesystem::path& contentDir,
                                                const Registry& registry, SceneError* error);
std::shared_ptr<const SceneData> parseSceneText(std::string_view json, std::string_view fileLabel,
                                                const std::filesystem::path& contentDir,
                                                const Registry& registry, SceneError* error);
std::string sceneName(const SceneData& data);

// Builds the scene's objects into the engine under `sceneSerial`: components, behaviours with their
// fields bound, references resolved, parents set. No lifecycle step runs; the caller makes the
// scene live. Objects marked "persistent" are marked so. Returns the root objects in file order.
// Building a validated scene cannot fail; on an internal inconsistency it destroys what it made
// and returns false with `error` set.
bool buildScene(const SceneData& data, Engine& engine, std::uint32_t sceneSerial,
                std::vector<SceneObject*>& roots, SceneError* error);

// Copies `source` and its descendants (components, behaviours and their fields). References inside
// the copied hierarchy point to the copies; references outside keep pointing where they did.
// The copy is built without lifecycle steps; Engine::instantiate makes it live.
SceneObject& copyHierarchy(Engine& engine, const SceneObject& source, std::uint32_t sceneSerial);

}  // namespace sd
