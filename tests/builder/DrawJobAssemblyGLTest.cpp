// DrawJobAssemblyGLTest: a builder's mesh packed into draw jobs with every shader built: which jobs come
// out for subjects, materials and lines, the packed layout and buffers read back from GL, 32-bit indices
// past 65536 vertices, the shadow and second-layer materials, and the jobs that are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/SceneSubj.h"
#include "builder/ModelBuilder.h"
#include "data/FileLoader.h"
#include "data/TextUtils.h"
#include "model/ModelLoader.h"
#include "render/DrawJob.h"
#include "render/Shader.h"
#include "render/UISubj.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedShadersGLTest.h"
#include "tests/support/TempAppRoot.h"

namespace {

// A program of its own type that reads joints and weights, as no shipped shader does yet.
const char* skinnedVertexSource =
    "in vec3 aPos;\n"
    "in vec3 aNormal;\n"
    "in vec4 aJoints;\n"
    "in vec4 aWeights;\n"
    "void main() { gl_Position = vec4(aPos + 0.001 * aNormal, 1.0) + 0.001 * (aJoints + aWeights); }\n";
// GLSL ES gives floats no default precision in a fragment shader, so without the precision line
// the vec4 output would not compile.
const char* skinnedFragmentSource =
    "precision mediump float;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0); }\n";

// Puts the program into the process-wide shaders list, where a material whose shaderType is
// "skinned" can find it. The vertex source folds all four inputs into gl_Position because a GL
// linker may drop an input that does not affect the output, and such an attribute has no location
// to pack for. GLid is set before fillLocations, which takes no arguments and has just the
// object's own fields to work from.
void addSkinnedShader() {
    Shader* pShader = new Shader();
    pShader->GLid = Shader::buildShaderObjectWithDefines("", skinnedVertexSource, skinnedFragmentSource);
    copyText(pShader->shaderType, sizeof(pShader->shaderType), "skinned");
    pShader->fillLocations();
    shaders.push_back(pShader);
}

// Fills the packed colour and its four floats together so that the two forms agree. Callers set
// textures, primitive type and shadow flags on the returned copy.
Material makeMaterial(const char* shaderType, unsigned int packedColor) {
    Material mt;
    copyText(mt.shaderType, sizeof(mt.shaderType), shaderType);
    mt.uColor.rgbaPacked = packedColor;
    // The lowest byte is red and the highest alpha: 0xFF00FF00 shifted by 0, 8, 16 and 24 bits
    // gives 0x00, 0xFF, 0x00, 0xFF, so rgba becomes 0, 1, 0, 1, an opaque green.
    for (int i = 0; i < 4; i++)
        mt.uColor.rgba[i] = static_cast<float>((packedColor >> (8 * i)) & 0xFF) / 255;
    return mt;
}

// Packed with alpha in the top byte and red in the bottom one; the tests compare these values
// directly with uColor.rgbaPacked.
const unsigned int red = 0xFF0000FF;
const unsigned int green = 0xFF00FF00;

// Adds a triangle of three new vertices at (x, y), (x + 1, y), (x, y + 1). Returns its index.
int addCornerTriangle(ModelBuilder* pMB, float x, float y) {
    // The new records take the subject and material current in the builder, so callers set
    // useSubjN and usingMaterialN first. The corners run counter-clockwise seen from +Z, the side
    // their normals point to.
    int firstN = pMB->addVertex(x, y, 0, 0, 0, 1);
    pMB->addVertex(x + 1, y, 0, 0, 0, 1);
    pMB->addVertex(x, y + 1, 0, 0, 0, 1);
    return pMB->addTriangle(firstN, firstN + 1, firstN + 2);
}

// Adds a line of n points along x at height y, marked as the builder's line tags mark them.
void addLine(ModelBuilder* pMB, int pointsN, float y) {
    for (int pointN = 0; pointN < pointsN; pointN++) {
        int vN = pMB->addVertex(static_cast<float>(pointN), y, 0, 0, 0, 1);
        // Three points get the marks -1, 0, 1. The mark above zero is what closes a line on the
        // general path. A line of one point would get -1 and so stay open, since the first
        // condition is tested first.
        pMB->vertices[vN]->lineMark = (pointN == 0) ? -1 : (pointN == pointsN - 1) ? 1 : 0;
    }
}

// Appends a triangle as it stands, without the checks of addTriangle.
void pushRawTriangle(ModelBuilder* pMB, int i0, int i1, int i2, int subjN, int materialN) {
    // Subject and material come from the arguments, not from the builder's current ones, and the
    // corners may be any number, such as 999 or -1. The tests use this to show that the build
    // itself leaves such triangles out.
    Triangle* pTriangle = new Triangle();
    pTriangle->idx[0] = i0;
    pTriangle->idx[1] = i1;
    pTriangle->idx[2] = i2;
    pTriangle->subjN = subjN;
    pTriangle->materialN = materialN;
    pMB->triangles.push_back(pTriangle);
}

// The whole content of a GL buffer.
template <typename Value>
std::vector<Value> readBuffer(GLenum target, unsigned int bufferId) {
    // The index buffer binding belongs to the bound vertex array, so reading an index buffer while
    // a job's array is bound would change what that job draws with. Unbinding the array first
    // keeps the jobs as they were built.
    glBindVertexArray(0);
    glBindBuffer(target, bufferId);
    GLint bytesN = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &bytesN);
    // The size in bytes is turned into a number of elements: 96 bytes read as float give 24
    // values, read as unsigned short 48.
    std::vector<Value> values(static_cast<size_t>(bytesN) / sizeof(Value));
    const void* pMapped = glMapBufferRange(target, 0, bytesN, GL_MAP_READ_BIT);
    // When the mapping fails the vector keeps its zeros instead of being copied from a null
    // pointer.
    if (pMapped != nullptr)
        memcpy(values.data(), pMapped, values.size() * sizeof(Value));
    glUnmapBuffer(target);
    glBindBuffer(target, 0);
    return values;
}

// The count floats of vertex vN at the byte offset, from a job's packed vertex buffer.
std::vector<float> packedValues(const std::vector<float>& packed, const DrawJob* pJob, int vN, int offset,
                                int count) {
    // Stride and offset are in bytes while the buffer was read as floats, hence the division by 4.
    // With a stride of 32, vertex 1 at offset 24 starts at float (32 + 24) / 4 = 14. The stride of
    // aPos serves for every attribute because they are interleaved in one buffer.
    size_t first = static_cast<size_t>(vN * pJob->aPos.stride + offset) / 4;
    return std::vector<float>(packed.begin() + first, packed.begin() + first + count);
}

// Asks for the size without mapping the content. Both uses pass GL_ARRAY_BUFFER, whose binding is
// not part of a vertex array, so nothing has to be unbound first as readBuffer does.
int bufferBytes(GLenum target, unsigned int bufferId) {
    glBindBuffer(target, bufferId);
    GLint bytesN = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &bytesN);
    glBindBuffer(target, 0);
    return bytesN;
}

// The shaders are built once for the suite and shared by its tests, while each test gets empty job
// and buffer lists of its own, released in TearDown. Tests that build several cases in a loop keep
// adding to the same lists, so they look at the back of the list or count from a remembered size.
class DrawJobAssemblyGL : public ShippedShadersGLTest {
protected:
    // This static function hides the base's, and gtest calls just this one, so the base has to be
    // called by hand. It goes first because the skinned program can be compiled only once there is
    // a context.
    static void SetUpTestSuite() {
        ShippedShadersGLTest::SetUpTestSuite();
        if (hasContext())
            addSkinnedShader();
    }
    // gtest calls TearDown even when SetUp skipped the test, and the GL deletions below need a
    // context, so a run without one leaves at once.
    void TearDown() override {
        if (!hasContext())
            return;
        for (DrawJob* pJob : jobs)
            delete pJob;
        // The build records the buffer names in this list, and they are released from here rather
        // than through the jobs.
        for (unsigned int bufferId : buffers)
            glDeleteBuffers(1, &bufferId);
    }

    // Builds one job of the material over the lists, into the test's own job and buffer lists.
    int buildJob(Material* pMt, std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles) {
        // The tests below pin the results: 1 for a job built, 0 when the material finds no shader
        // and nothing is added, -1 when the second layer is not found although the job stays in
        // the list. The vertex list may come back shorter, because equal vertices are merged in
        // place.
        return ModelBuilder1base::buildSingleDrawJob(&jobs, &buffers, pMt, pVertices, pTriangles);
    }

    std::vector<DrawJob*> jobs;
    // A job's vertex buffer is added before its index buffer, so right after an indexed job the
    // vertex buffer is the last but one. A job without triangles adds one buffer.
    std::vector<unsigned int> buffers;
};

// Work lists owned by the test, as a job's batches are owned by the assembly.
class OwnedMesh {
public:
    OwnedMesh() = default;
    // The destructor deletes the records through raw pointers, so a copy would delete them a
    // second time.
    OwnedMesh(const OwnedMesh&) = delete;
    OwnedMesh& operator=(const OwnedMesh&) = delete;
    // Goes by what the lists hold at the end, not by what was added: a build that merges vertices
    // shortens the list, as from six to four in the quad test.
    ~OwnedMesh() {
        for (Vertex* pVertex : vertices)
            delete pVertex;
        for (Triangle* pTriangle : triangles)
            delete pTriangle;
    }
    // The normal points along +Z. The record is returned so that a test can fill further fields,
    // as the layout test does with the texture coordinates; subject and material stay unset
    // because buildJob is given its material directly.
    Vertex* addVertex(float x, float y, float z) {
        Vertex* pVertex = new Vertex();
        const float position[3] = {x, y, z};
        memcpy(pVertex->aPos, position, sizeof(position));
        pVertex->aNormal[2] = 1;
        vertices.push_back(pVertex);
        return pVertex;
    }
    // Indices count within this mesh's own vertices, the form buildSingleDrawJob works on, and are
    // not checked.
    void addTriangle(int i0, int i1, int i2) {
        Triangle* pTriangle = new Triangle();
        pTriangle->idx[0] = i0;
        pTriangle->idx[1] = i1;
        pTriangle->idx[2] = i2;
        triangles.push_back(pTriangle);
    }

    std::vector<Vertex*> vertices;
    std::vector<Triangle*> triangles;
};

// A 16 x 16 colour target to draw a job into, cleared to blue.
class OffscreenTarget {
public:
    // Leaves its framebuffer bound, so whatever is drawn while the object lives lands in the
    // texture. Culling is switched off so that a triangle shows whichever way it winds.
    OffscreenTarget() {
        glGenTextures(1, &colorTexture);
        glBindTexture(GL_TEXTURE_2D, colorTexture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 16, 16);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
        glViewport(0, 0, 16, 16);
        glDisable(GL_CULL_FACE);
        // Blue is used by none of the drawn materials, so a draw that misses the middle reads back
        // as 0, 0, 255 and cannot pass for the expected green.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    ~OffscreenTarget() {
        // Later drawing goes to the default framebuffer again. Viewport, clear colour and culling
        // keep the values the constructor gave them.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &frameBuffer);
        glDeleteTextures(1, &colorTexture);
    }
    // Red, green and blue in the middle of the target.
    std::vector<int> centrePixel() {
        // Alpha is read too, because the format is RGBA, but is left out of the returned values.
        unsigned char rgba[4] = {};
        glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    unsigned int colorTexture = 0;
    unsigned int frameBuffer = 0;
};

// ---- the walk per subject and material: the oracle the one-pass assembly must match ----

// The jobs of one subject and material, every vertex of the builder looked at: untaken ones of the subject and
// material are copied (one job per finished line), then its untaken triangles whose corners are all in
// the batch. Returns the number of jobs attempted.
int walkJobsOfMaterial(ModelBuilder* pMB, int subjN, int materialN, std::vector<DrawJob*>* pJobs,
                       std::vector<unsigned int>* pBuffers) {
    // The index is not checked here: walkDrawJobs passes just the numbers from 0 to the end of the
    // material list. A vertex with a material number such as 5 or -1 therefore matches no call and
    // gets into no job.
    Material* pMt = pMB->materialsList[materialN];
    int attemptsN = 0;
    std::vector<Vertex*> vertexBatch;
    std::vector<Triangle*> triangleBatch;
    std::vector<int> sourceNs;
    for (size_t vN = 0; vN < pMB->vertices.size(); vN++) {
        Vertex* pVertex = pMB->vertices[vN];
        // A flag other than 0 means the vertex already went into a job of this walk. A subject
        // listed twice finds its vertices taken on the second turn.
        if (pVertex->flag != 0 || pVertex->subjN != subjN || pVertex->materialN != materialN)
            continue;
        // altN is the vertex's place in the current batch and starts again at 0 after each
        // finished line. Two vertices of different batches can thus share a number, so altN alone
        // does not prove that a vertex is in the batch; sourceNs, which maps the place back to the
        // builder's number, settles it.
        pVertex->altN = static_cast<int>(vertexBatch.size());
        pVertex->flag = 1;
        // The batch holds copies because the single-job build may merge and change what it is
        // given, and the batch is deleted afterwards. The builder's own vertices must stay whole
        // for the other build that is compared.
        vertexBatch.push_back(new Vertex(*pVertex));
        sourceNs.push_back(static_cast<int>(vN));
        // A mark above zero is the last point of a line, which makes everything gathered so far a
        // job. No triangle has been collected at this stage, so these jobs have no indices.
        if (pVertex->lineMark > 0) {
            attemptsN++;
            ModelBuilder1base::buildSingleDrawJob(pJobs, pBuffers, pMt, &vertexBatch, &triangleBatch);
            // Emptying both lists together keeps altN and sourceNs in step: the next vertex gets
            // place 0 in each.
            deleteRecords(&vertexBatch);
            sourceNs.clear();
        }
    }
    // With lines of 3, 2 and 4 points that all end, nothing is left here and the walk reports 3
    // attempts. Without a batch there is nothing for triangles to index, so they are not looked
    // at.
    if (vertexBatch.empty())
        return attemptsN;
    for (Triangle* pTriangle : pMB->triangles) {
        if (pTriangle->flag != 0 || pTriangle->subjN != subjN || pTriangle->materialN != materialN)
            continue;
        // Marked as taken even if the corner check below then drops it; a triangle gets one
        // chance.
        pTriangle->flag = 1;
        // The indices are rewritten in a copy, so the builder's triangle keeps its original
        // numbering for the next build.
        Triangle copy = *pTriangle;
        bool inBatch = true;
        for (int& idx : copy.idx) {
            int vN = idx;
            // A corner such as 999 in a shorter list becomes -1 and fails the test below.
            // Otherwise the builder's number is exchanged for the place in the batch.
            idx = (vN >= 0 && vN < static_cast<int>(pMB->vertices.size())) ? pMB->vertices[vN]->altN : -1;
            // Suppose vertex 0 ended up in a finished line and vertex 3 is first in the present
            // batch: both have altN 0. A triangle naming vertex 0 then finds sourceNs[0] equal to
            // 3, not 0, and is left out. The range tests come first so that sourceNs is not read
            // outside its bounds.
            inBatch = inBatch && idx >= 0 && idx < static_cast<int>(sourceNs.size()) && sourceNs[idx] == vN;
        }
        if (inBatch)
            triangleBatch.push_back(new Triangle(copy));
    }
    // Runs even when no triangle qualified: the job then draws its vertices directly, without an
    // index buffer. It counts as an attempt whatever the build returns, so the total can be larger
    // than the number of jobs added.
    ModelBuilder1base::buildSingleDrawJob(pJobs, pBuffers, pMt, &vertexBatch, &triangleBatch);
    deleteRecords(&vertexBatch);
    deleteRecords(&triangleBatch);
    return attemptsN + 1;
}

// buildDrawJobs on its general path as the walk per subject and material does it. Returns the attempts.
int walkDrawJobs(ModelBuilder* pMB, std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pJobs,
                 std::vector<unsigned int>* pBuffers) {
    // Flags left by an earlier build of the same builder would make the walk skip records, so all
    // of them are cleared once, before the first subject.
    for (Vertex* pVertex : pMB->vertices)
        pVertex->flag = 0;
    for (Triangle* pTriangle : pMB->triangles)
        pTriangle->flag = 0;
    int attemptsN = 0;
    for (int subjN : pMB->subjNumbersList) {
        // Subjects are the outer loop and materials the inner one, so that all jobs of a subject
        // lie next to each other and a start and a count are enough to describe them.
        int startN = static_cast<int>(pJobs->size());
        for (int materialN = 0; materialN < static_cast<int>(pMB->materialsList.size()); materialN++)
            attemptsN += walkJobsOfMaterial(pMB, subjN, materialN, pJobs, pBuffers);
        // A subject number may be -1, past the end of the list or name a null entry. Its jobs are
        // built all the same; there is just nowhere to store their range. For a subject listed
        // twice the second turn stores a count of 0.
        if (subjN >= 0 && subjN < static_cast<int>(pSubjs->size()) && (*pSubjs)[subjN] != nullptr) {
            (*pSubjs)[subjN]->djStartN = startN;
            (*pSubjs)[subjN]->djTotalN = static_cast<int>(pJobs->size()) - startN;
        }
    }
    return attemptsN;
}

// The range of jobs each subject of the builder's list got, counted from the first job of the build.
std::vector<std::pair<int, int>> subjectRanges(const ModelBuilder& mb, const std::vector<SceneSubj*>& subjs,
                                               int firstJobN) {
    // Counting from firstJobN lets two builds in one list be compared: a subject starting at job 2
    // of a build that began at 0, and at job 9 of one that began at 7, gives 2 both times. A
    // subject listed twice appears twice.
    std::vector<std::pair<int, int>> ranges;
    for (int subjN : mb.subjNumbersList)
        if (subjN >= 0 && subjN < static_cast<int>(subjs.size()) && subjs[subjN] != nullptr)
            ranges.emplace_back(subjs[subjN]->djStartN - firstJobN, subjs[subjN]->djTotalN);
    return ranges;
}

// Expects two jobs to draw the same: materials, counts, box, layout and the contents of both buffers.
void expectSameJob(const DrawJob& a, const DrawJob& b) {
    EXPECT_TRUE(a.mt == b.mt);
    EXPECT_TRUE(a.mtShadow == b.mtShadow);
    EXPECT_TRUE(a.mtLayer2 == b.mtLayer2);
    EXPECT_EQ(a.pointsN, b.pointsN);
    EXPECT_EQ(a.verticesN, b.verticesN);
    EXPECT_EQ(a.glIndexType, b.glIndexType);
    // Compared bit for bit, which demands that both builds reach the box by the same arithmetic
    // over the same vertices; a merely close box fails.
    EXPECT_EQ(memcmp(&a.gabarit, &b.gabarit, sizeof(Gabarit)), 0);
    EXPECT_EQ(a.aPos.stride, b.aPos.stride);
    EXPECT_EQ(a.aNormal.offset, b.aNormal.offset);
    EXPECT_EQ(readBuffer<float>(GL_ARRAY_BUFFER, a.aPos.glVBOid), readBuffer<float>(GL_ARRAY_BUFFER, b.aPos.glVBOid));
    // The buffer names differ between two jobs by nature, so what is compared is whether each has
    // indices at all, then what they contain. Reading the indices as bytes works for 16 and 32
    // bits alike, since the index type was compared above.
    EXPECT_EQ(a.glEBOid == 0, b.glEBOid == 0);
    if (a.glEBOid != 0 && b.glEBOid != 0)
        EXPECT_EQ(readBuffer<unsigned char>(GL_ELEMENT_ARRAY_BUFFER, a.glEBOid),
                  readBuffer<unsigned char>(GL_ELEMENT_ARRAY_BUFFER, b.glEBOid));
}


// Builds the builder's jobs with the engine into the lists, then with the walk after them, and expects both to
// have attempted as many and to have given the subjects the same ranges. The index of the walk's first job.
int buildBothWays(ModelBuilder* pMB, std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pJobs,
                  std::vector<unsigned int>* pBuffers) {
    int engineFirstN = static_cast<int>(pJobs->size());
    int engineAttemptsN = pMB->buildDrawJobs(pSubjs, pJobs, pBuffers);
    // Read before the walk runs, because the walk writes its own start and count into the same
    // subjects.
    std::vector<std::pair<int, int>> engineRanges = subjectRanges(*pMB, *pSubjs, engineFirstN);
    int walkFirstN = static_cast<int>(pJobs->size());
    // The walk reads the builder's vertices and triangles after the engine has used them, so this
    // comparison relies on buildDrawJobs leaving their positions, numbering, subjects and
    // materials as they were.
    EXPECT_EQ(engineAttemptsN, walkDrawJobs(pMB, pSubjs, pJobs, pBuffers));
    EXPECT_EQ(engineRanges, subjectRanges(*pMB, *pSubjs, walkFirstN));
    return walkFirstN;
}

// Expects each job of the engine's build, the first walkFirstN, to draw as the walk's job of the same place.
void expectSameJobsBothWays(const std::vector<DrawJob*>& jobs, int walkFirstN) {
    // Expects the engine's jobs to begin at 0 and the walk's to follow them. Callers assert that
    // the list holds exactly twice walkFirstN jobs first, since the second index is not checked
    // here.
    for (int jobN = 0; jobN < walkFirstN; jobN++) {
        SCOPED_TRACE("job " + std::to_string(jobN));
        expectSameJob(*jobs[jobN], *jobs[walkFirstN + jobN]);
    }
}

}  // namespace

// ---- which jobs come out ----

TEST_F(DrawJobAssemblyGL, oneSubjectAndOneMaterialGiveOneJobOverEveryLine) {
    ModelBuilder builder;
    builder.useSubjN(0);
    Material wire = makeMaterial("wire", red);
    wire.primitiveType = GL_LINE_STRIP;
    builder.usingMaterialN = findOrAddMaterial(&builder.materialsList, wire);
    addLine(&builder, 3, 0);
    addLine(&builder, 4, -2);
    // One raised point gives the box a depth, so that its z values are tested with something other
    // than zero.
    builder.vertices[1]->aPos[2] = 0.5f;
    SceneSubj subj;
    std::vector<SceneSubj*> subjs = {&subj};
    new DrawJob(&jobs);  // a job already in the list before the model's

    EXPECT_EQ(builder.buildDrawJobs(&subjs, &jobs, &buffers), 1);

    ASSERT_EQ(jobs.size(), 2u);
    const DrawJob* pJob = jobs[1];
    EXPECT_EQ(pJob->pointsN, 7) << "both lines in one job: no cutting at line ends on this path";
    EXPECT_EQ(pJob->glEBOid, 0u);
    EXPECT_EQ(buffers.size(), 1u);
    EXPECT_NE(pJob->glVAOid, 0u);
    EXPECT_STREQ(pJob->mt.shaderType, "wire");
    ASSERT_GE(pJob->mt.shaderN, 0);
    EXPECT_STREQ(shaders[pJob->mt.shaderN]->shaderType, "wire");
    EXPECT_EQ(subj.djStartN, 1);
    EXPECT_EQ(subj.djTotalN, 1);
    // Points run from x = 0 to 3, the lines lie at y = 0 and y = -2, and the raised point reaches
    // z = 0.5. That makes the size 3, 2, 0.5 and the centre 1.5, -1, 0.25.
    const Gabarit& box = pJob->gabarit;
    EXPECT_EQ(std::vector<float>(box.bbMin, box.bbMin + 3), (std::vector<float>{0, -2, 0}));
    EXPECT_EQ(std::vector<float>(box.bbMax, box.bbMax + 3), (std::vector<float>{3, 0, 0.5f}));
    EXPECT_EQ(std::vector<float>(box.bbCenter, box.bbCenter + 3), (std::vector<float>{1.5f, -1, 0.25f}));
    EXPECT_EQ(std::vector<float>(box.bbSize, box.bbSize + 3), (std::vector<float>{3, 2, 0.5f}));
}

TEST_F(DrawJobAssemblyGL, twoMaterialsGiveSeparateJobsInMaterialOrder) {
    ModelBuilder builder;
    int redN = findOrAddMaterial(&builder.materialsList, makeMaterial("flat", red));
    int greenN = findOrAddMaterial(&builder.materialsList, makeMaterial("flat", green));
    builder.useSubjN(0);
    builder.usingMaterialN = greenN;  // the second material's vertices come first in the list
    // The two green triangles start at x = 0 and x = 2 and share no corner. Otherwise merging
    // would leave fewer than six vertices and change the buffer size and indices expected below.
    addCornerTriangle(&builder, 0, 0);
    addCornerTriangle(&builder, 2, 0);
    builder.usingMaterialN = redN;
    addCornerTriangle(&builder, 5, 0);
    builder.useSubjN(1);
    addCornerTriangle(&builder, 8, 0);
    SceneSubj subj0;
    SceneSubj subj1;
    std::vector<SceneSubj*> subjs = {&subj0, &subj1};

    // Subject 0 gives a red and a green job and subject 1 a red one. Within a subject the material
    // list decides the order, not the order in which the vertices were added.
    EXPECT_EQ(builder.buildDrawJobs(&subjs, &jobs, &buffers), 3);

    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0]->mt.uColor.rgbaPacked, red);
    EXPECT_EQ(jobs[0]->pointsN, 3);
    EXPECT_EQ(jobs[0]->gabarit.bbMin[0], 5);
    EXPECT_EQ(jobs[1]->mt.uColor.rgbaPacked, green);
    EXPECT_EQ(jobs[1]->pointsN, 6);
    // A flat material with a plain colour packs just the position, three floats or 12 bytes a
    // vertex.
    EXPECT_EQ(bufferBytes(GL_ARRAY_BUFFER, jobs[1]->aPos.glVBOid), 6 * 12);
    EXPECT_EQ(readBuffer<unsigned short>(GL_ELEMENT_ARRAY_BUFFER, jobs[1]->glEBOid),
              (std::vector<unsigned short>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(jobs[2]->gabarit.bbMin[0], 8);
    EXPECT_EQ(subj0.djStartN, 0);
    EXPECT_EQ(subj0.djTotalN, 2);
    EXPECT_EQ(subj1.djStartN, 2);
    EXPECT_EQ(subj1.djTotalN, 1);
    EXPECT_EQ(buffers.size(), 6u) << "a vertex and an index buffer per job, all registered";
}

TEST_F(DrawJobAssemblyGL, eachFinishedLineIsAJobOfItsOwnOnTheGeneralPath) {
    struct Case {
        const char* name;
        int trailingPointsN;  // points after the last line end, with no end mark
        std::vector<int> jobPoints;
    };
    const Case cases[] = {
        {"every line ended: no job for the empty rest", 0, {3, 2, 4}},
        {"points left after the last end make one more job", 2, {3, 2, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder builder;
        Material wire = makeMaterial("wire", green);
        wire.primitiveType = GL_LINE_STRIP;
        builder.usingMaterialN = findOrAddMaterial(&builder.materialsList, wire);
        findOrAddMaterial(&builder.materialsList, makeMaterial("flat", red));  // unused: takes the general path
        builder.useSubjN(0);
        addLine(&builder, 3, 0);
        addLine(&builder, 2, 1);
        addLine(&builder, 4, 2);
        // These points carry no end mark, so they stay in the batch after the last line and become
        // the fourth job, the one lying at y = 3.
        for (int pointN = 0; pointN < c.trailingPointsN; pointN++)
            builder.addVertex(static_cast<float>(pointN), 3, 0, 0, 0, 1);
        // The job list belongs to the fixture and still holds the jobs of the previous case, so
        // counting starts here.
        size_t jobsBefore = jobs.size();

        EXPECT_EQ(builder.buildDrawJobs(nullptr, &jobs, &buffers), static_cast<int>(c.jobPoints.size()));

        std::vector<int> jobPoints;
        for (size_t jobN = jobsBefore; jobN < jobs.size(); jobN++)
            jobPoints.push_back(jobs[jobN]->pointsN);
        EXPECT_EQ(jobPoints, c.jobPoints);
        EXPECT_EQ(jobs.back()->gabarit.bbMin[1], c.trailingPointsN > 0 ? 3 : 2);
    }
}

// Vertices and triangles with numbers that name nothing are left out; nothing is indexed outside a list.
TEST_F(DrawJobAssemblyGL, recordsWithNumbersNamingNothingAreLeftOut) {
    ModelBuilder builder;
    int redN = findOrAddMaterial(&builder.materialsList, makeMaterial("flat", red));
    int greenN = findOrAddMaterial(&builder.materialsList, makeMaterial("flat", green));
    builder.useSubjN(0);
    builder.usingMaterialN = redN;
    addCornerTriangle(&builder, 0, 0);
    pushRawTriangle(&builder, 0, 1, 999, 0, redN);  // names no vertex
    builder.usingMaterialN = 5;                      // no such material
    // Placed far out at 100 so that a job that wrongly took the vertex would show it in its box.
    builder.addVertex(100, 100, 100, 0, 0, 1);
    builder.usingMaterialN = -1;
    builder.addVertex(100, 100, 100, 0, 0, 1);
    builder.usingMaterialN = greenN;
    int firstGreenN = builder.addVertex(0, 0, 0, 0, 0, 1);
    builder.addVertex(0, 2, 0, 0, 0, 1);
    builder.addVertex(2, 2, 0, 0, 0, 1);
    builder.addTriangle(firstGreenN, firstGreenN + 1, 0);  // its last corner belongs to the red job
    builder.useSubjN(1);  // a null entry of the subject list
    addCornerTriangle(&builder, 0, 0);
    builder.useSubjN(3);  // past the end of the subject list
    addCornerTriangle(&builder, 0, 0);
    SceneSubj subj0;
    std::vector<SceneSubj*> subjs = {&subj0, nullptr};

    // Four jobs: red and green of subject 0, then one each for subjects 1 and 3. The last two are
    // built although the subject list has no record to hold their ranges.
    EXPECT_EQ(builder.buildDrawJobs(&subjs, &jobs, &buffers), 4);

    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[0]->pointsN, 3) << "only the red triangle naming its own vertices";
    EXPECT_EQ(jobs[1]->glEBOid, 0u) << "the green triangle reaching into the red job is left out";
    EXPECT_EQ(jobs[1]->pointsN, 3);
    for (const DrawJob* pJob : jobs)
        EXPECT_LT(pJob->gabarit.bbMax[0], 100) << "the vertices of no material are in no job";
    EXPECT_EQ(subj0.djStartN, 0);
    EXPECT_EQ(subj0.djTotalN, 2);

    ModelBuilder single;  // the one-material path keeps the lists whole but leaves the bad triangle out
    single.useSubjN(0);
    single.usingMaterialN = findOrAddMaterial(&single.materialsList, makeMaterial("flat", red));
    addCornerTriangle(&single, 0, 0);
    pushRawTriangle(&single, 0, -1, 2, 0, 0);
    EXPECT_EQ(single.buildDrawJobs(&subjs, &jobs, &buffers), 1);
    ASSERT_EQ(jobs.size(), 5u);
    EXPECT_EQ(jobs[4]->pointsN, 3);
}

TEST_F(DrawJobAssemblyGL, withoutListsTheProcessWideOnesAreUsed) {
    ModelBuilder builder;
    builder.usingMaterialN = findOrAddMaterial(&builder.materialsList, makeMaterial("flat", red));
    addCornerTriangle(&builder, 0, 0);
    // Both lists are shared by the whole process and may already hold entries, so the test
    // compares growth, not totals.
    size_t jobsBefore = drawJobs.size();
    size_t buffersBefore = glBuffers.size();

    EXPECT_EQ(builder.buildDrawJobs(nullptr, nullptr, nullptr), 1);

    // No subject was chosen, so the vertices carry subject -1, and the build lists that number
    // itself in order to find them.
    EXPECT_EQ(builder.subjNumbersList, std::vector<int>{-1});
    ASSERT_EQ(drawJobs.size(), jobsBefore + 1);
    EXPECT_EQ(glBuffers.size(), buffersBefore + 2);
    EXPECT_EQ(static_cast<int>(glBuffers[buffersBefore]), drawJobs.back()->aPos.glVBOid);
    EXPECT_EQ(glBuffers[buffersBefore + 1], drawJobs.back()->glEBOid);
}

// ---- what a job holds ----

TEST_F(DrawJobAssemblyGL, packedLayoutFollowsTheJobsShader) {
    struct Case {
        const char* name;
        Material mt;
        int normalOffset;
        int tuvOffset;
        int tuv2Offset;
        int tangentOffset;
        int binormalOffset;
        int jointsOffset;
        int stride;
    };
    Material flatTextured = makeMaterial("flat", 0);
    flatTextured.uTex0 = 0;
    Material phongTextured = makeMaterial("phong", 0);
    phongTextured.uTex0 = 0;
    Material normalMapped = makeMaterial("phong", red);
    normalMapped.uTex2nm = 0;
    Material skinned = makeMaterial("skinned", 0);
    skinned.takesShadow = 0;
    skinned.dropsShadow = 0;
    // Attributes follow each other without gaps. Phong with a texture: position at 0, normal at
    // 12, aTuv at 24, so 24 + 8 = 32 bytes. With a normal map: aTuv2 at 24, tangent at 32,
    // binormal at 44, ending at 56. Joints take 4 bytes at 24 and weights 16 bytes at 28, ending
    // at 44. A -1 stands for an attribute the job does not pack.
    const Case cases[] = {
        {"flat colour: position only", makeMaterial("flat", red), -1, -1, -1, -1, -1, -1, 12},
        {"flat texture: no normals, aTuv at 12", flatTextured, -1, 12, -1, -1, -1, -1, 20},
        {"phong texture", phongTextured, 12, 24, -1, -1, -1, -1, 32},
        {"normal map", normalMapped, 12, -1, 24, 32, 44, -1, 56},
        {"joints: 20 more bytes", skinned, 12, -1, -1, -1, -1, 24, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedMesh mesh;
        const float corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
        for (const auto& corner : corners) {
            Vertex* pVertex = mesh.addVertex(corner[0], corner[1], 0.25f);
            // Each set of coordinates gets values of its own, so that packing the wrong set shows:
            // vertex 1 has 1.5, 0.75 in aTuv and 1, 0 in aTuv2.
            pVertex->aTuv[0] = 0.5f + corner[0];
            pVertex->aTuv[1] = 0.75f;
            pVertex->aTuv2[0] = corner[0];
            pVertex->aTuv2[1] = corner[1];
        }
        mesh.addTriangle(0, 1, 2);
        Material mt = c.mt;
        ASSERT_EQ(buildJob(&mt, &mesh.vertices, &mesh.triangles), 1);
        const DrawJob* pJob = jobs.back();
        const AttribRef* refs[8] = {&pJob->aPos,     &pJob->aNormal,   &pJob->aTuv,    &pJob->aTuv2,
                                    &pJob->aTangent, &pJob->aBinormal, &pJob->aJoints, &pJob->aWeights};
        const int expectedOffsets[8] = {0,
                                        c.normalOffset,
                                        c.tuvOffset,
                                        c.tuv2Offset,
                                        c.tangentOffset,
                                        c.binormalOffset,
                                        c.jointsOffset,
                                        c.jointsOffset < 0 ? -1 : c.jointsOffset + 4};
        for (int i = 0; i < 8; i++) {
            SCOPED_TRACE("attribute " + std::to_string(i));
            // The build added the vertex buffer and then the index buffer, so the vertex buffer is
            // the last but one.
            EXPECT_EQ(refs[i]->glVBOid, static_cast<int>(buffers[buffers.size() - 2]));
            EXPECT_EQ(refs[i]->stride, c.stride);
            // An attribute that is not packed still gets the buffer and the stride, and its offset
            // reads 0. Offset 0 therefore does not by itself tell that an attribute is present.
            EXPECT_EQ(refs[i]->offset, expectedOffsets[i] < 0 ? 0 : expectedOffsets[i]);
        }
        EXPECT_EQ(pJob->haveBinormal, 1);
        std::vector<float> packed = readBuffer<float>(GL_ARRAY_BUFFER, pJob->aPos.glVBOid);
        ASSERT_EQ(packed.size() * 4, static_cast<size_t>(3 * c.stride));
        EXPECT_EQ(packedValues(packed, pJob, 1, 0, 3), (std::vector<float>{1, 0, 0.25f}));
        if (c.normalOffset >= 0)
            EXPECT_EQ(packedValues(packed, pJob, 1, c.normalOffset, 3), (std::vector<float>{0, 0, 1}));
        if (c.tuvOffset >= 0)
            EXPECT_EQ(packedValues(packed, pJob, 1, c.tuvOffset, 2), (std::vector<float>{1.5f, 0.75f}));
        if (c.tuv2Offset >= 0)
            EXPECT_EQ(packedValues(packed, pJob, 1, c.tuv2Offset, 2), (std::vector<float>{1, 0}));
        // aTuv2 repeats x and y, so u grows along +x and the tangent is 1, 0, 0. The binormal is
        // expected along -y, against the direction in which v grows.
        if (c.tangentOffset >= 0) {
            EXPECT_EQ(packedValues(packed, pJob, 1, c.tangentOffset, 3), (std::vector<float>{1, 0, 0}));
            EXPECT_EQ(packedValues(packed, pJob, 1, c.binormalOffset, 3), (std::vector<float>{0, -1, 0}));
        }
        // Five floats cover the 20 bytes from the joints to the end of the weights, all zero
        // because the mesh sets neither.
        if (c.jointsOffset >= 0)
            EXPECT_EQ(packedValues(packed, pJob, 1, c.jointsOffset, 5), std::vector<float>(5, 0.0f));
    }
}

TEST_F(DrawJobAssemblyGL, identicalVerticesAreMergedBeforeUpload) {
    OwnedMesh mesh;  // a quad of two triangles, each with vertices of its own
    mesh.addVertex(0, 0, 0);
    mesh.addVertex(1, 0, 0);
    mesh.addVertex(1, 1, 0);
    // Off by 0.001 from the first vertex, to show that merging works with a tolerance and not just
    // on equal bits.
    mesh.addVertex(0, 0.001f, 0);
    mesh.addVertex(1, 1, 0);
    mesh.addVertex(0, 1, 0);
    mesh.addTriangle(0, 1, 2);
    mesh.addTriangle(3, 4, 5);
    Material mt = makeMaterial("flat", red);

    ASSERT_EQ(buildJob(&mt, &mesh.vertices, &mesh.triangles), 1);

    // Vertex 3 joins vertex 0 and vertex 4 joins vertex 2, and the old vertex 5 moves up to place
    // 3. The second triangle 3, 4, 5 thus becomes 0, 2, 3, while the six indices to draw stay six.
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(jobs[0]->pointsN, 6);
    EXPECT_EQ(jobs[0]->glIndexType, static_cast<unsigned int>(GL_UNSIGNED_SHORT));
    EXPECT_EQ(bufferBytes(GL_ARRAY_BUFFER, jobs[0]->aPos.glVBOid), 4 * 12);
    EXPECT_EQ(readBuffer<unsigned short>(GL_ELEMENT_ARRAY_BUFFER, jobs[0]->glEBOid),
              (std::vector<unsigned short>{0, 1, 2, 0, 2, 3}));
}

// A triangle over the last three vertices covers the middle of the target; the others lie outside it.
TEST_F(DrawJobAssemblyGL, jobsPast65536VerticesGet32BitIndices) {
    struct Case {
        int verticesN;
        unsigned int indexType;
    };
    // With 65536 vertices the highest index is 65535, the largest that fits in 16 bits. One more
    // vertex needs index 65536 and with it the wider type.
    const Case cases[] = {
        {65536, GL_UNSIGNED_SHORT},
        {65537, GL_UNSIGNED_INT},
        {70000, GL_UNSIGNED_INT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.verticesN) + " vertices");
        OwnedMesh mesh;
        // Lays the filler vertices out in rows of 500, 0.01 apart, which is wide enough that
        // merging joins none of them. Starting at 2 in x and y keeps them outside the clip range
        // of -1 to 1.
        for (int vN = 0; vN < c.verticesN - 3; vN++)
            mesh.addVertex(2 + static_cast<float>(vN % 500) / 100, 2 + static_cast<float>(vN / 500) / 100, 0);
        // The corners -1, -1 and 3, -1 and -1, 3 make a triangle that covers the whole target. Its
        // indices are the highest in the mesh, so indices cut to 16 bits would pick filler
        // vertices and leave the middle blue.
        mesh.addVertex(-1, -1, 0);
        mesh.addVertex(3, -1, 0);
        mesh.addVertex(-1, 3, 0);
        int lastN = c.verticesN - 1;
        mesh.addTriangle(lastN - 2, lastN - 1, lastN);
        Material mt = makeMaterial("flat", green);

        ASSERT_EQ(buildJob(&mt, &mesh.vertices, &mesh.triangles), 1);

        const DrawJob* pJob = jobs.back();
        ASSERT_EQ(mesh.vertices.size(), static_cast<size_t>(c.verticesN)) << "no vertex repeats, none is dropped";
        EXPECT_EQ(pJob->glIndexType, c.indexType);
        EXPECT_EQ(pJob->pointsN, 3);
        std::vector<unsigned int> indices;
        if (c.indexType == GL_UNSIGNED_INT) {
            indices = readBuffer<unsigned int>(GL_ELEMENT_ARRAY_BUFFER, pJob->glEBOid);
        } else {
            // Widened one by one so that both index types are compared with the same expected
            // list.
            for (unsigned short index : readBuffer<unsigned short>(GL_ELEMENT_ARRAY_BUFFER, pJob->glEBOid))
                indices.push_back(index);
        }
        EXPECT_EQ(indices, (std::vector<unsigned int>{static_cast<unsigned int>(lastN - 2),
                                                      static_cast<unsigned int>(lastN - 1),
                                                      static_cast<unsigned int>(lastN)}));
        OffscreenTarget target;
        // Identity matrices let the positions pass through as clip coordinates. The state keeps
        // just pointers to this array, so it has to live until the draw is done.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        SubjectDrawState state;
        state.mMVP = identity;
        state.mMM = identity;
        state.mMVP4dm = identity;
        EXPECT_EQ(jobs.back()->drawForSubject(state, &pJob->mt), 1);
        EXPECT_EQ(target.centrePixel(), (std::vector<int>{0, 255, 0}));
    }
}

TEST_F(DrawJobAssemblyGL, wireLinesCarryTheirDirectionsAndOtherLinesKeepTheirNormals) {
    struct Case {
        const char* shaderType;
        int primitiveType;
        std::vector<float> normals;  // of the three points, one after the other
    };
    // Along the strip the points get the unit directions of the segments they start, +x and then
    // +y, and the last point repeats the segment before it. As GL_LINES the first two points form
    // a pair along +x, while the third has no partner and keeps its normal 0, 0, 1. The segment of
    // length 4 shows that directions are normalised.
    const Case cases[] = {
        {"wire", GL_LINE_STRIP, {1, 0, 0, 0, 1, 0, 0, 1, 0}},
        {"wire", GL_LINES, {1, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"phong", GL_LINE_STRIP, {0, 0, 1, 0, 0, 1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shaderType) + " mode " + std::to_string(c.primitiveType));
        OwnedMesh mesh;  // segments of lengths 1 and 4
        mesh.addVertex(0, 0, 0);
        mesh.addVertex(1, 0, 0);
        mesh.addVertex(1, 4, 0);
        Material mt = makeMaterial(c.shaderType, red);
        mt.primitiveType = c.primitiveType;

        ASSERT_EQ(buildJob(&mt, &mesh.vertices, nullptr), 1);

        const DrawJob* pJob = jobs.back();
        std::vector<float> packed = readBuffer<float>(GL_ARRAY_BUFFER, pJob->aPos.glVBOid);
        // The normals are read through the job's own offset, so the check does not depend on what
        // else the shader makes the build pack.
        std::vector<float> normals;
        for (int vN = 0; vN < 3; vN++)
            for (float value : packedValues(packed, pJob, vN, pJob->aNormal.offset, 3))
                normals.push_back(value);
        EXPECT_EQ(normals, c.normals);
    }
}

// ---- the shadow and second-layer materials ----

TEST_F(DrawJobAssemblyGL, shadowMaterialIsTheBaseDrawnAsDepthmap) {
    for (int dropsShadow : {1, 0}) {
        SCOPED_TRACE("dropsShadow " + std::to_string(dropsShadow));
        OwnedMesh mesh;
        mesh.addVertex(0, 0, 0);
        Material mt = makeMaterial("phong", red);
        mt.dropsShadow = dropsShadow;

        ASSERT_EQ(buildJob(&mt, &mesh.vertices, nullptr), 1);

        const DrawJob* pJob = jobs.back();
        // The base material keeps receiving shadows; takesShadow is cleared in the shadow copy
        // alone, and the colour is carried over to it.
        EXPECT_EQ(pJob->mt.takesShadow, 1);
        if (dropsShadow > 0) {
            EXPECT_STREQ(pJob->mtShadow.shaderType, "depthmap");
            EXPECT_EQ(pJob->mtShadow.takesShadow, 0);
            EXPECT_EQ(pJob->mtShadow.uColor.rgbaPacked, red);
            ASSERT_GE(pJob->mtShadow.shaderN, 0);
            EXPECT_STREQ(shaders[pJob->mtShadow.shaderN]->shaderType, "depthmap");
        } else {
            // With dropsShadow 0 the shadow material stays empty, and a shaderN of -1 marks it as
            // having no program.
            EXPECT_EQ(pJob->mtShadow.shaderN, -1);
            EXPECT_STREQ(pJob->mtShadow.shaderType, "");
        }
    }
}

TEST_F(DrawJobAssemblyGL, secondLayerNamedOnlyInTheModelIsNotFound) {
    ModelBuilder builder;
    MaterialAdjust* pGlass = new MaterialAdjust();
    copyText(pGlass->materialName, sizeof(pGlass->materialName), "glass");
    builder.materialAdjustsList.push_back(pGlass);
    Material layered = makeMaterial("flat", red);
    copyText(layered.layer2as, sizeof(layered.layer2as), "glass");
    builder.usingMaterialN = findOrAddMaterial(&builder.materialsList, layered);
    addCornerTriangle(&builder, 0, 0);
    LogCapture log;

    // buildDrawJobs returns the number of jobs attempted, so it gives 1 here even though the layer
    // lookup failed. The direct call further down shows the -1 of the single build.
    EXPECT_EQ(builder.buildDrawJobs(nullptr, &jobs, &buffers), 1);

    EXPECT_EQ(log.messages, std::vector<std::string>{"ERROR in ModelBuilder1base::buildSingleDrawJob, 2-nd layer glass "
                                                     "not found\n"});
    ASSERT_EQ(jobs.size(), 1u) << "the job itself stays";
    EXPECT_GE(jobs[0]->mt.shaderN, 0);
    EXPECT_EQ(jobs[0]->mtLayer2.shaderN, -1) << "drawn without a second layer";

    OwnedMesh mesh;
    mesh.addVertex(0, 0, 0);
    EXPECT_EQ(buildJob(&layered, &mesh.vertices, nullptr), -1);
    // The failed layer did not take the second job back either: it was added before the lookup
    // ended in -1.
    EXPECT_EQ(jobs.size(), 2u);
}

TEST_F(DrawJobAssemblyGL, secondLayerTakesTheLastApplicationAdjustmentOfItsName) {
    const unsigned int colours[2] = {red, green};
    // Adds red first and green second under one name, so the green expected below shows that the
    // later entry wins.
    for (unsigned int colour : colours) {
        MaterialAdjust* pChrome = new MaterialAdjust();
        copyText(pChrome->materialName, sizeof(pChrome->materialName), "chrome");
        pChrome->uColor = makeMaterial("flat", colour).uColor;
        // The flag marks the colour as a value this adjustment sets; the base material's white has
        // to give way to it in the second layer alone.
        pChrome->adjustFlags.uColor = 1;
        appMaterialAdjustsList.push_back(pChrome);
    }
    OwnedMesh mesh;
    mesh.addVertex(0, 0, 0);
    Material layered = makeMaterial("flat", 0xFFFFFFFF);
    copyText(layered.layer2as, sizeof(layered.layer2as), "chrome");

    EXPECT_EQ(buildJob(&layered, &mesh.vertices, nullptr), 1);

    // The two entries are taken out of the process-wide list before the first ASSERT, which would
    // leave the test on failure and let them reach later tests.
    for (int i = 0; i < 2; i++) {
        delete appMaterialAdjustsList.back();
        appMaterialAdjustsList.pop_back();
    }
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]->mt.uColor.rgbaPacked, 0xFFFFFFFF);
    EXPECT_EQ(jobs[0]->mtLayer2.uColor.rgbaPacked, green);
    EXPECT_STREQ(jobs[0]->mtLayer2.layer2as, "chrome");
    ASSERT_GE(jobs[0]->mtLayer2.shaderN, 0);
    EXPECT_STREQ(shaders[jobs[0]->mtLayer2.shaderN]->shaderType, "flat");
}

// ---- jobs that are skipped ----

TEST_F(DrawJobAssemblyGL, materialWithoutShaderBuildsNoJobAndSaysWhichType) {
    OwnedMesh mesh;
    mesh.addVertex(0, 0, 0);
    mesh.addVertex(1, 0, 0);
    mesh.addVertex(0, 1, 0);
    mesh.addTriangle(0, 1, 2);
    Material misspelled = makeMaterial("phongg", red);
    LogCapture log;

    // The refusal comes before anything is created: the result is 0, and neither a job nor a
    // buffer is left behind.
    EXPECT_EQ(buildJob(&misspelled, &mesh.vertices, &mesh.triangles), 0);

    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(buffers.empty());
    EXPECT_EQ(misspelled.shaderN, -1);
    // Just the last message is compared, so others may be logged before it. The ASSERT keeps
    // back() from being called on an empty list.
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages.back(),
              "ERROR in ModelBuilder1base::buildSingleDrawJob: no shader for shaderType phongg, job skipped\n");
}

// ---- the one pass against the walk per subject and material ----

namespace {

// Loads the data path into the builder, as loadModel does up to the draw jobs (elements with files build
// theirs while loading).
void loadIntoBuilder(const std::string& dataPath, LoadLists* pLists, ModelBuilder* pBuilder) {
    // The root group must be open and the root subject in the list before the loader starts,
    // because the tags add their faces and child subjects to them.
    pBuilder->lockGroup();
    SceneSubj* pRoot = new SceneSubj();
    pRoot->pSubjs = &pLists->subjs;
    pLists->subjs.push_back(pRoot);
    // Captures what the loader logs for the length of this function, so that loading does not fill
    // the test output.
    LogCapture quiet;
    ModelLoader loader(&pLists->subjs, &pLists->jobs, &pLists->buffers, 0, nullptr, pBuilder, dataPath, nullptr);
    while (loader.nextTag())
        loader.processTag();
}

// Loads the data path into a builder of its own, then cuts the builder's mesh both ways and compares the
// jobs one by one. Adds the number of jobs compared.
void expectSameJobsAsTheWalk(const std::string& dataPath, size_t* pComparedN) {
    SCOPED_TRACE(dataPath);
    LoadLists lists;
    ModelBuilder builder;
    loadIntoBuilder(dataPath, &lists, &builder);
    // With one subject and one material the engine puts all vertices into one job and does not cut
    // at line ends, whereas the walk does. Comparing them then would fail on any model with lines,
    // so such a model is refused.
    ASSERT_TRUE(builder.subjNumbersList.size() > 1 || builder.materialsList.size() > 1)
        << "only the general path cuts the mesh";
    // Elements with files of their own have already added jobs while loading, so the engine's jobs
    // need not begin at 0.
    int engineFirstN = static_cast<int>(lists.jobs.size());
    int engineAttemptsN = builder.buildDrawJobs(&lists.subjs, &lists.jobs, &lists.buffers);
    // Taken before the walk, which overwrites the ranges in the same subjects.
    std::vector<std::pair<int, int>> engineRanges = subjectRanges(builder, lists.subjs, engineFirstN);
    int walkFirstN = static_cast<int>(lists.jobs.size());
    int walkAttemptsN = walkDrawJobs(&builder, &lists.subjs, &lists.jobs, &lists.buffers);
    std::vector<std::pair<int, int>> walkRanges = subjectRanges(builder, lists.subjs, walkFirstN);
    EXPECT_EQ(engineAttemptsN, walkAttemptsN);
    EXPECT_EQ(engineRanges, walkRanges);
    int jobsN = walkFirstN - engineFirstN;
    // An ASSERT, because the loop below indexes both halves by the same number. It leaves just
    // this function; the caller goes on with its next model.
    ASSERT_EQ(jobsN, static_cast<int>(lists.jobs.size()) - walkFirstN);
    for (int jobN = 0; jobN < jobsN; jobN++) {
        SCOPED_TRACE("job " + std::to_string(jobN));
        expectSameJob(*lists.jobs[engineFirstN + jobN], *lists.jobs[walkFirstN + jobN]);
    }
    *pComparedN += static_cast<size_t>(jobsN);
}

}  // namespace

TEST_F(DrawJobAssemblyGL, onePassGivesTheJobsOfTheWalkPerSubjectAndMaterial) {
    const char* const fixtures[] = {
        // subjects and materials interleaved: each subject's faces in several materials, in no order
        "<mt_type=phong uColor=#ff0000/>\n<vs=box whl=1,1,1/>\n<a=front,top/>\n<element name=left pz=-2>\n"
        "<mt_type=phong uColor=#00ff00/>\n<a=front,back/>\n<mt_type=phong uColor=#ff0000/>\n<a=left/>\n</element>\n"
        "<mt_type=flat uColor=#0000ff/>\n<a=right/>\n<element name=right px=2>\n<a=bottom/>\n"
        "<mt_type=phong uColor=#00ff00/>\n<a=top/>\n</element>\n<mt_type=phong uColor=#ff0000/>\n<a=back,bottom/>\n",
        // lines among the faces: strips of one material cut at their ends, a segment and a dot
        "<mt_type=phong uColor=#808080/>\n<vs=box whl=2,1,1/>\n<a=front/>\n"
        "<line mt_type=wire uColor=#c0c0c0 lineWidth=0.5>\n<p pxyz=0,0,0/>\n<p dx=2/>\n<p dy=1/>\n</line>\n<a=back/>\n"
        "<line mt_type=wire uColor=#c0c0c0 lineWidth=0.5>\n<p pxyz=0,2,0/>\n<p dz=2/>\n</line>\n<element name=e>\n"
        "<line lineWidth=2>\n<p pxyz=1,1,1/>\n<p dx=-1/>\n</line>\n<a=top/>\n"
        "<short p0=0,0,0 p1=1,1,1 mt_type=wire uColor=#ff00ff/>\n<dot=1,0,0 nrm=0,1,0/>\n</element>\n",
    };
    size_t comparedN = 0;
    {
        // The temporary root is in force only inside these braces. The search further down needs
        // appRootPath to name the shipped models again.
        TempAppRoot root;
        int fixtureN = 0;
        for (const char* fixture : fixtures) {
            std::string dataPath = "/dt/models/x/fixture" + std::to_string(fixtureN++) + ".txt";
            root.writeFile(dataPath, fixture);
            expectSameJobsAsTheWalk(dataPath, &comparedN);
        }
    }
    namespace fs = std::filesystem;
    std::vector<std::string> shippedModels;
    // Picks the files whose names begin with "root" and end in ".txt", at any depth. The root path
    // is then cut off, which leaves paths starting with "/dt/models", the form the loader is
    // given.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(appRootPath + "/dt/models"))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("root", 0) == 0 &&
            entry.path().extension() == ".txt")
            shippedModels.push_back(entry.path().string().substr(appRootPath.size()));
    // Directory iteration has no fixed order; sorting makes every run compare the models in the
    // same one.
    std::sort(shippedModels.begin(), shippedModels.end());
    // Guards against passing on an empty or wrong folder, where the loop below would have nothing
    // to compare.
    EXPECT_GE(shippedModels.size(), 3u);
    for (const std::string& dataPath : shippedModels)
        expectSameJobsAsTheWalk(dataPath, &comparedN);
    EXPECT_GE(comparedN, 40u) << "the models must cut into many jobs for the comparison to mean something";
}

// The last build of a loader's builder packs the builder's own records, which merging then normalises and
// renumbers in place: a job must not see what an earlier job did to the records it shares triangles with.
TEST_F(DrawJobAssemblyGL, finalBuildFromTheBuildersOwnRecordsGivesTheJobsOfTheWalk) {
    const char* const fixtures[] = {
        // two subjects whose faces alternate materials, and a box face made twice, which merging joins
        "<mt_type=phong uColor=#ff0000/>\n<vs=box whl=1,1,1 sectX=3/>\n<a=front,top/>\n<a=front/>\n"
        "<element name=e pz=-2>\n<mt_type=flat uColor=#00ff00/>\n<a=back,left/>\n</element>\n"
        "<mt_type=phong uColor=#0000ff/>\n<a=right,bottom/>\n<mt_type=phong uColor=#ff0000/>\n<a=back/>\n",
        // lines of two materials between faces, and a clone of the whole
        "<mt_type=phong uColor=#808080/>\n<group>\n<vs=box whl=2,1,1/>\n<a=front/>\n"
        "<line mt_type=wire uColor=#c0c0c0 lineWidth=0.5>\n<p pxyz=0,0,0/>\n<p dx=2/>\n<p dy=1/>\n</line>\n"
        "<a=back/>\n<line mt_type=wire uColor=#ff00ff lineWidth=1>\n<p pxyz=0,2,0/>\n<p dz=2/>\n</line>\n"
        "</group>\n<clone px=3 />\n",
    };
    // Built before the temporary root is created, while appRootPath still names the shipped tree;
    // the link made below then leads there.
    std::string shippedCars = appRootPath + "/dt/models/cars";
    std::vector<std::string> dataPaths;
    TempAppRoot root;
    for (const char* fixture : fixtures) {
        dataPaths.push_back("/dt/models/x/final" + std::to_string(dataPaths.size()) + ".txt");
        root.writeFile(dataPaths.back(), fixture);
    }
    root.linkFolder("/dt/models/cars", shippedCars);
    dataPaths.push_back("/dt/models/cars/998_1929_deusenberg_j/root01_tolvan.txt");
    size_t comparedN = 0;
    for (const std::string& dataPath : dataPaths) {
        SCOPED_TRACE(dataPath);
        LoadLists lists;
        ModelBuilder builder;
        loadIntoBuilder(dataPath, &lists, &builder);
        int walkFirstN = static_cast<int>(lists.jobs.size());
        // The walk goes first here, the other way round from the tests above, because the final
        // build changes the builder's records in place. The walk works on copies and leaves those
        // records fit for it.
        int walkAttemptsN = walkDrawJobs(&builder, &lists.subjs, &lists.jobs, &lists.buffers);
        // Read before the final build replaces the ranges in the subjects.
        std::vector<std::pair<int, int>> walkRanges = subjectRanges(builder, lists.subjs, walkFirstN);
        int finalFirstN = static_cast<int>(lists.jobs.size());
        EXPECT_EQ(builder.buildFinalDrawJobs(&lists.subjs, &lists.jobs, &lists.buffers), walkAttemptsN);
        EXPECT_EQ(subjectRanges(builder, lists.subjs, finalFirstN), walkRanges);
        int jobsN = finalFirstN - walkFirstN;
        EXPECT_GT(jobsN, 1);
        // Both builds must have added as many jobs before the loop pairs them by place.
        ASSERT_EQ(jobsN, static_cast<int>(lists.jobs.size()) - finalFirstN);
        for (int jobN = 0; jobN < jobsN; jobN++) {
            SCOPED_TRACE("job " + std::to_string(jobN));
            expectSameJob(*lists.jobs[walkFirstN + jobN], *lists.jobs[finalFirstN + jobN]);
        }
        comparedN += static_cast<size_t>(jobsN);
    }
    EXPECT_GE(comparedN, 20u) << "the models must cut into many jobs for the comparison to mean something";
}

// Many subjects times many materials (more pairs than records, sorted by subject and material in turn
// instead of counted pair by pair), in no order, with triangles between jobs, against the walk.
TEST_F(DrawJobAssemblyGL, manySubjectsTimesManyMaterialsGiveTheJobsOfTheWalk) {
    ModelBuilder builder;
    const int materialsN = 600;
    // Each material gets a colour of its own, so findOrAddMaterial adds all 600 and the place in
    // the list equals materialN.
    for (int materialN = 0; materialN < materialsN; materialN++)
        findOrAddMaterial(&builder.materialsList, makeMaterial("flat", 0xff000000u + static_cast<unsigned>(materialN)));
    for (int recordN = 0; recordN < 200; recordN++) {
        // 37 shares no factor with 50 and 53 none with 600, so the numbers jump about without
        // repeating early: record 1 is subject 37 with material 53, record 2 subject 24 with
        // material 106. Each subject comes up four times, and no two of the 200 records share a
        // material.
        builder.useSubjN((recordN * 37) % 50);
        builder.usingMaterialN = (recordN * 53) % materialsN;
        addCornerTriangle(&builder, static_cast<float>(recordN % 7), static_cast<float>(recordN % 5));
    }
    builder.usingMaterialN = 1;
    pushRawTriangle(&builder, 0, 4, 8, 0, 1);  // corners in three other jobs
    for (int subjN = 50; subjN < 150; subjN++)
        builder.useSubjN(subjN);  // listed, with nothing to draw
    // All 150 subjects exist, so the empty ranges of the last hundred are compared as well. The
    // vector is made at its full size, which keeps the pointers taken below valid.
    std::vector<SceneSubj> subjects(150);
    std::vector<SceneSubj*> subjs;
    for (SceneSubj& subject : subjects)
        subjs.push_back(&subject);
    // 150 subjects times 600 materials are 90000 pairs, against 600 vertices + 65536 = 66136. The
    // assertion keeps the test on the sorted way if its numbers are changed.
    ASSERT_GT(builder.subjNumbersList.size() * builder.materialsList.size(), builder.vertices.size() + 65536);

    int walkFirstN = buildBothWays(&builder, &subjs, &jobs, &buffers);
    ASSERT_GT(walkFirstN, 50);
    ASSERT_EQ(jobs.size(), 2u * static_cast<size_t>(walkFirstN));
    expectSameJobsBothWays(jobs, walkFirstN);
}

// Records the walk leaves out, and a subject listed twice, against the one pass.
TEST_F(DrawJobAssemblyGL, onePassLeavesOutWhatTheWalkLeavesOut) {
    ModelBuilder builder;
    for (unsigned int colour : {red, green})
        findOrAddMaterial(&builder.materialsList, makeMaterial("flat", colour));
    const int redN = 0;
    const int greenN = 1;
    // Subject 1 is used first and so is listed first; its jobs come before those of subject 0.
    builder.useSubjN(1);
    builder.usingMaterialN = greenN;
    addCornerTriangle(&builder, 0, 0);
    builder.useSubjN(0);
    builder.usingMaterialN = redN;
    addCornerTriangle(&builder, 2, 0);
    pushRawTriangle(&builder, 0, 1, 999, 0, redN);  // names no vertex
    pushRawTriangle(&builder, 3, 4, 0, 0, redN);    // its last corner is in subject 1's job
    builder.usingMaterialN = 7;                     // no such material
    addCornerTriangle(&builder, 4, 0);
    builder.usingMaterialN = greenN;
    addLine(&builder, 3, 1);
    addCornerTriangle(&builder, 6, 0);
    builder.useSubjN(1);
    builder.usingMaterialN = redN;
    addLine(&builder, 2, 2);
    builder.useSubjN(5);  // past the end of the subject list
    addCornerTriangle(&builder, 8, 0);
    builder.useSubjN(2);  // a null entry
    addCornerTriangle(&builder, 10, 0);
    builder.subjNumbersList.push_back(0);  // listed twice: its second turn finds nothing left
    SceneSubj subj0;
    SceneSubj subj1;
    std::vector<SceneSubj*> subjs = {&subj0, &subj1, nullptr};

    // Subject 1 gives its red line and green triangle, subject 0 its red triangle, green line and
    // green triangle, subjects 5 and 2 one job each: 2 + 3 + 1 + 1 = 7. The second turn of subject
    // 0 adds none.
    int walkFirstN = buildBothWays(&builder, &subjs, &jobs, &buffers);
    EXPECT_EQ(subj0.djTotalN, 0) << "the second turn of subject 0 overwrites its range";
    ASSERT_EQ(walkFirstN, 7);
    ASSERT_EQ(jobs.size(), 14u);
    expectSameJobsBothWays(jobs, walkFirstN);
}
