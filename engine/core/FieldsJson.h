#pragma once
// Printing a behaviour's fields through its describe() list, in two forms.
//
// The JSON form (fieldsToJson) is what copies of templates are made from: every field except the
// static instance slots, in the same shapes scene files use (numbers, true/false, strings, [x, y, z],
// [r, g, b, a], sound paths, [[time, value, in, out], ...], enumerations as their index, arrays,
// records as objects), except that references are written as {"ref": [pool, index, generation]}
// (null for none) so the copier can point them at the copies.
//
// The display form is what the F1 inspector and the script runner's `expect` show:
//   integer                 12, -3
//   float                   the shortest decimal text that reads back as the same float: 0.1, 90, 1.25
//   boolean                 true / false
//   string                  "text in double quotes"
//   enumeration             its value name
//   vectors, colour         (1, 2, 3)  RGBA(1, 0.5, 0, 1)
//   sound clip              its name ("sounds/click.wav" prints as sounds/click.wav); none when empty
//   curve                   Curve(3 keys)
//   on-screen text ref      the text it shows, in double quotes; none when the target is gone
//   other references        NAME active / NAME inactive (the object's own active flag), or none
//   static instance slot    the object it holds, as a reference: NAME active / NAME inactive / none
//   array                   [a, b, c]  (elements in display form, separated by ", ")
//   record                  {levelno: "1", levelTime: 90}
//
// fieldDisplay takes a path: "field", "field[INDEX]", "record.field", or any chain of these
// ("levels[0].checkPoints[1]"). False when no such field (or index) exists.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"

namespace sd {

class Behaviour;

nlohmann::json fieldsToJson(Behaviour& behaviour);
nlohmann::json fieldsToJson(const std::function<void(Fields&)>& describe);

bool fieldDisplay(Behaviour& behaviour, std::string_view path, std::string& out);
// Every top-level field (static slots included) with its display text, in declaration order.
std::vector<std::pair<std::string, std::string>> allFieldsDisplay(Behaviour& behaviour);
std::vector<std::pair<std::string, std::string>> allFieldsDisplay(const std::function<void(Fields&)>& describe);

// The shortest plain decimal text that reads back as the same float ("0.1", "90", "-2.5").
std::string formatFloat(float v);
// The same for a double; whole numbers as integers ("1000000000", "0.5").
std::string formatDouble(double v);

}  // namespace sd
