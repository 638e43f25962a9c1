#pragma once
// A line that names the keys of actions as the player has bound them: the object's text is
// `format` with each {Action} replaced by that action's keyboard keys ("{Pause} pauses" reads
// "Esc/P pauses", or whatever the player chose), kept up to date as the bindings change.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class KeyHints : public sd::Behaviour {
    SD_BEHAVIOUR(KeyHints)
public:
    std::string format;

    void describe(sd::Fields& f) override { f.field("format", format); }
    void onEnable() override { update(); }
    void update() override;

    // `format` with its {Action} names replaced, through the engine's bindings.
    static std::string expand(const sd::Input& input, const std::string& format);
    static void methods(sd::Methods<KeyHints>&) {}
};

}  // namespace game
