// The GL error check and the shared context: one read of the error state, named codes, and a
// "#version 320 es" program that compiles and links (every shader of the engine needs one).
#include <gtest/gtest.h>

#include "app/Diagnostics.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LogCapture.h"

// Checks against a real GL context that checkGLerrors reports the pending error by number, name
// and call site, and that an ES 3.2 program builds. The error tests provoke one GL error on
// purpose, then compare both the return value and the captured log text. The error flag belongs to
// the context, so each provoked error is read before its test ends.
class DiagnosticsGL : public GLTest {};

TEST_F(DiagnosticsGL, noErrorReturnsZeroSilently) {
    LogCapture capture;
    EXPECT_EQ(checkGLerrors("nothing"), 0);
    EXPECT_TRUE(capture.messages.empty());
}

TEST_F(DiagnosticsGL, errorIsNamedWithCodeAndCallSite) {
    glEnable(0x7fff);  // not a capability: GL_INVALID_ENUM
    LogCapture capture;
    EXPECT_EQ(checkGLerrors("glEnable"), -1);
    // GL_INVALID_ENUM is 0x0500, which the message prints in decimal as 1280.
    EXPECT_EQ(capture.text(), "GL ERROR 1280-GL_INVALID_ENUM in glEnable\n");
    EXPECT_EQ(checkGLerrors("again"), 0) << "one read clears the one error";
}

TEST_F(DiagnosticsGL, invalidValueIsNamed) {
    glLineWidth(-1.0f);  // GL_INVALID_VALUE
    LogCapture capture;
    EXPECT_EQ(checkGLerrors("glLineWidth"), -1);
    EXPECT_EQ(capture.text(), "GL ERROR 1281-GL_INVALID_VALUE in glLineWidth\n");
}

TEST_F(DiagnosticsGL, contextBuildsEsShaderProgram) {
    GLuint vertex = compileTestStage(GL_VERTEX_SHADER,
                                 "#version 320 es\n"
                                 "in vec3 aPos;\n"
                                 "void main() { gl_Position = vec4(aPos, 1.0); }\n");
    GLuint fragment = compileTestStage(GL_FRAGMENT_SHADER,
                                   "#version 320 es\n"
                                   "precision mediump float;\n"
                                   "uniform vec4 uColor;\n"
                                   "out vec4 FragColor;\n"
                                   "void main() { FragColor = uColor; }\n");
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // A location is found only for variables the linked program really uses: aPos feeds
    // gl_Position and uColor feeds FragColor. Dropping either use could let the linker remove the
    // name and turn this into -1.
    EXPECT_GE(glGetAttribLocation(program, "aPos"), 0);
    EXPECT_GE(glGetUniformLocation(program, "uColor"), 0);
    EXPECT_EQ(glGetUniformLocation(program, "uAbsent"), -1);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    // Asking for the unknown name uAbsent returns -1 without raising a GL error, so the state must
    // still be clean here.
    EXPECT_EQ(checkGLerrors("contextBuildsEsShaderProgram"), 0);
}
