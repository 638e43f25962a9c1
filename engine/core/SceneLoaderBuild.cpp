// Building a validated scene into the engine, and copying object trees (templates).
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/FieldsJson.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneLoaderBind.h"
#include "engine/core/SceneLoaderData.h"

namespace sd {

using loader::Json;

namespace {

// Returns null when makeMeshByShape doesn't know the shape, and buildScene turns that into a load
// error. Inline vertices never give null, so this only concerns named shapes.
std::shared_ptr<Mesh> buildMesh(const MeshData& m) {
    if (!m.shape.empty()) {
        std::shared_ptr<Mesh> mesh = makeMeshByShape(m.shape, m.size);
        // A shape keeps the name makeMeshByShape gave it unless the scene names the mesh.
        if (mesh && !m.name.empty()) mesh->name = m.name;
        return mesh;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = m.name;
    mesh->vertices = m.vertices;
    mesh->normals = m.normals;
    mesh->colours = m.colours;
    mesh->uvs = m.uvs;
    mesh->indices = m.indices;
    // Normals from the scene win; they are computed only when none were given. This needs the
    // vertices and indices in place, so it comes after the copies above.
    if (mesh->normals.empty()) mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

// Looks the target up by scene-wide id with no scope, so an id local to a prefab instance must
// have been translated before it gets here. An unknown or empty target leaves the handle null and
// is not an error. `made` must run parallel to data.objects, because the index found in one is
// used in the other.
MethodBinding bindingFor(const BindingData& b, const SceneData& data, const std::vector<SceneObject*>& made) {
    MethodBinding mb;
    int idx = data.lookupGlobal(b.target);
    if (idx >= 0) mb.target = made[std::size_t(idx)]->ref();
    mb.className = b.className;
    mb.method = b.method;
    mb.arg = b.arg;
    mb.hasArg = b.hasArg;
    return mb;
}

// Resolves "#id" to the objects just made (validated at parse time, so a miss is an inconsistency).
struct BuiltRefs : loader::RefResolver {
    // All three are borrowed, so the resolver may not outlive the scene data or the list of made
    // objects.
    const SceneData& data;
    const Scope* scope;
    const std::vector<SceneObject*>& made;
    BuiltRefs(const SceneData& d, const Scope* s, const std::vector<SceneObject*>& m) : data(d), scope(s), made(m) {}
    bool resolve(const Json& v, RefKind, const char*, ObjectRef& out, std::string& error) override {
        out = ObjectRef();
        // Null and "" both mean no reference and succeed with a null handle.
        if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return true;
        if (!v.is_string() || v.get_ref<const std::string&>().size() < 2) {
            error = "expects a reference \"#id\"";
            return false;
        }
        // The leading character is cut off before the lookup, which tries the innermost scope
        // first. With "flag" mapped to "cp1/flag", "#flag" becomes "flag", then "cp1/flag", then
        // an index into `made`.
        int idx = data.lookup(scope, std::string_view(v.get_ref<const std::string&>()).substr(1));
        if (idx < 0) {
            error = "no object with id '" + v.get<std::string>().substr(1) + "'";
            return false;
        }
        out = made[std::size_t(idx)]->ref();
        return true;
    }
};

// Goes backwards through the list, so the objects made last are released first.
void releaseAll(Engine& engine, const std::vector<SceneObject*>& made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) engine.pool().release((*it)->id());
}

}  // namespace

// Works in three passes: make all objects with their components, link parents and add behaviours,
// then bind fields and method bindings. Parents and references may point forward in data.objects,
// so each pass needs the one before it finished for the whole scene. Nothing here activates an
// object; the caller gets the roots and takes it from there.
bool buildScene(const SceneData& data, Engine& engine, std::uint32_t sceneSerial, std::vector<SceneObject*>& roots,
                SceneError* error) {
    std::vector<SceneObject*> made;
    made.reserve(data.objects.size());
    // Undoes the whole build, not just the object at fault, and returns false so that a caller can
    // write `return failWith(...)`. `roots` is untouched on this path.
    auto failWith = [&](const ObjectData& o, std::string field, std::string message) {
        releaseAll(engine, made);
        if (error) *error = SceneError{o.file, o.label, std::move(field), std::move(message)};
        return false;
    };

    for (const ObjectData& d : data.objects) {
        SceneObject& o = engine.pool().create(engine, d.name);
        // Recorded at once, so a failure later in this same iteration releases this object too. It
        // also keeps made[i] the object of data.objects[i].
        made.push_back(&o);
        o.setSceneSerial(sceneSerial);
        o.setTag(d.tag);
        o.setLayer(d.layer);
        o.setActiveSelfRaw(d.active);
        // The object's own switch is set from the data, but it stays inactive in the hierarchy
        // while it is still half built.
        o.setActiveInHierarchyRaw(false);
        if (d.persistent) o.markPersistent();
        Transform& t = o.transform();
        t.setLocalPosition(d.position);
        t.setLocalEulerAngles(d.rotation);
        t.setLocalScale(d.scale);
        for (const ComponentData& c : d.components) c.type->add(o, c.settings);
        if (d.mesh) {
            std::shared_ptr<Mesh> mesh = buildMesh(*d.mesh);
            if (!mesh) return failWith(d, "mesh.shape", "unknown shape \"" + d.mesh->shape + "\"");
            o.addMeshFilter().mesh = std::move(mesh);
        }
    }

    for (std::size_t i = 0; i < data.objects.size(); ++i) {
        const ObjectData& d = data.objects[i];
        // Children end up in the order they have in data.objects. With parents -1, 0, 0 the first
        // object is the only root and holds the second and third in that order.
        if (d.parent >= 0) made[std::size_t(d.parent)]->attachChildRaw(*made[i]);
        // Every behaviour exists before any field is bound, so behaviour references find their targets.
        for (const BehaviourData& b : d.behaviours) {
            std::unique_ptr<Behaviour> behaviour = engine.registry().create(b.className);
            if (!behaviour) return failWith(d, "behaviours", "unknown behaviour class '" + b.className + "'");
            behaviour->attach(made[i]);
            behaviour->setEnabledRaw(b.enabled);
            made[i]->addBehaviourRaw(std::move(behaviour));
        }
    }

    for (std::size_t i = 0; i < data.objects.size(); ++i) {
        const ObjectData& d = data.objects[i];
        SceneObject& o = *made[i];
        BuiltRefs refs(data, d.scope.get(), made);
        // One index serves both lists, because the pass above added one behaviour per data entry
        // in the same order or gave up.
        for (std::size_t k = 0; k < d.behaviours.size(); ++k) {
            Behaviour& b = *o.behaviours()[k];
            loader::BindError err;
            if (!loader::bindFields([&b](Fields& f) { b.describe(f); }, d.behaviours[k].fields, refs,
                                    "behaviours[" + std::to_string(k) + "].fields", err))
                return failWith(d, err.path, err.message);
        }
        // Handles to targets can be taken now that every object exists. A component type without a
        // binding list is passed over.
        for (const ComponentData& c : d.components)
            if (std::vector<MethodBinding>* list = c.type->bindingList(o))
                for (const BindingData& b : c.bindings) list->push_back(bindingFor(b, data, made));
    }

    // Reached only on success; whatever the caller had in the list is replaced.
    roots.clear();
    for (std::size_t i = 0; i < data.objects.size(); ++i)
        if (data.objects[i].parent < 0) roots.push_back(made[i]);
    return true;
}

// --- copies -----------------------------------------------------------------------------------------

namespace {

// Reads the references fieldsToJson wrote ({"ref": [pool, index, generation]}), pointing those into
// the copied tree at the copies.
struct CopyRefs : loader::RefResolver {
    const std::unordered_map<ObjectId, SceneObject*>& copies;
    explicit CopyRefs(const std::unordered_map<ObjectId, SceneObject*>& c) : copies(c) {}
    // Fails on anything but null or an object whose "ref" is an array of three numbers.
    bool resolve(const Json& v, RefKind, const char*, ObjectRef& out, std::string& error) override {
        out = ObjectRef();
        if (v.is_null()) return true;
        const Json* r = v.is_object() ? &v["ref"] : nullptr;
        if (!r || !r->is_array() || r->size() != 3) {
            error = "not a copied reference";
            return false;
        }
        ObjectId id{(*r)[0].get<std::uint32_t>(), (*r)[1].get<std::uint32_t>(), (*r)[2].get<std::uint32_t>()};
        // Decides between the copy and the original. If A has child B and A is copied, a field of
        // A naming B gets the copy of B, while a field naming an object outside the tree keeps
        // naming that same object.
        auto it = copies.find(id);
        out = it != copies.end() ? it->second->ref() : ObjectRef(id);
        return true;
    }
};

// The rule of CopyRefs for handles that never pass through JSON; a handle not in the map, null
// included, comes back unchanged.
ObjectRef remap(ObjectRef r, const std::unordered_map<ObjectId, SceneObject*>& copies) {
    auto it = copies.find(r.id());
    return it != copies.end() ? it->second->ref() : r;
}

// Lists an object before its children, which puts the source itself first. Handles whose object is
// gone are skipped.
void collect(const SceneObject& o, std::vector<const SceneObject*>& out) {
    out.push_back(&o);
    for (const ObjectRef& c : o.children())
        if (const SceneObject* child = c.get()) collect(*child, out);
}

}  // namespace

// The new root is attached to no parent and, like the rest of the copy, left inactive in the
// hierarchy; placing and activating it is up to the caller.
SceneObject& copyHierarchy(Engine& engine, const SceneObject& source, std::uint32_t sceneSerial) {
    std::vector<const SceneObject*> sources;
    collect(source, sources);
    std::unordered_map<ObjectId, SceneObject*> copies;
    std::vector<SceneObject*> made;

    for (const SceneObject* s : sources) {
        SceneObject& o = engine.pool().create(engine, s->name());
        made.push_back(&o);
        copies[s->id()] = &o;
        o.setSceneSerial(sceneSerial);
        o.setTag(s->tag());
        o.setLayer(s->layer());
        o.setActiveSelfRaw(s->activeSelf());
        o.setActiveInHierarchyRaw(false);
        o.transform().setLocalPosition(s->transform().localPosition());
        o.transform().setLocalRotation(s->transform().localRotation());
        o.transform().setLocalScale(s->transform().localScale());
        for (const ComponentType* type : componentTypes()) type->copy(*s, o);
        if (s->meshFilter()) o.addMeshFilter().mesh = s->meshFilter()->mesh;  // shared until edited
    }

    for (std::size_t i = 0; i < sources.size(); ++i) {
        // The same test for live children as in collect, so copies.at finds an entry for each
        // child that passes.
        for (const ObjectRef& c : sources[i]->children())
            if (c.get()) made[i]->attachChildRaw(*copies.at(c.id()));
        for (const auto& b : sources[i]->behaviours()) {
            std::unique_ptr<Behaviour> copy = engine.registry().create(b->className());
            // Unlike buildScene, a copy carries on without the behaviour, which leaves the copy's
            // list shorter than the source's.
            if (!copy) {
                engine.log().error("copy of '" + sources[i]->name() + "': behaviour class '" + b->className() +
                                   "' is not registered; left out");
                continue;
            }
            copy->attach(made[i]);
            copy->setEnabledRaw(b->enabled());
            made[i]->addBehaviourRaw(std::move(copy));
        }
    }

    CopyRefs refs(copies);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SceneObject& o = *made[i];
        std::size_t k = 0;
        for (const auto& b : sources[i]->behaviours()) {
            // Steps over source behaviours that were left out, advancing k only on a match. With
            // source A, X, B and X unregistered, the copy holds A, B: A pairs with index 0, X is
            // skipped against B, then B pairs with index 1.
            if (k >= o.behaviours().size() || o.behaviours()[k]->className() != std::string_view(b->className())) continue;
            Behaviour& copy = *o.behaviours()[k++];
            loader::BindError err;
            // A failed bind is logged and the copy keeps its behaviour, with the fields that were
            // not bound at their own values.
            if (!loader::bindFields([&copy](Fields& f) { copy.describe(f); }, fieldsToJson(*b), refs, "", err))
                engine.log().error("copy of '" + sources[i]->name() + "': " + b->className() + "." + err.path + ": " +
                                   err.message);
        }
        // Bindings brought over by type->copy can still name objects of the source tree, so they
        // are redirected once all copies exist.
        for (const ComponentType* type : componentTypes())
            if (std::vector<MethodBinding>* list = type->bindingList(o))
                for (MethodBinding& mb : *list) mb.target = remap(mb.target, copies);
    }
    // The copy of `source`, since collect lists it first.
    return *made.front();
}

}  // namespace sd
