/*
 * Exercises texture loading and material uniforms against a real OpenGL context, using DDS files
 * that the tests build byte by byte. Helpers assemble a header and compressed blocks and write
 * them to disk. A test then loads the returned path through Texture, binds it, and asks GL what
 * arrived. Each test makes its context before any texture, because the queries and uploads act on
 * the current context. The material tests share a fixture that adds a shader, whose uniforms they
 * read back after setUniforms.
 */
#include "framework/material.h"
#include "framework/shader.h"
#include "framework/texture.h"

#include "support/gl_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Textures are found by the asset search, which starts in this executable's folder: generated
// files go to a folder beside it.
const std::string generatedFolder = "generated_textures";

// Returns the path relative to the executable's folder, not the absolute one written to, because
// the asset search resolves it from there. Writing the same name again truncates the earlier file,
// so each test uses names of its own.
std::string writeGenerated(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    fs::path folder = fs::path(PELLIX_BINARY_DIR) / "tests" / generatedFolder;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return generatedFolder + "/" + name;
}

// Stores the low byte first, as DDS headers require whatever the host's byte order: 0x81007
// becomes 07 10 08 00. The vector must already hold four bytes from the offset, since nothing here
// grows it.
void putWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::vector<std::uint8_t> ddsFile(std::uint32_t width, std::uint32_t height, const char* fourCc,
                                  std::uint32_t pixelFlags, const std::vector<std::uint8_t>& blocks) {
    // The 128 bytes are the 4-byte magic plus the 124-byte header; the blocks follow directly.
    // Zero fill leaves the fields not set below at 0, including the mipmap count, so the file
    // offers only its top level.
    std::vector<std::uint8_t> bytes(128 + blocks.size(), 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    putWord(bytes, 4, 124);
    putWord(bytes, 8, 0x81007);
    // A DDS header stores height before width, the reverse of this function's parameter order.
    putWord(bytes, 12, height);
    putWord(bytes, 16, width);
    putWord(bytes, 20, static_cast<std::uint32_t>(blocks.size()));
    putWord(bytes, 76, 32);
    putWord(bytes, 80, pixelFlags);
    // Copies exactly four bytes instead of a C string, so a code made of four zero bytes works
    // too.
    std::memcpy(bytes.data() + 84, fourCc, 4);
    putWord(bytes, 108, 0x1000);
    std::copy(blocks.begin(), blocks.end(), bytes.begin() + 128);
    return bytes;
}

// One DXT1 block of a single 5:6:5 colour (index 0 everywhere).
std::vector<std::uint8_t> solidDxt1Block(std::uint16_t color565) {
    // The first colour goes low byte first, so 0xF800 is stored as 00 F8. The second colour and
    // the index bits are zero, and index 0 selects the first colour in either DXT1 mode.
    return {static_cast<std::uint8_t>(color565), static_cast<std::uint8_t>(color565 >> 8), 0, 0, 0, 0, 0, 0};
}

// Appends whole copies in order: three 8-byte blocks give 24 bytes, and a count of 0 gives an
// empty vector.
std::vector<std::uint8_t> repeated(const std::vector<std::uint8_t>& block, std::size_t count) {
    std::vector<std::uint8_t> all;
    for (std::size_t i = 0; i < count; ++i) {
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

// Reads the texture bound to the active unit, so the caller must bind first. A query that GL
// rejects leaves the value at 0.
GLint levelParameter(GLint level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

// Like levelParameter, this depends on the current binding, but it reads sampling state that
// belongs to the texture as a whole.
GLint textureParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

TEST(TextureUpload, ADxt1PictureReadsBackWithItsColoursMipmapsAndSampling) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    // 8x4: a red block on the left, a blue one on the right.
    std::vector<std::uint8_t> blocks = solidDxt1Block(0xF800);
    std::vector<std::uint8_t> blue = solidDxt1Block(0x001F);
    blocks.insert(blocks.end(), blue.begin(), blue.end());
    std::string path = writeGenerated("red_blue.dds", ddsFile(8, 4, "DXT1", 0x4, blocks));

    // Captures only the constructor's output: a successful load has to be silent.
    testing::internal::CaptureStdout();
    Texture texture(path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(texture.isLoaded());

    glActiveTexture(GL_TEXTURE0);
    texture.bind(0);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), 4);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
    // Halving a width of 8 gives 4, 2, 1, so level 3 is the last one and exists only if the chain
    // is complete.
    EXPECT_EQ(levelParameter(3, GL_TEXTURE_WIDTH), 1); // the driver built the mipmap chain
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);

    std::vector<std::uint8_t> pixels(8 * 4 * 4);
    // Alignment 1 leaves no padding between rows, which the index (y * 8 + x) * 4 below relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t* p = &pixels[(y * 8 + x) * 4];
            bool left = x < 4;
            // Full 5-bit channels expand to exactly 255, so no tolerance is needed. The blocks
            // meet between x = 3, the last red column, and x = 4, the first blue one.
            EXPECT_EQ(p[0], left ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[1], 0) << x << "," << y;
            EXPECT_EQ(p[2], left ? 0 : 255) << x << "," << y;
            EXPECT_EQ(p[3], 255) << x << "," << y;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(TextureUpload, APictureMadeInMemoryCarriesItsWholeMipmapChain) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    // 4 x 2: black on the left half, white on the right; level 1 is one of each, level 2 the grey mean.
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 8; ++i) {
        // i % 4 is the column, so both rows read 0, 0, 255, 255.
        const std::uint8_t v = (i % 4) < 2 ? 0 : 255;
        rgba.insert(rgba.end(), {v, v, v, 255});
    }
    Texture texture(4, 2, rgba.data());
    ASSERT_TRUE(texture.isLoaded());
    texture.bind(0);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    // An immutable format would mean storage allocated through glTexStorage; this constructor is
    // expected to leave the texture mutable.
    EXPECT_EQ(textureParameter(GL_TEXTURE_IMMUTABLE_FORMAT), GL_FALSE);
    // Each level 1 pixel averages a 2 x 2 square of one shade, giving 0 and 255. Level 2 averages
    // those two to 127.5, expected here as 128.
    const struct {
        GLint level;
        GLint width, height;
        std::vector<std::uint8_t> grey;
    } levels[] = {{1, 2, 1, {0, 255}}, {2, 1, 1, {128}}};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const auto& level : levels) {
        EXPECT_EQ(levelParameter(level.level, GL_TEXTURE_WIDTH), level.width) << level.level;
        EXPECT_EQ(levelParameter(level.level, GL_TEXTURE_HEIGHT), level.height) << level.level;
        // The fill value 1 matches no expected channel, so a read that writes nothing fails the
        // checks.
        std::vector<std::uint8_t> pixels(4 * level.grey.size(), 1);
        glGetTexImage(GL_TEXTURE_2D, level.level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (std::size_t i = 0; i < level.grey.size(); ++i) {
            EXPECT_EQ(pixels[4 * i], level.grey[i]) << "level " << level.level << ", pixel " << i;
            EXPECT_EQ(pixels[4 * i + 3], 255) << "level " << level.level << ", pixel " << i;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(TextureUpload, SizesAndFormatsReachTheDriverAsComputed) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    struct UploadCase {
        const char* name;
        std::uint32_t width, height;
        const char* fourCc;
        std::uint32_t pixelFlags;
        std::size_t blockBytes;
        GLint internalFormat;
        GLint compressedSize;
    };
    // The sizes follow from whole blocks: 6 x 10 needs 2 x 3 blocks of 8 bytes, 48 in all. The
    // last row differs from the DXT5 row before it by one high flag bit, and must still get the
    // same internal format.
    const UploadCase cases[] = {
        {"dxt1_6x10.dds", 6, 10, "DXT1", 0x4, 8, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 48},
        {"dxt3_8x8.dds", 8, 8, "DXT3", 0x4, 16, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 64},
        {"dxt5_4x4.dds", 4, 4, "DXT5", 0x4, 16, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16},
        {"dxt5_srgb_4x4.dds", 4, 4, "DXT5", 0x40000004, 16, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16},
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Adding 3 before dividing rounds partial blocks up: width 6 gives 2 and height 10 gives
        // 3.
        std::size_t blockCount = ((c.width + 3) / 4) * ((c.height + 3) / 4);
        std::vector<std::uint8_t> blocks(blockCount * c.blockBytes, 0x55);
        testing::internal::CaptureStdout();
        Texture texture(writeGenerated(c.name, ddsFile(c.width, c.height, c.fourCc, c.pixelFlags, blocks)));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(texture.isLoaded());
        texture.bind(0);
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), c.compressedSize);
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), static_cast<GLint>(c.width));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(TextureUpload, RefusedFilesLeaveAnEmptyTextureWhoseBindChangesNothing) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    std::vector<std::uint8_t> rgbaPixels(4 * 4 * 4, 0x80);
    // Four zero bytes stand in place of a compression code, and the data is 4 x 4 pixels of 4
    // bytes each.
    std::string uncompressed = writeGenerated("rgba.dds", ddsFile(4, 4, "\0\0\0\0", 0x41, rgbaPixels));
    // An 8 x 8 DXT1 picture needs four blocks, 32 bytes, but this file carries three, 24 bytes.
    std::string shortData =
        writeGenerated("short.dds", ddsFile(8, 8, "DXT1", 0x4, repeated(solidDxt1Block(0), 3)));

    std::vector<std::uint8_t> previousBlocks = solidDxt1Block(0x07E0);
    Texture previous(writeGenerated("green.dds", ddsFile(4, 4, "DXT1", 0x4, previousBlocks)));
    ASSERT_TRUE(previous.isLoaded());

    for (const std::string& path : {uncompressed, shortData}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStdout();
        Texture empty(path);
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(empty.isLoaded());
        EXPECT_EQ(empty.id(), 0u);
        EXPECT_NE(output.find("Unable to load DDS image file ["), std::string::npos) << output;

        glActiveTexture(GL_TEXTURE2);
        previous.bind(1);
        // Unit 2 is selected again because binding previous to unit 1 may have changed the active
        // unit. The empty bind must then disturb neither that selection nor unit 1's texture.
        glActiveTexture(GL_TEXTURE2);
        empty.bind(1);
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE2);
        // The binding query answers for the active unit, so unit 1 has to be selected first.
        glActiveTexture(GL_TEXTURE1);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), previous.id());
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(TextureUpload, APictureLargerThanTheDriverAllowsIsRefused) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // The data is complete for this width, so the size alone is the reason to refuse. A limit of
    // 16384 gives 16388 pixels, or 4097 blocks.
    std::uint32_t width = static_cast<std::uint32_t>(largest) + 4;
    std::string path = writeGenerated(
        "too_wide.dds", ddsFile(width, 4, "DXT1", 0x4, repeated(solidDxt1Block(0xFFFF), width / 4)));
    testing::internal::CaptureStdout();
    Texture texture(path);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(texture.isLoaded());
    EXPECT_NE(output.find("larger than"), std::string::npos) << output;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The material tests share the minimal shader pair of the shader tests.
class MaterialUniforms : public testing::Test {
protected:
    // Runs before each test on a new fixture, so no uniform values carry over. A failed context
    // assertion keeps the test body from running, and the shader's own output is captured and
    // dropped.
    void SetUp() override {
        ASSERT_TRUE(context.ok());
        testing::internal::CaptureStdout();
        shader = Shader::create("tests/data/shaders/plain.vert", "tests/data/shaders/plain.frag");
        testing::internal::GetCapturedStdout();
    }

    // Reads from the program object by id, so the shader need not be in use. An unknown name has
    // no valid location, and the zeros stay.
    glm::vec3 vec3Uniform(const char* name) {
        GLfloat v[3] = {};
        glGetUniformfv(shader->id(), glGetUniformLocation(shader->id(), name), v);
        return {v[0], v[1], v[2]};
    }
    // Starts at -1, which no test expects, so an unknown name cannot pass for a real value.
    float floatUniform(const char* name) {
        GLfloat v = -1.0f;
        glGetUniformfv(shader->id(), glGetUniformLocation(shader->id(), name), &v);
        return v;
    }
    GLint intUniform(const char* name) {
        GLint v = -1;
        glGetUniformiv(shader->id(), glGetUniformLocation(shader->id(), name), &v);
        return v;
    }

    // Declared before the shader because members are destroyed in reverse: the fixture's shader
    // reference is released while the context still exists.
    GlContext context;
    std::shared_ptr<Shader> shader;
};

TEST_F(MaterialUniforms, APlainMaterialHandsOverItsCoefficientsAndExponent) {
    auto material = Material::create(shader, glm::vec3(0.1f, 0.9f, 0.1f), 1.0f);
    EXPECT_EQ(&material->getShader(), shader.get());
    // Ordinary uniform calls write to the program in use, so use() comes before setUniforms().
    shader->use();
    material->setUniforms();
    EXPECT_EQ(vec3Uniform("materialCoefficients"), glm::vec3(0.1f, 0.9f, 0.1f));
    EXPECT_FLOAT_EQ(floatUniform("specularAlpha"), 1.0f);
}

TEST_F(MaterialUniforms, ATexturedMaterialBindsUnitsZeroAndOneEvenAroundAnEmptyTexture) {
    std::vector<std::uint8_t> blocks = solidDxt1Block(0xFFFF);
    auto normal =
        Texture::create(writeGenerated("material_normal.dds", ddsFile(4, 4, "DXT1", 0x4, blocks)).c_str());
    std::vector<std::uint8_t> rgba(64, 0);
    testing::internal::CaptureStdout();
    auto emptyDiffuse =
        Texture::create(writeGenerated("material_rgba.dds", ddsFile(4, 4, "\0\0\0\0", 0x41, rgba)).c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(emptyDiffuse->isLoaded());

    // Whatever unit 0 held before stays there.
    GLuint earlier = 0;
    // A marker texture on unit 0: if the empty diffuse texture bound anything, even 0, this id
    // would be gone afterwards.
    glGenTextures(1, &earlier);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, earlier);

    auto material = TextureMaterial::create(shader, glm::vec3(0.1f, 0.7f, 0.3f), 8.0f, emptyDiffuse, normal);
    shader->use();
    material->setUniforms();
    EXPECT_EQ(vec3Uniform("materialCoefficients"), glm::vec3(0.1f, 0.7f, 0.3f));
    EXPECT_FLOAT_EQ(floatUniform("specularAlpha"), 8.0f);
    EXPECT_EQ(intUniform("diffuseTexture"), 0);
    EXPECT_EQ(intUniform("normalTexture"), 1);

    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // The normal texture is bound last, so unit 1 stays active and the next query reads its
    // binding.
    EXPECT_EQ(active, GL_TEXTURE1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), normal->id());
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), earlier);
    glDeleteTextures(1, &earlier);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MaterialUniforms, EveryDefaultNormalTextureIsAFreshLoadOfItsOwn) {
    if (!fs::exists(fs::path(PELLIX_SOURCE_DIR) / "assets/textures/normal_up.dds")) {
        GTEST_SKIP() << "assets/textures/normal_up.dds is not there yet";
    }
    std::vector<std::uint8_t> blocks = solidDxt1Block(0x8410);
    auto diffuse =
        Texture::create(writeGenerated("material_diffuse.dds", ddsFile(4, 4, "DXT1", 0x4, blocks)).c_str());
    // Created without a normal texture, so each material has to supply the default one itself.
    auto first = TextureMaterial::create(shader, glm::vec3(0.1f, 0.7f, 0.3f), 8.0f, diffuse);
    auto second = TextureMaterial::create(shader, glm::vec3(0.1f, 0.7f, 0.3f), 8.0f, diffuse);

    GLuint normalIds[2] = {};
    for (int i = 0; i < 2; ++i) {
        shader->use();
        (i == 0 ? first : second)->setUniforms();
        GLint bound = 0;
        glActiveTexture(GL_TEXTURE1);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        normalIds[i] = static_cast<GLuint>(bound);
    }
    EXPECT_NE(normalIds[0], 0u);
    EXPECT_NE(normalIds[1], 0u);
    // Both materials are still alive here, so different ids show two textures held side by side.
    EXPECT_NE(normalIds[0], normalIds[1]);
}

} // namespace
