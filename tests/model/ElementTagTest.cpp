// The element tag on model files of a few lines in a temporary data folder: empty subjects and the
// geometry they take, sub-models loaded and copied, links by name within a model, placement, flags and
// scale; elements whose subject cannot be made, long names, and loaders whose root names no subject.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "model/ModelLoader.h"
#include "model/Material.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModelFileTest.h"

namespace {

const char* const modelPath = ModelFileTest::modelPath;
const char* const subModelPath = "/dt/models/x/w.txt";

// A model being loaded: its root subject (number 0, loaded from the model file) and a builder with its
// root group open, as loadModel makes them. The rings in the fixtures have no material, so nothing here
// needs draw jobs.
class ElementTagTest : public ModelFileTest {
protected:
    void SetUp() override {
        ModelFileTest::SetUp();
        copyText(subjs[0]->source, sizeof(subjs[0]->source), modelPath);
    }

    // Deletes every subject but the model's root.
    void keepOnlyTheRoot() {
        for (size_t subjN = 1; subjN < subjs.size(); subjN++)
            delete subjs[subjN];
        subjs.resize(1);
    }
    // The message the element tag logs when it skips or cuts part of its tag.
    std::string logged(const std::string& what, const std::string& tag) const {
        return "ERROR in ModelLoader::processTag_element: " + what + ", tag " + tag + "\n   file " +
               full(modelPath) + "\n";
    }
    // The subject number of every vertex of the builder (the fixture's when none is given), in order.
    std::vector<int> vertexSubjects(const ModelBuilder* pMB = nullptr) const {
        std::vector<int> subjNs;
        for (const Vertex* pV : (pMB != nullptr ? pMB : &builder)->vertices)
            subjNs.push_back(pV->subjN);
        return subjNs;
    }
    static void expectTriple(const float* values, float x, float y, float z) {
        EXPECT_NEAR(values[0], x, 1e-5f);
        EXPECT_NEAR(values[1], y, 1e-5f);
        EXPECT_NEAR(values[2], z, 1e-5f);
    }
};

// ---- empty subjects ----

TEST_F(ElementTagTest, emptyElementTakesTheGeometryUpToItsClose) {
    load("<ring whl=2/>\n"
         "<element name=door pxyz=1,2,3>\n"
         "  <ring whl=2/>\n"
         "</element>\n"
         "<ring whl=2/>\n");
    ASSERT_EQ(subjs.size(), 2u);
    const SceneSubj* pDoor = subjs[1];
    EXPECT_STREQ(pDoor->name, "door");
    EXPECT_STREQ(pDoor->className, "");
    EXPECT_STREQ(pDoor->source, "");
    EXPECT_EQ(pDoor->nInSubjs, 1);
    EXPECT_EQ(pDoor->d2parent, 1);
    EXPECT_EQ(pDoor->totalElements, 1);
    EXPECT_EQ(pDoor->totalNativeElements, 1);
    expectTriple(pDoor->ownCoords.pos, 1, 2, 3);
    EXPECT_EQ(vertexSubjects(), (std::vector<int>{0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(builder.subjNumbersList, (std::vector<int>{0, 1}));
    EXPECT_TRUE(builder.subjNumbersStack.empty());
    EXPECT_EQ(log.text(), "");
}

TEST_F(ElementTagTest, nestedEmptyElementsReturnOneLevelAtATime) {
    load("<element name=door>\n"
         "  <element name=handle class=CarWheel attachTo=door>\n"
         "    <ring whl=2/>\n"
         "  </element>\n"
         "  <ring whl=2/>\n"
         "</element>\n"
         "<ring whl=2/>\n");
    ASSERT_EQ(subjs.size(), 3u);
    EXPECT_STREQ(subjs[2]->className, "CarWheel");
    EXPECT_EQ(subjs[2]->d2parent, 1);
    EXPECT_EQ(vertexSubjects(), (std::vector<int>{2, 2, 1, 1, 0, 0}));
    EXPECT_EQ(log.text(), "");
}

TEST_F(ElementTagTest, selfClosedEmptyElementTakesNoGeometry) {
    load("<element name=lamp/>\n<ring whl=2/>\n");
    ASSERT_EQ(subjs.size(), 2u);
    EXPECT_EQ(subjs[1]->d2parent, 1);
    EXPECT_EQ(vertexSubjects(), (std::vector<int>{0, 0}));
    EXPECT_EQ(builder.usingSubjN, 0);
    EXPECT_EQ(builder.subjNumbersList, std::vector<int>{0});
    EXPECT_TRUE(builder.subjNumbersStack.empty());
    EXPECT_EQ(log.text(), "");
}

// ---- sub-models ----

TEST_F(ElementTagTest, subModelIsLoadedThenCopiedAndTheGeometryStaysWithTheCurrentSubject) {
    root.writeFile(subModelPath, "<ring whl=2/>\n<element name=hub px=1/>\n");
    load("<element=\"w.txt\" name=wheelFront px=5/>\n"
         "<ring whl=2/>\n"
         "<element='/dt/models/x/w.txt' name=wheelRear px=-5/>\n"
         "<ring whl=2/>\n");
    // root, the loaded wheel and its hub, the copied wheel and its hub
    ASSERT_EQ(subjs.size(), 5u);
    const SceneSubj* pFront = subjs[1];
    const SceneSubj* pRear = subjs[3];
    EXPECT_STREQ(pFront->source, full(subModelPath).c_str());
    EXPECT_STREQ(pRear->source, full(subModelPath).c_str());
    EXPECT_STREQ(pFront->name, "wheelFront");
    EXPECT_STREQ(pRear->name, "wheelRear");
    EXPECT_EQ(pFront->d2parent, 1);
    EXPECT_EQ(pRear->d2parent, 3);
    EXPECT_EQ(pFront->totalElements, 2);
    EXPECT_EQ(pRear->totalElements, 2);
    EXPECT_EQ(pFront->ownCoords.pos[0], 5);
    EXPECT_EQ(pRear->ownCoords.pos[0], -5);
    EXPECT_EQ(subjs[2]->d2parent, 1);  // each hub on its own wheel
    EXPECT_EQ(subjs[4]->d2parent, 1);
    EXPECT_EQ(subjs[4]->ownCoords.pos[0], 1);
    // the wheel's ring went to its own builder; this one holds only the two rings of the model
    EXPECT_EQ(vertexSubjects(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(builder.subjNumbersList, std::vector<int>{0});
    EXPECT_EQ(log.text(), "");
}

TEST_F(ElementTagTest, openSubModelElementStaysPairedWithItsClose) {
    root.writeFile(subModelPath, "<ring whl=2/>\n");
    load("<element name=door>\n"
         "  <element=\"w.txt\">\n"
         "    <ring whl=2/>\n"
         "  </element>\n"
         "  <ring whl=2/>\n"
         "</element>\n");
    ASSERT_EQ(subjs.size(), 3u);
    EXPECT_EQ(vertexSubjects(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_TRUE(builder.subjNumbersStack.empty());
    EXPECT_EQ(log.text(), "");
}

TEST_F(ElementTagTest, scaleOfASubModelReachesAllItsSubjects) {
    root.writeFile(subModelPath, "<element name=hub px=1/>\n<element name=cap attachTo=hub pz=1 scale=3/>\n");
    load("<element=\"w.txt\" px=4 scale=2/>\n");
    ASSERT_EQ(subjs.size(), 4u);
    expectTriple(subjs[0]->scale, 1, 1, 1);
    expectTriple(subjs[1]->scale, 2, 2, 2);
    expectTriple(subjs[1]->ownCoords.pos, 4, 0, 0);  // its offset from the model's root stays
    expectTriple(subjs[2]->scale, 2, 2, 2);
    expectTriple(subjs[2]->ownCoords.pos, 2, 0, 0);
    expectTriple(subjs[3]->scale, 6, 6, 6);
    expectTriple(subjs[3]->ownCoords.pos, 0, 0, 2);
}

// ---- links by name ----

TEST_F(ElementTagTest, attachToAndHeadToFindTheNearestEarlierNamesakeOfTheModel) {
    struct Case {
        const char* name;
        const char* text;  // the last subject of the model is the one looked at
        int d2parent;
        int d2headTo;
    };
    const Case cases[] = {
        {"no attachTo: child of the root", "<element name=a/>\n<element name=b/>\n", 2, 0},
        {"empty attachTo: child of the root", "<element name=a/>\n<element name=b attachTo=\"\"/>\n", 2, 0},
        {"attachTo names an earlier subject", "<element name=a/>\n<element name=b attachTo=a headTo=a/>\n", 1, 1},
        {"attachTo names no subject: no parent", "<element name=a/>\n<element name=b attachTo=c headTo=c/>\n", 0, 0},
        {"the nearer of two names",
         "<element name=a/>\n<element name=a/>\n<element name=z/>\n<element name=b attachTo=a headTo=a/>\n", 2, 2},
        {"a name is matched whole", "<element name=ab/>\n<element name=b attachTo=a/>\n", 0, 0},
        {"a subject cannot attach to itself", "<element name=b attachTo=b/>\n", 0, 0},
        {"headTo without attachTo", "<element name=a/>\n<element name=b headTo=a/>\n", 2, 1},
        {"the search stops at the sub-model's root",
         "<element name=a/>\n<element=\"w.txt\"/>\n", 0, 0},
    };
    root.writeFile(subModelPath, "<element name=b attachTo=a headTo=a/>\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keepOnlyTheRoot();
        load(c.text);
        const SceneSubj* pLast = subjs.back();
        EXPECT_STREQ(pLast->name, "b");
        EXPECT_EQ(pLast->d2parent, c.d2parent);
        EXPECT_EQ(pLast->d2headTo, c.d2headTo);
    }
    EXPECT_EQ(log.text(), "");
}

// ---- placement and flags ----

TEST_F(ElementTagTest, placementAttributesTakeTheTripleThenEachSingleValue) {
    struct Case {
        const char* attributes;
        float pos[3];
        float angles[3];
    };
    const Case cases[] = {
        {"", {0, 0, 0}, {0, 0, 0}},
        {"px=4", {4, 0, 0}, {0, 0, 0}},
        {"pxyz=1,2,3 py=7", {1, 7, 3}, {0, 0, 0}},
        {"pz=-2 axyz=10,20,30 az=45", {0, 0, -2}, {10, 20, 45}},
        {"ay=90", {0, 0, 0}, {0, 90, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        size_t subjN = subjs.size();
        load(std::string("<element name=e ") + c.attributes + "/>\n");
        ASSERT_EQ(subjs.size(), subjN + 1);
        const Coords& coords = subjs[subjN]->ownCoords;
        expectTriple(coords.pos, c.pos[0], c.pos[1], c.pos[2]);
        expectTriple(coords.eulerDg, c.angles[0], c.angles[1], c.angles[2]);
    }
    // A quarter turn about Y takes the X axis to -Z: the matrix follows the angles.
    const float* turnedX = subjs.back()->ownCoords.rotationMatrix;
    expectTriple(turnedX, 0, 0, -1);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ElementTagTest, noShadowAndOpaqueAreFlagsByTheirPresence) {
    load("<element name=plain/>\n<element name=flagged noShadow opaque=\"\"/>\n<element name=valued noShadow=1/>\n");
    ASSERT_EQ(subjs.size(), 4u);
    EXPECT_EQ(subjs[1]->castsShadow, 1);
    EXPECT_EQ(subjs[1]->transparencyKind, -1);
    EXPECT_EQ(subjs[2]->castsShadow, 0);
    EXPECT_EQ(subjs[2]->transparencyKind, 0);
    EXPECT_EQ(subjs[3]->castsShadow, 0);
}

// ---- faults ----

TEST_F(ElementTagTest, elementWhoseSubjectCannotBeMadeIsSkippedAndKeepsTheGeometryWithTheCurrentSubject) {
    struct Case {
        const char* name;
        std::string tag;
        bool open;
        std::string causes;  // what loadModel or newSceneSubj logs before the element's own message
    };
    const std::string unknownTruck = "ERROR in TheProject::newSceneSubj. Truck class not found\n";
    const Case cases[] = {
        {"empty element of an unknown class", "<element class=Truck name=x>", true, unknownTruck},
        {"sub-model of an unknown class", "<element=\"w.txt\" class=Truck name=x>", true,
         unknownTruck + "ERROR in ModelLoader::loadModel: no subject of class Truck, file " + full(subModelPath) +
             " not loaded\n"},
        {"self-closed, unknown class", "<element class=Car name=x/>", false,
         "ERROR in TheProject::newSceneSubj. Car class not found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture caseLog;
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        // inside an open element "door" (subject 1): the failed element, a ring, its close when open,
        // a ring, the door's close, a ring of the root
        load(modelPath,
             "<element name=door>\n" + c.tag + "\n<ring whl=2/>\n" + (c.open ? "</element>\n" : "") +
                 "<ring whl=2/>\n</element>\n<ring whl=2/>\n",
             0, &caseBuilder);
        ASSERT_EQ(subjs.size(), 2u);
        EXPECT_EQ(vertexSubjects(&caseBuilder), (std::vector<int>{1, 1, 1, 1, 0, 0}));
        EXPECT_TRUE(caseBuilder.subjNumbersStack.empty());
        EXPECT_EQ(caseBuilder.subjNumbersList, (std::vector<int>{0, 1}));
        EXPECT_EQ(caseLog.text(), c.causes + logged("no subject made, element skipped", c.tag));
        keepOnlyTheRoot();
    }
}

TEST_F(ElementTagTest, subModelThatLoadsItselfEndsAtItsOwnCopy) {
    // b.txt, still loading when its own element names it again, cannot be copied yet
    root.writeFile("/dt/models/x/b.txt", "<element=\"b.txt\" name=again/>\n<ring whl=2/>\n");
    load("<element=\"b.txt\" name=first/>\n");
    ASSERT_EQ(subjs.size(), 2u);
    EXPECT_STREQ(subjs[1]->name, "first");
    EXPECT_EQ(subjs[1]->totalElements, 1);
    std::string b = full("/dt/models/x/b.txt");
    EXPECT_EQ(log.text(), "ERROR in ModelLoader::loadModel: model to copy has no elements (still loading?), file " +
                              b + "\nERROR in ModelLoader::processTag_element: no subject made, element skipped, tag " +
                              "<element=\"b.txt\" name=again/>\n   file " + b + "\n");
}

// Element files that element one another: a chain as deep as allowed, one a level deeper, a file that
// elements itself under a new spelling of its path at each level, and two that element each other (the
// second finds the first still loading and cannot copy it). Each file holds a ring of two points; the
// deepest load allowed is the 32nd.
TEST_F(ElementTagTest, elementLoadsStopAtDepth32) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // data path and text
        std::string firstElement;  // the fixture file's element tag
        int subjectsN;             // made in all, the root's included
        std::string log;
    };
    const std::string ring = "<ring whl=2/>\n";
    auto chain = [&](const std::string& folder, int filesN) {
        std::vector<std::pair<std::string, std::string>> files;
        for (int fileN = 1; fileN <= filesN; fileN++) {
            std::string next = fileN < filesN ? "<element=\"c" + std::to_string(fileN + 1) + ".txt\"/>\n" : "";
            files.emplace_back(folder + "/c" + std::to_string(fileN) + ".txt", ring + next);
        }
        return files;
    };
    const std::string tooDeep = "elements nested deeper than 32, element skipped";
    std::string deepestSelf = "/dt/models/self/";
    for (int levelN = 1; levelN < 32; levelN++)
        deepestSelf += "./";
    const Case cases[] = {
        {"a chain of 32", chain("/dt/models/c32", 32), "<element=\"c1.txt\"/>", 33, ""},
        {"a chain of 33", chain("/dt/models/c33", 33), "<element=\"c1.txt\"/>", 33,
         skipped("processTag_element", tooDeep, "<element=\"c33.txt\"/>", "/dt/models/c33/c32.txt")},
        {"a file that elements itself as ./s.txt", {{"/dt/models/self/s.txt", ring + "<element=\"./s.txt\"/>\n"}},
         "<element=\"s.txt\"/>", 33, skipped("processTag_element", tooDeep, "<element=\"./s.txt\"/>", deepestSelf + "s.txt")},
        {"two that element each other",
         {{"/dt/models/pair/p.txt", ring + "<element=\"q.txt\"/>\n"}, {"/dt/models/pair/q.txt", ring + "<element=\"p.txt\"/>\n"}},
         "<element=\"p.txt\"/>", 3,
         "ERROR in ModelLoader::loadModel: model to copy has no elements (still loading?), file " +
             full("/dt/models/pair/p.txt") + "\n" +
             skipped("processTag_element", "no subject made, element skipped", "<element=\"p.txt\"/>",
                     "/dt/models/pair/q.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& file : c.files)
            root.writeFile(file.first, file.second);
        std::string folder = c.files[0].first.substr(0, c.files[0].first.rfind('/'));
        LogCapture caseLog;
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        builderListsTally = BuilderListsTally();
        load(folder + "/a.txt", ring + c.firstElement + "\n" + ring, 0, &caseBuilder);
        EXPECT_EQ(subjs.size(), static_cast<size_t>(c.subjectsN));
        EXPECT_EQ(builderListsTally.verticesN, 2 * (c.subjectsN - 1)) << "every file loaded built its ring";
        EXPECT_EQ(caseBuilder.vertices.size(), 4u) << "the fixture file's own rings, before and after";
        EXPECT_EQ(caseLog.text(), c.log);
        keepOnlyTheRoot();
    }
}

// The sub-models that elements load take room from the model's one room: with room for 30 more vertices
// left, rings of 11 points fit twice. The load stops adding where the room ends, and the file that loads
// the elements finds the room they took.
TEST_F(ElementTagTest, subModelsShareTheRoomOfTheirModel) {
    const std::string ring = "<ring sectR=10 whl=2/>";
    const std::string full1 = "(" + std::to_string(ModelBuilder::maxVerticesN) + " at most in a model)";
    struct Case {
        const char* name;
        std::string modelText;       // of the fixture file
        int64_t subModelVerticesN;   // what the sub-models built, together
        size_t ownVerticesN;         // the fixture file's own vertices after the room left
        std::string refusedIn;       // the file whose ring is refused ("" none)
    };
    root.writeFile("/dt/models/x/r.txt", ring + "\n");
    root.writeFile("/dt/models/x/rr.txt", ring + "\n<element=\"r2.txt\"/>\n");
    root.writeFile("/dt/models/x/r2.txt", ring + "\n");
    root.writeFile("/dt/models/x/r3.txt", ring + "\n" + ring + "\n" + ring + "\n");
    const Case cases[] = {
        {"one element within the room", "<element=\"r.txt\"/>\n" + ring + "\n", 11, 11, ""},
        {"elements past the room together", "<element=\"r.txt\"/>\n<element=\"rr.txt\"/>\n", 22, 0,
         "/dt/models/x/r2.txt"},
        {"a sub-model past the room alone", "<element=\"r3.txt\"/>\n", 22, 0, "/dt/models/x/r3.txt"},
        {"the model's own tags after elements that took the room", "<element=\"rr.txt\"/>\n" + ring + "\n", 22, 0,
         "/dt/models/x/a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture caseLog;
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        caseBuilder.vertices.resize(ModelBuilder::maxVerticesN - 30, nullptr);
        builderListsTally = BuilderListsTally();
        load(modelPath, c.modelText, 0, &caseBuilder);
        EXPECT_EQ(builderListsTally.verticesN, c.subModelVerticesN);
        EXPECT_EQ(caseBuilder.vertices.size() - (ModelBuilder::maxVerticesN - 30), c.ownVerticesN);
        EXPECT_EQ(caseBuilder.verticesElsewhereN, c.subModelVerticesN) << "the room the sub-models took";
        EXPECT_EQ(caseLog.text(), c.refusedIn.empty() ? ""
                                                      : skipped("processTag_ring", "no room for 11 more vertices " + full1,
                                                                ring, c.refusedIn));
        keepOnlyTheRoot();
    }
}

TEST_F(ElementTagTest, longNameIsCutTo31Characters) {
    std::string longName(40, 'n');
    std::string tag = "<element name=" + longName + "/>";
    load(tag + "\n<element name=b attachTo=" + longName.substr(0, 31) + "/>\n");
    ASSERT_EQ(subjs.size(), 3u);
    EXPECT_EQ(std::string(subjs[1]->name), longName.substr(0, 31));
    EXPECT_EQ(subjs[2]->d2parent, 1);
    EXPECT_EQ(log.text(), logged("name cut to 31 characters", tag));
}

TEST_F(ElementTagTest, loaderWhoseRootNamesNoSubjectLinksOnlyByName) {
    // A loader started for no subject (-1) or for one past the list has no model root to hang
    // elements on; the names are still found among the subjects before the element.
    for (int subjN : {-1, 5}) {
        SCOPED_TRACE(subjN);
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        load(modelPath, "<element name=a/>\n<element name=b attachTo=a/>\n", subjN, &caseBuilder);
        ASSERT_EQ(subjs.size(), 3u);
        EXPECT_EQ(subjs[1]->d2parent, 0);
        EXPECT_EQ(subjs[2]->d2parent, 1);
        keepOnlyTheRoot();
    }
    EXPECT_EQ(log.text(), "");
}

TEST_F(ElementTagTest, searchPassesOverMissingSubjects) {
    subjs[0]->name[0] = 'a';
    subjs[0]->name[1] = 0;
    subjs.push_back(nullptr);
    load("<element name=b attachTo=a headTo=x/>\n");
    ASSERT_EQ(subjs.size(), 3u);
    EXPECT_EQ(subjs[2]->d2parent, 2);
    EXPECT_EQ(subjs[2]->d2headTo, 0);
}

}  // namespace
