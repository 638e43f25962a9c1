/*
 * Reads material definitions from JSON into a library searched by name. Text goes through parsing
 * and field binding into a temporary list; entries then pass the duplicate and path checks into
 * materials_, and terrain layers are resolved last, when all names are known. Faults add lines to
 * `problems` and do not stop the load, except for a file that cannot be read or is not a JSON
 * object, which leaves the library empty.
 */
#include "engine/render/Materials.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/SceneLoaderBind.h"
#include "engine/core/TextFile.h"

namespace sd {

namespace {

constexpr NumberRule kShare{0, 1};
constexpr NumberRule kPositive{0.001, 1e6};
constexpr NumberRule kDegrees{0, 90};
constexpr NumberRule kStrength{0, 4};

// The file's top level: the list of materials.
struct MaterialFile {
    std::vector<Material> materials;
    void describe(Fields& f) { f.field("materials", materials); }
};

// Joins label, field path, value and message, then says what became of the field. The value part
// is left out when the binder gave none.
std::string lineFor(const std::string& label, const loader::BindProblem& p) {
    std::string line = label + ": field '" + p.path + "': ";
    if (!p.value.empty()) line += "value " + p.value + ": ";
    line += p.message;
    switch (p.outcome) {
        case loader::BindProblem::Outcome::DefaultKept: line += "; the default is kept"; break;
        case loader::BindProblem::Outcome::Ignored: line += "; ignored"; break;
        case loader::BindProblem::Outcome::Skipped: line += "; skipped"; break;
    }
    return line;
}

// A texture's path as scene data writes sound paths: relative to content/, no "..".
void checkPath(std::string& path, const std::string& where, const std::string& label, std::vector<std::string>& problems) {
    if (path.empty()) return;
    std::string normal, error;
    if (!loader::normaliseContentPath(path, normal, error)) {
        problems.push_back(label + ": field '" + where + "': value \"" + path + "\": " + error + "; drawn without it");
        path.clear();
        return;
    }
    path = normal;
}

}  // namespace

void TerrainLayers::describe(Fields& f) {
    f.field("low", low);
    f.field("patches", patches);
    f.field("steep", steep);
    f.field("high", high);
    f.field("patchShare", patchShare, kShare);
    f.field("steepFrom", steepFrom, kDegrees);
    // Has no range rule, unlike its neighbours, so this list sets no limit on the height.
    f.field("highFrom", highFrom);
    f.field("blend", blend, kPositive);
}

void Material::describe(Fields& f) {
    f.required({"name"});
    f.field("name", name);
    f.field("albedo", albedo);
    f.field("normal", normal);
    f.field("colour", colour);
    f.field("tiling", tiling);
    f.field("size", size, kPositive);
    f.field("roughness", roughness, kShare);
    f.field("specular", specular, kShare);
    f.field("reflection", reflection, kShare);
    f.field("normalStrength", normalStrength, kStrength);
    f.field("emissive", emissive);
    f.field("terrain", terrain);
}

void MaterialLibrary::load(const std::filesystem::path& file, std::vector<std::string>& problems) {
    std::string text, error;
    if (!readTextFile(file, text, error)) {
        // loadText() clears the list itself but is not reached on this path, and without this line
        // a failed reload would leave the old materials in place.
        materials_.clear();
        problems.push_back(error + "; no materials: surfaces are drawn in their colours");
        return;
    }
    loadText(text, file.string(), problems);
}

void MaterialLibrary::loadText(std::string_view text, const std::string& label, std::vector<std::string>& problems) {
    // Ends the life of every pointer find() or all() has led to; callers must look their materials
    // up again after a load.
    materials_.clear();
    loader::Json doc;
    std::string error;
    // Text that parses but is not an object, such as a bare list, is refused here too; if `error`
    // is then empty, the message below supplies its own words.
    if (!loader::parseJsonText(text, doc, error) || !doc.is_object()) {
        problems.push_back(label + ": " + (error.empty() ? std::string("expects a JSON object") : error) +
                           "; no materials: surfaces are drawn in their colours");
        return;
    }
    MaterialFile read;
    std::vector<loader::BindProblem> bound;
    loader::bindSettings([&read](Fields& f) { read.describe(f); }, doc, bound);
    for (const loader::BindProblem& p : bound) problems.push_back(lineFor(label, p));

    for (std::size_t i = 0; i < read.materials.size(); ++i) {
        Material& m = read.materials[i];
        const std::string at = "materials[" + std::to_string(i) + "]";
        // find() sees only the entries accepted so far, so the first of two equal names wins and
        // later code can treat names as unique.
        if (find(m.name)) {
            problems.push_back(label + ": field '" + at + ".name': value \"" + m.name + "\": a name listed twice: the later entry; skipped");
            continue;
        }
        checkPath(m.albedo, at + ".albedo", label, problems);
        checkPath(m.normal, at + ".normal", label, problems);
        materials_.push_back(std::move(m));
    }
    // Terrain layers name plain materials of this file.
    std::vector<std::string> dropped;
    for (Material& m : materials_) {
        // Any layer marks a terrain here, not just `low` as in isTerrain(), so an entry with
        // `patches` but no `low` is reported below and does not pass as a plain material.
        const bool terrain = m.isTerrain() || !m.terrain.patches.empty() || !m.terrain.steep.empty() || !m.terrain.high.empty();
        if (!terrain) continue;
        for (std::string* layer : {&m.terrain.low, &m.terrain.patches, &m.terrain.steep, &m.terrain.high}) {
            if (layer->empty()) continue;
            const Material* named = find(*layer);
            // The last test matters once `low` has been cleared: a terrain naming itself in both
            // `low` and `patches` no longer looks like a terrain when `patches` is checked, but is
            // still the same object.
            if (!named || !named->terrain.low.empty() || named == &m) {
                problems.push_back(label + ": material '" + m.name + "': terrain layer \"" + *layer + "\": " +
                                   (named ? "is a terrain itself" : "no such material") + "; left out");
                layer->clear();
            }
        }
        if (m.terrain.low.empty()) {
            problems.push_back(label + ": material '" + m.name + "': a terrain needs its low layer; skipped");
            // Only noted here and erased after the loop, because erasing now would shift the
            // elements being iterated. The name is enough to identify the entry, as duplicates
            // were skipped above.
            dropped.push_back(m.name);
        }
    }
    std::erase_if(materials_, [&](const Material& m) { return std::find(dropped.begin(), dropped.end(), m.name) != dropped.end(); });
}

// A linear search; the pointer refers into materials_ and lasts only until the next load. Null
// when nothing has that name.
const Material* MaterialLibrary::find(std::string_view name) const {
    for (const Material& m : materials_)
        if (m.name == name) return &m;
    return nullptr;
}

}  // namespace sd
