#pragma once
// A fresh, empty directory for a save store, removed with everything in it at the end of the test.
#include <filesystem>

namespace sd::test {

class StoreDir {
public:
    StoreDir();
    ~StoreDir();
    StoreDir(const StoreDir&) = delete;
    StoreDir& operator=(const StoreDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace sd::test
