/*
 * Uploads a picture, either a compressed DDS file or RGBA pixels from memory, as a mipmapped,
 * repeating 2D texture. Both constructors create and bind the handle, give it its pixels and end
 * in setSampling(), which marks the texture as loaded. Any earlier return leaves it empty, and
 * bind() and the destructor check for that.
 */
#include "framework/texture.h"

#include "framework/asset_locator.h"
#include "framework/dds.h"
#include "framework/picture_levels.h"

#include <iostream>

Texture::Texture(const std::string& relativePath) {
    std::string foundPath = locateTextureFile(relativePath, failure);
    if (foundPath.empty()) {
        return;
    }
    DdsImage image = loadDdsImage(foundPath);
    if (image.empty()) {
        return;
    }

    // A picture the driver cannot hold would leave an undefined texture behind; say so instead.
    GLint largest = 0;
    // Stays 0 if the query gives nothing, and the size check is then skipped.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest > 0 && (image.width > static_cast<std::uint32_t>(largest) ||
                        image.height > static_cast<std::uint32_t>(largest))) {
        std::cout << "Unable to load DDS image file [" << foundPath << "]: " << image.width << " x "
                  << image.height << " pixels is larger than this driver's limit of " << largest << "."
                  << std::endl;
        return;
    }

    glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_2D, handle);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, image.internalFormat, static_cast<GLsizei>(image.width),
                           static_cast<GLsizei>(image.height), 0, static_cast<GLsizei>(image.size),
                           image.data.data());
    setSampling(true);
}

Texture::Texture(int width, int height, const unsigned char* rgba) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        return;
    }
    glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_2D, handle);
    // This is context state, not part of the texture: it stays at 1 for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The driver's own mipmap pass costs a software renderer about 50 ms the first time: a hitch
    // when a generated cave's map arrives.
    GLint level = 0;
    // Level 0 is the picture itself, so the first smaller one becomes level 1. Mipmap filtering
    // needs the chain down to 1 x 1: an 8 x 4 picture takes 4 x 2, 2 x 1 and 1 x 1 as levels 1 to
    // 3.
    for (const PictureLevel& smaller : smallerPictureLevels(width, height, rgba)) {
        glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, smaller.width, smaller.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, smaller.rgba.data());
    }
    setSampling(false);
}

// Acts on the texture bound to the active unit, so the constructor must have bound its handle and
// uploaded level 0 before.
void Texture::setSampling(bool buildMipmaps) {
    if (buildMipmaps) {
        // Only the top level is given; the driver builds the rest.
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    loaded = true;
}

Texture::~Texture() {
    if (loaded) {
        glDeleteTextures(1, &handle);
    }
}

std::shared_ptr<Texture> Texture::create(const char* relativePath) {
    return std::make_shared<Texture>(relativePath);
}

// The chosen unit stays active afterwards. An empty texture leaves the unit with whatever was
// bound there.
void Texture::bind(unsigned int unit) const {
    if (!loaded) {
        return;
    }
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, handle);
}
