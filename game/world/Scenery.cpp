/*
 * Bakes a list of items into a few merged meshes. wake() makes each item's shape, finds where its
 * foot stands, and appends the turned and painted vertices to the mesh that shares its square and
 * material. Box colliders are made along the way, one child per solid item, while the drawn
 * children come last, when the merged meshes are complete.
 */
#include "game/world/Scenery.h"

#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "game/world/Terrain.h"

namespace game {

using sd::Vec3;

SD_REGISTER_BEHAVIOUR(Scenery);

void Scenery::describe(sd::Fields& f) {
    f.field("items", items);
    f.field("snap", snap);
    f.field("chunk", chunk);
    f.field("castShadows", castShadows);
}

void Scenery::wake() {
    // Null without `snap`; positions are then used as they are.
    Terrain* ground = snap ? Terrain::active(objects()) : nullptr;
    const float square = std::max(chunk, 1.0f);
    std::map<std::tuple<int, int, std::string>, std::shared_ptr<sd::Mesh>> merged;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SceneryItem& item = items[i];
        std::shared_ptr<sd::Mesh> shape = sd::makeMeshByShape(item.shape, item.size);
        if (!shape) {
            // A misspelt shape costs only that item, its collider included.
            log().error("Scenery on '" + object().name() + "': field 'items[" + std::to_string(i) + "].shape': no shape named '" +
                        item.shape + "'");
            continue;
        }
        Vec3 foot = item.position;
        // The ground's height is found in world space and brought back into the object's. With the
        // object at y = 10, ground at 14 and position.y of 0.5, the foot is at 4.5. Only the
        // height is transformed back, which holds for an upright object.
        if (ground) foot.y = transform().inverseTransformPoint(Vec3(0, ground->heightAt(transform().transformPoint(foot)), 0)).y +
                             item.position.y;
        const sd::Quat turn = sd::math::euler(0, item.heading, 0);
        // The shapes are centred on their origin: lift each by half its height onto its foot.
        const Vec3 centre = foot + Vec3(0, -shape->bounds().min.y, 0);
        // floor, not a plain cast, keeps squares equal either side of zero: at 80 m, x = -10 falls
        // in square -1, not 0. The foot alone decides, so a shape may overhang its square.
        const auto key = std::make_tuple(int(std::floor(foot.x / square)), int(std::floor(foot.z / square)), item.material);
        std::shared_ptr<sd::Mesh>& into = merged[key];
        if (!into) {
            into = std::make_shared<sd::Mesh>();
            into->name = "scenery";
        }
        // Taken before the vertices are added: the shape's indices count from 0 and need shifting
        // past those already there.
        const auto base = std::uint32_t(into->vertices.size());
        for (std::size_t v = 0; v < shape->vertices.size(); ++v) {
            into->vertices.push_back(centre + turn * shape->vertices[v]);
            into->normals.push_back(v < shape->normals.size() ? turn * shape->normals[v] : Vec3(0, 1, 0));
            const sd::Colour c = v < shape->colours.size() ? shape->colours[v] : sd::Colour{1, 1, 1, 1};
            // Baked: the item's paint where the shape takes paint, the shape's own colour elsewhere.
            auto tint = [&](float own, float paint) { return own * (1 + (paint - 1) * c.a); };
            // Items of different colours share one mesh, so the paint has to be in the vertices. A
            // channel of 0.8 painted 0.5 becomes 0.4 at alpha 1 and stays 0.8 at alpha 0.
            into->colours.push_back(sd::Colour{tint(c.r, item.colour.r), tint(c.g, item.colour.g), tint(c.b, item.colour.b), 0});
            into->uvs.push_back(v < shape->uvs.size() ? shape->uvs[v] : sd::Vec2(0));
        }
        for (std::uint32_t index : shape->indices) into->indices.push_back(base + index);
        // All three sizes must be above zero.
        if (item.solid.x > 0 && item.solid.y > 0 && item.solid.z > 0) {
            sd::SceneObject& block = objects().createObject("SceneryCollider", &object());
            block.transform().setLocalPosition(foot + Vec3(0, item.solid.y * 0.5f, 0));
            block.transform().setLocalRotation(turn);
            sd::Collider& c = block.addCollider();
            c.size = item.solid;
            c.friction = 0.5f;
        }
    }
    for (auto& [key, mesh] : merged) {
        mesh->recalculateBounds();
        sd::SceneObject& part = objects().createObject("SceneryPart", &object());
        part.setLayer(object().layer());
        part.addMeshFilter().mesh = mesh;
        sd::MeshRenderer& r = part.addMeshRenderer();
        r.material = std::get<2>(key);
        r.castShadows = castShadows;
    }
}

}  // namespace game
