/*
 * Walks parsed JSON against a describe callback, which names each field and hands over the
 * variable to fill. One binder serves two policies: scene data stops at the first error, while
 * settings record a problem, keep what was there and carry on. The callback drives the walk: each
 * field call looks up its key on the current level, checks type and range, and writes the target
 * only once the value has passed. Records and array elements push a level, run their own callback
 * and pop it. When an object's callback returns, its required fields and any keys nobody asked for
 * are checked. Text is parsed separately, with limits on nesting and repeated keys, and path
 * clean-up serves the sound fields.
 */
#include "engine/core/SceneLoaderBind.h"

#include "engine/core/FieldsJson.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace sd::loader {

// The results are phrases that fit after "got " in an error message, so they carry their own
// article; "null" stands alone. Signed and unsigned integers read the same to the user, as the
// split is only how the parser stores them.
const char* jsonTypeName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "true/false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        default: return "an unsupported value";
    }
}

// Rewrites a path with single forward slashes, dropping empty and "." parts: "a//./b\c.wav"
// becomes "a/b/c.wav". An empty input succeeds with an empty `out`, meaning no file, whereas "."
// or "./" fails because nothing is left of it. Use `out` only when the result is true; a failure
// part-way leaves the pieces collected so far.
bool normaliseContentPath(std::string_view in, std::string& out, std::string& error) {
    out.clear();
    if (in.empty()) return true;
    // A leading slash of either kind or a colon in second place, as in "C:x", marks a path that
    // does not start from content/.
    if (in.front() == '/' || in.front() == '\\' || (in.size() > 1 && in[1] == ':')) {
        error = "must be a path relative to content/, not an absolute path";
        return false;
    }
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash gives one last empty part, which is dropped.
    // When no slash is left, `end` is the size and the next `start` is one past it, which ends the
    // loop.
    while (start <= in.size()) {
        std::size_t end = in.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = in.size();
        std::string_view part = in.substr(start, end - start);
        // A ".." part is refused outright, not resolved: "a/../b" fails even though it would stay
        // inside the folder.
        if (part == "..") {
            error = "must not climb out of its folder (no \"..\")";
            return false;
        }
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        start = end + 1;
    }
    if (out.empty()) {
        error = "names no file";
        return false;
    }
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and
    // would count as control characters.
    for (char c : out)
        if (static_cast<unsigned char>(c) < 0x20) {
            error = "holds a control character";
            return false;
        }
    return true;
}

namespace {

constexpr int kMaxJsonDepth = 64;  // data files are shallow; this keeps every walk of them far from the stack's end
constexpr std::size_t kValueTextMax = 60;

// One level of the data being walked: either a JSON object whose keys are fields (top level and
// records), or a single element of an array (fields named null).
struct Level {
    // At most one of `object` and `element` is set. Both point into the caller's JSON, which must
    // stay alive and unchanged during the walk.
    const Json* object = nullptr;
    const Json* element = nullptr;
    std::string path;
    // Keys that were looked up and found; at the end of the object, a key not in here is reported
    // as unknown.
    std::set<std::string, std::less<>> seen;
    std::set<std::string, std::less<>> required;
    // Lets a failure be matched against `required`. Each level has its own, so binding a nested
    // record does not disturb the parent's value.
    std::string current;   // the field being bound (objects)
    bool broken = false;   // settings: a required field (or the element itself) is unusable
};

// "a number, 0 or more", "an integer from 0 to 1000000", with the rule's words first.
std::string expectedNumber(const NumberRule& rule) {
    // Words come first, joined by commas with "or" before the number: with words auto and off,
    // whole, 0 to 10, the text is: expects "auto", "off" or an integer from 0 to 10. An infinite
    // bound means no limit on that side and is left out.
    std::string s = "expects ";
    for (std::size_t i = 0; i < rule.words.size(); ++i)
        s += "\"" + std::string(rule.words[i].word) + "\"" + (i + 1 < rule.words.size() ? ", " : " or ");
    s += rule.whole ? "an integer" : "a number";
    const bool low = std::isfinite(rule.min), high = std::isfinite(rule.max);
    if (low && high) s += " from " + formatDouble(rule.min) + " to " + formatDouble(rule.max);
    else if (low) s += ", " + formatDouble(rule.min) + " or more";
    else if (high) s += ", " + formatDouble(rule.max) + " or less";
    return s;
}

// Gives the value as compact JSON for a problem report. Longer text is cut to 57 bytes plus "...",
// 60 in total. A null pointer, used for a missing field, gives an empty string.
std::string valueText(const Json* v) {
    if (!v) return {};
    std::string s = v->dump();
    if (s.size() > kValueTextMax) s = s.substr(0, kValueTextMax - 3) + "...";
    return s;
}

// Settings files hold no references.
struct NoRefs : RefResolver {
    bool resolve(const Json&, RefKind, const char*, ObjectRef&, std::string& error) override {
        error = "references are not allowed here";
        return false;
    }
};

// Exactly one of `error_` and `problems_` is set, by the choice of constructor, and that decides
// the policy throughout. In scene mode a set error makes every later lookup return null, so the
// callback runs to its end without writing anything more. Values bound before the error stay
// written. The resolver and the error or problem list are held by reference or pointer and must
// outlive the binder.
class JsonBinder final : public Fields {
public:
    // Scene data: the first error stops the binding.
    JsonBinder(RefResolver& refs, BindError& error) : refs_(refs), error_(&error) {}
    // Settings: every problem is kept and the binding goes on.
    JsonBinder(RefResolver& refs, std::vector<BindProblem>& problems) : refs_(refs), problems_(&problems) {}

    // Entry point for the outermost object. The result reports only a scene error or data that is
    // not an object; with settings, field problems still give true and must be read from the list.
    bool bindObject(const Json& data, const std::string& path, const std::function<void(Fields&)>& describe) {
        if (!data.is_object()) {
            // No level exists yet and `value_` is unset, so the offending value is passed along
            // explicitly.
            fail(path, std::string("expects an object of fields, got ") + jsonTypeName(data), &data);
            return false;
        }
        levels_.push_back(Level{&data, nullptr, path, {}, {}, {}, false});
        describe(*this);
        endObject();
        levels_.pop_back();
        return !stopped();
    }

    void field(const char* name, int& v) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        // Unsigned has to be tested first, because is_number_integer() is also true for unsigned
        // values, and one above the signed 64-bit range would wrap when read as int64.
        if (j->is_number_unsigned()) {  // JSON reads every non-negative integer as unsigned
            if (j->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
                return fail(path, "is out of the 32-bit integer range");
            v = int(j->get<std::uint64_t>());
        } else if (j->is_number_integer()) {
            std::int64_t x = j->get<std::int64_t>();
            if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
                return fail(path, "is out of the 32-bit integer range");
            v = int(x);
        } else if (j->is_number_float()) {
            double d = j->get<double>();
            // A whole number written as a float is accepted: 3.0 gives 3, 2.5 is refused. The
            // range is checked before the cast, since converting an out-of-range double to int is
            // undefined.
            if (std::floor(d) != d) return fail(path, "expects an integer, got a fractional number");
            if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
                return fail(path, "is out of the 32-bit integer range");
            v = int(d);
        } else {
            fail(path, std::string("expects an integer, got ") + jsonTypeName(*j));
        }
    }

    void field(const char* name, float& v) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        float f;
        if (readFloat(*j, path, f)) v = f;
    }

    // Accepts one of the rule's words, which stands for a fixed value, or a number within the
    // inclusive bounds. A word's value is taken as it is, without the range check, so it may lie
    // outside min and max.
    void number(const char* name, double& v, const NumberRule& rule) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        if (j->is_string()) {
            for (const NumberWord& w : rule.words)
                if (j->get_ref<const std::string&>() == w.word) {
                    v = w.value;
                    return;
                }
            // With words in the rule, a string is the right type but the wrong word, so "got a
            // string" would mislead and is left out.
            return fail(path, expectedNumber(rule) + (rule.words.empty() ? ", got a string" : ""));
        }
        if (!j->is_number()) return fail(path, expectedNumber(rule) + ", got " + jsonTypeName(*j));
        const double d = j->get<double>();
        if (rule.whole && std::floor(d) != d) return fail(path, expectedNumber(rule) + ", got a fractional number");
        if (!std::isfinite(d) || d < rule.min || d > rule.max) return fail(path, expectedNumber(rule));
        v = d;
    }

    void field(const char* name, bool& v) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        if (!j->is_boolean()) return fail(path, std::string("expects true or false, got ") + jsonTypeName(*j));
        v = j->get<bool>();
    }

    void field(const char* name, std::string& v) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        if (!j->is_string()) return fail(path, std::string("expects a string, got ") + jsonTypeName(*j));
        v = j->get<std::string>();
    }

    void field(const char* name, Vec2& v) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        float c[2];
        if (readFloats(*j, path, c, 2, 2, "[x, y]")) v = Vec2(c[0], c[1]);
    }

    void field(const char* name, Vec3& v) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        float c[3];
        if (readFloats(*j, path, c, 3, 3, "[x, y, z]")) v = Vec3(c[0], c[1], c[2]);
    }

    void field(const char* name, Colour& v) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        // Starts as opaque white because alpha may be omitted: [0.5, 0, 0] binds as 0.5, 0, 0, 1.
        float c[4] = {1, 1, 1, 1};
        if (readFloats(*j, path, c, 3, 4, "[r, g, b, a]")) v = Colour{c[0], c[1], c[2], c[3]};
    }

    // Null and "" both clear the clip name. Other strings are stored in normalised form, so two
    // spellings of one path give the same name.
    void field(const char* name, AudioClip& v) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        if (j->is_null()) {
            v.name.clear();
            return;
        }
        if (!j->is_string()) return fail(path, std::string("expects a sound path, got ") + jsonTypeName(*j));
        std::string normal, why;
        if (!normaliseContentPath(j->get_ref<const std::string&>(), normal, why))
            return fail(path, "sound path " + why);
        v.name = std::move(normal);
    }

    void field(const char* name, Curve& v) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        if (!j->is_array()) return fail(path, std::string("expects a curve [[time, value, in, out], ...], got ") + jsonTypeName(*j));
        // Keys are gathered in a local curve, so a bad key leaves the old curve whole instead of
        // half replaced.
        Curve curve;
        for (std::size_t i = 0; i < j->size(); ++i) {
            const std::string keyPath = path + "[" + std::to_string(i) + "]";
            float c[4] = {0, 0, 0, 0};
            if (!readFloats((*j)[i], keyPath, c, 2, 4, "[time, value] or [time, value, in, out]")) return;
            // readFloats takes 2 to 4 numbers, which lets 3 through; an in tangent without an out
            // one is refused here. With two numbers both tangents stay 0.
            if ((*j)[i].size() == 3) return fail(keyPath, "a key is [time, value] or [time, value, in, out]");
            // Equal times are allowed; only a step back is an error. Times 0, 1, 1 pass, while 0,
            // 2, 1 fails at key [2].
            if (!curve.keys.empty() && c[0] < curve.keys.back().time)
                return fail(keyPath, "keys must be in time order");
            curve.keys.push_back(Keyframe{c[0], c[1], c[2], c[3]});
        }
        v = std::move(curve);
    }

    // Takes a name, matched exactly and with case, or its zero-based index; the stored value is
    // the position in `names`, so reordering that list changes what numeric data means. A float
    // such as 1.0 is not accepted as an index.
    void enumeration(const char* name, int& v, std::span<const char* const> names) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        if (j->is_string()) {
            const std::string& s = j->get_ref<const std::string&>();
            for (std::size_t i = 0; i < names.size(); ++i)
                if (s == names[i]) {
                    v = int(i);
                    return;
                }
            std::string list;
            for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
            return fail(path, "unknown value \"" + s + "\" (one of: " + list + ")");
        }
        if (j->is_number_integer()) {
            const bool huge = j->is_number_unsigned() && j->get<std::uint64_t>() > std::uint64_t(names.size());
            std::int64_t i = huge ? std::int64_t(names.size()) : j->get<std::int64_t>();
            if (i < 0 || i >= std::int64_t(names.size()))
                return fail(path, "index " + std::to_string(i) + " is out of range (0.." + std::to_string(names.size()) + ")");
            v = int(i);
            return;
        }
        fail(path, std::string("expects a value name, got ") + jsonTypeName(*j));
    }

    void reference(const char* name, ObjectRef& v, RefKind kind, const char* className) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        // The resolver fills a local, so a failed lookup cannot leave a half-written reference in
        // `v`.
        ObjectRef out;
        std::string why;
        if (!refs_.resolve(*j, kind, className, out, why)) return fail(path, why);
        v = out;
    }

    void array(const char* name, std::size_t size, const std::function<void(std::size_t)>& resize,
               const std::function<void(Fields&, std::size_t)>& element) override {
        bindArray(name, nullptr, resize, element);
        (void)size;
    }

    // The target has a set number of slots, so no resize is passed. Scene data may give fewer
    // elements, leaving the remaining slots as they were, but not more.
    void fixedArray(const char* name, std::size_t size, const std::function<void(Fields&, std::size_t)>& element) override {
        bindArray(name, &size, nullptr, element);
    }

    void record(const char* name, const std::function<void(Fields&)>& describe) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        if (!j->is_object()) return fail(path, std::string("expects an object, got ") + jsonTypeName(*j));
        levels_.push_back(Level{j, nullptr, path, {}, {}, {}, false});
        describe(*this);
        endObject();
        // Read before the pop, because the flag belongs to the record's level. fieldFailed then
        // runs on the parent level, so a broken record makes an enclosing element unusable, or an
        // enclosing object if the record is required there.
        const bool broken = levels_.back().broken;
        levels_.pop_back();
        if (broken) fieldFailed();
    }

    // Call this before binding the named fields. A wrong type is matched against `required` at the
    // moment it fails; if the name is added later, only a missing, null or empty value is still
    // caught at the end of the object.
    void required(std::initializer_list<const char*> names) override {
        if (levels_.empty()) return;
        for (const char* n : names) levels_.back().required.insert(n);
    }

    // Looking the key up marks it as seen, so with settings it gets this message alone and not
    // "unknown field" as well.
    void staticSlot(const char* name, ObjectRef) override {
        std::string path;
        if (find(name, path)) fail(path, "is a static instance slot, set by the game, not by scene data");
    }

private:
    bool settings() const { return problems_ != nullptr; }
    bool stopped() const { return error_ && error_->set(); }

    // The value for `name` at the current level (null when absent, or once a scene error is set).
    const Json* find(const char* name, std::string& path) {
        if (stopped() || levels_.empty()) return nullptr;
        Level& level = levels_.back();
        if (!name) {
            path = level.path;
            value_ = level.element;
            return level.element;
        }
        path = level.path.empty() ? std::string(name) : level.path + "." + name;
        level.current = name;
        value_ = nullptr;
        if (!level.object) return nullptr;
        auto it = level.object->find(name);
        if (it == level.object->end()) return nullptr;
        // A key counts as seen even when its value then proves bad, so it is not reported a second
        // time as unknown.
        level.seen.insert(name);
        value_ = &*it;
        return &*it;
    }

    // Shared by both kinds of array: `fixed` is given for a set number of slots, `resize` for a
    // list that grows. Scene data must bind every element or fail, while settings salvage what
    // they can.
    void bindArray(const char* name, const std::size_t* fixed, const std::function<void(std::size_t)>& resize,
                   const std::function<void(Fields&, std::size_t)>& element) {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        if (!j->is_array()) return fail(path, std::string("expects an array, got ") + jsonTypeName(*j));
        std::size_t count = j->size();
        if (fixed && count > *fixed) {
            if (!settings())
                return fail(path, "holds at most " + std::to_string(*fixed) + " elements, got " + std::to_string(count));
            // For 3 slots and 5 elements, [3] and [4] are reported as ignored and 0 to 2 are
            // bound.
            for (std::size_t i = *fixed; i < count; ++i)  // settings: the first ones are used
                problems_->push_back({path + "[" + std::to_string(i) + "]", "beyond the " + std::to_string(*fixed) +
                                      " elements the list holds", valueText(&(*j)[i]), BindProblem::Outcome::Ignored});
            count = *fixed;
        }
        if (settings() && resize) {
            // An element that cannot be used is left out: the list keeps the good ones, in order.
            std::size_t kept = 0;
            // `kept` is the slot and `i` the data position. With the second of three elements bad,
            // the slots tried are 0, 1, 1 and the final size is 2. Problem paths use `i`, so they
            // point at the element's place in the file.
            for (std::size_t i = 0; i < count; ++i) {
                resize(kept + 1);
                if (bindElement(*j, path, i, kept, element)) ++kept;
            }
            resize(kept);
            return;
        }
        if (resize) resize(count);
        for (std::size_t i = 0; i < count && !stopped(); ++i) bindElement(*j, path, i, i, element);
        // Slots are not closed up in a fixed array, since position has meaning there; those with
        // no data are each reported as missing.
        if (settings() && fixed)
            for (std::size_t i = count; i < *fixed; ++i)
                problems_->push_back({path + "[" + std::to_string(i) + "]", "missing", {}, BindProblem::Outcome::Skipped});
    }

    // Binds data element `i` into element `slot`; false when it came out unusable (settings), its
    // problems then marked as leaving it out.
    bool bindElement(const Json& list, const std::string& path, std::size_t i, std::size_t slot,
                     const std::function<void(Fields&, std::size_t)>& element) {
        // Remembers where this element's problems begin, so that the outcome of those alone can be
        // changed below.
        const std::size_t before = problems_ ? problems_->size() : 0;
        levels_.push_back(Level{nullptr, &list[i], path + "[" + std::to_string(i) + "]", {}, {}, {}, false});
        element(*this, slot);
        const bool broken = levels_.back().broken;
        levels_.pop_back();
        if (!broken) return true;
        // Reached only with settings, as `broken` is set on no other path, so `problems_` is not
        // null here. The reports said the default was kept or the key ignored, which no longer
        // holds once the whole element is unusable.
        for (std::size_t p = before; p < problems_->size(); ++p) (*problems_)[p].outcome = BindProblem::Outcome::Skipped;
        return false;
    }

    // At the end of an object: its required fields, then the keys nothing read.
    void endObject() {
        // After a scene error, find no longer marks keys as seen, so the checks below would mean
        // nothing.
        if (stopped()) return;
        Level& level = levels_.back();
        if (!level.object) return;
        for (const std::string& name : level.required) {
            const std::string path = level.path.empty() ? name : level.path + "." + name;
            auto it = level.object->find(name);
            // fail ends in fieldFailed, which compares this name with `required`; without it the
            // last field bound would be judged instead.
            level.current = name;
            // Null counts as missing for a required field, even for types that otherwise accept
            // null. An empty string is refused too, in the branch below.
            if (it == level.object->end() || it->is_null()) {
                value_ = nullptr;
                fail(path, "missing");
            } else if (it->is_string() && it->get_ref<const std::string&>().empty()) {
                value_ = &*it;
                fail(path, "expects a text, got an empty one");
            }
            if (stopped()) return;
        }
        // Catches misspelt keys. It depends on the callback asking for each field it knows; one
        // skipped under some condition is reported as unknown when the data has it.
        for (auto it = level.object->begin(); it != level.object->end(); ++it)
            if (!level.seen.count(it.key())) {
                const std::string path = level.path.empty() ? it.key() : level.path + "." + it.key();
                value_ = &*it;
                if (!settings()) return fail(path, "unknown field");
                problems_->push_back({path, "unknown field", valueText(&*it), BindProblem::Outcome::Ignored});
            }
    }

    bool readFloat(const Json& j, const std::string& path, float& v) {
        if (!j.is_number()) {
            fail(path, std::string("expects a number, got ") + jsonTypeName(j));
            return false;
        }
        double d = j.get<double>();
        // Checked on the double, because converting a value beyond the float range is undefined:
        // 1e39 is a valid double but fails here.
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
            fail(path, "is out of the float range");
            return false;
        }
        v = float(d);
        return true;
    }

    // Reads an array of `minCount` to `maxCount` numbers. `out` is written only when all of them
    // are good, and entries past the array's length keep the caller's defaults. `maxCount` must
    // not exceed 4, the size of the local buffer.
    bool readFloats(const Json& j, const std::string& path, float* out, std::size_t minCount, std::size_t maxCount,
                    const char* form) {
        if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
            fail(path, std::string("expects ") + form + ", got " +
                           (j.is_array() ? "an array of " + std::to_string(j.size()) : std::string(jsonTypeName(j))));
            return false;
        }
        float values[4];
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!readFloat(j[i], path + "[" + std::to_string(i) + "]", values[i])) return false;
        for (std::size_t i = 0; i < j.size(); ++i) out[i] = values[i];
        return true;
    }

    // The field being bound at the current level could not be used: an element is then unusable,
    // and so is an object one of whose required fields it was.
    void fieldFailed() {
        if (levels_.empty()) return;
        Level& level = levels_.back();
        // An element has no default to fall back on, so any failure of its own value breaks it. In
        // an object an optional field can fail harmlessly; only a required one breaks the object.
        if (!level.object || level.required.count(level.current)) level.broken = true;
    }

    // Scene mode keeps the first error and drops later ones. Settings add a report with the text
    // of `value`, or of the field last looked up when none is given. For a bad number inside a
    // vector the path names the component, while the text shows the whole vector.
    void fail(const std::string& path, std::string message, const Json* value = nullptr) {
        if (error_) {
            if (error_->set()) return;
            error_->path = path;
            error_->message = std::move(message);
            return;
        }
        problems_->push_back({path, std::move(message), valueText(value ? value : value_), BindProblem::Outcome::DefaultKept});
        fieldFailed();
    }

    RefResolver& refs_;
    BindError* error_ = nullptr;
    std::vector<BindProblem>* problems_ = nullptr;
    std::vector<Level> levels_;
    const Json* value_ = nullptr;  // the value of the field being bound, for problems
};

}  // namespace

bool bindFields(const std::function<void(Fields&)>& describe, const Json& data, RefResolver& refs,
                const std::string& path, BindError& error) {
    // Must be cleared before binding: an error left from an earlier call would count as stopped,
    // and nothing would be bound.
    error = {};
    JsonBinder binder(refs, error);
    return binder.bindObject(data, path, describe);
}

// Problems are appended to the list, not cleared first, so several calls can share one. The empty
// root path makes reported paths start with the key itself, as in "window.width".
void bindSettings(const std::function<void(Fields&)>& describe, const Json& data, std::vector<BindProblem>& problems) {
    NoRefs noRefs;
    JsonBinder binder(noRefs, problems);
    binder.bindObject(data, "", describe);
}

// Parses text while watching for deep nesting and repeated keys, which the parser alone would let
// through; for a repeated key it would silently keep one value. `out` is already filled when a
// repeated key is found, so use it only when the result is true.
bool parseJsonText(std::string_view text, Json& out, std::string& error) {
    // A local type thrown from the callback to abandon the parse at once; its own catch keeps it
    // apart from the library's syntax errors.
    struct TooDeep {};
    // One set of keys per object currently open, innermost last. {"a": {"a": 1}} is therefore
    // fine, while {"a": 1, "a": 2} is a repeat.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    Json::parser_callback_t cb = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth > kMaxJsonDepth) throw TooDeep{};
        switch (event) {
            case Json::parse_event_t::object_start: keys.emplace_back(); break;
            case Json::parse_event_t::object_end:
                if (!keys.empty()) keys.pop_back();
                break;
            case Json::parse_event_t::key:
                if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second && duplicate.empty())
                    duplicate = parsed.get<std::string>();
                break;
            default: break;
        }
        // True tells the parser to keep the value; false would drop it from the result.
        return true;
    };
    try {
        // The last two arguments ask for exceptions on errors and for comments in the text to be
        // rejected.
        out = Json::parse(text.begin(), text.end(), cb, true, false);
    } catch (const TooDeep&) {
        error = "malformed JSON: nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
        return false;
    } catch (const Json::parse_error& e) {
        std::size_t line = 1, column = 1;
        const std::size_t end = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // The library's text carries its own prefix and position; what follows the first ": "
        // after "column" is the plain reason. If either is not found, the whole text is kept.
        std::size_t colon = what.find(": ", what.find("column"));
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        error = "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + detail;
        return false;
    }
    if (!duplicate.empty()) {
        error = "malformed JSON: the key \"" + duplicate + "\" appears twice in one object";
        return false;
    }
    return true;
}

}  // namespace sd::loader
