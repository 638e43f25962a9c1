/*
 * Turns the fields that a describe() call reports into JSON or into display text, through two
 * visitors that share the Fields interface. Both keep a stack whose top is the container being
 * filled: array() and record() push the new container, run the callback, then pop it. The JSON
 * visitor writes straight into the result, while the display visitor first builds a tree of nodes,
 * so that one field can be found by path before anything is rendered. The number formatters at the
 * top serve the display side; JSON values keep their numeric type.
 */
#include "engine/core/FieldsJson.h"

#include <charconv>
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

namespace sd {

std::string formatFloat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Without this test negative zero would come out as "-0", because to_chars keeps the sign.
    if (v == 0.0f) return "0";  // also -0
    // The shortest digits that read back (scientific form), then written out as a plain decimal.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    std::string_view s(buf, std::size_t(end - buf));
    std::string out;
    if (s.front() == '-') {
        out = "-";
        s.remove_prefix(1);
    }
    // The mantissa without its dot gives the bare digits, and the exponent says where the dot goes
    // back. For 1.25 the text is "1.25e+00", so digits is "125" and the exponent 0.
    const std::size_t e = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    std::string_view expText = s.substr(e + 1);
    // from_chars does not accept a leading plus sign, so it is dropped first; a minus sign is
    // parsed as it stands.
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    const int point = exponent + 1;  // digits before the decimal point
    // Three cases by where the point falls. 0.05 is "5e-02": point is -1, so one zero goes before
    // the digits, giving "0.05". 90 is "9e+01": point is 2 with one digit, so one zero is
    // appended. 1.25 has point 1 within three digits and is split there.
    if (point <= 0) {
        out += "0." + std::string(std::size_t(-point), '0') + digits;
    } else if (std::size_t(point) >= digits.size()) {
        out += digits + std::string(std::size_t(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, std::size_t(point)) + "." + digits.substr(std::size_t(point));
    }
    return out;
}

std::string formatDouble(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // The bound keeps the cast to a 64-bit integer in range, and whole values below it print
    // without a point or exponent. Larger ones go to to_chars, which picks the shorter notation,
    // so 1e20 gives "1e+20".
    if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(std::int64_t(v));
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

namespace {

using Json = nlohmann::json;

// The word the rule gives for `v`, or null.
const char* wordFor(double v, const NumberRule& rule) {
    // The comparison is exact and the first match wins. Infinity can have a word this way, but NaN
    // cannot, since it equals nothing.
    for (const NumberWord& w : rule.words)
        if (w.value == v) return w.word;
    return nullptr;
}


// --- JSON form ----------------------------------------------------------------------------------

class JsonWriter final : public Fields {
public:
    explicit JsonWriter(Json& root) { stack_.push_back(&root); }

    void field(const char* name, int& v) override { put(name, v); }
    void field(const char* name, float& v) override { put(name, v); }
    void field(const char* name, bool& v) override { put(name, v); }
    void field(const char* name, std::string& v) override { put(name, v); }
    void field(const char* name, Vec2& v) override { put(name, Json::array({v.x, v.y})); }
    void field(const char* name, Vec3& v) override { put(name, Json::array({v.x, v.y, v.z})); }
    void field(const char* name, Colour& v) override { put(name, Json::array({v.r, v.g, v.b, v.a})); }
    // A clip without a name becomes null, not an empty string.
    void field(const char* name, AudioClip& v) override { put(name, v.name.empty() ? Json() : Json(v.name)); }
    void field(const char* name, Curve& v) override {
        Json keys = Json::array();
        for (const Keyframe& k : v.keys) keys.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
        put(name, std::move(keys));
    }
    void enumeration(const char* name, int& v, std::span<const char* const>) override { put(name, v); }
    void number(const char* name, double& v, const NumberRule& rule) override {
        // The word is tried before the cast to an integer, because an infinite value has no
        // integer form. Whole numbers are stored as JSON integers.
        if (const char* word = wordFor(v, rule)) put(name, word);
        else if (rule.whole) put(name, std::int64_t(v));
        else put(name, v);
    }
    void reference(const char* name, ObjectRef& v, RefKind, const char*) override {
        // The id is taken without resolving it, so a reference to a destroyed object still writes
        // its old numbers; only a handle with pool 0 becomes null.
        ObjectId id = v.id();
        put(name, id.isNull() ? Json() : Json{{"ref", Json::array({id.pool, id.index, id.generation})}});
    }
    void array(const char* name, std::size_t size, const std::function<void(std::size_t)>&,
               const std::function<void(Fields&, std::size_t)>& element) override {
        Json& arr = put(name, Json::array());
        for (std::size_t i = 0; i < size; ++i) {
            // A null placeholder is added first so that the element has an address to push. The
            // callback then reports the element with a null name, and put() replaces the
            // placeholder. The pointer is popped before the next push_back, which may move the
            // elements.
            arr.push_back(Json());
            stack_.push_back(&arr.back());
            element(*this, i);
            stack_.pop_back();
        }
    }
    void record(const char* name, const std::function<void(Fields&)>& describe) override {
        Json& obj = put(name, Json::object());
        stack_.push_back(&obj);
        describe(*this);
        stack_.pop_back();
    }

private:
    // Named: a key of the current object. Unnamed: the current array element itself.
    Json& put(const char* name, Json value) {
        Json& top = *stack_.back();
        if (!name) {
            top = std::move(value);
            return top;
        }
        top[name] = std::move(value);
        return top[name];
    }
    std::vector<Json*> stack_;
};

// --- display form -------------------------------------------------------------------------------

struct Node {
    enum Kind { Leaf, List, Rec } kind = Leaf;
    std::string text;
    std::vector<std::string> names;  // of the children, for records
    std::vector<Node> children;
};

// Joins the tree into one line by recursion. An empty list gives "[]" and an empty record "{}".
std::string render(const Node& n) {
    if (n.kind == Node::Leaf) return n.text;
    std::string s = n.kind == Node::List ? "[" : "{";
    bool first = true;
    for (std::size_t i = 0; i < n.children.size(); ++i) {
        if (!first) s += ", ";
        first = false;
        if (n.kind == Node::Rec) s += n.names[i] + ": ";
        s += render(n.children[i]);
    }
    s += n.kind == Node::List ? "]" : "}";
    return s;
}

std::string objectText(ObjectRef ref) {
    SceneObject* o = ref.get();
    if (!o) return "none";
    return o->name() + (o->activeSelf() ? " active" : " inactive");
}

// Builds the node tree under a root owned by the caller. Leaves are formatted at once, so the tree
// stays readable without the described object.
class DisplayWriter final : public Fields {
public:
    explicit DisplayWriter(Node& root) { stack_.push_back(&root); }

    void field(const char* name, int& v) override { leaf(name, std::to_string(v)); }
    void field(const char* name, float& v) override { leaf(name, formatFloat(v)); }
    void field(const char* name, bool& v) override { leaf(name, v ? "true" : "false"); }
    void field(const char* name, std::string& v) override { leaf(name, "\"" + v + "\""); }
    void field(const char* name, Vec2& v) override { leaf(name, "(" + formatFloat(v.x) + ", " + formatFloat(v.y) + ")"); }
    void field(const char* name, Vec3& v) override {
        leaf(name, "(" + formatFloat(v.x) + ", " + formatFloat(v.y) + ", " + formatFloat(v.z) + ")");
    }
    void field(const char* name, Colour& v) override {
        leaf(name, "RGBA(" + formatFloat(v.r) + ", " + formatFloat(v.g) + ", " + formatFloat(v.b) + ", " +
                       formatFloat(v.a) + ")");
    }
    void field(const char* name, AudioClip& v) override { leaf(name, v.name.empty() ? "none" : v.name); }
    void field(const char* name, Curve& v) override {
        leaf(name, "Curve(" + std::to_string(v.keys.size()) + (v.keys.size() == 1 ? " key)" : " keys)"));
    }
    void enumeration(const char* name, int& v, std::span<const char* const> names) override {
        // An index outside the names prints as a number: with three names, 5 gives "5".
        leaf(name, v >= 0 && std::size_t(v) < names.size() ? std::string(names[std::size_t(v)]) : std::to_string(v));
    }
    void number(const char* name, double& v, const NumberRule& rule) override {
        const char* word = wordFor(v, rule);
        leaf(name, word ? std::string(word) : formatDouble(v));
    }
    void reference(const char* name, ObjectRef& v, RefKind kind, const char*) override {
        // A text reference shows its content instead of the object's name, and "none" also when
        // the object exists but carries no text. The other kinds print the object without checking
        // for the component.
        if (kind == RefKind::Text) {
            SceneObject* o = v.get();
            Text* t = o ? o->text() : nullptr;
            leaf(name, t ? "\"" + t->text + "\"" : "none");
            return;
        }
        leaf(name, objectText(v));
    }
    void array(const char* name, std::size_t size, const std::function<void(std::size_t)>&,
               const std::function<void(Fields&, std::size_t)>& element) override {
        // The address of the new node stays valid while it is on the stack, because its parent
        // gains no further children until the pop.
        Node& list = add(name, Node{Node::List, {}, {}, {}});
        stack_.push_back(&list);
        for (std::size_t i = 0; i < size; ++i) element(*this, i);
        stack_.pop_back();
    }
    void record(const char* name, const std::function<void(Fields&)>& describe) override {
        Node& rec = add(name, Node{Node::Rec, {}, {}, {}});
        stack_.push_back(&rec);
        describe(*this);
        stack_.pop_back();
    }
    void staticSlot(const char* name, ObjectRef held) override { leaf(name, objectText(held)); }

private:
    void leaf(const char* name, std::string text) { add(name, Node{Node::Leaf, std::move(text), {}, {}}); }
    Node& add(const char* name, Node n) {
        Node& top = *stack_.back();
        // Unnamed list elements get an empty name, so names and children grow in step in every
        // node.
        top.names.emplace_back(name ? name : "");
        top.children.push_back(std::move(n));
        return top.children.back();
    }
    std::vector<Node*> stack_;
};

Node displayTree(const std::function<void(Fields&)>& describe) {
    // The root is a record, so top-level fields can be looked up by name like nested ones.
    Node root{Node::Rec, {}, {}, {}};
    DisplayWriter w(root);
    describe(w);
    return root;
}

Node displayTree(Behaviour& b) {
    return displayTree([&b](Fields& f) { b.describe(f); });
}

// Walks "a.b[2][0].c" down the tree.
const Node* walk(const Node& root, std::string_view path) {
    const Node* n = &root;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '[') {
            std::size_t close = path.find(']', i);
            if (close == std::string_view::npos || n->kind != Node::List) return nullptr;
            std::string_view digits = path.substr(i + 1, close - i - 1);
            std::size_t index = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // The whole bracket content must be a number: "", "2x" and "-1" are refused, and so is
            // a value too large for the index type.
            if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size()) return nullptr;
            if (index >= n->children.size()) return nullptr;
            n = &n->children[index];
            i = close + 1;
            continue;
        }
        if (path[i] == '.') {
            // A dot may only separate parts, so a path cannot begin with one. A trailing dot fails
            // below, where the name is empty.
            if (i == 0) return nullptr;
            ++i;
        }
        std::size_t end = path.find_first_of(".[", i);
        if (end == std::string_view::npos) end = path.size();
        std::string_view name = path.substr(i, end - i);
        if (name.empty() || n->kind != Node::Rec) return nullptr;
        const Node* next = nullptr;
        for (std::size_t c = 0; c < n->children.size(); ++c)
            if (n->names[c] == name) {
                next = &n->children[c];
                break;
            }
        if (!next) return nullptr;
        n = next;
        i = end;
    }
    // Only an empty path leaves the cursor on the root, and that names no field.
    return n == &root ? nullptr : n;
}

}  // namespace

nlohmann::json fieldsToJson(const std::function<void(Fields&)>& describe) {
    Json root = Json::object();
    JsonWriter w(root);
    describe(w);
    return root;
}

nlohmann::json fieldsToJson(Behaviour& behaviour) {
    return fieldsToJson([&behaviour](Fields& f) { behaviour.describe(f); });
}

bool fieldDisplay(Behaviour& behaviour, std::string_view path, std::string& out) {
    // The whole tree is built for each lookup and must stay alive until render() has run, since
    // the found node lies inside it. On failure the caller's string is left untouched.
    Node root = displayTree(behaviour);
    const Node* n = walk(root, path);
    if (!n) return false;
    out = render(*n);
    return true;
}

std::vector<std::pair<std::string, std::string>> allFieldsDisplay(Behaviour& behaviour) {
    return allFieldsDisplay([&behaviour](Fields& f) { behaviour.describe(f); });
}

std::vector<std::pair<std::string, std::string>> allFieldsDisplay(const std::function<void(Fields&)>& describe) {
    Node root = displayTree(describe);
    std::vector<std::pair<std::string, std::string>> out;
    // Fields come out in the order describe() reported them, and a repeated name gives a separate
    // entry each time.
    for (std::size_t i = 0; i < root.children.size(); ++i) out.emplace_back(root.names[i], render(root.children[i]));
    return out;
}

}  // namespace sd
