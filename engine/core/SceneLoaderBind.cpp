#include "engine/core/SceneLoaderBind.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace sd::loader {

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

bool normaliseContentPath(std::string_view in, std::string& out, std::string& error) {
    out.clear();
    if (in.empty()) return true;
    if (in.front() == '/' || in.front() == '\\' || (in.size() > 1 && in[1] == ':')) {
        error = "must be a path relative to content/, not an absolute path";
        return false;
    }
    std::size_t start = 0;
    while (start <= in.size()) {
        std::size_t end = in.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = in.size();
        std::string_view part = in.substr(start, end - start);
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
    for (char c : out)
        if (static_cast<unsigned char>(c) < 0x20) {
            error = "holds a control character";
            return false;
        }
    return true;
}

namespace {

// One level of the data being walked: either a JSON object whose keys are fields (top level and
// records), or a single element of an array (fields named null).
struct Level {
    const Json* object = nullptr;
    const Json* element = nullptr;
    std::string path;
    std::set<std::string, std::less<>> seen;
};

class JsonBinder final : public Fields {
public:
    JsonBinder(RefResolver& refs, BindError& error) : refs_(refs), error_(error) {}

    bool bindObject(const Json& data, const std::string& path, const std::function<void(Fields&)>& describe) {
        if (!data.is_object()) {
            fail(path, std::string("expects an object of fields, got ") + jsonTypeName(data));
            return false;
        }
        levels_.push_back(Level{&data, nullptr, path, {}});
        describe(*this);
        checkUnknown();
        levels_.pop_back();
        return !error_.set();
    }

    void field(const char* name, int& v) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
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
        readFloat(*j, path, v);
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
        float c[4] = {1, 1, 1, 1};
        if (readFloats(*j, path, c, 3, 4, "[r, g, b, a]")) v = Colour{c[0], c[1], c[2], c[3]};
    }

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
        Curve curve;
        for (std::size_t i = 0; i < j->size(); ++i) {
            const std::string keyPath = path + "[" + std::to_string(i) + "]";
            float c[4] = {0, 0, 0, 0};
            if (!readFloats((*j)[i], keyPath, c, 2, 4, "[time, value] or [time, value, in, out]")) return;
            if ((*j)[i].size() == 3) return fail(keyPath, "a key is [time, value] or [time, value, in, out]");
            if (!curve.keys.empty() && c[0] < curve.keys.back().time)
                return fail(keyPath, "keys must be in time order");
            curve.keys.push_back(Keyframe{c[0], c[1], c[2], c[3]});
        }
        v = std::move(curve);
    }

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

    void fixedArray(const char* name, std::size_t size, const std::function<void(Fields&, std::size_t)>& element) override {
        bindArray(name, &size, nullptr, element);
    }

    void record(const char* name, const std::function<void(Fields&)>& describe) override {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        if (!j->is_object()) return fail(path, std::string("expects an object, got ") + jsonTypeName(*j));
        levels_.push_back(Level{j, nullptr, path, {}});
        describe(*this);
        checkUnknown();
        levels_.pop_back();
    }

    void staticSlot(const char* name, ObjectRef) override {
        std::string path;
        if (find(name, path)) fail(path, "is a static instance slot, set by the game, not by scene data");
    }

private:
    // The value for `name` at the current level (null when absent, or once an error is set).
    const Json* find(const char* name, std::string& path) {
        if (error_.set() || levels_.empty()) return nullptr;
        Level& level = levels_.back();
        if (!name) {
            path = level.path;
            return level.element;
        }
        path = level.path.empty() ? std::string(name) : level.path + "." + name;
        if (!level.object) return nullptr;
        auto it = level.object->find(name);
        if (it == level.object->end()) return nullptr;
        level.seen.insert(name);
        return &*it;
    }

    void bindArray(const char* name, const std::size_t* fixed, const std::function<void(std::size_t)>& resize,
                   const std::function<void(Fields&, std::size_t)>& element) {
        std::string path;
        const Json* j = find(name, path);
        if (!j) return;
        if (!j->is_array()) return fail(path, std::string("expects an array, got ") + jsonTypeName(*j));
        if (fixed && j->size() > *fixed)
            return fail(path, "holds at most " + std::to_string(*fixed) + " elements, got " + std::to_string(j->size()));
        if (resize) resize(j->size());
        for (std::size_t i = 0; i < j->size() && !error_.set(); ++i) {
            levels_.push_back(Level{nullptr, &(*j)[i], path + "[" + std::to_string(i) + "]", {}});
            element(*this, i);
            levels_.pop_back();
        }
    }

    void checkUnknown() {
        if (error_.set()) return;
        Level& level = levels_.back();
        if (!level.object) return;
        for (auto it = level.object->begin(); it != level.object->end(); ++it)
            if (!level.seen.count(it.key())) {
                const std::string path = level.path.empty() ? it.key() : level.path + "." + it.key();
                return fail(path, "unknown field");
            }
    }

    bool readFloat(const Json& j, const std::string& path, float& v) {
        if (!j.is_number()) {
            fail(path, std::string("expects a number, got ") + jsonTypeName(j));
            return false;
        }
        double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
            fail(path, "is out of the float range");
            return false;
        }
        v = float(d);
        return true;
    }

    bool readFloats(const Json& j, const std::string& path, float* out, std::size_t minCount, std::size_t maxCount,
                    const char* form) {
        if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
            fail(path, std::string("expects ") + form + ", got " +
                           (j.is_array() ? "an array of " + std::to_string(j.size()) : std::string(jsonTypeName(j))));
            return false;
        }
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!readFloat(j[i], path + "[" + std::to_string(i) + "]", out[i])) return false;
        return true;
    }

    void fail(const std::string& path, std::string message) {
        if (error_.set()) return;
        error_.path = path;
        error_.message = std::move(message);
    }

    RefResolver& refs_;
    BindError& error_;
    std::vector<Level> levels_;
};

}  // namespace

bool bindFields(const std::function<void(Fields&)>& describe, const Json& data, RefResolver& refs,
                const std::string& path, BindError& error) {
    error = {};
    JsonBinder binder(refs, error);
    return binder.bindObject(data, path, describe);
}

}  // namespace sd::loader
