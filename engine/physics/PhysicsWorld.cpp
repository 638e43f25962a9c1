// The scene's physics world on Bullet: bodies made from the objects' Collider and RigidBody
// components, kept in step with their transforms, and contact pairs turned into events.
//
// Kinds of body (see Body::motion):
//  - dynamic: an object with a RigidBody; Bullet moves it and the pose is written back.
//  - kinematic: a RigidBody with isKinematic, or a static collider that code has moved at least once;
//    it follows its transform through a motion state, so Bullet knows its velocity and pushes
//    dynamic bodies properly.
//  - static: a Collider with no RigidBody up the chain that has never moved.
// A Plane collider (the ground) is a btStaticPlaneShape: solid below its surface, with no bounds, so
// it may only be a body of its own; on a RigidBody's body it is refused (an empty shape and an error).
// A HeightField collider (a landscape) is a btHeightfieldTerrainShape over the collider's own copy of
// the heights; Bullet centres that shape on its bounds, so the part sits at the grid's middle.
// Colliders on children without their own RigidBody are parts of the nearest ancestor RigidBody's
// body (a btCompoundShape). Trigger colliders never join a compound: they are bodies of their own
// that follow their transform and only report overlaps.
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/VehicleSet.h"
#include "engine/render/RenderData.h"

namespace sd {
namespace physics_detail {

// Broadphase groups. Static and kinematic solids never pair with each other (nothing to report or
// solve); triggers pair with everything so that a trigger moved by code meets static triggers too.
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kAllGroups = btBroadphaseProxy::AllFilter;

// A contact point this close counts as touching; Bullet's speculative contacts can stop a body a
// hair short of the surface, so zero would miss gentle landings.
constexpr float kTouchDistance = 0.005f;

bool finite(float f) { return std::isfinite(f); }
bool finite(const Vec3& v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(const Quat& q) { return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w); }

Body* bodyOf(const RigidBody& r) { return static_cast<Body*>(r.native); }

// A new contact with a triangle mesh that carries its edge map: smoothed across the inner edges.
// Either side of the pair may be the mesh (the adjustment checks, and leaves anything else alone).
bool smoothMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA, int indexA,
                       const btCollisionObjectWrapper* b, int partB, int indexB) {
    btAdjustInternalEdgeContacts(cp, b, a, partB, indexB);
    btAdjustInternalEdgeContacts(cp, a, b, partA, indexA);
    return true;
}

}  // namespace physics_detail

using namespace physics_detail;

namespace {

// A body's drag slows it by the factor 1 / (1 + drag * dt) at each step of dt seconds; Bullet's
// damping d slows it by (1 - d)^dt, so d = 1 - (1 / (1 + drag * dt))^(1 / dt).
float dampingFromDrag(float drag, float dt) {
    if (!(drag > 0) || !finite(drag)) return 0;
    const float perStep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

std::string describe(const SceneObject& o) { return "'" + o.name() + "'"; }

}  // namespace

// ------------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    VehicleSet vehicles{world};  // ends before the world does

    std::vector<std::unique_ptr<Body>> bodies;  // in the order they entered
    std::unordered_map<ObjectId, Body*> byOwner;
    std::unordered_map<ObjectId, Body*> byPart;  // every collider object (owners too) -> its body
    std::set<std::pair<std::uint64_t, std::uint64_t>> touching;  // pairs touching after the last step
    std::vector<PhysicsEvent> events;
    std::uint64_t nextSerial = 1;
    Vec3 gravity{0, -9.81f, 0};
    float dt = 0.02f;

    Impl() {
        world.setGravity(toBt(gravity));
        // A box landing flat on a plane gets its four corners at once rather than one point a step,
        // so it settles instead of rocking on a growing manifold.
        config.setPlaneConvexMultipointIterations();
        // Only active objects need their bounds refreshed; static ones are refreshed when moved.
        world.setForceUpdateAllAabbs(false);
        world.setInternalTickCallback(&Impl::preTick, this, true);
        gContactAddedCallback = &smoothMeshContact;  // only bodies flagged for it (mesh colliders) call it
    }

    ~Impl() {
        while (!bodies.empty()) destroyBody(*bodies.back());
    }

    // The approach velocities: noted before the solver changes them (kinematic velocities are
    // known by now too).
    static void preTick(btDynamicsWorld* w, btScalar) {
        auto* self = static_cast<Impl*>(w->getWorldUserInfo());
        for (auto& b : self->bodies) b->preStepVelocity = b->rb->getLinearVelocity();
    }

    Log* logOf(const SceneObject& o) { return &o.engine().log(); }

    // Ownership ------------------------------------------------------------------------------

    // The object whose body a collider/rigid body of `o` belongs to.
    static SceneObject* ownerFor(SceneObject& o) {
        if (o.rigidBody()) return &o;
        if (!o.collider()) return nullptr;
        if (o.collider()->isTrigger) return &o;
        for (SceneObject* p = o.parent(); p; p = p->parent())
            if (p->rigidBody()) return p;
        return &o;
    }

    // Colliders of a RigidBody's object and its descendants that join its body: depth first,
    // stopping at descendants with their own RigidBody, skipping triggers and hidden objects.
    static void gatherParts(SceneObject& o, bool isOwner, std::vector<SceneObject*>& out) {
        if (o.collider() && (isOwner || !o.collider()->isTrigger)) out.push_back(&o);
        for (const ObjectRef& ref : o.children()) {
            SceneObject* c = ref.get();
            if (!c || !c->activeInHierarchy() || c->rigidBody()) continue;
            gatherParts(*c, false, out);
        }
    }

    Body* findOwner(const SceneObject& o) const {
        auto it = byOwner.find(o.id());
        return it == byOwner.end() ? nullptr : it->second;
    }
    Body* findPart(const SceneObject& o) const {
        auto it = byPart.find(o.id());
        return it == byPart.end() ? nullptr : it->second;
    }

    void addPart(Body& b, SceneObject& o) {
        // A collider moves into this body: drop whatever body it had before.
        if (Body* other = findOwner(o); other && other != &b) destroyBody(*other);
        if (Body* other = findPart(o); other && other != &b) detachPart(*other, o);
        auto p = std::make_unique<Part>();
        p->object = o.ref();
        b.parts.push_back(std::move(p));
        byPart[o.id()] = &b;
    }

    void detachPart(Body& b, const SceneObject& o) {
        auto it = std::find_if(b.parts.begin(), b.parts.end(),
                               [&](const auto& p) { return p->object.id() == o.id(); });
        if (it == b.parts.end()) return;
        b.retiredShapes.push_back(std::move(*it));  // the body's shape may still point at it
        b.parts.erase(it);
        byPart.erase(o.id());
        b.needsRebuild = true;
    }

    void add(SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        SceneObject* owner = ownerFor(o);
        if (!owner) return;
        if (Body* b = findOwner(o)) {
            if (owner == &o && b->hasRigidBody == (o.rigidBody() != nullptr)) {
                // Already here; pick up colliders attached since.
                if (b->hasRigidBody) refreshParts(*b, o);
                else if (b->parts.empty() && o.collider()) addPart(*b, o), b->needsRebuild = true;
                if (b->needsRebuild) configure(*b, o);
                return;
            }
            destroyBody(*b);  // it changed kind (a RigidBody was added, or it now joins a parent)
        }
        if (owner != &o) {
            if (Body* b = findOwner(*owner)) {
                if (findPart(o) != b) {
                    addPart(*b, o);
                    configure(*b, *owner);
                }
                return;
            }
            if (!owner->activeInHierarchy()) return;
            createBody(*owner);
            return;
        }
        createBody(o);
    }

    void refreshParts(Body& b, SceneObject& owner) {
        std::vector<SceneObject*> found;
        gatherParts(owner, true, found);
        for (SceneObject* p : found)
            if (findPart(*p) != &b) {
                addPart(b, *p);
                b.needsRebuild = true;
            }
    }

    void remove(SceneObject& o) {
        if (Body* b = findOwner(o)) {
            destroyBody(*b);
            return;
        }
        if (Body* b = findPart(o)) {
            detachPart(*b, o);
            // When the whole body is going (hidden or destroyed with its children), its own
            // remove follows; otherwise the compound loses this part now.
            SceneObject* owner = b->owner.get();
            if (owner && owner->activeInHierarchy() && !owner->destroyed()) configure(*b, *owner);
        }
    }

    void createBody(SceneObject& owner) {
        auto body = std::make_unique<Body>();
        Body& b = *body;
        b.owner = owner.ref();
        b.serial = nextSerial++;
        b.hasRigidBody = owner.rigidBody() != nullptr;
        b.lastPosition = owner.transform().position();
        b.lastRotation = owner.transform().rotation();
        b.motionState.target = toBt(b.lastPosition, b.lastRotation);
        bodies.push_back(std::move(body));
        byOwner[owner.id()] = &b;

        std::vector<SceneObject*> found;
        if (b.hasRigidBody) gatherParts(owner, true, found);
        else found.push_back(&owner);
        for (SceneObject* p : found) addPart(b, *p);

        configure(b, owner);

        if (RigidBody* r = owner.rigidBody()) {
            r->native = &b;  // a link to another world's body is replaced (that world checks before clearing)
            if (b.motion == Motion::Dynamic) {
                b.rb->setLinearVelocity(toBt(r->pendingVelocity_));
                b.rb->setAngularVelocity(toBt(r->pendingAngular_));
                b.rb->applyCentralImpulse(toBt(r->pendingImpulse_));
                b.rb->applyCentralForce(toBt(r->pendingForce_));
                b.rb->applyTorque(toBt(r->pendingTorque_));
            }
            r->pendingVelocity_ = r->pendingAngular_ = r->pendingForce_ = r->pendingTorque_ =
                r->pendingImpulse_ = Vec3(0);
        }
    }

    void destroyBody(Body& b) {
        if (b.dying) return;
        b.dying = true;
        vehicles.chassisLeaving(b);  // its vehicles end before the body leaves
        if (b.inWorld) {
            wakeTouching(*b.rb);
            world.removeRigidBody(b.rb.get());
        }
        b.inWorld = false;
        if (SceneObject* o = b.owner.get())
            if (RigidBody* r = o->rigidBody(); r && r->native == &b) {
                r->native = nullptr;
                r->pendingVelocity_ = r->pendingAngular_ = Vec3(0);
            }
        for (auto& p : b.parts) {
            auto it = byPart.find(p->object.id());
            if (it != byPart.end() && it->second == &b) byPart.erase(it);
        }
        if (auto it = byOwner.find(b.owner.id()); it != byOwner.end() && it->second == &b) byOwner.erase(it);
        auto it = std::find_if(bodies.begin(), bodies.end(), [&](const auto& p) { return p.get() == &b; });
        if (it != bodies.end()) bodies.erase(it);  // deletes b
    }

    // Bodies resting on one that leaves (or changes shape) must not stay asleep in mid-air.
    void wakeTouching(const btRigidBody& rb) {
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            const btCollisionObject* other = m->getBody0() == &rb ? m->getBody1()
                                             : m->getBody1() == &rb ? m->getBody0() : nullptr;
            if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate(true);
        }
    }

    // Shapes ---------------------------------------------------------------------------------

    ShapeKey keyFor(const Body& b, const Part& p, SceneObject& o) const {
        const Collider& c = *o.collider();
        ShapeKey k;
        k.shape = c.shape;
        k.center = c.center;
        k.size = c.size;
        k.radius = c.radius;
        k.height = c.height;
        k.convex = c.convex;
        k.scale = o.transform().lossyScale();
        k.hull = c.convex || b.motion == Motion::Dynamic;
        k.onRigidBody = b.hasRigidBody;
        if (c.shape == ColliderShape::Mesh) {
            const Mesh* m = c.mesh ? c.mesh.get() : (o.meshFilter() ? o.meshFilter()->mesh.get() : nullptr);
            k.mesh = m;
            k.meshVersion = m ? m->version() : 0;
        }
        if (c.shape == ColliderShape::HeightField) k.heights = c.heightField.get();
        return k;
    }

    std::unique_ptr<btCollisionShape> emptyShape() { return std::make_unique<btEmptyShape>(); }

    void buildPartShape(Part& p, SceneObject& o, const ShapeKey& k) {
        p.key = k;
        p.triangles.reset();
        p.convex = true;
        const Vec3 s = glm::abs(k.scale);
        auto fail = [&](const std::string& why) {
            logOf(o)->error("collider on " + describe(o) + ": " + why);
            p.shape = emptyShape();
        };
        if (!finite(s) || !finite(k.size) || !finite(k.center) || !finite(k.radius) || !finite(k.height)) {
            fail("non-finite size, centre or scale");
            return;
        }
        constexpr float kMin = 1e-4f;
        switch (k.shape) {
            case ColliderShape::Box: {
                const Vec3 half = glm::max(glm::abs(k.size) * s * 0.5f, Vec3(kMin));
                p.shape = std::make_unique<btBoxShape>(toBt(half));
                return;
            }
            case ColliderShape::Sphere: {
                const float r = std::max(std::abs(k.radius) * std::max({s.x, s.y, s.z}), kMin);
                p.shape = std::make_unique<btSphereShape>(r);
                return;
            }
            case ColliderShape::Capsule: {
                const float r = std::max(std::abs(k.radius) * std::max(s.x, s.z), kMin);
                const float h = std::max(std::abs(k.height) * s.y - 2 * r, 0.0f);
                p.shape = std::make_unique<btCapsuleShape>(r, h);
                return;
            }
            case ColliderShape::Mesh:
                buildMeshShape(p, o, k, fail);
                return;
            case ColliderShape::HeightField:
                buildHeightFieldShape(p, o, k, fail);
                return;
            case ColliderShape::Plane:
                // Unbounded: Bullet cannot move it, give it mass or put it in a compound.
                if (k.onRigidBody) return fail("a plane collider is static only, not part of a rigid body");
                // The centre's height (in the object's scaled space) is the plane's constant; its X and
                // Z make no difference to an infinite plane.
                p.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), k.center.y * k.scale.y);
                p.convex = false;
                return;
        }
        fail("unknown shape");
    }

    template <class Fail>
    void buildHeightFieldShape(Part& p, SceneObject& o, const ShapeKey& k, Fail&& fail) {
        if (k.onRigidBody) return fail("a height-field collider is static only, not part of a rigid body");
        const std::shared_ptr<const HeightField>& field = o.collider()->heightField;
        if (!field) return fail("height-field collider without heights");
        if (!field->valid()) return fail("height field needs at least 2 x 2 finite heights and a spacing above 0");
        p.heightData = field;
        const float lo = field->minHeight(), hi = std::max(field->maxHeight(), lo + 1e-3f);
        auto shape = std::make_unique<btHeightfieldTerrainShape>(field->columns, field->rows, field->heights.data(), lo, hi, 1, false);
        shape->setLocalScaling(btVector3(field->spacing * k.scale.x, k.scale.y, field->spacing * k.scale.z));
        shape->buildAccelerator();  // rays (every wheel, every step) walk chunks, not every cell
        p.shape = std::move(shape);
        p.convex = false;
    }

    // Where Bullet's centred height-field shape sits in its object's space: the grid's middle.
    static Vec3 heightFieldMiddle(const Collider& c, const Vec3& scale) {
        if (c.shape != ColliderShape::HeightField || !c.heightField || !c.heightField->valid()) return Vec3(0);
        const HeightField& f = *c.heightField;
        const float lo = f.minHeight(), hi = std::max(f.maxHeight(), lo + 1e-3f);
        return Vec3(f.width() * 0.5f, (lo + hi) * 0.5f, f.length() * 0.5f) * scale;
    }

    static constexpr std::size_t kHullDirections = 256;

    // The farthest point (xyz triples) in each of kHullDirections directions spread over the
    // sphere (a Fibonacci lattice), without repeats, in a fixed order.
    static std::vector<float> extremePoints(const std::vector<float>& xyz) {
        const std::size_t n = xyz.size() / 3;
        std::vector<std::size_t> picked;
        const float golden = math::kPi * (3.0f - std::sqrt(5.0f));
        for (std::size_t d = 0; d < kHullDirections; ++d) {
            const float y = 1.0f - 2.0f * (float(d) + 0.5f) / float(kHullDirections);
            const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
            const float a = golden * float(d);
            const float dx = r * std::cos(a), dz = r * std::sin(a);
            std::size_t best = 0;
            float bestDot = -std::numeric_limits<float>::infinity();
            for (std::size_t i = 0; i < n; ++i) {
                const float dot = xyz[3 * i] * dx + xyz[3 * i + 1] * y + xyz[3 * i + 2] * dz;
                if (dot > bestDot) bestDot = dot, best = i;
            }
            picked.push_back(best);
        }
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        std::vector<float> out;
        out.reserve(picked.size() * 3);
        for (std::size_t i : picked) out.insert(out.end(), {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
        return out;
    }

    template <class Fail>
    void buildMeshShape(Part& p, SceneObject& o, const ShapeKey& k, Fail&& fail) {
        const Mesh* m = k.mesh;
        if (!m) return fail("mesh collider without a mesh");
        if (m->vertices.empty()) return fail("mesh '" + m->name + "' has no vertices");
        std::vector<float> verts;
        verts.reserve(m->vertices.size() * 3);
        for (const Vec3& v : m->vertices) {
            if (!finite(v)) return fail("mesh '" + m->name + "' has a non-finite vertex");
            const Vec3 w = v * k.scale;  // the object's scale, signs included
            verts.insert(verts.end(), {w.x, w.y, w.z});
        }
        if (k.hull) {
            // A dense mesh (a car body) has thousands of points on its hull; a few hundred extreme
            // points in evenly spread directions keep its shape and keep collision queries cheap.
            if (m->vertices.size() > kHullDirections) verts = extremePoints(verts);
            btConvexHullComputer hull;
            const int count = int(verts.size() / 3);
            // Shrink by the collision margin so the margin puts the surface back where it was.
            btScalar shrunk = hull.compute(verts.data(), 3 * sizeof(float), count, 0.04f, 0.25f);
            if (shrunk < 0 || hull.vertices.size() == 0) shrunk = hull.compute(verts.data(), 3 * sizeof(float), count, 0, 0);
            std::unique_ptr<btConvexHullShape> shape;
            if (shrunk >= 0 && hull.vertices.size() > 0)
                shape = std::make_unique<btConvexHullShape>(&hull.vertices[0][0], hull.vertices.size(), int(sizeof(btVector3)));
            else
                shape = std::make_unique<btConvexHullShape>(verts.data(), count, int(3 * sizeof(float)));
            shape->setMargin(shrunk > 0 ? shrunk : 0.005f);
            p.shape = std::move(shape);
            return;
        }
        const std::size_t n = m->vertices.size();
        const std::size_t triCount = m->indices.size() / 3;
        if (m->indices.size() % 3 != 0)
            logOf(o)->warn("mesh '" + m->name + "' on " + describe(o) + ": index count is not a multiple of 3");
        if (triCount == 0) return fail("mesh '" + m->name + "' has no triangles");
        for (std::size_t i = 0; i < triCount * 3; ++i)
            if (m->indices[i] >= n) return fail("mesh '" + m->name + "' has an index out of range");
        p.vertexData = std::move(verts);
        p.indexData.assign(m->indices.begin(), m->indices.begin() + std::ptrdiff_t(triCount * 3));
        btIndexedMesh im;
        im.m_numTriangles = int(triCount);
        im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(p.indexData.data());
        im.m_triangleIndexStride = 3 * sizeof(int);
        im.m_numVertices = int(n);
        im.m_vertexBase = reinterpret_cast<const unsigned char*>(p.vertexData.data());
        im.m_vertexStride = 3 * sizeof(float);
        im.m_indexType = PHY_INTEGER;
        im.m_vertexType = PHY_FLOAT;
        p.triangles = std::make_unique<btTriangleIndexVertexArray>();
        p.triangles->addIndexedMesh(im, PHY_INTEGER);
        auto shape = std::make_unique<btBvhTriangleMeshShape>(p.triangles.get(), true, true);
        p.edges = std::make_unique<btTriangleInfoMap>();
        btGenerateInternalEdgeInfo(shape.get(), p.edges.get());
        p.shape = std::move(shape);
        p.convex = false;
    }

    // A triangle mesh whose vertices moved but whose triangles are the same is refitted in place,
    // far cheaper than building its tree again. False when it needs a full build.
    bool refitMesh(Part& p, const ShapeKey& k) {
        ShapeKey sameVersion = k;
        sameVersion.meshVersion = p.key.meshVersion;
        if (!p.triangles || !(sameVersion == p.key) || !k.mesh) return false;
        const Mesh& m = *k.mesh;
        if (m.vertices.size() * 3 != p.vertexData.size() || m.indices.size() < p.indexData.size()) return false;
        for (std::size_t i = 0; i < p.indexData.size(); ++i)
            if (std::uint32_t(p.indexData[i]) != m.indices[i]) return false;
        if (m.indices.size() / 3 * 3 != p.indexData.size()) return false;
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            if (!finite(m.vertices[i])) return false;
            const Vec3 w = m.vertices[i] * k.scale;
            p.vertexData[3 * i] = w.x;
            p.vertexData[3 * i + 1] = w.y;
            p.vertexData[3 * i + 2] = w.z;
            lo.setMin(toBt(w));
            hi.setMax(toBt(w));
        }
        static_cast<btBvhTriangleMeshShape*>(p.shape.get())->refitTree(lo, hi);
        if (p.edges) {  // the faces moved: which edges are inner ones, and their angles, again
            p.edges = std::make_unique<btTriangleInfoMap>();
            btGenerateInternalEdgeInfo(static_cast<btBvhTriangleMeshShape*>(p.shape.get()), p.edges.get());
        }
        p.key = k;
        return true;
    }

    // The part's pose in its body's space, the collider centre included.
    static void relativePose(const SceneObject& owner, const SceneObject& o, const Collider& c, Vec3& pos, Quat& rot) {
        const Transform& t = o.transform();
        const Vec3 centre = c.center * t.lossyScale() + heightFieldMiddle(c, t.lossyScale());
        if (&o == &owner) {
            // A plane's shape holds its centre itself (see buildPartShape), so it needs no compound.
            pos = c.shape == ColliderShape::Plane ? Vec3(0) : centre;
            rot = math::identity();
            return;
        }
        const Quat inv = glm::inverse(owner.transform().rotation());
        const Vec3 worldCentre = t.position() + t.rotation() * centre;
        pos = inv * (worldCentre - owner.transform().position());
        rot = glm::normalize(inv * t.rotation());
    }

    // Builds shapes (parts whose key changed), flags, mass and filter groups, and (re)enters the
    // world. The btRigidBody itself is kept for the body's whole life.
    void configure(Body& b, SceneObject& owner) {
        b.needsRebuild = false;
        if (b.inWorld) {
            wakeTouching(*b.rb);
            world.removeRigidBody(b.rb.get());
            b.inWorld = false;
        }
        RigidBody* r = owner.rigidBody();
        b.hasRigidBody = r != nullptr;
        b.motion = r ? (r->isKinematic ? Motion::Kinematic : Motion::Dynamic)
                     : (b.moved ? Motion::Kinematic : Motion::Static);
        b.trigger = owner.collider() && owner.collider()->isTrigger;

        // Parts' own shapes.
        for (auto& p : b.parts) {
            SceneObject* o = p->object.get();
            if (!o || !o->collider()) continue;
            ShapeKey k = keyFor(b, *p, *o);
            if (p->shape && !(k == p->key) && refitMesh(*p, k)) {
                // Same triangles, vertices moved (a dent): the tree was refitted in place.
            } else if (!p->shape || !(k == p->key)) {
                if (p->shape) b.retiredShapes.push_back(std::make_unique<Part>(std::move(*p)));
                *p = Part{};
                p->object = o->ref();
                buildPartShape(*p, *o, k);
            }
            relativePose(owner, *o, *o->collider(), p->relPosition, p->relRotation);
        }

        // The body's shape: the single part as it is, or a compound of the parts.
        std::unique_ptr<btCollisionShape> oldOwn = std::move(b.ownShape);
        btCollisionShape* shape = nullptr;
        b.compound = false;
        b.partsConvex = true;
        for (auto& p : b.parts) b.partsConvex = b.partsConvex && p->convex;
        const bool single = b.parts.size() == 1 && b.parts[0]->shape &&
                            b.parts[0]->relPosition == Vec3(0) && b.parts[0]->relRotation == math::identity();
        if (single) {
            shape = b.parts[0]->shape.get();
        } else {
            auto compound = std::make_unique<btCompoundShape>(true, int(b.parts.size()));
            for (auto& p : b.parts) {
                if (!p->shape) p->shape = emptyShape();
                compound->addChildShape(toBt(p->relPosition, p->relRotation), p->shape.get());
            }
            b.compound = true;
            if (b.parts.empty()) b.ownShape = emptyShape();
            else b.ownShape = std::move(compound);
            shape = b.ownShape.get();
        }

        if (!b.rb) {
            btRigidBody::btRigidBodyConstructionInfo info(0, &b.motionState, shape, btVector3(0, 0, 0));
            b.rb = std::make_unique<btRigidBody>(info);
            b.rb->setUserPointer(&b);
        } else {
            b.rb->setCollisionShape(shape);
        }
        oldOwn.reset();
        b.retiredShapes.clear();

        applyMotion(b, owner);
        // Contacts with a mesh collider (the body's own shape, not inside a compound) are smoothed.
        const bool smooth = single && b.parts[0]->edges;
        const int flags = b.rb->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        b.rb->setCollisionFlags(smooth ? flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK : flags);

        int group = b.motion == Motion::Dynamic ? kDynamicGroup
                    : b.motion == Motion::Kinematic ? kKinematicGroup : kStaticGroup;
        int mask = kDynamicGroup | kTriggerGroup;
        if (b.trigger) {
            group |= kTriggerGroup;
            mask = kAllGroups;
        }
        if (b.motion == Motion::Dynamic) mask = kAllGroups;
        world.addRigidBody(b.rb.get(), group, mask);
        b.inWorld = true;
        if (b.motion == Motion::Kinematic) b.rb->forceActivationState(DISABLE_DEACTIVATION);
        else if (b.motion == Motion::Dynamic) {
            // A vehicle's wheels push its chassis by impulses, which would not wake a sleeping one.
            b.rb->forceActivationState(b.vehicles > 0 ? DISABLE_DEACTIVATION : ACTIVE_TAG);
            b.rb->setDeactivationTime(0);
        }
        applyGravity(b);
    }

    float validMass(Body& b, SceneObject& owner, float mass) {
        if (mass > 0 && finite(mass)) return mass;
        if (!b.warnedMass) {
            logOf(owner)->error("rigid body on " + describe(owner) + ": mass must be above 0, using 1");
            b.warnedMass = true;
        }
        return 1;
    }

    // Mass, inertia and the kinematic flag (the body is out of the world or about to be re-added).
    void applyMotion(Body& b, SceneObject& owner) {
        btRigidBody& rb = *b.rb;
        int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (b.motion == Motion::Dynamic) {
            RigidBody& r = *owner.rigidBody();
            b.mass = r.mass;
            const float mass = validMass(b, owner, r.mass);
            btVector3 inertia(0, 0, 0);
            if (rb.getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE)
                rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
            rb.setCollisionFlags(flags);
            rb.setMassProps(mass, inertia);
        } else {
            if (b.motion == Motion::Kinematic) {
                flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
                // Bullet gives a kinematic body the velocity from its last pose to the motion
                // state's: both start where the object is, or a body frozen after physics moved
                // it would fly back to where code last placed it, at a huge reported speed.
                const Vec3 pos = owner.transform().position();
                const Quat rot = owner.transform().rotation();
                if (finite(pos) && finite(rot)) {
                    const btTransform here = toBt(pos, rot);
                    b.motionState.target = here;
                    rb.setWorldTransform(here);
                    rb.setInterpolationWorldTransform(here);
                }
            }
            rb.setCollisionFlags(flags);
            rb.setMassProps(0, btVector3(0, 0, 0));
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        }
        rb.updateInertiaTensor();
        applyMaterial(b, owner);
    }

    void applyMaterial(Body& b, SceneObject& owner) {
        const Collider* c = owner.collider();
        if (!c && !b.parts.empty())
            if (SceneObject* o = b.parts[0]->object.get()) c = o->collider();
        if (c) {
            b.rb->setFriction(finite(c->friction) ? c->friction : 0.6f);
            b.rb->setRestitution(finite(c->restitution) ? c->restitution : 0.0f);
        }
        if (RigidBody* r = owner.rigidBody(); r && b.motion == Motion::Dynamic)
            b.rb->setDamping(dampingFromDrag(r->drag, dt), dampingFromDrag(r->angularDrag, dt));
    }

    void applyGravity(Body& b) {
        SceneObject* owner = b.owner.get();
        RigidBody* r = owner ? owner->rigidBody() : nullptr;
        b.useGravity = r ? r->useGravity : true;
        if (b.motion != Motion::Dynamic) return;
        int flags = b.rb->getFlags();
        if (b.useGravity) {
            b.rb->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(toBt(gravity));
        } else {
            b.rb->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(btVector3(0, 0, 0));
        }
    }

    // Transform sync ---------------------------------------------------------------------------

    // Before the step: drops bodies whose objects are gone, picks up changed settings and shapes,
    // and moves bodies whose transforms code has changed. False when the body must be dropped.
    bool syncBody(Body& b, std::vector<ObjectRef>& readd) {
        SceneObject* o = b.owner.get();
        if (!o || !o->activeInHierarchy()) return false;
        // A RigidBody added, or re-parented under one: made again below.
        if ((o->rigidBody() != nullptr) != b.hasRigidBody || ownerFor(*o) != o) return false;

        // Parts that left (destroyed, hidden, collider gone, re-parented) and shapes that changed.
        for (std::size_t i = 0; i < b.parts.size();) {
            SceneObject* po = b.parts[i]->object.get();
            const bool gone = !po || !po->activeInHierarchy() || !po->collider();
            if (gone || ownerFor(*po) != o) {
                if (!gone) readd.push_back(po->ref());
                byPart.erase(b.parts[i]->object.id());
                b.retiredShapes.push_back(std::move(b.parts[i]));
                b.parts.erase(b.parts.begin() + std::ptrdiff_t(i));
                b.needsRebuild = true;
                continue;
            }
            ++i;
        }
        RigidBody* r = o->rigidBody();
        const Motion wanted = r ? (r->isKinematic ? Motion::Kinematic : Motion::Dynamic)
                                : (b.moved ? Motion::Kinematic : Motion::Static);
        const bool wantTrigger = o->collider() && o->collider()->isTrigger;
        if (wanted != b.motion || wantTrigger != b.trigger) b.needsRebuild = true;
        for (std::size_t i = 0; i < b.parts.size() && !b.needsRebuild; ++i) {
            Part& p = *b.parts[i];
            SceneObject& po = *p.object.get();
            if (!(keyFor(b, p, po) == p.key)) {
                b.needsRebuild = true;
                break;
            }
            if (&po == o) continue;
            Vec3 pos;
            Quat rot;
            relativePose(*o, po, *po.collider(), pos, rot);
            if (pos != p.relPosition || rot != p.relRotation) {
                p.relPosition = pos;
                p.relRotation = rot;
                if (b.compound) static_cast<btCompoundShape*>(b.rb->getCollisionShape())->updateChildTransform(int(i), toBt(pos, rot));
                else b.needsRebuild = true;
            }
        }

        // Pose changed by code?
        const Vec3 pos = o->transform().position();
        const Quat rot = o->transform().rotation();
        const bool moved = pos != b.lastPosition || rot != b.lastRotation;
        bool firstMove = false;
        if (moved && b.motion == Motion::Static && !b.moved) {
            b.moved = true;  // from now on it follows its transform as a kinematic body
            b.needsRebuild = true;
            firstMove = true;
        }
        if (b.needsRebuild) configure(b, *o);
        if (moved && finite(pos) && finite(rot)) {
            const btTransform t = toBt(pos, rot);
            b.motionState.target = t;
            // Dynamic bodies and a static collider's first move jump; kinematic ones sweep (Bullet
            // derives their velocity from the motion state).
            if (b.motion == Motion::Dynamic || firstMove) {
                // A teleport: the body keeps its velocity.
                b.rb->setWorldTransform(t);
                b.rb->setInterpolationWorldTransform(t);
                b.rb->activate(true);
                world.updateSingleAabb(b.rb.get());
            }
            b.lastPosition = pos;
            b.lastRotation = rot;
        }

        if (r && b.motion == Motion::Dynamic) {
            if (r->mass != b.mass) {
                b.mass = r->mass;
                const float mass = validMass(b, *o, r->mass);
                btVector3 inertia(0, 0, 0);
                if (b.rb->getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE)
                    b.rb->getCollisionShape()->calculateLocalInertia(mass, inertia);
                b.rb->setMassProps(mass, inertia);
                b.rb->updateInertiaTensor();
            }
            if (r->useGravity != b.useGravity) {
                applyGravity(b);
                b.rb->activate(true);
            }
        }
        applyMaterial(b, *o);
        return true;
    }

    void writeBack(Body& b) {
        if (b.motion != Motion::Dynamic) return;
        SceneObject* o = b.owner.get();
        if (!o) return;
        const btTransform& t = b.rb->getWorldTransform();
        const Vec3 p = toVec(t.getOrigin());
        const Quat q = toQuat(t.getRotation());
        if (!finite(p) || !finite(q)) return;
        Transform& tr = o->transform();
        tr.setPosition(p);
        tr.setRotation(q);
        // What the transform reads back (it may round through the parent), so code changes show.
        b.lastPosition = tr.position();
        b.lastRotation = tr.rotation();
    }

    void step(float stepSeconds) {
        if (!(stepSeconds > 0) || !finite(stepSeconds)) return;
        dt = stepSeconds;
        std::vector<ObjectRef> readd;
        std::vector<Body*> drop;
        for (auto& b : bodies)
            if (!syncBody(*b, readd)) drop.push_back(b.get());
        for (Body* b : drop) {
            SceneObject* o = b->owner.get();
            if (o && o->activeInHierarchy()) readd.push_back(o->ref());
            destroyBody(*b);
        }
        for (const ObjectRef& ref : readd)
            if (SceneObject* o = ref.get()) add(*o);

        // One step of exactly dt: no accumulator, no interpolation.
        world.stepSimulation(stepSeconds, 0, stepSeconds);
        vehicles.afterStep();

        for (auto& b : bodies) writeBack(*b);
        collectEvents();
    }

    // Events -----------------------------------------------------------------------------------

    struct PairState {
        Body* a = nullptr;  // lower serial
        Body* b = nullptr;
        const btPersistentManifold* manifold = nullptr;  // first manifold that touches
    };

    void collectEvents() {
        std::map<std::pair<std::uint64_t, std::uint64_t>, PairState> pairs;
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            auto* b0 = static_cast<Body*>(m->getBody0()->getUserPointer());
            auto* b1 = static_cast<Body*>(m->getBody1()->getUserPointer());
            if (!b0 || !b1 || b0 == b1 || b0->rb.get() != m->getBody0() || b1->rb.get() != m->getBody1()) continue;
            if (b0->serial > b1->serial) std::swap(b0, b1);
            PairState& st = pairs[{b0->serial, b1->serial}];
            st.a = b0;
            st.b = b1;
            if (st.manifold) continue;
            for (int j = 0; j < m->getNumContacts(); ++j)
                if (m->getContactPoint(j).getDistance() <= kTouchDistance) {
                    st.manifold = m;
                    break;
                }
        }
        std::set<std::pair<std::uint64_t, std::uint64_t>> now;
        for (const auto& [key, st] : pairs) {
            const bool was = touching.count(key) > 0;
            // Touching starts within kTouchDistance and lasts while Bullet keeps the manifold.
            if (st.manifold || was) now.insert(key);
            if (st.manifold && !was) events.push_back(makeEvent(st));
        }
        touching.swap(now);
    }

    PhysicsEvent makeEvent(const PairState& st) const {
        const Body& a = *st.a;
        const Body& b = *st.b;
        const btPersistentManifold& m = *st.manifold;
        const bool aIs0 = m.getBody0() == a.rb.get();
        PhysicsEvent e;
        e.bodyA = a.owner;
        e.bodyB = b.owner;
        e.trigger = a.trigger || b.trigger;
        // The first touching point leads; the rest follow in the manifold's order.
        int first = 0;
        for (int j = 0; j < m.getNumContacts(); ++j)
            if (m.getContactPoint(j).getDistance() <= kTouchDistance) {
                first = j;
                break;
            }
        auto addPoint = [&](const btManifoldPoint& pt) {
            const Vec3 mid = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal on B points from B toward A.
            const Vec3 nA = toVec(aIs0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB);
            e.forA.contacts.push_back({mid, nA, pt.getDistance()});
            e.forB.contacts.push_back({mid, -nA, pt.getDistance()});
        };
        addPoint(m.getContactPoint(first));
        for (int j = 0; j < m.getNumContacts(); ++j)
            if (j != first) addPoint(m.getContactPoint(j));
        const btManifoldPoint& fp = m.getContactPoint(first);
        e.a = partHit(a, aIs0 ? fp.m_index0 : fp.m_index1);
        e.b = partHit(b, aIs0 ? fp.m_index1 : fp.m_index0);
        e.forA.other = e.b;
        e.forB.other = e.a;
        e.forA.relativeVelocity = toVec(a.preStepVelocity - b.preStepVelocity);
        e.forB.relativeVelocity = -e.forA.relativeVelocity;
        return e;
    }
};

// ------------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::add(SceneObject& object) { impl_->add(object); }
void PhysicsWorld::remove(SceneObject& object) { impl_->remove(object); }

bool PhysicsWorld::contains(const SceneObject& object) const {
    return impl_->findOwner(object) || impl_->findPart(object);
}

void PhysicsWorld::rebuildCollider(SceneObject& object) {
    Body* b = impl_->findOwner(object);
    if (!b) b = impl_->findPart(object);
    if (!b) return;
    SceneObject* owner = b->owner.get();
    if (!owner) return;
    // Force the parts' shapes to be made again even if nothing they were built from changed.
    for (auto& p : b->parts) p->key.meshVersion = ~std::uint64_t(0);
    impl_->configure(*b, *owner);
}

void PhysicsWorld::step(float dt) { impl_->step(dt); }

std::vector<PhysicsEvent> PhysicsWorld::takeEvents() {
    std::vector<PhysicsEvent> out;
    out.swap(impl_->events);
    return out;
}

namespace {

// `object` is `root` or one of its descendants.
bool within(const SceneObject* object, const SceneObject* root) {
    for (; object; object = object->parent())
        if (object == root) return true;
    return false;
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, bool triggers, const SceneObject* ignoring)
        : ClosestRayResultCallback(from, to), hitTriggers(triggers), ignore(ignoring) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* body = static_cast<const Body*>(co->getUserPointer());
        if (!body) return false;
        if (!hitTriggers && (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        // A body that belongs wholly to the ignored object is not even tested.
        return !ignore || !within(body->owner.get(), ignore);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A ray starting under a plane starts inside the ground: like any ray from inside a solid,
        // it does not hit it. Bullet turns a triangle's normal toward the ray's origin, so a hit
        // from below reads as a normal against the plane's own.
        const btCollisionShape* shape = r.m_collisionObject->getCollisionShape();
        if (shape->getShapeType() == STATIC_PLANE_PROXYTYPE) {
            const auto* plane = static_cast<const btStaticPlaneShape*>(shape);
            const btVector3 up = r.m_collisionObject->getWorldTransform().getBasis() * plane->getPlaneNormal();
            const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            if (n.dot(up) < 0) return m_closestHitFraction;
        }
        // Inside a compound of convex children Bullet reports the child index this way.
        const int child = (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1) ? r.m_localShapeInfo->m_triangleIndex : -1;
        // A part of the ignored object in the compound of an object above it: the ray goes on to the
        // body's other parts and beyond.
        if (ignore && within(partHit(*static_cast<const Body*>(r.m_collisionObject->getUserPointer()), child).get(), ignore))
            return m_closestHitFraction;
        childIndex = child;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    bool hitTriggers;
    const SceneObject* ignore;
    int childIndex = -1;
};

}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                           bool hitTriggers) const {
    return cast(origin, direction, maxDistance, hit, hitTriggers, nullptr);
}

bool PhysicsWorld::raycastIgnoring(const SceneObject& ignore, const Vec3& origin, const Vec3& direction, float maxDistance,
                                   RaycastHit* hit, bool hitTriggers) const {
    return cast(origin, direction, maxDistance, hit, hitTriggers, &ignore);
}

bool PhysicsWorld::cast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, bool hitTriggers,
                        const SceneObject* ignore) const {
    const float len = glm::length(direction);
    if (!finite(origin) || !finite(direction) || !(len > 1e-6f) || !(maxDistance > 0) || !finite(maxDistance))
        return false;
    const Vec3 dir = direction / len;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    RayCallback cb(from, to, hitTriggers, ignore);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        const auto* b = static_cast<const Body*>(cb.m_collisionObject->getUserPointer());
        btVector3 n = cb.m_hitNormalWorld;
        if (n.length2() > 0) n.normalize();
        hit->object = partHit(*b, cb.childIndex);
        hit->body = b->owner;
        hit->point = toVec(cb.m_hitPointWorld);
        hit->normal = toVec(n);
        hit->distance = cb.m_closestHitFraction * maxDistance;
    }
    return true;
}

void PhysicsWorld::setGravity(const Vec3& g) {
    if (!finite(g)) return;
    impl_->gravity = g;
    impl_->world.setGravity(toBt(g));
    for (auto& b : impl_->bodies) {
        impl_->applyGravity(*b);
        if (b->motion == Motion::Dynamic) b->rb->activate(true);
    }
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

RaycastVehicle PhysicsWorld::createVehicle(SceneObject& chassis, const VehicleSettings& settings) {
    Body* b = impl_->findOwner(chassis);
    if (!b || !b->hasRigidBody || b->dying) return {};
    if (const std::string why = vehicleSettingsProblem(settings); !why.empty()) {
        if (!b->warnedVehicle) impl_->logOf(chassis)->error("vehicle on " + describe(chassis) + ": " + why);
        b->warnedVehicle = true;
        return {};
    }
    return RaycastVehicle(impl_->vehicles.create(*b, settings));
}

int PhysicsWorld::bodyCount() const { return int(impl_->bodies.size()); }

// RigidBody ---------------------------------------------------------------------------------------

RigidBody::RigidBody(const RigidBody& other) : RigidBodySettings() { *this = other; }

RigidBody& RigidBody::operator=(const RigidBody& other) {
    if (this == &other) return *this;
    RigidBodySettings::operator=(other);
    if (const Body* b = bodyOf(other)) {
        pendingVelocity_ = toVec(b->rb->getLinearVelocity());
        pendingAngular_ = toVec(b->rb->getAngularVelocity());
    } else {
        pendingVelocity_ = other.pendingVelocity_;
        pendingAngular_ = other.pendingAngular_;
    }
    pendingForce_ = pendingTorque_ = pendingImpulse_ = Vec3(0);
    native = nullptr;
    return *this;
}

namespace {
btRigidBody* dynamicBody(const RigidBody& r) {
    const Body* b = bodyOf(r);
    return b && b->motion == Motion::Dynamic ? b->rb.get() : nullptr;
}
}  // namespace

Vec3 RigidBody::velocity() const {
    if (const Body* b = bodyOf(*this)) return toVec(b->rb->getLinearVelocity());
    return pendingVelocity_;
}

void RigidBody::setVelocity(const Vec3& v) {
    if (!finite(v)) return;
    if (bodyOf(*this)) {
        if (btRigidBody* rb = dynamicBody(*this)) {
            rb->setLinearVelocity(toBt(v));
            rb->activate(true);
        }
        return;
    }
    pendingVelocity_ = v;
}

Vec3 RigidBody::angularVelocity() const {
    if (const Body* b = bodyOf(*this)) return toVec(b->rb->getAngularVelocity());
    return pendingAngular_;
}

void RigidBody::setAngularVelocity(const Vec3& v) {
    if (!finite(v)) return;
    if (bodyOf(*this)) {
        if (btRigidBody* rb = dynamicBody(*this)) {
            rb->setAngularVelocity(toBt(v));
            rb->activate(true);
        }
        return;
    }
    pendingAngular_ = v;
}

void RigidBody::addForce(const Vec3& force) {
    if (!finite(force)) return;
    if (bodyOf(*this)) {
        if (btRigidBody* rb = dynamicBody(*this)) {
            rb->applyCentralForce(toBt(force));
            rb->activate(true);
        }
        return;
    }
    pendingForce_ += force;
}

void RigidBody::addImpulse(const Vec3& impulse) {
    if (!finite(impulse)) return;
    if (bodyOf(*this)) {
        if (btRigidBody* rb = dynamicBody(*this)) {
            rb->applyCentralImpulse(toBt(impulse));
            rb->activate(true);
        }
        return;
    }
    pendingImpulse_ += impulse;
}

void RigidBody::addTorque(const Vec3& torque) {
    if (!finite(torque)) return;
    if (bodyOf(*this)) {
        if (btRigidBody* rb = dynamicBody(*this)) {
            rb->applyTorque(toBt(torque));
            rb->activate(true);
        }
        return;
    }
    pendingTorque_ += torque;
}

void RigidBody::wakeUp() {
    if (btRigidBody* rb = dynamicBody(*this)) rb->activate(true);
}

}  // namespace sd
