#pragma once
// Describes an array of an enumeration for the scene data: each element is named by its member
// name (or given by its index).
#include <span>
#include <vector>

#include "engine/core/Fields.h"

namespace game {

template <class E>
void enumArrayField(sd::Fields& f, const char* name, std::vector<E>& values, std::span<const char* const> names) {
    f.array(name, values.size(), [&values](std::size_t n) { values.resize(n); },
            [&values, names](sd::Fields& ef, std::size_t i) {
                int v = static_cast<int>(values[i]);
                ef.enumeration(nullptr, v, names);
                values[i] = static_cast<E>(v);
            });
}

}  // namespace game
