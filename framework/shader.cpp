/*
 * Turns a vertex and a fragment shader, read from files or from built-in text, into one linked
 * OpenGL program and sets its uniforms. Each constructor stores its sources and then runs build(),
 * which compiles both stages and links them; the first step to fail leaves its reason in the
 * failure text and the program id at 0. Uniform setters go through a name-to-location cache that
 * stays valid because a program is linked once and never relinked. Everything here, the destructor
 * included, needs the OpenGL context to be current.
 */
#include "framework/shader.h"

#include "framework/asset_locator.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

// The fallback program framework start-up makes current when nothing else is: attribute 0 as a
// position with z negated, every fragment the colour fragColor (red unless told otherwise).
const char* const fallbackVertexSource = "#version 330 core\n"
                                         "layout(location = 0) in vec3 position;\n"
                                         "void main() {\n"
                                         "\tgl_Position = vec4(position.xy, -position.z, 1);\n"
                                         "}";
const char* const fallbackFragmentSource = "#version 330 core \n"
                                           "uniform vec3 fragColor = vec3(1, 0, 0); \n"
                                           "out vec4 color; \n"
                                           "void main() {  \n"
                                           "\tcolor = vec4(fragColor, 1); \n"
                                           "}";

// A driver log as one message: its own trailing line breaks dropped, the stop adds one.
std::string logLine(const std::vector<char>& log) {
    // Reads up to the first NUL. Both callers pass a zero-filled vector of at least one character,
    // so there is one even when the driver writes nothing.
    std::string text(log.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Every character up to the end of the file. C streams, so a read error is a result rather than
// an exception thrown from inside an iterator.
bool readWholeFile(const std::string& path, std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        text.append(chunk, got);
    }
    // fread returns 0 both at the end of the file and on an error, so only ferror tells them
    // apart, and it has to be asked before fclose. After a false result, text may hold the part
    // that was read.
    bool complete = std::ferror(file) == 0;
    std::fclose(file);
    return complete;
}

// The defines go after the #version line, which must stay first; a #line directive then gives
// the following lines their numbers in the file again.
std::string withDefines(const std::string& source, const std::string& defines) {
    // The defines must end with a line break, since the #line directive is appended straight after
    // them.
    const std::size_t version = source.find("#version");
    if (version == std::string::npos) {
        return defines + "#line 1\n" + source;
    }
    const std::size_t lineEnd = source.find('\n', version);
    if (lineEnd == std::string::npos) {
        return source + "\n" + defines;
    }
    // The count leaves out the break that ends the #version line, hence 2: one for that break and
    // one because lines count from 1. With #version on the first line the count is 0 and the
    // directive says 2; with two comment lines above it, the count is 2 and the directive says 4.
    const auto nextLine =
        2 + std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(lineEnd), '\n');
    return source.substr(0, lineEnd + 1) + defines + "#line " + std::to_string(nextLine) + "\n" +
           source.substr(lineEnd + 1);
}

} // namespace

const char* Shader::fallbackVertexText() {
    return fallbackVertexSource;
}
const char* Shader::fallbackFragmentText() {
    return fallbackFragmentSource;
}

// Empty defines make compileStage() hand the file's text to the driver unchanged.
Shader::Shader(std::string vertexPath, std::string fragmentPath)
    : Shader(std::move(vertexPath), std::move(fragmentPath), std::string()) {}

Shader::Shader(std::string vertexPath, std::string fragmentPath, std::string defines)
    : vertexText(std::move(vertexPath)), fragmentText(std::move(fragmentPath)), builtFromMemory(false),
      defines(std::move(defines)) {
    // In this constructor the name defines means the parameter, already moved from by now; build()
    // sees the member, which holds the text.
    build();
}

// Here the two text members hold the GLSL itself instead of paths, and builtFromMemory is what
// tells compileStage() so.
Shader::Shader()
    : vertexText(fallbackVertexSource), fragmentText(fallbackFragmentSource), builtFromMemory(true) {
    build();
}

void Shader::build() {
    // The vertex stage is loaded and compiled before the fragment file is even looked for; the
    // first failure ends the build.
    const GLuint vertexStage = compileStage(vertexText, GL_VERTEX_SHADER);
    if (vertexStage == 0) {
        return;
    }
    const GLuint fragmentStage = compileStage(fragmentText, GL_FRAGMENT_SHADER);
    if (fragmentStage == 0) {
        // Until linkProgram() takes over, the compiled vertex stage belongs to this method, so it
        // has to be released here.
        glDeleteShader(vertexStage);
        return;
    }
    // Both stages are handed over: linkProgram() deletes them whether or not the link succeeds.
    program = linkProgram(vertexStage, fragmentStage);
}

Shader::~Shader() {
    // Whatever program is current, none is afterwards: a deleted program that stays current
    // would live on in the driver until something else is used.
    glUseProgram(0);
    // After a failed build this is program 0, which OpenGL ignores silently.
    glDeleteProgram(program);
}

std::shared_ptr<Shader> Shader::create(const char* vertexPath, const char* fragmentPath) {
    return std::make_shared<Shader>(vertexPath, fragmentPath);
}

std::shared_ptr<Shader> Shader::create(const char* vertexPath, const char* fragmentPath,
                                       const char* defines) {
    return std::make_shared<Shader>(vertexPath, fragmentPath, defines);
}

void Shader::use() const {
    glUseProgram(program);
}

void Shader::unuse() {
    glUseProgram(0);
}

// The text is a path, or the source itself when builtFromMemory is set. On success the caller owns
// the returned stage and must delete it; on failure nothing is left behind in the driver.
GLuint Shader::compileStage(const std::string& text, GLenum stageType) {
    std::string source;
    if (builtFromMemory) {
        source = text;
    } else {
        std::string foundPath = locateShaderFile(text, failure);
        if (foundPath.empty()) {
            return 0;
        }
        if (!readWholeFile(foundPath, source)) {
            failure = "Unable to load file[" + foundPath + "]!";
            return 0;
        }
        if (!defines.empty()) {
            source = withDefines(source, defines);
        }
    }

    GLuint stage = glCreateShader(stageType);
    if (stage == 0) {
        failure = "Failed to create " + std::to_string(stageType);
        return 0;
    }
    // A null length array makes the driver read up to the terminator. It copies the text during
    // the call, so source may go out of scope afterwards.
    const char* sourcePointer = source.c_str();
    glShaderSource(stage, 1, &sourcePointer, nullptr);
    glCompileShader(stage);

    GLint status = GL_FALSE;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &status);
    if (status != GL_FALSE && glIsShader(stage)) {
        // For built-in shaders the text is the whole source, so only files are announced.
        if (!builtFromMemory) {
            std::cout << "Read shader: " << text << std::endl;
        }
        return stage;
    }

    GLint logLength = 0;
    glGetShaderiv(stage, GL_INFO_LOG_LENGTH, &logLength);
    // A driver may report 0 for an empty log; keep room for the terminator either way.
    std::vector<char> log(static_cast<std::size_t>(logLength > 0 ? logLength : 1), '\0');
    glGetShaderInfoLog(stage, static_cast<GLsizei>(log.size()), nullptr, log.data());
    failure = "Failed to compile shader: " + text + "\n" + logLine(log);
    glDeleteShader(stage);
    return 0;
}

GLuint Shader::linkProgram(GLuint vertexStage, GLuint fragmentStage) {
    GLuint linked = glCreateProgram();
    glAttachShader(linked, vertexStage);
    glAttachShader(linked, fragmentStage);
    glLinkProgram(linked);

    GLint status = GL_FALSE;
    glGetProgramiv(linked, GL_LINK_STATUS, &status);
    if (status != GL_FALSE) {
        // Deleting a stage that is still attached only marks it for deletion. Detaching first
        // frees it now instead of when the program goes.
        glDetachShader(linked, vertexStage);
        glDetachShader(linked, fragmentStage);
        glDeleteShader(vertexStage);
        glDeleteShader(fragmentStage);
        return linked;
    }

    GLint logLength = 0;
    glGetProgramiv(linked, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<char> log(static_cast<std::size_t>(logLength > 0 ? logLength : 1), '\0');
    glGetProgramInfoLog(linked, static_cast<GLsizei>(log.size()), nullptr, log.data());
    failure = "Failed to link shader program:\n" + logLine(log);
    // Deleting the program detaches its stages, so the two deletes after it free them at once.
    glDeleteProgram(linked);
    glDeleteShader(vertexStage);
    glDeleteShader(fragmentStage);
    return 0;
}

// The cache starts empty and is filled on demand: the first request for a name asks the driver,
// later ones are answered from the map.
GLint Shader::getUniformLocation(const std::string& name) {
    auto cached = uniformLocations.find(name);
    if (cached != uniformLocations.end()) {
        return cached->second;
    }
    // Missing names (-1) are kept too, so a uniform the program lacks costs one driver query.
    GLint location = glGetUniformLocation(program, name.c_str());
    uniformLocations.emplace(name, location);
    return location;
}

// The map stores its own copy of the key, so overwriting lookupKey on the next call leaves cached
// entries intact. The buffer is shared by all calls on this object, so two threads must not look
// up names on it together.
GLint Shader::getUniformLocation(const char* name) {
    lookupKey.assign(name);
    return getUniformLocation(lookupKey);
}

// GL_FALSE means no transposing: glm keeps matrices column by column, the order OpenGL expects.
void Shader::applyUniform(GLint location, const glm::mat3& value) {
    if (location != -1) {
        glUniformMatrix3fv(location, 1, GL_FALSE, glm::value_ptr(value));
    }
}

void Shader::applyUniform(GLint location, const glm::mat4& value) {
    if (location != -1) {
        glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
    }
}

void Shader::applyUniform(GLint location, const glm::vec3& value) {
    if (location != -1) {
        glUniform3f(location, value.x, value.y, value.z);
    }
}

void Shader::applyUniform(GLint location, int value) {
    if (location != -1) {
        glUniform1i(location, value);
    }
}

void Shader::applyUniform(GLint location, float value) {
    if (location != -1) {
        glUniform1f(location, value);
    }
}

// The location comes from this object's program, but glUniform calls write to whichever program is
// current. Without use() first, the value could land in an unrelated uniform of another program.
void Shader::setUniform(const std::string& name, const glm::mat3& value) {
    applyUniform(getUniformLocation(name), value);
}
void Shader::setUniform(const std::string& name, const glm::mat4& value) {
    applyUniform(getUniformLocation(name), value);
}
void Shader::setUniform(const std::string& name, const glm::vec3& value) {
    applyUniform(getUniformLocation(name), value);
}
// The argument's type picks the OpenGL call: 1 goes to glUniform1i and 1.0f to glUniform1f. It
// must match the type in the shader, as OpenGL rejects an int sent to a float uniform. Sampler
// uniforms take this int form, with the texture unit as the value.
void Shader::setUniform(const std::string& name, int value) {
    applyUniform(getUniformLocation(name), value);
}
void Shader::setUniform(const std::string& name, float value) {
    applyUniform(getUniformLocation(name), value);
}
void Shader::setUniform(const char* name, const glm::mat3& value) {
    applyUniform(getUniformLocation(name), value);
}
void Shader::setUniform(const char* name, const glm::mat4& value) {
    applyUniform(getUniformLocation(name), value);
}
void Shader::setUniform(const char* name, const glm::vec3& value) {
    applyUniform(getUniformLocation(name), value);
}
void Shader::setUniform(const char* name, int value) {
    applyUniform(getUniformLocation(name), value);
}
void Shader::setUniform(const char* name, float value) {
    applyUniform(getUniformLocation(name), value);
}

void Shader::setUniform(const char* name, const glm::vec2& value) {
    const GLint location = getUniformLocation(name);
    if (location != -1) {
        glUniform2f(location, value.x, value.y);
    }
}

// values must hold at least count ints. With "name[0]" and a count of 3, name[0] to name[2] are
// set; elements past the end of the shader's array are ignored by OpenGL. A count of 0 or less
// does nothing.
void Shader::setUniformArray(const char* firstElement, const int* values, int count) {
    const GLint location = getUniformLocation(firstElement);
    if (location != -1 && count > 0) {
        glUniform1iv(location, count, values);
    }
}
