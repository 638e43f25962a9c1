#pragma once
// The registry of behaviour classes by name: a factory each, and the public handlers each class
// lets scene data (buttons, toggles), delayed invokes and the script runner call by name.
//
//   class SplashController : public sd::Behaviour {
//       SD_BEHAVIOUR(SplashController)
//   public:
//       void LoadSplash();
//       static void methods(sd::Methods<SplashController>& m) { m.add("LoadSplash", &SplashController::LoadSplash); }
//   };
//   SD_REGISTER_BEHAVIOUR(SplashController);   // in the .cpp
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"

namespace sd {

enum class ArgKind { None, Int, Float, String, Bool };

struct MethodInfo {
    ArgKind arg = ArgKind::None;
    // Calls the method; `arg` is the argument as text (ignored for ArgKind::None). Returns false with
    // `error` set when the argument is missing or does not parse.
    std::function<bool(Behaviour&, const std::string* arg, std::string& error)> call;
};

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::map<std::string, MethodInfo, std::less<>> methods;
};

template <class T>
class Methods {
public:
    explicit Methods(ClassInfo& info) : info_(info) {}
    void add(const char* name, void (T::*fn)());
    void add(const char* name, void (T::*fn)(int));
    void add(const char* name, void (T::*fn)(float));
    void add(const char* name, void (T::*fn)(bool));
    void add(const char* name, void (T::*fn)(const std::string&));
    void add(const char* name, void (T::*fn)(std::string));

private:
    ClassInfo& info_;
};

// Text-to-value parsing shared by bindings and scripts ("12" -> 12; "true"/"1" -> true).
bool parseIntArg(const std::string& s, int& out);
bool parseFloatArg(const std::string& s, float& out);
bool parseBoolArg(const std::string& s, bool& out);

class Registry {
public:
    static Registry& global();

    template <class T>
    bool add(const char* name) {
        ClassInfo info;
        info.name = name;
        info.create = [] { return std::unique_ptr<Behaviour>(new T()); };
        if constexpr (requires(Methods<T>& m) { T::methods(m); }) {
            Methods<T> m(info);
            T::methods(m);
        }
        return addClass(std::move(info));
    }
    // False when the name is taken: the first class keeps it, and the name is listed in
    // duplicates(), which stops the engine at start (two classes under one name are a programming
    // error that scene data could not tell apart).
    bool addClass(ClassInfo info);
    const std::vector<std::string>& duplicates() const { return duplicates_; }

    const ClassInfo* find(std::string_view name) const;
    std::unique_ptr<Behaviour> create(std::string_view name) const;  // null for an unknown class
    std::vector<std::string> classNames() const;                      // sorted
    // Calls `method` on `b` (by b's class). False with `error` set for an unknown method or a bad
    // argument.
    bool call(Behaviour& b, std::string_view method, const std::string* arg, std::string& error) const;

private:
    std::map<std::string, ClassInfo, std::less<>> classes_;
    std::vector<std::string> duplicates_;
};

#define SD_REGISTER_BEHAVIOUR(Class) \
    static const bool sd_registered_##Class [[maybe_unused]] = ::sd::Registry::global().add<Class>(#Class)

// --- Methods<T> ---------------------------------------------------------------------------------
template <class T>
void Methods<T>::add(const char* name, void (T::*fn)()) {
    info_.methods[name] = {ArgKind::None, [fn](Behaviour& b, const std::string*, std::string&) {
                               (static_cast<T&>(b).*fn)();
                               return true;
                           }};
}
template <class T>
void Methods<T>::add(const char* name, void (T::*fn)(int)) {
    info_.methods[name] = {ArgKind::Int, [fn](Behaviour& b, const std::string* a, std::string& err) {
                               int v = 0;
                               if (!a || !parseIntArg(*a, v)) { err = "expects an integer argument"; return false; }
                               (static_cast<T&>(b).*fn)(v);
                               return true;
                           }};
}
template <class T>
void Methods<T>::add(const char* name, void (T::*fn)(float)) {
    info_.methods[name] = {ArgKind::Float, [fn](Behaviour& b, const std::string* a, std::string& err) {
                               float v = 0;
                               if (!a || !parseFloatArg(*a, v)) { err = "expects a number argument"; return false; }
                               (static_cast<T&>(b).*fn)(v);
                               return true;
                           }};
}
template <class T>
void Methods<T>::add(const char* name, void (T::*fn)(bool)) {
    info_.methods[name] = {ArgKind::Bool, [fn](Behaviour& b, const std::string* a, std::string& err) {
                               bool v = false;
                               if (!a || !parseBoolArg(*a, v)) { err = "expects true or false"; return false; }
                               (static_cast<T&>(b).*fn)(v);
                               return true;
                           }};
}
template <class T>
void Methods<T>::add(const char* name, void (T::*fn)(const std::string&)) {
    info_.methods[name] = {ArgKind::String, [fn](Behaviour& b, const std::string* a, std::string&) {
                               (static_cast<T&>(b).*fn)(a ? *a : std::string());
                               return true;
                           }};
}
template <class T>
void Methods<T>::add(const char* name, void (T::*fn)(std::string)) {
    info_.methods[name] = {ArgKind::String, [fn](Behaviour& b, const std::string* a, std::string&) {
                               (static_cast<T&>(b).*fn)(a ? *a : std::string());
                               return true;
                           }};
}

}  // namespace sd
