/*
 * Maps class names to factories and callable methods, so that text from data can create an object
 * or invoke a method on one. The macro's static initialisers fill the table through global(),
 * whose function-local static is built on first use and so is ready whatever order they run in.
 * create and call both go through find, and call ends in a stored wrapper that parses its text
 * with the functions at the bottom.
 */
#include "engine/core/Registry.h"

#include <charconv>
#include <cmath>

namespace sd {

Registry& Registry::global() {
    static Registry registry;
    return registry;
}

bool Registry::addClass(ClassInfo info) {
    // Copied first, because info is moved into emplace and the name is still needed when the
    // insertion fails.
    std::string name = info.name;
    if (classes_.emplace(name, std::move(info)).second) return true;
    duplicates_.push_back(std::move(name));
    return false;
}

const ClassInfo* Registry::find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

std::unique_ptr<Behaviour> Registry::create(std::string_view name) const {
    const ClassInfo* info = find(name);
    return info ? info->create() : nullptr;
}

std::vector<std::string> Registry::classNames() const {
    std::vector<std::string> out;
    for (const auto& [name, info] : classes_) out.push_back(name);
    return out;
}

bool Registry::call(Behaviour& b, std::string_view method, const std::string* arg, std::string& error) const {
    const ClassInfo* info = find(b.className());
    if (!info) {
        error = std::string("class ") + b.className() + " is not registered";
        return false;
    }
    auto it = info->methods.find(method);
    if (it == info->methods.end()) {
        error = std::string(b.className()) + " has no public method '" + std::string(method) + "'";
        return false;
    }
    return it->second.call(b, arg, error);
}

bool parseIntArg(const std::string& s, int& out) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars takes no leading plus, so "+5" is read from the '5'.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && first != last;
}

bool parseFloatArg(const std::string& s, float& out) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    // "12px" stops before last and fails; from_chars accepts "inf" and "nan", which isfinite then
    // refuses.
    return ec == std::errc() && ptr == last && first != last && std::isfinite(out);
}

bool parseBoolArg(const std::string& s, bool& out) {
    if (s == "true" || s == "1") { out = true; return true; }
    if (s == "false" || s == "0") { out = false; return true; }
    return false;
}

}  // namespace sd
