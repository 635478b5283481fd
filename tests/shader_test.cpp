/*
 * Builds shader programs through Shader on a real GL context and checks what the driver, the
 * captured standard output and the object itself report. Two tests walk a shared table of stage
 * pairs, one building each pair with the driver and the other handing it to an external compiler
 * process, which needs no context here. Others cover the uniform location cache, which program is
 * current after one is destroyed, the built-in sources and failed builds. Tests that use GL make
 * their GlContext first and stop if it is not ok, since the GL calls that follow depend on it.
 * Output is captured around each build, because the lines written are part of what is checked or
 * would clutter the run.
 */
#include "framework/shader.h"

#include "support/gl_context.h"
#include "support/process.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Vertex and fragment stage names; most programs are a pair of one name. Some are also built
// with defines: name and value.
struct ProgramStages {
    std::string vertex, fragment;
    std::vector<std::pair<std::string, std::string>> defines = {};
};
const ProgramStages gamePrograms[] = {
    {"texture_alt", "texture_alt"},
    {"color", "color"},
    {"text", "text"},
    {"procedural", "procedural"},
    // Builds for some surfaces alone, as level meshes are drawn: the rock; the arm's.
    {"procedural", "procedural", {{"SURFACES", "1"}}},
    {"procedural", "procedural", {{"SURFACES", "116"}}},
    {"normal", "normal"},
    {"particles", "particles"},
    {"hudMap", "hudMap"},
    {"bloom", "bloom"},
    {"blur", "blur"},
    {"blur", "blur_mask"},
    {"blur", "blur_wide"},
    {"blur", "upscale"},
    {"bloom_final", "bloom_final"},
    {"occlusion_box", "occlusion_box"}};

// The stage argument is the file suffix with its dot: "blur" and ".vert" give
// "assets/shaders/blur.vert". The path is relative, and the driver test expects the same text back
// in the build's output.
std::string shaderPath(const std::string& name, const char* stage) {
    return "assets/shaders/" + name + stage;
}

TEST(ShaderFiles, EveryGameProgramCompilesAndLinksOnTheDriver) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    for (const auto& [vertex, fragment, defines] : gamePrograms) {
        // The fragment name tells apart rows that share the blur vertex stage, and the count
        // separates plain "procedural 0" from the builds with defines.
        SCOPED_TRACE(fragment + " " + std::to_string(defines.size()));
        std::string defineLines;
        for (const auto& [name, value] : defines) {
            // One full line per define, so {"SURFACES", "116"} becomes "#define SURFACES 116" and
            // a newline.
            defineLines += "#define " + name + " " + value + "\n";
        }
        testing::internal::CaptureStdout();
        {
            // The inner block destroys the shader before the capture ends, so anything printed on
            // destruction would also break the exact match below.
            Shader shader(shaderPath(vertex, ".vert"), shaderPath(fragment, ".frag"), defineLines);
            // Starting from GL_FALSE makes the check fail if the query writes nothing, as with an
            // invalid program id.
            GLint linked = GL_FALSE;
            glGetProgramiv(shader.id(), GL_LINK_STATUS, &linked);
            EXPECT_EQ(linked, GL_TRUE);
        }
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output, "Read shader: " + shaderPath(vertex, ".vert") +
                              "\nRead shader: " + shaderPath(fragment, ".frag") + "\n");
    }
    // GL holds an error until it is read, so one check after the loop covers all the programs but
    // does not say which one caused it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Other drivers are stricter than Mesa: the reference compiler must accept every pair, linked.
TEST(ShaderFiles, EveryGameProgramPassesTheReferenceCompiler) {
    for (const auto& [vertex, fragment, defines] : gamePrograms) {
        std::string directory = std::string(PELLIX_SOURCE_DIR) + "/assets/shaders/";
        // With -l both stages are linked together, so a mismatch between them fails as well as a
        // syntax error in either.
        std::vector<std::string> arguments{"/usr/bin/glslangValidator", "-l"};
        for (const auto& [name, value] : defines) {
            arguments.push_back("-D" + name + "=" + value);
        }
        arguments.push_back(directory + vertex + ".vert");
        arguments.push_back(directory + fragment + ".frag");
        ProcessResult result = runProcess(arguments, "");
        // The exit status counts only if the process ended by itself, so both are tested.
        EXPECT_TRUE(result.exited && result.exitStatus == 0) << fragment << ":\n"
                                                             << result.output << result.errors;
    }
}

// Swaps GLEW's entry point for a counting one while alive.
class CountingUniformLookups {
public:
    // Needs a context whose GLEW pointers are already loaded. Only one object may be alive at a
    // time: a second would save counted as the original, and counted would then call itself
    // without end.
    CountingUniformLookups() {
        original = __glewGetUniformLocation;
        __glewGetUniformLocation = &counted;
        calls = 0;
    }
    ~CountingUniformLookups() { __glewGetUniformLocation = original; }
    int count() const { return calls; }

private:
    // GL entry points are plain function pointers with no object argument, so this must be static,
    // and so must the state it uses. GLAPIENTRY keeps the calling convention the pointer type
    // expects.
    static GLint GLAPIENTRY counted(GLuint program, const GLchar* name) {
        ++calls;
        return original(program, name);
    }
    static inline PFNGLGETUNIFORMLOCATIONPROC original = nullptr;
    static inline int calls = 0;
};

TEST(ShaderUniforms, EachNameIsAskedOfTheDriverOnceAndMissingOnesAreSkippedSilently) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    testing::internal::CaptureStdout();
    Shader shader("tests/data/shaders/plain.vert", "tests/data/shaders/plain.frag");
    testing::internal::GetCapturedStdout();
    // The setters write to the current program, so it must be bound before them.
    shader.use();

    // Installed after the build, so lookups made while constructing the shader are not counted.
    CountingUniformLookups lookups;
    testing::internal::CaptureStdout();
    // Three rounds of seven names make 21 calls. Without a cache the count would be 21, and if
    // only found names were cached it would be 11: five found once, two missing asked three times
    // each.
    for (int frame = 0; frame < 3; ++frame) {
        shader.setUniform("materialCoefficients", glm::vec3(0.25f, 0.5f, 0.75f));
        shader.setUniform("specularAlpha", 8.0f);
        shader.setUniform("flag", 3);
        shader.setUniform("modelMatrix", glm::mat4(2.0f));
        shader.setUniform("normalMatrix", glm::mat3(3.0f));
        shader.setUniform("noSuchUniform", 1.0f);
        shader.setUniform("noSuchMatrix", glm::mat4(1.0f));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(lookups.count(), 7); // seven distinct names, the missing ones included
    EXPECT_EQ(shader.getUniformLocation("noSuchUniform"), -1);
    // Names built at run time share the cache with literal ones.
    shader.setUniform(std::string("fl") + "ag", 3);
    // The count stays at seven after this, so the cache matches names by their text and not by the
    // address of a literal.
    EXPECT_NE(shader.getUniformLocation(std::string("materialCoefficients")), -1);
    EXPECT_EQ(lookups.count(), 7);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Reading the values back from the driver shows that each setter reached its uniform with the
    // right type, which the lookup count alone cannot show.
    GLfloat coefficients[3] = {};
    glGetUniformfv(shader.id(), shader.getUniformLocation("materialCoefficients"), coefficients);
    EXPECT_FLOAT_EQ(coefficients[2], 0.75f);
    GLfloat alpha = 0.0f;
    glGetUniformfv(shader.id(), shader.getUniformLocation("specularAlpha"), &alpha);
    EXPECT_FLOAT_EQ(alpha, 8.0f);
    GLint flag = 0;
    glGetUniformiv(shader.id(), shader.getUniformLocation("flag"), &flag);
    EXPECT_EQ(flag, 3);
    // glm::mat4(2.0f) puts 2 on the diagonal, and elements 0 and 15 are its two ends.
    GLfloat model[16] = {};
    glGetUniformfv(shader.id(), shader.getUniformLocation("modelMatrix"), model);
    EXPECT_FLOAT_EQ(model[0], 2.0f);
    EXPECT_FLOAT_EQ(model[15], 2.0f);
    // In a 3x3 matrix element 4 is the centre of the diagonal and element 1 lies off it, so 3 and
    // 0 are expected.
    GLfloat normal[9] = {};
    glGetUniformfv(shader.id(), shader.getUniformLocation("normalMatrix"), normal);
    EXPECT_FLOAT_EQ(normal[4], 3.0f);
    EXPECT_FLOAT_EQ(normal[1], 0.0f);
}

TEST(ShaderLifetime, DestroyingAnyProgramLeavesNoProgramCurrent) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    testing::internal::CaptureStdout();
    auto kept = Shader::create("tests/data/shaders/plain.vert", "tests/data/shaders/plain.frag");
    auto dropped = Shader::create("assets/shaders/color.vert", "assets/shaders/color.frag");
    testing::internal::GetCapturedStdout();

    kept->use();
    // The program destroyed here is not the current one, yet afterwards none is current, not even
    // kept.
    dropped.reset();
    // Starts at -1 so that the expected 0 has to come from the driver.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);

    // Binding again must reach the driver: if use() skipped a program it believed was still
    // current, this check would fail.
    kept->use();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), kept->id());
    Shader::unuse();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST(ShaderFallback, BuiltInSourcesHaveTheirExactLengthsAndBuildSilently) {
    // strlen leaves out the terminating zero. Any edit to the built-in text that changes its
    // length, even by one space, must change these numbers too.
    EXPECT_EQ(std::strlen(Shader::fallbackVertexText()), 122u);
    EXPECT_EQ(std::strlen(Shader::fallbackFragmentText()), 124u);

    GlContext context;
    ASSERT_TRUE(context.ok());
    testing::internal::CaptureStdout();
    {
        Shader fallback;
        // A location other than -1 requires a linked program in which fragColor is an active
        // uniform, so this also proves that the build worked.
        EXPECT_NE(glGetUniformLocation(fallback.id(), "fragColor"), -1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A program that cannot be built says why to whoever made it, who decides to stop: the lines the
// game stops on, after the lines it wrote on the way.
struct FailureCase {
    const char* name;
    const char* vertexPath;
    const char* fragmentPath;
    // Compared whole, so extra output fails the case too.
    const char* written;      // what the build wrote before it failed
    const char* problemStart; // the problem's text begins with this
    const char* defines = "";
    // Looked for only in the compile and link cases, in the text after problemStart.
    const char* logMentions = ""; // the driver's log holds this
};

const FailureCase failureCases[] = {
    {"missing vertex file", "tests/data/shaders/missing.vert", "tests/data/shaders/plain.frag", "",
     "Could not find shader file: tests/data/shaders/missing.vert"},
    {"missing fragment file after a good vertex file", "tests/data/shaders/plain.vert",
     "tests/data/shaders/missing.frag", "Read shader: tests/data/shaders/plain.vert\n",
     "Could not find shader file: tests/data/shaders/missing.frag"},
    {"fragment file that does not compile", "tests/data/shaders/plain.vert", "tests/data/shaders/broken.frag",
     "Read shader: tests/data/shaders/plain.vert\n",
     "Failed to compile shader: tests/data/shaders/broken.frag\n"},
    {"stages that do not link", "tests/data/shaders/plain.vert", "tests/data/shaders/link_mismatch.frag",
     "Read shader: tests/data/shaders/plain.vert\nRead shader: tests/data/shaders/link_mismatch.frag\n",
     "Failed to link shader program:\n"},
    // Defines go in after the #version line; the log still names the file's own line 6.
    {"fragment file with defines that does not compile", "tests/data/shaders/plain.vert",
     "tests/data/shaders/broken.frag", "Read shader: tests/data/shaders/plain.vert\n",
     "Failed to compile shader: tests/data/shaders/broken.frag\n", "#define SURFACES 1\n#define UNUSED 2\n",
     "0:6("},
};

TEST(ShaderFailures, EachFailureKeepsItsLinesForTheCallerAndBuildsNothing) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    for (const FailureCase& failure : failureCases) {
        SCOPED_TRACE(failure.name);
        testing::internal::CaptureStdout();
        Shader shader(failure.vertexPath, failure.fragmentPath, failure.defines);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), failure.written);
        // A failed build leaves the object usable for questions, with id 0 and the reason in
        // problem().
        EXPECT_EQ(shader.id(), 0u);
        const std::string& problem = shader.problem();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The min below keeps substr from throwing when the text is shorter than the
        // expected start.
        EXPECT_EQ(problem.rfind(failure.problemStart, 0), 0u) << problem;
        // The compile and link failures carry the driver's log on the following line.
        const std::string rest = problem.substr(std::min(problem.size(), std::strlen(failure.problemStart)));
        if (std::strstr(failure.problemStart, "Failed to") != nullptr) {
            EXPECT_FALSE(rest.empty());
            EXPECT_NE(rest.back(), '\n');
            EXPECT_NE(rest.find(failure.logMentions), std::string::npos) << rest;
        } else {
            // For a missing file the expected start is the whole message, with no log and no
            // newline after it.
            EXPECT_EQ(rest, "");
        }
    }
}

} // namespace
