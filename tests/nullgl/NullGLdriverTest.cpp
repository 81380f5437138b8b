// The null GL driver: the names a shader variant declares, the draws it rejects, the objects it counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GLplatform.h"
#include "tests/nullgl/NullGL.h"

// Drives the null driver through the ordinary gl calls and compares what comes back with what a GL
// ES driver would say. The entry points are function pointers that loadNullGL fills in, so the
// fixture loads the driver before each test, which also clears the objects and bindings left by
// the previous one. linkSources builds the programs, and setUpIndexedDraw adds the vertex array
// and buffers a draw needs. The tests then read locations, glGetError and the driver's own error
// and object counts.
class NullGLdriverTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no gl call is made through
    // pointers that were not set.
    void SetUp() override { ASSERT_EQ(loadNullGL(), 1); }
};

// Links a program from the two sources and returns it.
static GLuint linkSources(const std::string& vertexSource, const std::string& fragmentSource) {
    // The shaders are attached but never deleted, so each call leaves two live shaders besides the
    // program; liveObjectsAreCountedUntilDeleted counts on that.
    GLuint program = glCreateProgram();
    const std::string* sources[2] = {&vertexSource, &fragmentSource};
    GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; i++) {
        GLuint shader = glCreateShader(kinds[i]);
        const char* text = sources[i]->c_str();
        // With null for the lengths the text must end in a zero, which c_str() provides. GL copies
        // the source, so the strings need not outlive the call.
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
    }
    glLinkProgram(program);
    return program;
}

// One vertex source and the names expected from it. Names in present must start with 'a' if they
// are attributes and with another letter if they are uniforms, because the test picks the lookup
// by that letter.
struct DeclarationCase {
    const char* scenario;
    const char* vertexSource;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// A variant has the names its switches leave in, as a driver that drops what is never compiled.
TEST_F(NullGLdriverTest, variantDeclaresOnlyWhatItsSwitchesLeaveIn) {
    // In the elif case both A and B are defined, yet only uA stays, since a taken branch shuts out
    // the later ones. In the nested case B is defined too, but the #if around it is off, so uB
    // stays out.
    const DeclarationCase cases[] = {
        {"if defined, with the switch", "#define A\n#if defined(A)\nuniform vec4 uA;\n#endif\n", {"uA"}, {}},
        {"if defined, without it", "#if defined(A)\nuniform vec4 uA;\n#endif\n", {}, {"uA"}},
        {"elif after a taken branch", "#define A\n#define B\n#if defined(A)\nuniform float uA;\n#elif defined(B)\n"
                                      "uniform float uB;\n#else\nuniform float uC;\n#endif\n",
         {"uA"}, {"uB", "uC"}},
        {"else when nothing matched", "#if defined(A)\nuniform float uA;\n#elif defined(B)\nuniform float uB;\n"
                                      "#else\nuniform float uC;\n#endif\n",
         {"uC"}, {"uA", "uB"}},
        {"nested in an inactive branch", "#define B\n#if defined(A)\n#if defined(B)\nuniform float uB;\n#endif\n#endif\n",
         {}, {"uB"}},
        {"ifdef, ifndef and undef", "#define A\n#ifdef A\nuniform float uA;\n#endif\n#undef A\n#ifndef A\n"
                                    "uniform float uNotA;\n#endif\n",
         {"uA", "uNotA"}, {}},
        {"and, or, not", "#define A\n#if defined(A) && !defined(B)\nuniform float uAnd;\n#endif\n"
                         "#if defined(B) || defined(C)\nuniform float uOr;\n#endif\n",
         {"uAnd"}, {"uOr"}},
        {"inputs of the vertex stage, arrays, qualifiers and comments",
         "layout(location = 0) in vec3 aPos; // position\nin vec2 aTuv;\nuniform highp mat4 uBones[16];\n"
         "out vec2 vTuv;\n// uniform float uCommented;\n",
         {"aPos", "aTuv", "uBones"}, {"vTuv", "uCommented"}},
    };
    for (const DeclarationCase& c : cases) {
        // The version line is put in front here because it has to come first in a source, ahead of
        // the #define lines of the case.
        GLuint program = linkSources(std::string("#version 320 es\n") + c.vertexSource, "in vec2 vIn;\nuniform vec4 uF;\n");
        for (const std::string& name : c.present) {
            const char* text = name.c_str();
            GLint location = name[0] == 'a' ? glGetAttribLocation(program, text) : glGetUniformLocation(program, text);
            EXPECT_GE(location, 0) << c.scenario << ": " << name;
        }
        for (const std::string& name : c.absent) {
            // An absent name is asked for both ways, so it must not turn up as the other kind
            // either: vTuv, an output of the vertex stage, is neither attribute nor uniform.
            EXPECT_EQ(glGetAttribLocation(program, name.c_str()), -1) << c.scenario << ": " << name;
            EXPECT_EQ(glGetUniformLocation(program, name.c_str()), -1) << c.scenario << ": " << name;
        }
        // The fragment stage's uniforms count too, its inputs are no attributes.
        EXPECT_GE(glGetUniformLocation(program, "uF"), 0) << c.scenario;
        EXPECT_EQ(glGetAttribLocation(program, "vIn"), -1) << c.scenario;
    }
    // The driver is loaded once for all the cases, so this covers every compile, link and lookup
    // above: asking for an unknown name gives -1 and raises no error.
    EXPECT_EQ(nullGLerrorsN(), 0) << nullGLlastError();
}

// Two distinct names of one program never share a location.
TEST_F(NullGLdriverTest, uniformsOfBothStagesGetDistinctLocations) {
    GLuint program =
        linkSources("uniform mat4 uMVP;\nuniform vec4 uColor;\n", "uniform vec4 uColor;\nuniform float uFog;\n");
    GLint mvp = glGetUniformLocation(program, "uMVP");
    // uColor is declared in both stages but is one uniform of the program, with one location.
    GLint color = glGetUniformLocation(program, "uColor");
    GLint fog = glGetUniformLocation(program, "uFog");
    EXPECT_GE(mvp, 0);
    EXPECT_GE(color, 0);
    EXPECT_GE(fog, 0);
    EXPECT_NE(mvp, color);
    EXPECT_NE(color, fog);
    EXPECT_NE(mvp, fog);
}

// A program, a vertex array with one 3-float attribute over verticesN vertices, and an index buffer.
static void setUpIndexedDraw(int verticesN, const std::vector<unsigned short>& indices) {
    // aPos is the only attribute, and the calls below use index 0 for it without asking for its
    // location.
    GLuint program = linkSources("in vec3 aPos;\n", "");
    glUseProgram(program);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    // Only the size matters to the bounds check, so the positions are all zero: 3 vertices take 3
    // * 3 * 4 = 36 bytes.
    std::vector<float> positions(static_cast<size_t>(verticesN) * 3, 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)), positions.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The attribute remembers the buffer bound to GL_ARRAY_BUFFER at this moment, so the vertex
    // buffer has to be bound first. The stride of 12 is three floats.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    // The index buffer binding is stored in the bound vertex array, so the vertex array must be
    // bound before this.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
}

struct DrawCase {
    const char* scenario;
    int verticesN;
    std::vector<unsigned short> indices;
    // The count passed to glDrawElements, which may differ from the number of indices stored.
    int drawnIndicesN;
    bool rejected;
};

// A draw that would read past its index buffer, or an index past its vertex buffer, is a GL error.
TEST_F(NullGLdriverTest, drawPastItsBuffersIsRejected) {
    // Three stored indices are 6 bytes, so drawing 6 of them would need 12. Index 3 with 3
    // vertices would read bytes 36 to 47 of a 36-byte buffer.
    const DrawCase cases[] = {
        {"every index in range", 3, {0, 1, 2}, 3, false},
        {"fewer indices drawn than stored", 3, {0, 1, 2, 2, 1, 0}, 3, false},
        {"more indices drawn than stored", 3, {0, 1, 2}, 6, true},
        {"an index one past the last vertex", 3, {0, 1, 3}, 3, true},
    };
    for (const DrawCase& c : cases) {
        // Starts each case with no objects, bindings or errors from the one before.
        ASSERT_EQ(loadNullGL(), 1);
        setUpIndexedDraw(c.verticesN, c.indices);
        glDrawElements(GL_TRIANGLES, c.drawnIndicesN, GL_UNSIGNED_SHORT, nullptr);
        EXPECT_EQ(glGetError(), c.rejected ? static_cast<GLenum>(GL_INVALID_OPERATION) : static_cast<GLenum>(GL_NO_ERROR))
            << c.scenario;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.scenario << ": the error is reported once";
    }
}

TEST_F(NullGLdriverTest, arrayDrawPastItsVerticesIsRejected) {
    setUpIndexedDraw(4, {0});
    glDrawArrays(GL_LINE_STRIP, 0, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Starting at vertex 1, four vertices are 1 to 4, and the last one stored is 3. The count
    // alone would fit, so the first vertex has to be part of the check.
    glDrawArrays(GL_LINE_STRIP, 1, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
}

// An attribute read once an instance limits the instances, not the vertices, a draw may have.
TEST_F(NullGLdriverTest, instancedDrawPastItsInstanceValuesIsRejected) {
    setUpIndexedDraw(3, {0});
    glVertexAttribDivisor(0, 1);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
}

// Every kind of object is counted from made to deleted; deleting names never made changes nothing.
TEST_F(NullGLdriverTest, liveObjectsAreCountedUntilDeleted) {
    GLuint buffers[3];
    glGenBuffers(3, buffers);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLuint program = linkSources("in vec3 aPos;\n", "uniform vec4 uColor;\n");
    EXPECT_EQ(nullGLliveObjects().buffers, 3);
    EXPECT_EQ(nullGLliveObjects().textures, 1);
    EXPECT_EQ(nullGLliveObjects().shaders, 2);
    EXPECT_EQ(nullGLliveObjects().programs, 1);
    // GL ignores 0 and unknown names when deleting. 999 is far above the few names made here.
    GLuint neverMade[2] = {0, 999};
    glDeleteBuffers(2, neverMade);
    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &texture);
    // The program was never made current, so it goes at once; GL would keep one in use until it is
    // replaced. Its shaders are only detached.
    glDeleteProgram(program);
    NullGLobjects left = nullGLliveObjects();
    EXPECT_EQ(left.buffers, 1);
    EXPECT_EQ(left.textures, 0);
    EXPECT_EQ(left.programs, 0);
    EXPECT_EQ(left.total(), 3);  // one buffer and the two shaders, never deleted
}

// Binding a name that was never made, or was deleted, is an error in GL ES.
TEST_F(NullGLdriverTest, bindingANameNotMadeIsAnError) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    // Reading the error with glGetError clears the pending one but not this running count.
    EXPECT_EQ(nullGLerrorsN(), 1);
    EXPECT_NE(nullGLlastError().find("glBindBuffer"), std::string::npos);
}
