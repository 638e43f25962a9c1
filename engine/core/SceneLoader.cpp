// Scene files: reading, include and prefab expansion, and validation of everything before a single
// object is built. The format is described in content/scenes/README.md.
#include "engine/core/SceneLoader.h"

#include <set>

#include "engine/core/Registry.h"
#include "engine/core/SceneLoaderBind.h"
#include "engine/core/SceneLoaderData.h"
#include "engine/core/TextFile.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderData.h"

namespace sd {

namespace fs = std::filesystem;
using loader::Json;

// Builds the text from the outside in and leaves out the parts that are empty. File "a.json",
// object "door", field "layer" and message "bad" give "a.json: object 'door': field 'layer': bad";
// without a file the text starts with "scene".
std::string SceneError::describe() const {
    std::string s = file.empty() ? std::string("scene") : file;
    if (!object.empty()) s += ": object '" + object + "'";
    if (!field.empty()) s += ": field '" + field + "'";
    s += ": " + message;
    return s;
}

std::string sceneName(const SceneData& data) { return data.name; }

namespace {

// Thrown inside the parser, caught at its entry points and handed back as the error.
struct ParseFailure {
    SceneError error;
};

// Throws instead of returning, so the code after an "if (...) fail(...)" may rely on the check
// having passed, for example by dereferencing an iterator that was just compared with end().
[[noreturn]] void fail(std::string file, std::string object, std::string field, std::string message) {
    throw ParseFailure{SceneError{std::move(file), std::move(object), std::move(field), std::move(message)}};
}

// Both limits bound recursion. A top-level instance has depth 0 and depth 16 is refused, so
// sixteen prefabs can stand inside one another; in the same way an include chain may reach 32
// files below the scene's own.
constexpr int kMaxPrefabDepth = 16;
constexpr int kMaxIncludeDepth = 32;
// What one scene may expand to, prefabs and includes counted, checked before anything is copied: a
// small file of nested prefabs can ask for billions of objects. The game's largest scene is a small
// fraction of either.
constexpr std::uint64_t kMaxSceneObjects = 200000;
// 268435456 bytes, which still fits the unsigned int the shift is done in. File texts and expanded
// prefab data are added to the same counter, so 200 MB of files leave 56 MB for prefabs.
constexpr std::uint64_t kMaxSceneBytes = 256u << 20;

// The keys of an object's engine components: the table's, and the mesh's recipe.
bool isComponentKey(std::string_view key) { return key == "mesh" || findComponentType(key); }
// The keys a fully expanded object may have besides its components. "prefab", "overrides" and
// "fields" are absent on purpose: expansion uses them up, so one that survives until readObject is
// reported as unknown.
const std::set<std::string, std::less<>> kObjectKeys = {"id",     "name",       "tag",       "layer",
                                                        "active", "parent",     "persistent", "transform",
                                                        "behaviours"};

// A JSON text, with duplicate keys refused (a pasted block must not silently replace another) and
// syntax errors given with line and column.
Json parseJson(std::string_view text, const std::string& file) {
    Json j;
    std::string error;
    if (!loader::parseJsonText(text, j, error)) fail(file, "", "", error);
    return j;
}

// '#' marks a reference and '/' joins an instance's id to a local id, so neither may occur inside
// an id. The cast matters where char is signed: the bytes of non-ASCII UTF-8 text would be
// negative and be taken for control characters.
bool validId(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id)
        if (c == '#' || c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// References are written "#id"; "parent" also takes the bare id.
bool refId(const Json& v, std::string& id, bool bareAllowed) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (!s.empty() && s[0] == '#') {
        id = s.substr(1);
        return !id.empty();
    }
    if (!bareAllowed || s.empty()) return false;
    id = s;
    return true;
}

// One object of the expanded scene, before validation: its JSON (prefab template merged with the
// instance's overrides), where it came from and which ids it sees.
struct Decl {
    Json obj;
    std::string file;
    std::string id;
    std::string where;  // "objects[3]" or "prefab 'checkpoint' objects[1]", for objects without id or name
    // The ids that references in this object's fields and bindings are looked up in; null for a
    // plain object written at the top level of a file.
    std::shared_ptr<const Scope> scope;
    // Where "parent" is looked up. It differs from scope only for the root of an instance: the
    // root's fields see the ids inside the prefab, while its parent was written by whoever placed
    // the instance.
    std::shared_ptr<const Scope> parentScope;
};

struct Prefab {
    Json objects;
    // The file that defined the prefab, so an error in the template names that file and not the
    // one that uses it.
    std::string file;
};

struct SourceFile {
    std::string label;
    Json json;
};

// Serves one parse: the include lists, prefabs, declarations and counters fill up during run and
// are never cleared, so a second run on the same parser would mix two scenes. Data goes from
// files_ and prefabs_ through decls_ to the SceneData, and the first problem ends the parse with a
// ParseFailure.
class Parser {
public:
    // The registry is kept by reference and must outlive the parser.
    Parser(const fs::path& contentDir, const Registry& registry)
        : scenesDir_(contentDir / "scenes"), registry_(registry) {}

    std::shared_ptr<SceneData> run(std::string_view text, const std::string& label, const std::string& selfInclude) {
        auto data = std::make_shared<SceneData>();
        data->file = label;
        // Counted before parsing, so a text over the limit is refused before a JSON tree is built
        // from it.
        countText(text.size(), label, "");
        Json root = parseJson(text, label);
        if (!root.is_object()) fail(label, "", "", "a scene file is a JSON object with \"objects\"");
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "scene" && it.key() != "include" && it.key() != "prefabs" && it.key() != "objects")
                fail(label, "", it.key(), "unknown top-level key (scene, include, prefabs, objects)");
        if (auto it = root.find("scene"); it != root.end()) {
            if (!it->is_string() || it->get_ref<const std::string&>().empty())
                fail(label, "", "scene", "expects the scene's name as a string");
            data->name = it->get<std::string>();
        } else {
            data->name = fs::path(label).stem().string();
        }
        // The scene's own name opens the stack, so an included file that leads back to it is
        // reported as a cycle. When the name is empty, the stack starts with the first include.
        if (!selfInclude.empty()) includeStack_.push_back(selfInclude), included_.insert(selfInclude);
        gather(label, std::move(root), 0);
        // Expansion waits until every file is gathered, because an object may use a prefab that is
        // defined in the file including its own, and that file's prefabs are registered only after
        // its includes.
        for (const SourceFile& f : files_) expandFile(f);
        validate(*data);
        return data;
    }

private:
    // --- includes -------------------------------------------------------------------------------
    void gather(const std::string& label, Json json, int depth) {
        if (auto it = json.find("include"); it != json.end()) {
            if (!it->is_array()) fail(label, "", "include", "expects an array of file names");
            for (std::size_t i = 0; i < it->size(); ++i) {
                const std::string field = "include[" + std::to_string(i) + "]";
                const Json& entry = (*it)[i];
                if (!entry.is_string()) fail(label, "", field, "expects a file name under scenes/");
                std::string rel, why;
                // From here on rel is used and not the text as written: it is what the stack and
                // the included set compare, what the path is built from and what errors in the
                // included file are labelled with.
                if (!loader::normaliseContentPath(entry.get_ref<const std::string&>(), rel, why))
                    fail(label, "", field, "include path " + why);
                // This has to come before the test on included_. A file that is still open is in
                // that set as well, so with the order reversed a cycle would be skipped silently
                // as a repeated include. The message shows the whole chain, such as "a.json ->
                // b.json -> a.json".
                for (const std::string& open : includeStack_)
                    if (open == rel) {
                        std::string chain;
                        for (const std::string& s : includeStack_) chain += s + " -> ";
                        fail(label, "", field, "include cycle: " + chain + rel);
                    }
                if (included_.count(rel)) continue;  // already part of the scene (included twice)
                if (depth >= kMaxIncludeDepth) fail(label, "", field, "includes nest too deeply");
                std::string text;
                std::error_code ec;
                const auto size = fs::file_size(scenesDir_ / rel, ec);
                // The size is counted before the file is read into memory. If it can't be had, for
                // example because the file is missing, nothing is counted and the read below
                // reports the problem.
                if (!ec) countText(size, label, field);
                if (!readFile(scenesDir_ / rel, text)) fail(label, "", field, "include \"" + rel + "\" not found");
                // Recorded before the file's own includes are followed. When two files both
                // include a third, the second one finds it here and its prefabs and objects are
                // not added again.
                included_.insert(rel);
                includeStack_.push_back(rel);
                Json inc = parseJson(text, rel);
                if (!inc.is_object()) fail(rel, "", "", "an included file is a JSON object");
                for (auto k = inc.begin(); k != inc.end(); ++k)
                    if (k.key() != "include" && k.key() != "prefabs" && k.key() != "objects")
                        fail(rel, "", k.key(), "unknown top-level key in an included file (include, prefabs, objects)");
                gather(rel, std::move(inc), depth + 1);
                // Only the stack is undone; included_ keeps the name for the rest of the parse.
                includeStack_.pop_back();
            }
        }
        if (auto it = json.find("prefabs"); it != json.end()) {
            if (!it->is_object()) fail(label, "", "prefabs", "expects an object of named prefabs");
            for (auto p = it->begin(); p != it->end(); ++p) {
                const std::string field = "prefabs." + p.key();
                if (p.key().empty()) fail(label, "", field, "a prefab needs a name");
                if (!p->is_array() || p->empty())
                    fail(label, "", field, "a prefab is a non-empty array of objects, its root first");
                for (std::size_t i = 0; i < p->size(); ++i)
                    if (!(*p)[i].is_object())
                        fail(label, "", field + "[" + std::to_string(i) + "]", "expects an object");
                // Prefab names are shared by all files of the scene. Those of included files are
                // already registered at this point, so a clash between a file and its include is
                // reported at the including file, with the other one named in the message.
                if (prefabs_.count(p.key()))
                    fail(label, "", field, "prefab '" + p.key() + "' is defined twice (also in " + prefabs_[p.key()].file + ")");
                // The array is copied, since the JSON that holds it moves on into files_ below.
                // Its checked shape, never empty and only objects, is what instantiate and
                // expansionOf rely on when they take element 0 and search the entries by key.
                prefabs_[p.key()] = Prefab{*p, label};
            }
        }
        if (auto it = json.find("objects"); it != json.end() && !it->is_array())
            fail(label, "", "objects", "expects an array of objects");
        files_.push_back(SourceFile{label, std::move(json)});
    }

    static bool readFile(const fs::path& path, std::string& out) {
        std::string error;
        return readTextFile(path, out, error);
    }

    // --- prefab expansion -----------------------------------------------------------------------
    void expandFile(const SourceFile& f) {
        auto it = f.json.find("objects");
        if (it == f.json.end()) return;
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& obj = (*it)[i];
            const std::string where = "objects[" + std::to_string(i) + "]";
            if (!obj.is_object()) fail(f.label, where, "", "expects an object");
            std::string id = ownId(obj, f.label, where);
            if (obj.contains("prefab")) {
                // The cost is added up before instantiate copies anything. A "prefab" that is not
                // a string is passed over here, because instantiate refuses it with its own
                // message.
                if (const Json& name = obj["prefab"]; name.is_string())
                    countExpansion(expansionOf(name.get<std::string>()), f.label, id.empty() ? where : id);
                std::vector<std::string> stack;
                instantiate(obj, f.label, where, nullptr, id, 0, stack);
            } else {
                for (const char* k : {"overrides", "fields"})
                    if (obj.contains(k)) fail(f.label, id.empty() ? where : id, k, "only a prefab instance takes \"" + std::string(k) + "\"");
                // One object and no bytes: its text was already counted with the file it stands
                // in.
                countExpansion({1, 0}, f.label, id.empty() ? where : id);
                decls_.push_back(Decl{obj, f.label, id, where, nullptr, nullptr});
            }
        }
    }

    // --- the bounds of a scene ---------------------------------------------------------------------
    // What a prefab expands to: its objects, nested instances included, and their data in bytes.
    struct Expansion {
        std::uint64_t objects = 0, bytes = 0;
    };

    // A sum that wrapped round would come out small and pass the limits. UINT64_MAX - 1 plus 5
    // would wrap to 3; here it stays at UINT64_MAX, which is above both limits.
    static std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

    // Counted from the templates alone (an instance cannot add instances), once per prefab. A prefab
    // that contains itself, or one that is unknown, counts as one object: expanding it reports why.
    Expansion expansionOf(const std::string& name, int depth = 0) {
        // The stored result keeps this fast when prefabs fan out: each is added up once however
        // often it is used. With B made of a root and two plain objects, B counts 3; with A made
        // of a root and two instances of B, A counts 1 + 3 + 3 = 7.
        if (auto it = expansions_.find(name); it != expansions_.end()) return it->second;
        Expansion e{1, 0};
        auto pit = prefabs_.find(name);
        // The insert stands last so that it runs only when the name is really going to be
        // expanded; the erase at the end then matches it. A name that is already in expanding_ is
        // being counted further up the call chain, and returning here ends the recursion.
        if (pit == prefabs_.end() || depth > kMaxPrefabDepth || !expanding_.insert(name).second) return e;
        const Json& t = pit->second.objects;
        e = {0, 0};
        for (std::size_t j = 0; j < t.size(); ++j) {
            // The length of the entry's compact JSON text stands in for its size. An entry that is
            // an instance adds its own text as well as everything its prefab expands to.
            e.bytes = saturatingAdd(e.bytes, t[j].dump().size());
            const auto nested = t[j].find("prefab");
            // Entry 0 is not followed even if it names a prefab, because instantiate refuses a
            // root that is itself an instance.
            if (j > 0 && nested != t[j].end() && nested->is_string()) {
                const Expansion inner = expansionOf(nested->get<std::string>(), depth + 1);
                e.objects = saturatingAdd(e.objects, inner.objects);
                e.bytes = saturatingAdd(e.bytes, inner.bytes);
            } else {
                e.objects = saturatingAdd(e.objects, 1);
            }
        }
        expanding_.erase(name);
        expansions_[name] = e;
        return e;
    }

    // Adds to the totals of the whole scene, so many modest instances can exceed a limit together.
    // Exactly 200000 objects still pass. The number in the message is this instance's share, not
    // the total.
    void countExpansion(const Expansion& e, const std::string& file, const std::string& label) {
        objects_ = saturatingAdd(objects_, e.objects);
        bytes_ = saturatingAdd(bytes_, e.bytes);
        if (objects_ > kMaxSceneObjects)
            fail(file, label, "prefab",
                 "the scene would expand to more than " + std::to_string(kMaxSceneObjects) + " objects (this instance alone makes " +
                     std::to_string(e.objects) + ")");
        if (bytes_ > kMaxSceneBytes)
            fail(file, label, "prefab", "the scene would expand to more than " + std::to_string(kMaxSceneBytes >> 20) + " MB of data");
    }

    void countText(std::uint64_t size, const std::string& file, const std::string& field) {
        bytes_ = saturatingAdd(bytes_, size);
        if (bytes_ > kMaxSceneBytes)
            fail(file, "", field, "the scene's files hold more than " + std::to_string(kMaxSceneBytes >> 20) + " MB of data");
    }

    // A missing id is allowed and gives an empty string, which callers take to mean that the
    // object cannot be referenced or overridden. An id that is present but malformed is an error
    // and not treated as missing.
    static std::string ownId(const Json& obj, const std::string& file, const std::string& where) {
        auto it = obj.find("id");
        if (it == obj.end()) return {};
        if (!it->is_string() || !validId(it->get_ref<const std::string&>()))
            fail(file, where, "id", "an id is a non-empty string without '#' or '/'");
        return it->get<std::string>();
    }

    // Appends the declarations of one instance, the root first, and calls itself for instances
    // inside the template. globalId is the instance's scene-wide id, outer the ids visible where
    // the instance was written, and stack the prefabs being expanded right now. The caller has
    // checked that inst has a "prefab" key, which the lookup on a const JSON object below
    // requires.
    void instantiate(const Json& inst, const std::string& file, const std::string& where,
                     std::shared_ptr<const Scope> outer, const std::string& globalId, int depth,
                     std::vector<std::string>& stack) {
        const std::string label = globalId.empty() ? where : globalId;
        const Json& nameJ = inst["prefab"];
        if (!nameJ.is_string()) fail(file, label, "prefab", "expects a prefab name");
        const std::string name = nameJ.get<std::string>();
        auto pit = prefabs_.find(name);
        if (pit == prefabs_.end()) fail(file, label, "prefab", "unknown prefab '" + name + "'");
        // The ids of the inner objects are built from this one, so without it two instances of the
        // same prefab could not be told apart.
        if (globalId.empty()) fail(file, label, "id", "a prefab instance needs an id (its objects' ids start with it)");
        for (const std::string& s : stack)
            if (s == name) fail(file, label, "prefab", "prefab '" + name + "' contains itself");
        if (depth >= kMaxPrefabDepth) fail(file, label, "prefab", "prefabs nest too deeply");
        const Prefab& prefab = pit->second;
        const Json& t = prefab.objects;

        auto scope = std::make_shared<Scope>();
        scope->outer = outer;
        // All local ids are collected before any object is made, because overrides are checked
        // against them and an object may refer to one that stands later in the template.
        std::vector<std::string> localIds(t.size());
        for (std::size_t j = 0; j < t.size(); ++j) {
            const std::string tWhere = "prefab '" + name + "' objects[" + std::to_string(j) + "]";
            localIds[j] = ownId(t[j], prefab.file, tWhere);
            if (localIds[j].empty()) continue;
            if (scope->local.count(localIds[j]))
                fail(prefab.file, localIds[j], "id", "duplicate id in prefab '" + name + "'");
            // The root's local id becomes the instance's own id, the others are put behind it. For
            // an instance "gate1" of a template with the ids "gate" and "lamp", "gate" maps to
            // "gate1" and "lamp" to "gate1/lamp". If "lamp" is itself an instance, an object
            // "bulb" inside it becomes "gate1/lamp/bulb".
            scope->local[localIds[j]] = j == 0 ? globalId : globalId + "/" + localIds[j];
        }

        const Json* overrides = nullptr;
        if (auto it = inst.find("overrides"); it != inst.end()) {
            if (!it->is_object()) fail(file, label, "overrides", "expects an object of overrides by the prefab's ids");
            overrides = &*it;
            for (auto o = it->begin(); o != it->end(); ++o) {
                // Checked for all entries up front: overrideFor only ever asks for ids the
                // template has, so a misspelt one would otherwise go unnoticed.
                if (!scope->local.count(o.key()))
                    fail(file, label, "overrides." + o.key(), "prefab '" + name + "' has no object with id '" + o.key() + "'");
                if (!o->is_object()) fail(file, label, "overrides." + o.key(), "expects an object");
            }
        }
        auto overrideFor = [&](const std::string& localId) -> const Json* {
            if (!overrides || localId.empty()) return nullptr;
            auto it = overrides->find(localId);
            return it == overrides->end() ? nullptr : &*it;
        };

        stack.push_back(name);
        // The root: the template's first object with the instance's keys over it.
        Json root = t[0];
        if (root.contains("parent")) fail(prefab.file, label, "parent", "the first object of prefab '" + name + "' is its root and has no parent");
        if (root.contains("prefab")) fail(prefab.file, label, "prefab", "the root of prefab '" + name + "' cannot itself be a prefab instance");
        // The template's id is local to the prefab; the scene-wide one travels in the declaration.
        root.erase("id");
        // The instance's own keys go on first and the entry in "overrides" under the root's local
        // id second, so where both set the same value the entry wins.
        applyOverride(root, inst, true, file, label);
        if (const Json* o = overrideFor(localIds[0])) applyOverride(root, *o, false, file, label);
        // The root carries the instance's file and position for error messages, while the objects
        // below carry the prefab's. It gets the inner scope for its references and the outer one
        // for its parent.
        decls_.push_back(Decl{std::move(root), file, globalId, where, scope, outer});

        for (std::size_t j = 1; j < t.size(); ++j) {
            const std::string tWhere = "prefab '" + name + "' objects[" + std::to_string(j) + "]";
            const std::string id = localIds[j].empty() ? std::string() : globalId + "/" + localIds[j];
            Json obj = t[j];
            if (!obj.contains("parent"))
                fail(prefab.file, localIds[j].empty() ? tWhere : localIds[j], "parent",
                     "every object of prefab '" + name + "' but the first needs a parent inside the prefab");
            obj.erase("id");
            // Applied before the nested instance is expanded, so an override for it acts as if its
            // keys had been written on the instance itself, and they reach the root of the inner
            // prefab.
            if (const Json* o = overrideFor(localIds[j])) applyOverride(obj, *o, false, file, id);
            if (obj.contains("prefab")) {
                // This prefab's scope becomes the outer one of the nested instance, so the
                // "parent" written there is found among the ids of the prefab around it.
                instantiate(obj, prefab.file, tWhere, scope, id, depth + 1, stack);
            } else {
                for (const char* k : {"overrides", "fields"})
                    if (obj.contains(k)) fail(prefab.file, id.empty() ? tWhere : id, k, "only a prefab instance takes \"" + std::string(k) + "\"");
                decls_.push_back(Decl{std::move(obj), prefab.file, id, tWhere, scope, scope});
            }
        }
        // Leaves the stack with only the prefabs that are still open, so the same prefab can be
        // used again next to this one without being taken for a cycle.
        stack.pop_back();
    }

    // Puts `over`'s keys onto `target`: plain keys replace, "transform" and components merge key by
    // key (a component set to null is removed), "fields" merges into the behaviour of each named
    // class, "behaviours" are appended.
    void applyOverride(Json& target, const Json& over, bool instance, const std::string& file, const std::string& label) {
        // Works in two modes. With instance set, over is the instance object itself: its "id",
        // "prefab" and "overrides" are skipped and "parent" is allowed. Otherwise over is an entry
        // of "overrides", where those four keys are errors, since changing them would alter ids or
        // structure that have been settled already.
        for (auto it = over.begin(); it != over.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = *it;
            if (key == "id" || key == "prefab" || key == "overrides") {
                if (instance) continue;
                fail(file, label, key, "an override cannot change \"" + key + "\"");
            }
            if (key == "parent") {
                if (!instance) fail(file, label, key, "an override cannot move an object to another parent");
                target[key] = v;
            } else if (key == "name" || key == "tag" || key == "layer" || key == "active" || key == "persistent") {
                target[key] = v;
            } else if (key == "transform" || isComponentKey(key)) {
                if (v.is_null()) {
                    target.erase(key);
                } else if (v.is_object() && target.contains(key) && target[key].is_object()) {
                    // A JSON merge patch: keys that are not mentioned stay, a null inside removes
                    // its key, and arrays are replaced as a whole. A transform with "position" and
                    // "scale" that is given only a new "position" keeps its "scale".
                    target[key].merge_patch(v);
                } else {
                    // Reached when the target has no such component yet, so an override can add
                    // one, and also for a value of the wrong type, which is stored as it is and
                    // refused during validation.
                    target[key] = v;
                }
            } else if (key == "fields") {
                if (!v.is_object()) fail(file, label, "fields", "expects an object of field values by behaviour class");
                for (auto c = v.begin(); c != v.end(); ++c) {
                    if (!c->is_object()) fail(file, label, "fields." + c.key(), "expects an object of field values");
                    Json* behaviour = nullptr;
                    if (auto b = target.find("behaviours"); b != target.end() && b->is_array())
                        for (Json& e : *b)
                            if (e.is_object() && e.value("class", Json()) == Json(c.key())) {
                                behaviour = &e;
                                break;
                            }
                    if (!behaviour) fail(file, label, "fields." + c.key(), "the prefab's object has no behaviour " + c.key());
                    // Creates the key as null when it is missing, which the next line turns into
                    // an empty object.
                    Json& fields = (*behaviour)["fields"];
                    if (fields.is_null()) fields = Json::object();
                    if (!fields.is_object()) continue;  // reported when the behaviour is validated
                    // Each field is replaced whole, unlike the merge for components: an object
                    // value is not merged with the old one, and a null is stored as the field's
                    // value and does not remove it.
                    for (auto f = c->begin(); f != c->end(); ++f) fields[f.key()] = *f;
                }
            } else if (key == "behaviours") {
                if (!v.is_array()) fail(file, label, "behaviours", "expects an array of behaviours");
                // Added behind those the template has, so existing entries keep their positions: a
                // template with one behaviour and an instance with one more give "behaviours[0]"
                // and "behaviours[1]" in later errors.
                Json& list = target["behaviours"];
                if (list.is_null()) list = Json::array();
                if (!list.is_array()) continue;
                for (const Json& b : v) list.push_back(b);
            } else {
                fail(file, label, key, "unknown key \"" + key + "\" for a prefab instance");
            }
        }
    }

    // --- validation -----------------------------------------------------------------------------
    void validate(SceneData& data) {
        // decls_[i] and data.objects[i] describe the same object in all the passes below. The
        // passes are separate because each needs the one before it finished for every object:
        // parents need the complete id table, and bindings and references need the meshes,
        // components and behaviours of objects that may stand later in the list.
        data.objects.resize(decls_.size());
        for (std::size_t i = 0; i < decls_.size(); ++i) readObject(decls_[i], data.objects[i]);
        for (std::size_t i = 0; i < decls_.size(); ++i) {
            ObjectData& o = data.objects[i];
            if (o.id.empty()) continue;
            // emplace leaves the first entry in place, so the error is reported for the later
            // object. The value is the object's index, and objects without an id never enter the
            // table.
            if (!data.byId.emplace(o.id, int(i)).second)
                fail(o.file, o.id, "id", "duplicate id (also used by an earlier object)");
        }
        resolveParents(data);
        for (std::size_t i = 0; i < decls_.size(); ++i) readComponents(decls_[i], data.objects[i]);
        for (std::size_t i = 0; i < decls_.size(); ++i) readBehaviourList(decls_[i], data.objects[i]);
        for (std::size_t i = 0; i < decls_.size(); ++i) {
            readBindings(decls_[i], data, data.objects[i]);
            checkBehaviourFields(data, data.objects[i]);
        }
    }

    void readObject(const Decl& d, ObjectData& o) {
        const Json& j = d.obj;
        o.id = d.id;
        o.file = d.file;
        o.scope = d.scope;
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) fail(d.file, d.id.empty() ? d.where : d.id, "name", "expects a string");
            o.name = it->get<std::string>();
        } else {
            // The last part of the id serves as the name. "gate1/lamp" has its slash at index 5,
            // so the name starts at 6 and is "lamp". Without a slash rfind gives npos, adding 1
            // wraps to 0 and the whole id is taken.
            o.name = d.id.empty() ? "Object" : d.id.substr(d.id.rfind('/') + 1);
        }
        // What later errors call the object: its id, else the name written in the data, else its
        // position. It is set before the remaining checks because they all report with it. The
        // made-up name "Object" is not used, as it would not help to find the entry.
        o.label = !d.id.empty() ? d.id : j.contains("name") ? o.name : d.where;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!kObjectKeys.count(it.key()) && !isComponentKey(it.key()))
                fail(d.file, o.label, it.key(), "unknown component or key \"" + it.key() + "\"");
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) fail(d.file, o.label, "tag", "expects a string");
            o.tag = it->get<std::string>();
        }
        if (auto it = j.find("layer"); it != j.end()) {
            // Negative numbers and fractions are not unsigned and fail the first test. The value
            // is compared as 64 bits, since converting it to int first could turn a huge number
            // into one that looks valid.
            if (!it->is_number_unsigned() || it->get<std::uint64_t>() > 31)
                fail(d.file, o.label, "layer", "a layer is an integer 0..31");
            o.layer = it->get<int>();
        }
        readBool(j, "active", o.active, d.file, o.label);
        readBool(j, "persistent", o.persistent, d.file, o.label);
        if (auto it = j.find("transform"); it != j.end()) {
            bindPlain(d.file, o.label, "transform", *it, [&o](Fields& f) {
                f.field("position", o.position);
                f.field("rotation", o.rotation);
                f.field("scale", o.scale);
            });
        }
    }

    // Leaves out as it was when the key is missing, so the default of the data structure stands.
    // Only JSON true and false are taken, not 1 or "true".
    static void readBool(const Json& j, const char* key, bool& out, const std::string& file, const std::string& label) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_boolean()) fail(file, label, key, "expects true or false");
        out = it->get<bool>();
    }

    void resolveParents(SceneData& data) {
        for (std::size_t i = 0; i < decls_.size(); ++i) {
            const Decl& d = decls_[i];
            ObjectData& o = data.objects[i];
            auto it = d.obj.find("parent");
            // An object without a parent, or with an explicit null, keeps the default parent of
            // its ObjectData.
            if (it == d.obj.end() || it->is_null()) continue;
            std::string id;
            if (!refId(*it, id, true)) fail(d.file, o.label, "parent", "expects the parent's id (\"#id\")");
            o.parent = data.lookup(d.parentScope.get(), id);
            if (o.parent < 0) fail(d.file, o.label, "parent", "no object with id '" + id + "'");
            // Tested only after a parent has been found, so a root object may be persistent and a
            // child may not.
            if (o.persistent) fail(d.file, o.label, "persistent", "only a root object (without parent) can be persistent");
        }
        // Parent cycles: walk up from each object; 1 = on the current walk, 2 = known to reach a root.
        std::vector<char> state(data.objects.size(), 0);
        for (std::size_t i = 0; i < data.objects.size(); ++i) {
            std::vector<int> walk;
            int k = int(i);
            // Stops at a root, at an object marked 2 or at one marked 1. With parents 0 to 1 and 1
            // to 2, the walk from 0 marks all three and those from 1 and 2 end at once, so every
            // object is walked only once. With 0 to 1 and 1 back to 0, the walk meets 0 again
            // while it is still marked 1, which is the cycle.
            while (k >= 0 && state[std::size_t(k)] == 0) {
                state[std::size_t(k)] = 1;
                walk.push_back(k);
                k = data.objects[std::size_t(k)].parent;
            }
            if (k >= 0 && state[std::size_t(k)] == 1) {
                const ObjectData& o = data.objects[std::size_t(k)];
                fail(o.file, o.label, "parent", "parent cycle: the object is its own ancestor");
            }
            // The walk ended without meeting itself, so everything on it is settled and later
            // walks can stop there.
            for (int w : walk) state[std::size_t(w)] = 2;
        }
    }

    // Binds data that holds no references (transforms, components).
    template <class F>
    void bindPlain(const std::string& file, const std::string& label, const std::string& path, const Json& j, F&& describe) {
        // Answers every reference with an error, so a field that asks for one inside a transform,
        // component or mesh fails the parse with that message.
        struct NoRefs : loader::RefResolver {
            bool resolve(const Json&, RefKind, const char*, ObjectRef&, std::string& e) override {
                e = "references are not allowed here";
                return false;
            }
        } noRefs;
        loader::BindError err;
        if (!loader::bindFields(describe, j, noRefs, path, err)) fail(file, label, err.path, err.message);
    }

    void readComponents(const Decl& d, ObjectData& o) {
        // Goes through the table of types and not the object's keys, so components are stored in
        // table order whatever order the file has. Keys that match no type were refused in
        // readObject.
        for (const ComponentType* type : componentTypes()) {
            auto it = d.obj.find(type->key());
            if (it == d.obj.end()) continue;
            if (!it->is_object())
                fail(d.file, o.label, type->key(), std::string("expects an object, got ") + loader::jsonTypeName(*it));
            // Starts from the type's default settings, over which the fields from the file are
            // then bound.
            ComponentData c{type, type->defaults(), {}};
            const char* bindings = type->bindings().key;
            if (bindings && it->contains(bindings)) {
                // The bindings are read once every object's behaviours are known (readBindings).
                if (!(*it)[bindings].is_array())
                    fail(d.file, o.label, std::string(type->key()) + "." + bindings, "expects an array of method bindings");
                // The list is removed from a copy so that the component's own fields can be bound
                // without it. The declaration keeps it, because readBindings fetches it from there
                // in a later pass.
                Json fields = *it;
                fields.erase(bindings);
                bindPlain(d.file, o.label, type->key(), fields, [&](Fields& f) { type->describe(c.settings, f); });
            } else {
                bindPlain(d.file, o.label, type->key(), *it, [&](Fields& f) { type->describe(c.settings, f); });
            }
            o.components.push_back(std::move(c));
        }
        if (auto it = d.obj.find("mesh"); it != d.obj.end()) readMesh(d, o, *it);
        // Has to follow readMesh, since it looks at the mesh that was just read. The pointer is
        // null when the object has no collider.
        const Collider* collider = o.settings<Collider>("collider");
        if (collider && collider->shape == ColliderShape::Mesh && !o.mesh)
            fail(d.file, o.label, "collider.shape", "a mesh collider needs a \"mesh\" on its object");
    }

    void readMesh(const Decl& d, ObjectData& o, const Json& j) {
        if (!j.is_object()) fail(d.file, o.label, "mesh", std::string("expects an object, got ") + loader::jsonTypeName(j));
        MeshData m;
        // Held here until every index has been checked; only then are they handed to the mesh.
        std::vector<int> indices;
        bindPlain(d.file, o.label, "mesh", j, [&](Fields& f) {
            f.field("shape", m.shape);
            f.field("size", m.size);
            f.field("name", m.name);
            f.field("vertices", m.vertices);
            f.field("normals", m.normals);
            f.field("colours", m.colours);
            f.field("uvs", m.uvs);
            f.field("indices", indices);
        });
        if (!m.shape.empty()) {
            // The presence of the key counts, not its content, so even an empty "vertices" array
            // next to a "shape" is refused.
            if (j.contains("vertices") || j.contains("indices") || j.contains("normals") || j.contains("colours") ||
                j.contains("uvs"))
                fail(d.file, o.label, "mesh", "a mesh is either a \"shape\" or inline \"vertices\" and \"indices\"");
            // The mesh is built only to learn whether the shape is known and is dropped at once;
            // the scene data keeps the shape's name and size.
            if (!makeMeshByShape(m.shape, m.size)) fail(d.file, o.label, "mesh.shape", "unknown shape \"" + m.shape + "\"");
        } else {
            if (m.vertices.empty()) fail(d.file, o.label, "mesh", "a mesh needs a \"shape\" or inline \"vertices\"");
            // Two triangles over four vertices, 0 1 2 0 2 3, pass: six is a multiple of 3 and
            // every index is below 4. An empty list passes too.
            if (indices.size() % 3 != 0) fail(d.file, o.label, "mesh.indices", "triangles need a multiple of 3 indices");
            for (std::size_t i = 0; i < indices.size(); ++i)
                if (indices[i] < 0 || std::size_t(indices[i]) >= m.vertices.size())
                    fail(d.file, o.label, "mesh.indices[" + std::to_string(i) + "]",
                         "index " + std::to_string(indices[i]) + " is outside the " + std::to_string(m.vertices.size()) + " vertices");
            // Normals, colours and texture coordinates are optional, but one that is given must
            // have an entry for each vertex: with four vertices, either none or exactly four.
            if (!m.normals.empty() && m.normals.size() != m.vertices.size())
                fail(d.file, o.label, "mesh.normals", "needs one normal per vertex");
            if (!m.colours.empty() && m.colours.size() != m.vertices.size())
                fail(d.file, o.label, "mesh.colours", "needs one colour per vertex");
            if (!m.uvs.empty() && m.uvs.size() != m.vertices.size())
                fail(d.file, o.label, "mesh.uvs", "needs one texture coordinate per vertex");
            m.indices.assign(indices.begin(), indices.end());
        }
        o.mesh = std::move(m);
    }

    void readBehaviourList(const Decl& d, ObjectData& o) {
        auto it = d.obj.find("behaviours");
        if (it == d.obj.end()) return;
        if (!it->is_array()) fail(d.file, o.label, "behaviours", "expects an array of behaviours");
        for (std::size_t k = 0; k < it->size(); ++k) {
            const Json& b = (*it)[k];
            const std::string path = "behaviours[" + std::to_string(k) + "]";
            if (!b.is_object()) fail(d.file, o.label, path, "expects an object with \"class\"");
            for (auto key = b.begin(); key != b.end(); ++key)
                if (key.key() != "class" && key.key() != "enabled" && key.key() != "fields")
                    fail(d.file, o.label, path + "." + key.key(), "unknown key (class, enabled, fields)");
            auto cls = b.find("class");
            if (cls == b.end() || !cls->is_string()) fail(d.file, o.label, path + ".class", "expects the behaviour's class name");
            BehaviourData bd;
            bd.className = cls->get<std::string>();
            if (!registry_.find(bd.className)) fail(d.file, o.label, path + ".class", "unknown behaviour class '" + bd.className + "'");
            readBool(b, "enabled", bd.enabled, d.file, o.label);
            if (auto f = b.find("fields"); f != b.end()) {
                if (!f->is_object()) fail(d.file, o.label, path + ".fields", "expects an object of field values");
                // Stored as raw JSON. The values may refer to objects whose behaviours have not
                // been read yet, so checkBehaviourFields looks at them in the last pass.
                bd.fields = *f;
            }
            o.behaviours.push_back(std::move(bd));
        }
    }

    // Tells whether the object has what a reference of this kind points at. Every object counts as
    // an Object and a Transform. For a behaviour, a null className accepts any, otherwise the
    // names must be equal, so a class derived from the wanted one does not match. The remaining
    // kinds are searched among the components, by the kind their type declares.
    static bool carries(const ObjectData& o, RefKind kind, const char* className) {
        switch (kind) {
            case RefKind::Object:
            case RefKind::Transform: return true;
            case RefKind::MeshFilter: return o.mesh.has_value();
            case RefKind::Behaviour:
                for (const BehaviourData& b : o.behaviours)
                    if (!className || b.className == className) return true;
                return false;
            default:
                for (const ComponentData& c : o.components)
                    if (c.type->refKind() == kind) return true;
                return false;
        }
    }

    // Checks "#id" references against the parsed objects (no object exists yet).
    struct CheckRefs : loader::RefResolver {
        const SceneData& data;
        const Scope* scope;
        CheckRefs(const SceneData& d, const Scope* s) : data(d), scope(s) {}
        bool resolve(const Json& v, RefKind kind, const char* className, ObjectRef& out, std::string& error) override {
            // Stays empty even on success: this resolver only judges the reference, and there is
            // no object yet that it could point to.
            out = ObjectRef();
            // Null and the empty string both mean "no reference" and are valid.
            if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return true;
            std::string id;
            if (!refId(v, id, false)) {
                error = std::string("expects a reference \"#id\" (or null), got ") +
                        (v.is_string() ? "\"" + v.get<std::string>() + "\"" : loader::jsonTypeName(v));
                return false;
            }
            // The lookup starts from the scope of the object that holds the field, so "#lamp" in a
            // behaviour inside "gate1" can stand for "gate1/lamp".
            int idx = data.lookup(scope, id);
            if (idx < 0) {
                error = "no object with id '" + id + "'";
                return false;
            }
            if (!carries(data.objects[std::size_t(idx)], kind, className)) {
                error = "'#" + id + "' has no " +
                        (kind == RefKind::Behaviour ? std::string("behaviour ") + (className ? className : "")
                                                    : std::string(refKindName(kind)));
                return false;
            }
            return true;
        }
    };

    void readBindings(const Decl& d, const SceneData& data, ObjectData& o) {
        for (ComponentData& c : o.components) {
            const ComponentType::Bindings& bindings = c.type->bindings();
            if (!bindings.key) continue;
            // The key must exist, because readComponents created this component from it, and that
            // the list is an array was checked there too.
            const Json& component = d.obj.at(c.type->key());
            auto list = component.find(bindings.key);
            if (list == component.end()) continue;
            for (std::size_t i = 0; i < list->size(); ++i) {
                const std::string path = std::string(c.type->key()) + "." + bindings.key + "[" + std::to_string(i) + "]";
                c.bindings.push_back(readBinding(d, data, o, (*list)[i], path, bindings.passValue));
            }
        }
    }

    // `passValue`: the component calls the method with its new value ("true"/"false"), so a bool
    // method needs no "arg".
    BindingData readBinding(const Decl& d, const SceneData& data, const ObjectData& o, const Json& b,
                            const std::string& path, bool passValue) {
        if (!b.is_object()) fail(d.file, o.label, path, "expects {\"target\": \"#id\", \"class\": ..., \"method\": ...}");
        for (auto k = b.begin(); k != b.end(); ++k)
            if (k.key() != "target" && k.key() != "class" && k.key() != "method" && k.key() != "arg")
                fail(d.file, o.label, path + "." + k.key(), "unknown key (target, class, method, arg)");
        BindingData bd;
        auto target = b.find("target");
        // Unlike "parent", a target must be written with its '#'.
        if (target == b.end() || !refId(*target, bd.target, false))
            fail(d.file, o.label, path + ".target", "expects the target's id (\"#id\")");
        auto cls = b.find("class");
        if (cls == b.end() || !cls->is_string()) fail(d.file, o.label, path + ".class", "expects a behaviour class name");
        bd.className = cls->get<std::string>();
        auto method = b.find("method");
        if (method == b.end() || !method->is_string()) fail(d.file, o.label, path + ".method", "expects a method name");
        bd.method = method->get<std::string>();
        const ClassInfo* info = registry_.find(bd.className);
        if (!info) fail(d.file, o.label, path + ".class", "unknown behaviour class '" + bd.className + "'");
        auto m = info->methods.find(bd.method);
        if (m == info->methods.end())
            fail(d.file, o.label, path + ".method", "class " + bd.className + " has no method '" + bd.method + "'");
        int idx = data.lookup(d.scope.get(), bd.target);
        if (idx < 0) fail(d.file, o.label, path + ".target", "no object with id '" + bd.target + "'");
        if (!carries(data.objects[std::size_t(idx)], RefKind::Behaviour, bd.className.c_str()))
            fail(d.file, o.label, path + ".target", "'#" + bd.target + "' has no behaviour " + bd.className);
        // Inside a prefab "#lamp" becomes "gate1/lamp". The binding stores no scope, so the local
        // id alone would not say which instance is meant.
        bd.target = data.objects[std::size_t(idx)].id;  // the scene-wide id
        if (auto arg = b.find("arg"); arg != b.end()) {
            // Every argument is kept as text, the form Registry::call takes: 5 becomes "5" and
            // true becomes "true". Null, arrays and objects are refused.
            if (arg->is_string()) bd.arg = arg->get<std::string>();
            else if (arg->is_number() || arg->is_boolean()) bd.arg = arg->dump();
            else fail(d.file, o.label, path + ".arg", "expects the argument as text");
            bd.hasArg = true;
        }
        const ArgKind kind = m->second.arg;
        bool ok = true;
        if (bd.hasArg) {
            // The parsed values are thrown away; only success counts. The wrappers made by
            // Methods::add parse with the same functions, so an argument accepted here also parses
            // when the method is called. Methods that take a string or nothing accept any
            // argument.
            int i;
            float f;
            bool v;
            if (kind == ArgKind::Int) ok = parseIntArg(bd.arg, i);
            else if (kind == ArgKind::Float) ok = parseFloatArg(bd.arg, f);
            else if (kind == ArgKind::Bool) ok = parseBoolArg(bd.arg, v);
            if (!ok) fail(d.file, o.label, path + ".arg", "method '" + bd.method + "' cannot take \"" + bd.arg + "\"");
        } else if (passValue ? (kind == ArgKind::Int || kind == ArgKind::Float) : (kind == ArgKind::Int || kind == ArgKind::Float || kind == ArgKind::Bool)) {
            fail(d.file, o.label, path + ".arg", "method '" + bd.method + "' needs an argument");
        }
        return bd;
    }

    void checkBehaviourFields(const SceneData& data, const ObjectData& o) {
        for (std::size_t k = 0; k < o.behaviours.size(); ++k) {
            const BehaviourData& b = o.behaviours[k];
            // A throwaway object, made because only the behaviour's own describe knows its fields.
            // The values are bound to it and it is destroyed at the end of the round, so the
            // constructor of each listed behaviour runs once during validation, before any object
            // of the scene exists.
            std::unique_ptr<Behaviour> probe = registry_.create(b.className);
            if (!probe) fail(o.file, o.label, "behaviours[" + std::to_string(k) + "].class", "class '" + b.className + "' cannot be created");
            // Uses the scope of the object that carries the behaviour, so values set by an
            // instance on its root are looked up from inside the prefab.
            CheckRefs refs(data, o.scope.get());
            loader::BindError err;
            if (!loader::bindFields([&](Fields& f) { probe->describe(f); }, b.fields, refs,
                                    "behaviours[" + std::to_string(k) + "].fields", err))
                fail(o.file, o.label, err.path, err.message);
        }
    }

    fs::path scenesDir_;
    const Registry& registry_;
    // The files being read right now, outermost first; gather pushes and pops them.
    std::vector<std::string> includeStack_;
    // Every file read so far, finished ones included, by its normalised path.
    std::set<std::string> included_;
    std::map<std::string, Prefab> prefabs_;
    std::vector<SourceFile> files_;
    std::vector<Decl> decls_;
    std::map<std::string, Expansion> expansions_;
    // The prefabs whose size is being added up at the moment; a finished one moves to expansions_.
    std::set<std::string> expanding_;
    std::uint64_t objects_ = 0, bytes_ = 0;
};

std::shared_ptr<const SceneData> parseGuarded(std::string_view text, const std::string& label,
                                              const fs::path& contentDir, const Registry& registry,
                                              const std::string& selfInclude, SceneError* error) {
    // Turns the parser's exceptions into a null result, so callers never see one derived from
    // std::exception or a ParseFailure. error may be null when the caller wants no details, and it
    // is left untouched on success.
    try {
        Parser parser(contentDir, registry);
        return parser.run(text, label, selfInclude);
    } catch (const ParseFailure& f) {
        if (error) *error = f.error;
    } catch (const std::exception& e) {
        // Data the checks above did not foresee: still an error about this file, never a crash.
        if (error) *error = SceneError{label, "", "", std::string("cannot be read: ") + e.what()};
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<const SceneData> parseSceneText(std::string_view json, std::string_view fileLabel,
                                                const fs::path& contentDir, const Registry& registry,
                                                SceneError* error) {
    // Text has no place of its own under scenes/, hence the empty name; its includes are still
    // read from the content directory.
    return parseGuarded(json, std::string(fileLabel), contentDir, registry, "", error);
}

std::shared_ptr<const SceneData> parseSceneFile(const fs::path& file, const fs::path& contentDir,
                                                const Registry& registry, SceneError* error) {
    std::string text;
    std::error_code ec;
    const std::string label = file.string();
    if (!fs::is_regular_file(file, ec)) {
        if (error) *error = SceneError{label, "", "", "scene file not found"};
        return nullptr;
    }
    // On failure file_size returns the largest possible value, so ec is tested after the call to
    // keep that from being reported as a file too large. Testing the size here avoids reading a
    // huge file into memory.
    if (fs::file_size(file, ec) > kMaxSceneBytes && !ec) {
        if (error) *error = SceneError{label, "", "", "scene file is larger than " + std::to_string(kMaxSceneBytes >> 20) + " MB"};
        return nullptr;
    }
    std::string readError;
    if (!readTextFile(file, text, readError)) {
        if (error) *error = SceneError{label, "", "", "scene file cannot be read"};
        return nullptr;
    }
    // The scene's own name under scenes/, so an include that leads back to it is seen as a cycle.
    std::string self;
    fs::path scenes = fs::weakly_canonical(contentDir / "scenes", ec);
    // Both paths are made canonical first, so links and ".." do not hide that the file lies under
    // scenes/. "scenes/levels/a.json" gives "levels/a.json", with forward slashes as includes use.
    // A file elsewhere gives a path that starts with "..", and self stays empty.
    fs::path rel = fs::weakly_canonical(file, ec).lexically_relative(scenes);
    if (!ec && !rel.empty() && *rel.begin() != "..") self = rel.generic_string();
    return parseGuarded(text, label, contentDir, registry, self, error);
}

}  // namespace sd
