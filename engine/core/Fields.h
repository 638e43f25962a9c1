#pragma once
// The field list of a behaviour or record: describe(Fields&) names each field once, in declaration
// order. The scene loader binds scene data through it, the inspector and the script runner print
// through it, and copies of templates are made through it.
//
//   void describe(sd::Fields& f) override {
//       f.field("pauseMenu", pauseMenu);      // ObjectRef
//       f.field("timeRemaning", timeRemaning); // TextRef
//       f.field("levels", levels);            // std::vector<LevelInfo> (a record with describe)
//       f.field("mytime", mytime);            // float
//       f.slot("instance", instance);         // static instance slot: printed, never bound
//   }
#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Curve.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

namespace sd {

class SceneObject;
class Transform;
class RigidBody;
struct Camera;
struct MeshFilter;

// What a reference field's target must carry.
enum class RefKind { Object, Transform, Text, Image, Button, Toggle, Camera, MeshFilter, AudioSource, RigidBody, Behaviour };
const char* refKindName(RefKind k);

template <class C> constexpr RefKind refKindOf();
template <> constexpr RefKind refKindOf<SceneObject>() { return RefKind::Object; }
template <> constexpr RefKind refKindOf<Transform>() { return RefKind::Transform; }
template <> constexpr RefKind refKindOf<Text>() { return RefKind::Text; }
template <> constexpr RefKind refKindOf<Image>() { return RefKind::Image; }
template <> constexpr RefKind refKindOf<Button>() { return RefKind::Button; }
template <> constexpr RefKind refKindOf<Toggle>() { return RefKind::Toggle; }
template <> constexpr RefKind refKindOf<Camera>() { return RefKind::Camera; }
template <> constexpr RefKind refKindOf<MeshFilter>() { return RefKind::MeshFilter; }
template <> constexpr RefKind refKindOf<AudioSource>() { return RefKind::AudioSource; }
template <> constexpr RefKind refKindOf<RigidBody>() { return RefKind::RigidBody; }

// A word the data may give in place of a number ("ready": "never" for infinity).
struct NumberWord {
    const char* word;
    double value;
};

// What a number field accepts: a range, whole numbers only, and words standing for values.
struct NumberRule {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool whole = false;
    std::span<const NumberWord> words = {};
};

class Fields;
template <class R>
concept Record = requires(R r, Fields& f) { r.describe(f); } && !std::is_pointer_v<R>;

class Fields {
public:
    virtual ~Fields() = default;

    // A null name means "the element itself" (inside an array).
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec2& v) = 0;
    virtual void field(const char* name, Vec3& v) = 0;
    virtual void field(const char* name, Colour& v) = 0;
    virtual void field(const char* name, AudioClip& v) = 0;
    virtual void field(const char* name, Curve& v) = 0;
    // An enumeration stored as its index; scene data names the value (or gives the index).
    virtual void enumeration(const char* name, int& v, std::span<const char* const> names) = 0;
    // A reference to an object; `kind` says what the object must carry, `className` names the
    // behaviour class for RefKind::Behaviour.
    virtual void reference(const char* name, ObjectRef& v, RefKind kind, const char* className = nullptr) = 0;
    // An array: `resize` sets the element count, `element(f, i)` describes element i into f.
    virtual void array(const char* name, std::size_t size, const std::function<void(std::size_t)>& resize,
                       const std::function<void(Fields&, std::size_t)>& element) = 0;
    // A fixed-size array (a C array): like array(), but its element count cannot change, so a binder
    // must refuse data with more elements than `size`.
    virtual void fixedArray(const char* name, std::size_t size, const std::function<void(Fields&, std::size_t)>& element) {
        array(name, size, [](std::size_t) {}, element);
    }
    // A plain record (nested fields).
    virtual void record(const char* name, const std::function<void(Fields&)>& describe) = 0;
    // A number held as a double, within `rule`.
    virtual void number(const char* name, double& v, const NumberRule& rule) = 0;
    // The fields of this record the data must give (a string among them not empty): a binder refuses
    // the record without them, and a settings file's list leaves such an entry out.
    virtual void required(std::initializer_list<const char*> names) {}
    // A static instance slot: shown by the inspector and the script runner, never bound from data.
    virtual void staticSlot(const char* name, ObjectRef held) {}

    // Typed conveniences ---------------------------------------------------------------------
    void field(const char* name, double& v, const NumberRule& rule = {}) { number(name, v, rule); }
    // An integer within `rule` (always whole, and within the 32-bit range).
    void field(const char* name, int& v, const NumberRule& rule) {
        NumberRule r = rule;
        r.whole = true;
        r.min = std::max(r.min, double(std::numeric_limits<std::int32_t>::min()));
        r.max = std::min(r.max, double(std::numeric_limits<std::int32_t>::max()));
        double d = v;
        number(name, d, r);
        v = int(d);
    }
    // A float within `rule`.
    void field(const char* name, float& v, const NumberRule& rule) {
        double d = v;
        number(name, d, rule);
        v = float(d);
    }
    void field(const char* name, ObjectRef& r) { reference(name, r, RefKind::Object); }
    template <class C>
    void field(const char* name, CompRef<C>& r) {
        ObjectRef o = r.object();
        reference(name, o, refKindOf<C>());
        r = CompRef<C>(o);
    }
    template <class T>
    void field(const char* name, BehaviourRef<T>& r);  // defined below (needs SceneObject)
    template <class E>
        requires std::is_enum_v<E>
    void field(const char* name, E& v, std::span<const char* const> names) {
        int i = int(v);
        enumeration(name, i, names);
        v = E(i);
    }
    template <Record R>
    void field(const char* name, R& r) {
        record(name, [&r](Fields& f) { r.describe(f); });
    }
    template <class T>
    void field(const char* name, std::vector<T>& v) {
        array(name, v.size(), [&v](std::size_t n) { v.resize(n); },
              [&v](Fields& f, std::size_t i) { f.field(nullptr, v[i]); });
    }
    template <class T, std::size_t N>
    void field(const char* name, T (&v)[N]) {
        fixedArray(name, N, [&v](Fields& f, std::size_t i) { f.field(nullptr, v[i]); });
    }
    template <class T, std::size_t N>
    void field(const char* name, std::array<T, N>& v) {
        fixedArray(name, N, [&v](Fields& f, std::size_t i) { f.field(nullptr, v[i]); });
    }
    template <class T>
    void slot(const char* name, const BehaviourRef<T>& held) { staticSlot(name, held.object()); }
    void slot(const char* name, ObjectRef held) { staticSlot(name, held); }
};

}  // namespace sd

#include "engine/core/SceneObject.h"

namespace sd {

template <class T>
void Fields::field(const char* name, BehaviourRef<T>& r) {
    ObjectRef o = r.object();
    reference(name, o, RefKind::Behaviour, T::kClassName);
    SceneObject* obj = o.get();
    r = BehaviourRef<T>(obj ? obj->template get<T>() : nullptr);
}

}  // namespace sd
