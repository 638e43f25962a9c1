/*
 * Loads pictures on demand, uploads them as GL textures and hands out their names. A request goes
 * from the map to the file, then to the decoder and the driver, and the outcome is kept under path
 * and kind. Failures are stored as 0, so a later request returns at once without reading or
 * logging again. The content directory must be set before the first request, and the GL context
 * must be current for loading and destruction.
 */
#include "engine/render/window/TextureCache.h"

#include <stb_image.h>

#include <vector>

#include "engine/core/AssetFile.h"
#include "engine/core/Log.h"
#include "engine/render/PngCheck.h"

namespace sd::gl {

TextureCache::~TextureCache() {
    for (auto& [key, id] : textures_)
        if (id) glDeleteTextures(1, &id);
}

int TextureCache::loaded() const {
    int n = 0;
    for (const auto& [key, id] : textures_) n += id ? 1 : 0;
    return n;
}

GLuint TextureCache::get(const std::string& path, Kind kind, const std::string& material) {
    if (path.empty()) return 0;
    // The kind is part of the key: one picture asked for as Colour and as Data becomes two
    // textures with different formats.
    const auto key = std::make_pair(path, kind);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    // The entry is created as 0 before loading, so each failing return below leaves the failure
    // recorded. Map references stay valid, so id can be filled in later.
    GLuint& id = textures_[key];
    std::vector<unsigned char> bytes;
    std::string error;
    const std::string label = (contentDir_ / path).string();
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = nullptr;
    if (loadAsset(contentDir_ / path, kImageFile, bytes, error, label)) {
        // Rows bottom first, as the driver counts them: v runs up the picture.
        stbi_set_flip_vertically_on_load(1);
        // The final 4 makes the decoder deliver RGBA whatever the file holds, matching the GL_RGBA
        // upload below.
        pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
        // The flip is a global setting of stb_image, so it is put back for other users of the
        // decoder.
        stbi_set_flip_vertically_on_load(0);
        if (!pixels)
            error = std::string("texture ") + label + " could not be loaded: " +
                    (stbi_failure_reason() ? stbi_failure_reason() : "cannot be decoded");
    }
    if (!pixels) {
        if (log_) log_->error(error + " (material '" + material + "'); drawn in its colour");
        return 0;
    }
    // Loaded while a material's textures are being bound: the unit in use keeps what it holds.
    GLint held = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &held);
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, kind == Kind::Colour ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels);
    stbi_image_free(pixels);
    // Built from level 0, so it has to follow the upload; the mipmapped min filter needs the whole
    // chain.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, GLuint(held));
    return id;
}

}  // namespace sd::gl
