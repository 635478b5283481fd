/*
 * Checks the text made from OpenGL debug messages and GLFW errors, without a window or a GL
 * context. The name tests send one varying value through line, which calls formatDebugMessage, and
 * pick the matching part out with field. The remaining tests compare whole lines, including what
 * onDebugMessage and windowErrorCallback print to standard output.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

namespace {

// Fixes the id and the text, since its callers look at one named field; the text "m" cannot be
// mistaken for a field's key.
std::string line(GLenum source, GLenum type, GLenum severity) {
    return formatDebugMessage(source, type, 7, severity, "m");
}

// The part of the line between "[Source = " and the next comma.
std::string field(const std::string& text, const std::string& name) {
    const std::string key = name + " = ";
    const std::size_t start = text.find(key);
    // A text that matches none of the expected names, so a missing field shows up as a failed
    // comparison.
    if (start == std::string::npos) {
        return "<missing>";
    }
    const std::size_t from = start + key.size();
    // The value ends at a comma or the closing bracket, so names with spaces such as "Window
    // System" stay whole. Without either mark the count is larger than the rest, and substr stops
    // at the end of the text.
    return text.substr(from, text.find_first_of(",]", from) - from);
}

// Several names are reached from two different values. 33356 and 37195 are unknown here although
// both name a type in the next test, so a value must be looked up by the parameter it came in.
TEST(DebugMessage, SourceNames) {
    const std::pair<GLenum, const char*> sources[] = {
        {33350, "API"},
        {37193, "API"},
        {33351, "Window System"},
        {37194, "Window System"},
        {33352, "Shader Compiler"},
        {37198, "Shader Compiler"},
        {33353, "Third Party"},
        {33354, "Application"},
        {37199, "Application"},
        {33355, "Other"},
        {37200, "Other"},
        {0, "Unknown"},
        {33356, "Unknown"},
        {37195, "Unknown"},
        {0xFFFFFFFFu, "Unknown"},
    };
    for (const auto& [value, name] : sources) {
        EXPECT_EQ(field(line(value, GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH), "Source"), name) << value;
    }
}

// The reverse holds for 37193, a source but not a type, while 37200 is "Other" in both. Markers
// and groups have no name of their own.
TEST(DebugMessage, TypeNames) {
    const std::pair<GLenum, const char*> types[] = {
        {33356, "Error"},
        {33357, "Deprecated Behavior"},
        {37195, "Deprecated Behavior"},
        {33358, "Undefined Behavior"},
        {37196, "Undefined Behavior"},
        {33359, "Portability"},
        {33360, "Performance"},
        {37197, "Performance"},
        {33361, "Other"},
        {37200, "Other"},
        {GL_DEBUG_TYPE_MARKER, "Unknown"},
        {GL_DEBUG_TYPE_PUSH_GROUP, "Unknown"},
        {GL_DEBUG_TYPE_POP_GROUP, "Unknown"},
        {37193, "Unknown"},
        {0, "Unknown"},
    };
    for (const auto& [value, name] : types) {
        EXPECT_EQ(field(line(GL_DEBUG_SOURCE_API, value, GL_DEBUG_SEVERITY_HIGH), "Type"), name) << value;
    }
}

// Notifications fall under "Unknown" just like a value that is not a severity.
TEST(DebugMessage, SeverityNames) {
    const std::pair<GLenum, const char*> severities[] = {
        {37190, "High"}, {37191, "Medium"}, {37192, "Low"}, {GL_DEBUG_SEVERITY_NOTIFICATION, "Unknown"},
        {0, "Unknown"},
    };
    for (const auto& [value, name] : severities) {
        EXPECT_EQ(field(line(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, value), "Severity"), name) << value;
    }
}

TEST(DebugMessage, WholeLine) {
    EXPECT_EQ(
        formatDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1282, GL_DEBUG_SEVERITY_HIGH,
                           "GL_INVALID_OPERATION in glDrawArrays"),
        "OpenGL Error: GL_INVALID_OPERATION in glDrawArrays [Source = API, Type = Error, Severity = High, "
        "ID = 1282]");
    // Ids are unsigned; the prefix stays "OpenGL Error: " whatever the type.
    EXPECT_EQ(formatDebugMessage(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 4294967295u,
                                 GL_DEBUG_SEVERITY_NOTIFICATION, "note"),
              "OpenGL Error: note [Source = Application, Type = Other, Severity = Unknown, ID = 4294967295]");
    // A null text counts as empty, which leaves two spaces before the bracket.
    EXPECT_EQ(formatDebugMessage(1, 2, 3, 4, nullptr),
              "OpenGL Error:  [Source = Unknown, Type = Unknown, Severity = Unknown, ID = 3]");
}

// The neighbouring id 131184 is printed, so the two dropped ids are matched exactly and not as a
// range. Its expected text comes from formatDebugMessage, which ties the callback's output to that
// line plus a newline.
TEST(DebugMessage, TheCallbackPrintsOneLineAndDropsTwoIds) {
    const char* text = "buffer usage hint";
    struct Case {
        GLuint id;
        std::string expected;
    };
    const Case cases[] = {
        {131185, ""},
        {131218, ""},
        {131184,
         formatDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 131184, GL_DEBUG_SEVERITY_LOW, text) +
             "\n"},
    };
    for (const Case& c : cases) {
        // Each case has its own capture, so the empty output of a dropped id is not hidden by
        // another case's line.
        testing::internal::CaptureStdout();
        // The length is not used: the text is read up to its terminating zero.
        onDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, c.id, GL_DEBUG_SEVERITY_LOW, 3, text,
                       nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.id;
    }
}

// Both calls share one capture, which also shows that each ends its own line. A null description
// prints as empty, leaving the space after the colon.
TEST(WindowErrors, OneLineWithCodeAndDescription) {
    testing::internal::CaptureStdout();
    windowErrorCallback(65540, "Invalid window size 0x300");
    windowErrorCallback(65544, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "GLFW error 65540: Invalid window size 0x300\nGLFW error 65544: \n");
}

} // namespace
