#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <unordered_map>

// One linked program of a vertex and a fragment stage. A failure while building it is kept in
// problem(): a broken shader file is something the player must fix, not something to hide, and the
// game stops on it.
class Shader {
public:
    // From two files under the asset tree, e.g. "assets/shaders/color.vert".
    Shader(std::string vertexPath, std::string fragmentPath);
    // The same files with `defines` (e.g. "#define SURFACES 1\n") put after their #version line:
    // one source, two programs. Line numbers in the driver's logs stay those of the files.
    Shader(std::string vertexPath, std::string fragmentPath, std::string defines);
    // From the built-in fallback sources (framework start-up only).
    Shader();
    ~Shader();

    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    static std::shared_ptr<Shader> create(const char* vertexPath, const char* fragmentPath);
    static std::shared_ptr<Shader> create(const char* vertexPath, const char* fragmentPath,
                                          const char* defines);

    // The built-in sources of the fallback program.
    static const char* fallbackVertexText();
    static const char* fallbackFragmentText();

    void use() const;
    static void unuse();

    GLuint id() const { return program; }
    // Why the program could not be built ("Could not find shader file: X", "Failed to compile
    // shader: X" and the driver's log on the next line, ...), or "" when it was. A program that failed
    // draws nothing; its maker decides whether to go on.
    const std::string& problem() const { return failure; }

    // Location cache: each name is asked of the driver once; -1 (missing) is cached too.
    GLint getUniformLocation(const std::string& name);
    // The same for a literal name, without building a string for every call in the frame loop.
    GLint getUniformLocation(const char* name);

    // Act on the current program (callers use() first); a missing uniform is skipped silently.
    void setUniform(const std::string& name, const glm::mat3& value);
    void setUniform(const std::string& name, const glm::mat4& value);
    void setUniform(const std::string& name, const glm::vec3& value);
    void setUniform(const std::string& name, int value);
    void setUniform(const std::string& name, float value);
    void setUniform(const char* name, const glm::mat3& value);
    void setUniform(const char* name, const glm::mat4& value);
    void setUniform(const char* name, const glm::vec3& value);
    void setUniform(const char* name, int value);
    void setUniform(const char* name, float value);
    void setUniform(const char* name, const glm::vec2& value);
    // An int array from its first element: `count` values of "name[0]" onwards.
    void setUniformArray(const char* firstElement, const int* values, int count);

private:
    static void applyUniform(GLint location, const glm::mat3& value);
    static void applyUniform(GLint location, const glm::mat4& value);
    static void applyUniform(GLint location, const glm::vec3& value);
    static void applyUniform(GLint location, int value);
    static void applyUniform(GLint location, float value);

    void build();
    // 0 on failure, with `failure` saying why.
    GLuint compileStage(const std::string& text, GLenum stageType);
    GLuint linkProgram(GLuint vertexStage, GLuint fragmentStage);

    GLuint program = 0;
    std::string failure;
    std::string vertexText;
    std::string fragmentText;
    bool builtFromMemory = false;
    std::string defines;
    std::unordered_map<std::string, GLint> uniformLocations;
    std::string lookupKey; // reused for literal names: keeps its capacity between calls
};
