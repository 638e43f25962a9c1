#pragma once
// Who the engine runs for. The engine carries no name of its own: the application gives its name
// (the folder of its save store, the prefix of its messages), its window title and the environment
// variables that point its save store and its content elsewhere.
#include <string>

namespace sd {

struct AppIdentity {
    std::string name = "game";        // lower case, no spaces: "$XDG_DATA_HOME/<name>/", "<name>: message"
    std::string title = "Game";       // the window title
    std::string dataDirVariable;      // e.g. "MYGAME_DATA_DIR": where the save store lives, when set
    std::string contentDirVariable;   // e.g. "MYGAME_CONTENT_DIR": where the content folder is, when set
};

}  // namespace sd
