/*
 * Makes a unique directory on construction and removes it with its contents on destruction.
 */
#include "tests/support/prefs_store_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace sd::test {

StoreDir::StoreDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sd-prefs-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory from " + pattern);
    path_ = pattern;
}

StoreDir::~StoreDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace sd::test
