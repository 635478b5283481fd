/*
 * Checks that the tests' GlContext comes up with OpenGL 4.3 or newer (4 * 10 + 3).
 */
#include "support/gl_context.h"

#include <gtest/gtest.h>

TEST(GlContextTest, CreatesA43CoreContext) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_GE(major * 10 + minor, 43);
}
