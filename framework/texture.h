#pragma once

#include <GL/glew.h>

#include <memory>
#include <string>

// A 2D texture from a DXT1/DXT3/DXT5 DDS file. A file that cannot be loaded leaves the texture
// empty (one line says why) and bind() then does nothing; a file that is not there at all is a
// problem() its maker decides on.
class Texture {
public:
    explicit Texture(const std::string& relativePath);
    // A picture made in memory: width x height RGBA pixels, first row at v = 0; its smaller levels
    // are made on the processor.
    Texture(int width, int height, const unsigned char* rgba);
    ~Texture();

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> create(const char* relativePath);

    void bind(unsigned int unit) const;
    bool isLoaded() const { return loaded; }
    GLuint id() const { return handle; }
    // "Could not find texture file: X" (or "Could not use ..."), or "".
    const std::string& problem() const { return failure; }

private:
    void setSampling(bool buildMipmaps);

    GLuint handle = 0;
    bool loaded = false;
    std::string failure;
};
