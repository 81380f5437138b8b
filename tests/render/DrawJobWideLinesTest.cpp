// Lines drawn as quads on the null GL driver, which rejects a draw reading past its buffers: each
// segment's two ends are read from the job's vertex buffer, for pairs and strips of every length.
#include <gtest/gtest.h>

#include <vector>

#include "app/GLplatform.h"
#include "model/Material.h"
#include "render/DrawJob.h"
#include "render/Shader.h"
#include "tests/nullgl/NullGL.h"

namespace {

// A variant that reads the first end and, as a twin, the second end and the width.
const char* const endsVertexSource =
    "layout(location = 0) in vec3 aPos;\n"
    "#if defined(WIDE_LINES)\nlayout(location = 8) in vec3 aPosB;\nuniform float uLineWidth;\n"
    "uniform vec2 uScreenSize;\n#endif\nvoid main() {}\n";
const char* const plainFragmentSource = "out vec4 FragColor;\nvoid main() {}\n";

class DrawJobWideLines : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(loadNullGL(), 1);
        wideLinesAsQuads = true;
        Shader::loadShadersGroup(nullptr, "probe", "COLOR", endsVertexSource, plainFragmentSource, nullptr, 1);
    }
    void TearDown() override {
        wideLinesAsQuads = false;
        cleanUpDrawJobs();
        cleanUpGLBuffers();
        cleanUpShaders();
    }

    // A job of the primitive over so many vertices, positions only, 12 bytes a vertex.
    DrawJob* lineJob(int primitiveType, int verticesN) {
        std::vector<float> positions(static_cast<size_t>(verticesN) * 3, 0.5f);
        unsigned int bufferId = 0;
        glGenBuffers(1, &bufferId);
        glBuffers.push_back(bufferId);
        glBindBuffer(GL_ARRAY_BUFFER, bufferId);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)), positions.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        DrawJob* pJob = new DrawJob(nullptr);
        pJob->mt.primitiveType = primitiveType;
        pJob->mt.shaderN = 0;
        pJob->aPos = {static_cast<int>(bufferId), 0, 12};
        pJob->pointsN = verticesN;
        pJob->verticesN = verticesN;
        pJob->buildVAOforShader(0);
        return pJob;
    }
};

}  // namespace

TEST_F(DrawJobWideLines, everySegmentReadsBothItsEndsInsideTheBuffer) {
    ASSERT_EQ(shaders.size(), 2u);
    ASSERT_EQ(shaders[0]->wideLinesShaderN, 1);
    const struct {
        const char* name;
        int primitiveType;
        int verticesN;
    } cases[] = {
        {"pairs", GL_LINES, 6},
        {"pairs and a vertex left over", GL_LINES, 5},
        {"a strip", GL_LINE_STRIP, 4},
        {"a strip of one segment", GL_LINE_STRIP, 2},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        int errorsBefore = nullGLerrorsN();
        DrawJob* pJob = lineJob(testCase.primitiveType, testCase.verticesN);
        ASSERT_NE(pJob->glWideLinesVAOid, 0u);
        Shader* pUsed = pJob->useProgramForLineWidth(shaders[0], &pJob->mt, 6);
        ASSERT_EQ(pUsed, shaders[1]);
        pJob->execute(pUsed, nullptr, nullptr, nullptr, &pJob->mt);
        EXPECT_EQ(nullGLerrorsN(), errorsBefore) << nullGLlastError();
    }
}

TEST_F(DrawJobWideLines, aStripOfOnePointOrPointsGetNoQuadsVertexArrayNorMakeTheTwinBuild) {
    EXPECT_EQ(lineJob(GL_LINE_STRIP, 1)->glWideLinesVAOid, 0u);
    EXPECT_EQ(lineJob(GL_POINTS, 4)->glWideLinesVAOid, 0u);
    EXPECT_EQ(lineJob(GL_TRIANGLES, 3)->glWideLinesVAOid, 0u);
    EXPECT_EQ(shaders[1]->GLid, -1);
    EXPECT_NE(lineJob(GL_LINES, 2)->glWideLinesVAOid, 0u);
    EXPECT_GE(shaders[1]->GLid, 0);
}
