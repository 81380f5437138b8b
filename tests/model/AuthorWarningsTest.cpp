// AuthorWarningsTest: the author's tools' warnings of attributes a tag's handler never reads, of faces a
// shape does not have, of blocks a file leaves open, of a tag without its ">" and of words read out of a
// quoted value, at the tag's line (through includes and elements too), with the nearest name; none
// for a clean file, none in the programs, and the same mesh with and without them.
#include "model/AuthorWarnings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/SceneSubj.h"
#include "model/ModelLoader.h"
#include "tests/support/ModelFileTest.h"

namespace {

struct WarningCase {
    const char* name;
    std::string text;                                          // a.txt
    std::vector<std::pair<std::string, std::string>> besides;  // files beside it
    std::vector<std::string> received;                         // what the sink gets, location lines included
};

class AuthorWarnings : public ModelFileTest {
protected:
    void SetUp() override {
        ModelFileTest::SetUp();
        authorWarningsOn = true;
    }
    void TearDown() override {
        authorWarningsOn = false;
        ModelFileTest::TearDown();
    }
    // Loads a.txt as the tools do, after writing the case's files; the subjects of an earlier case are
    // deleted first (all but the fixture's own), so that no file is copied from them.
    void loadCase(const WarningCase& c) {
        for (size_t subjN = 1; subjN < subjs.size(); subjN++)
            delete subjs[subjN];
        subjs.resize(1);
        root.writeFile(modelPath, c.text);
        for (const auto& [fileName, text] : c.besides)
            root.writeFile("/dt/models/x/" + fileName, text);
        ModelLoader::loadModel(&subjs, nullptr, nullptr, modelPath, "", nullptr, nullptr);
    }
};

// A box without a material: its draw jobs are not built, so that no shader is needed.
const std::string box = "<model>\n<vs=box whl=1/>\n";

TEST_F(AuthorWarnings, attributeNoHandlerReadsIsToldAtItsLineWithTheNearestNameRead) {
    const std::string at = "   at /dt/models/x/a.txt:";
    const WarningCase cases[] = {
        {"a slip of the keys", box + "<a=front pzz=3/>\n", {},
         {"WARNING: unknown attribute 'pzz' in <a>, did you mean 'pz'?\n" + at + "3\n"}},
        {"letters swapped", "<vs=box wlh=1,1,1/>\n", {},
         {"WARNING: unknown attribute 'wlh' in <vs>, did you mean 'whl'?\n" + at + "1\n"}},
        {"nothing near it", "<mt_type=phong uColor=#ff0000 colour=red>\n</mt_type>\n", {},
         {"WARNING: unknown attribute 'colour' in <mt_type>\n" + at + "1\n"}},
        {"on a closing tag", box + "<group>\n<a=front/>\n</group flip>\n", {},
         {"WARNING: unknown attribute 'flip' in </group>\n" + at + "5\n"}},
        {"twice in a tag, then again in another", box + "<a=front pzz=3 pzz=4/>\n<a=back pzz=1/>\n", {},
         {"WARNING: unknown attribute 'pzz' in <a>, did you mean 'pz'?\n" + at + "3\n",
          "1 more messages like: WARNING: unknown attribute 'pzz' in <a>, did you mean 'pz'?\n"}},
        {"in an included file", box + "<include=\"b.txt\"/>\n", {{"b.txt", "\n<a=front pyy=1/>\n"}},
         {"WARNING: unknown attribute 'pyy' in <a>, did you mean 'py'?\n"
          "   at /dt/models/x/b.txt:2, included from /dt/models/x/a.txt:3\n"}},
        {"in an element's sub-model", "<element=\"w.txt\" name=w/>\n", {{"w.txt", box + "<a=top scal=2/>\n"}},
         {"WARNING: unknown attribute 'scal' in <a>, did you mean 'scale'?\n"
          "   at /dt/models/x/w.txt:3, loaded by element at /dt/models/x/a.txt:1\n"}},
        {"a face a box does not have", box + "<a=frnt,top/>\n", {},
         {"WARNING: shape box has no face 'frnt', did you mean 'front'?\n" + at + "3\n"}},
        {"a face a cylinder builds as its back", "<vs=cylinder whl=1/>\n<a=wrap,bak/>\n", {},
         {"WARNING: shape cylinder has no face 'bak', built as its back, did you mean 'back'?\n" + at + "2\n"}},
        {"blocks left open, the inner one closed", "<vs=box whl=1>\n<group>\n<group>\n</group>\n", {},
         {"WARNING: <vs> is not closed by the end of its file\n" + at + "1\n",
          "WARNING: <group> is not closed by the end of its file\n" + at + "2\n"}},
        {"a group left open in an included file", "\n<group>\n<include=\"b.txt\"/>\n</group>\n",
         {{"b.txt", "<group>\n<group>\n</group>\n"}},
         {"WARNING: <group> is not closed by the end of its file\n"
          "   at /dt/models/x/b.txt:1, included from /dt/models/x/a.txt:3\n"}},
        {"a word of a quoted value read as an attribute", box + "<a=front mark='a all b'/>\n", {},
         {"WARNING: the word 'all' in a quoted value of <a> is read as an attribute\n" + at + "3\n"}},
        {"a tag without its >, at the line it starts", box + "<group>\n<a=front whl=1,1,1\n\n<a=back/>\n</group>\n",
         {}, {"WARNING: no > ends the tag <a=front whl=1,1,1, it runs into the next tag\n" + at + "4\n"}},
        // the tag's message says what is wrong, here with what the list takes; the rest of a refused tag may
        // well be unread
        {"a wrong count of numbers", box + "<a=front whl=1,1 pzz=3/>\n", {},
         {"ERROR in XMLparser::getFloatArray, whl, <a=front whl=1,1 pzz=3/>\n"
          "   whl takes 3 numbers (or one for all of them), not 2\n" + at + "3\n"}},
        {"a word where a number belongs", box + "<a=front px=left/>\n", {},
         {"ERROR in XMLparser::setFloatValue, px=left is not a valid number in <a=front px=left/>\n" + at + "3\n"}},
        {"a clean file", box + "<group>\n<a=front,back pz=0.5 scale=2/>\n</group>\n<clone ax=90/>\n"
                                "<element=\"w.txt\" class=CarWheel name=w pxyz=1,0,0 ay=90 noShadow/>\n",
         {{"w.txt", box + "<a=top/>\n"}}, {}},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        loadCase(c);
        EXPECT_EQ(log.received, c.received);
    }
}

TEST_F(AuthorWarnings, programsWarnOfNothingAndTheMeshIsTheSameEitherWay) {
    const std::string text = box + "<a=front pzz=3 px=0.5/>\n<a=back colour=red/>\n<a=lft/>\n<a=top whl=1,1/>\n";
    load(text);
    std::vector<Vertex> warned;
    for (const Vertex* pVertex : builder.vertices)
        warned.push_back(*pVertex);
    EXPECT_EQ(log.messages.size(), 4u);

    authorWarningsOn = false;
    log.clear();
    ModelBuilder quiet;
    quiet.lockGroup();
    quiet.useSubjN(0);
    load(modelPath, text, 0, &quiet);
    // the message of the wrong count as the programs log it, without what the tools add
    EXPECT_EQ(log.received, std::vector<std::string>{"ERROR in XMLparser::getFloatArray, whl, <a=top whl=1,1/>\n"
                                                     "   at /dt/models/x/a.txt:6\n"});
    ASSERT_EQ(quiet.vertices.size(), warned.size());
    for (size_t vN = 0; vN < warned.size(); vN++)
        for (int axisN = 0; axisN < 3; axisN++)
            EXPECT_EQ(quiet.vertices[vN]->aPos[axisN], warned[vN].aPos[axisN]) << "vertex " << vN;
}

TEST(AuthorWarningsNearestName, onlyASlipOfTheKeysGetsANearestName) {
    const std::vector<std::string> names = {"pxyz", "px", "py", "pz", "whl", "scale"};
    const std::pair<const char*, const char*> cases[] = {
        {"pzz", "pz"}, {"wlh", "whl"}, {"scal", "scale"}, {"pxzy", "pxyz"},
        {"colour", ""}, {"q", ""}, {"pp", "px"}, {"", ""},
    };
    for (const auto& [word, nearest] : cases)
        EXPECT_EQ(nearestName(word, names), nearest) << word;
}

}  // namespace
