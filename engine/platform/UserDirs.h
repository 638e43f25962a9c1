#pragma once
// The desktop's folders for the user's files, as xdg-user-dirs keeps them: XDG_PICTURES_DIR and the
// like in $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), lines of the form
//   XDG_PICTURES_DIR="$HOME/Pictures"
// with the value an absolute path or one starting "$HOME/". A folder set to $HOME itself is turned
// off, by the same rules. An environment variable of that name, when set to an absolute path, wins.
#include <filesystem>
#include <string>
#include <string_view>

namespace sd {

// The folder `name` ("XDG_PICTURES_DIR") in the text of a user-dirs.dirs file, with $HOME read as
// `home`; empty when it is not there or turned off.
std::filesystem::path userDirIn(std::string_view fileText, std::string_view name, const std::filesystem::path& home);

// The user's pictures folder on this machine, or empty.
std::filesystem::path picturesDir();

}  // namespace sd
