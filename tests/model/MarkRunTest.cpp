// MarkRunTest: a run of "mark" tags applied in one walk, which reuses the outcome of a vertex for the next
// ones that start alike, against the same tags applied one after the other, each walking all vertices.
#include "model/MarkRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/TextUtils.h"
#include "model/Material.h"

namespace {

// The vertices a run marks, owned, in runs of equal marks and places so that outcomes get reused.
class MarkedMesh {
public:
    MarkedMesh() = default;
    MarkedMesh(const MarkedMesh& other) {
        for (const Vertex* pVertex : other.vertices)
            vertices.push_back(new Vertex(*pVertex));
    }
    MarkedMesh& operator=(const MarkedMesh&) = delete;
    ~MarkedMesh() { deleteRecords(&vertices); }

    std::vector<Vertex*> vertices;
};

// Each tag as the loader applied it before runs: select, then append to every selected vertex from the
// last to the first, the field zeroed after its text.
void markTagByTag(std::vector<PendingMark>* pRun, std::vector<Vertex*>* pVertices) {
    for (PendingMark& pending : *pRun) {
        GroupTransform gt = pending.selection.gt;
        gt.flagSelection(pVertices, nullptr);
        for (int vN = static_cast<int>(pVertices->size()) - 1; vN >= gt.fromVertexN; vN--) {
            Vertex* pVertex = (*pVertices)[vN];
            if (pVertex->flag < 0)
                continue;
            size_t length = strnlen(pVertex->marks, sizeof(pVertex->marks) - 1);
            if (appendMarkTags(pVertex->marks, &length, pending.markTags) > 0)
                pending.leftOutN++;
            std::memset(pVertex->marks + length, 0, sizeof(pVertex->marks) - length);
        }
    }
}

}  // namespace

TEST(MarkRun, oneWalkMarksAsTagByTag) {
    const std::string longMark = "<" + std::string(118, 'm') + ">";         // 120 characters
    const std::string fullMark = "<" + std::string(125, 'f') + ">";         // 127 characters
    const std::string marksChoices[] = {"", "<a>", "<b><a>", longMark, fullMark, "<c>" + longMark.substr(3)};
    const char* const tagChoices[] = {"a", "b", "c", "a,b", " , ", "toolongname,x"};
    const char* const markedAsChoices[] = {"", "", "a", "b", "c", "mm"};
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned int>(n)); };
    int reusedRunsN = 0;
    for (int meshN = 0; meshN < 40; meshN++) {
        SCOPED_TRACE("mesh " + std::to_string(meshN));
        MarkedMesh mesh;
        while (mesh.vertices.size() < 300) {
            int runLength = 1 + pick(12);
            reusedRunsN += runLength > 1 ? 1 : 0;
            std::string marks = marksChoices[pick(6)];
            float x = static_cast<float>(pick(3) - 1);
            float y = static_cast<float>(pick(2));
            for (int i = 0; i < runLength; i++) {
                Vertex* pVertex = new Vertex();
                copyText(pVertex->marks, sizeof(pVertex->marks), marks);
                pVertex->aPos[0] = x;
                pVertex->aPos[1] = y;
                mesh.vertices.push_back(pVertex);
            }
        }
        mesh.vertices[5]->marks[127] = 'u';  // a field with no terminator: 127 characters count
        std::vector<Group> groups(3);
        for (Group& group : groups)
            group.firstVertexN = pick(static_cast<int>(mesh.vertices.size()));
        std::vector<PendingMark> run;
        for (int tagN = 0; tagN < 12; tagN++) {
            GroupTransform gt;
            int scope = pick(4);
            gt.pGroup = scope < 3 ? &groups[scope] : nullptr;
            std::string markedAs = markedAsChoices[pick(6)];
            if (!markedAs.empty())
                gt.setMarkedAs(markedAs);
            if (pick(3) == 0)
                gt.xyzMin[0] = 0;  // right of the middle
            if (pick(4) == 0)
                gt.toR[2] = 0.5f;  // near the Z axis
            PendingMark pending;
            if (pending.prepare(gt, tagChoices[pick(6)], "<mark/>", static_cast<int>(mesh.vertices.size())) > 0)
                run.push_back(pending);
        }
        MarkedMesh tagByTag(mesh);
        std::vector<PendingMark> tagByTagRun = run;
        applyMarkRun(&run, &mesh.vertices);
        markTagByTag(&tagByTagRun, &tagByTag.vertices);
        for (size_t vN = 0; vN < mesh.vertices.size(); vN++)
            ASSERT_EQ(std::memcmp(mesh.vertices[vN]->marks, tagByTag.vertices[vN]->marks, 128), 0) << "vertex " << vN;
        for (size_t tagN = 0; tagN < run.size(); tagN++)
            EXPECT_EQ(run[tagN].leftOutN, tagByTagRun[tagN].leftOutN) << "tag " << tagN;
    }
    EXPECT_GT(reusedRunsN, 100) << "the meshes must hold runs of alike vertices for outcomes to be reused";
}
