#pragma once
// Textures for materials, loaded from content/ the first time a material draws with them and kept
// for the window's life. Albedo pictures are sRGB (the driver turns them into linear light when it
// samples them); normal maps are linear data. Every texture gets its full chain of mipmaps and
// trilinear filtering, and repeats both ways.
//
// A file that is missing, damaged or cannot be decoded is logged once, naming the file and the
// material that asked for it, and gives no texture (0): the surface is drawn in its colour.
#include <epoxy/gl.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace sd {
class Log;
}

namespace sd::gl {

class TextureCache {
public:
    enum class Kind { Colour, Data };  // sRGB albedo, or linear data (a normal map)

    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    void setContentDir(const std::filesystem::path& dir, Log* log) {
        contentDir_ = dir;
        log_ = log;
    }
    // The texture of `path` (relative to content/), 0 when it cannot be had. `material` names who asked.
    GLuint get(const std::string& path, Kind kind, const std::string& material);
    int loaded() const;

private:
    std::filesystem::path contentDir_;
    Log* log_ = nullptr;
    std::map<std::pair<std::string, Kind>, GLuint> textures_;  // 0: failed, not tried again
};

}  // namespace sd::gl
