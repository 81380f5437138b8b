// The model loader's small tags, each on a model file of a few lines written into a temporary data folder:
// naming, include (shared names, relative paths, cycles), groups and marks, shape records, line points,
// segments, dots, rings, subject properties; unbalanced closing tags; loadModel with its copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "builder/ModelBuilder.h"
#include "data/FileLoader.h"
#include "model/ModelLoader.h"
#include "render/Texture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModelFileTest.h"
#include "tests/support/TempAppRoot.h"

namespace {

using ModelLoaderTest = ModelFileTest;
// The files that tests write beside this one go into /dt/models/x/, the folder of a.txt, so an
// include tag can name them by the bare file name.
const char* const modelPath = ModelFileTest::modelPath;

// ---- dispatch ----

TEST_F(ModelLoaderTest, unknownTagIsLoggedAndTheLoadGoesOn) {
    // The log is compared whole, so the test also shows that the model tags themselves are
    // accepted without a message. The number tag after the unknown one proves that reading goes
    // on: its value 2 is in the map.
    load("<model>\n<wheel r=1/>\n<number_as=after val=2/>\n</model>\n");
    EXPECT_EQ(log.text(),
              "ERROR in ModelLoader::processTag, unhandled tag <wheel r=1/>, file " + full(modelPath) + "\n");
    EXPECT_EQ(builder.numbersMap["after"], 2);
}

// ---- names ----

TEST_F(ModelLoaderTest, numberKeepsItsFirstValue) {
    // The first value of a name stands, so the later val=5 is dropped without a message check
    // here. A tag without val records 0. The map ends with two names, so the repeated tag added no
    // entry of its own.
    load("<number_as=wheelR val=3/>\n<number_as=wheelR val=5/>\n<number_as=zero/>\n");
    EXPECT_EQ(builder.numbersMap["wheelR"], 3);
    EXPECT_EQ(builder.numbersMap["zero"], 0);
    EXPECT_EQ(builder.numbersMap.size(), 2u);
}

TEST_F(ModelLoaderTest, textureNameTakenByNumberLoadsNothing) {
    size_t texturesN = textures.size();
    // The name is already held by the number 7, so the texture tag gives up before it looks for
    // its file. No body.png is written by this test, and the empty log shows that nobody tried to
    // read one.
    load("<number_as=body val=7/>\n<texture_as=body src=\"body.png\"/>\n");
    EXPECT_EQ(builder.numbersMap["body"], 7);
    EXPECT_EQ(textures.size(), texturesN);
    EXPECT_EQ(log.text(), "");
}

// ---- include ----

TEST_F(ModelLoaderTest, includedFileSharesTheNameMapBothWays) {
    // A ring of n sections makes n + 1 points, so the vertex count tells which number each ring
    // saw. The ring in b.txt takes 3 from the including file and makes 4 points; the ring after
    // the include takes 2 from b.txt and makes 3.
    root.writeFile("/dt/models/x/b.txt", "<ring sectR_use=outerN whl=2/>\n<number_as=innerN val=2/>\n");
    load("<number_as=outerN val=3/>\n<include=\"b.txt\"/>\n<ring sectR_use=innerN whl=2/>\n");
    EXPECT_EQ(builder.vertices.size(), 4u + 3u);  // a ring of 3 sections, then one of 2
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderTest, includePathsAreRelativeToTheIncludingFile) {
    root.writeFile("/dt/models/x/parts/b.txt", "<number_as=fromB val=1/>\n");
    root.writeFile("/dt/models/x/parts/c.txt", "<number_as=fromC val=2/>\n");
    // The loaded file sits in cars/, so "../parts/b.txt" leads to /dt/models/x/parts/b.txt. The
    // second path starts with a slash and counts from the data folder, whatever folder the
    // including file is in.
    load("/dt/models/x/cars/a.txt", "<include=\"../parts/b.txt\"/>\n<include=\"/dt/models/x/parts/c.txt\"/>\n");
    EXPECT_EQ(builder.numbersMap["fromB"], 1);
    EXPECT_EQ(builder.numbersMap["fromC"], 2);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderTest, includedFileIsPlacedInAGroupOfItsOwnAndLeavesItsMaterial) {
    root.writeFile("/dt/models/x/b.txt", "<mt_type=flat uColor=#ff0000/>\n<ring whl=2/>\n");
    // Each ring stands at z = 1, half of its size 2. The pz=5 on the include tag moves just the
    // vertices read from b.txt, 2 and 3, to z = 6; the ring after it is back at 1. Placement ends
    // with the include but the material does not: vertex 4 has material 0, which b.txt set.
    load("<ring whl=2/>\n<include=\"b.txt\" pz=5/>\n<ring whl=2/>\n");
    ASSERT_EQ(builder.vertices.size(), 6u);
    expectPosition(0, -1, 0, 1);
    expectPosition(2, -1, 0, 6);
    expectPosition(4, -1, 0, 1);
    EXPECT_EQ(builder.vertices[4]->materialN, 0);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
}

TEST_F(ModelLoaderTest, includeCycleIsRefusedAtTheTagThatClosesIt) {
    struct Cycle {
        const char* name;
        const char* bText;  // what b.txt holds; a.txt includes the file named in aInclude
        const char* aInclude;
        const char* closingFile;  // the file whose include tag would read a file being read
        size_t verticesN;         // a ring of two points in each file read
    };
    // In the first case b.txt is written empty and not included: a.txt makes its two points and
    // its own include tag is refused. In the second, a.txt and b.txt make two points each before
    // the tag in b.txt would read a.txt again, hence 4. The refused tag has the same text in both
    // cases, but the message names a different file.
    const Cycle cycles[] = {
        {"file includes itself", "", "a.txt", modelPath, 2},
        {"two files include each other", "<ring whl=2/>\n<include=\"a.txt\"/>\n", "b.txt", "/dt/models/x/b.txt", 4},
    };
    for (const Cycle& cycle : cycles) {
        SCOPED_TRACE(cycle.name);
        // A log and a builder for each case keep the vertex counts and messages of one case out of
        // the next.
        LogCapture cycleLog;
        ModelBuilder cycleBuilder;
        cycleBuilder.lockGroup();
        root.writeFile("/dt/models/x/b.txt", cycle.bText);
        std::string includeTag = std::string("<include=\"") + cycle.aInclude + "\"/>";
        load(modelPath, "<ring whl=2/>\n" + includeTag + "\n", 0, &cycleBuilder);
        EXPECT_EQ(cycleBuilder.vertices.size(), cycle.verticesN);
        EXPECT_EQ(cycleLog.text(), skipped("processTag_include", "include cycle: the file is being read already",
                                           "<include=\"a.txt\"/>", cycle.closingFile));
        // An empty stack shows that the refused tag left no group open and that the includes above
        // it closed theirs.
        EXPECT_EQ(cycleBuilder.groupsStack.size(), 0u);
    }
}

// Writes the chain of files c0.txt to c<lastN>.txt, each with a ring of two points, each including the
// next one (twice when twice is set). Returns the include tag that names c0.txt.
std::string writeIncludeChain(const TempAppRoot& root, int lastN, bool twice) {
    for (int n = 0; n <= lastN; n++) {
        std::string next = "<include=\"c" + std::to_string(n + 1) + ".txt\"/>\n";
        // Every file read adds two vertices, so callers get the number of files read by halving
        // the vertex count.
        std::string text = "<ring whl=2/>\n";
        // The last file includes nothing, since the file after it is not written. With twice set,
        // each level doubles the number of reads, so the file n levels below c0.txt would be
        // reached 2 to the power n times.
        if (n < lastN)
            text += twice ? next + next : next;
        root.writeFile("/dt/models/x/c" + std::to_string(n) + ".txt", text);
    }
    return "<include=\"c0.txt\"/>";
}

TEST_F(ModelLoaderTest, includesNestedDeeperThan32AreRefused) {
    // The chain is longer than the limit of 32, so it is the limit that stops it and not the end
    // of the chain. One message is expected, because c31.txt holds a single include tag and
    // nothing below it is read.
    writeIncludeChain(root, 40, false);
    load("<ring whl=2/>\n<include=\"c0.txt\"/>\n");
    // 33 files read (depth 0 to 32): this one and c0.txt to c31.txt
    EXPECT_EQ(builder.vertices.size(), 66u);
    EXPECT_EQ(log.text(), skipped("processTag_include", "includes nested deeper than 32", "<include=\"c32.txt\"/>",
                                  "/dt/models/x/c31.txt"));
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    EXPECT_TRUE(builder.groupsStack.empty());
}

TEST_F(ModelLoaderTest, includesStopAfter256FilesInAModel) {
    const std::string budgetTag = "<include=\"b.txt\"/>";
    root.writeFile("/dt/models/x/b.txt", "<ring whl=2/>\n");
    std::string text;
    for (int i = 0; i < 300; i++)
        text += budgetTag + "\n";
    load(text);
    EXPECT_EQ(builder.vertices.size(), 256u * 2u);
    std::string expected;
    // The 300 tags read the same small file, so neither depth nor a cycle plays a part, only the
    // total. The first 256 are read and the remaining 44 are refused, each with a message of its
    // own. Reading a file again after it has ended is allowed.
    for (int i = 256; i < 300; i++)
        expected += skipped("processTag_include", "more than 256 files included", budgetTag);
    EXPECT_EQ(log.text(), expected);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
}

TEST_F(ModelLoaderTest, treeOfIncludesEndsAfter256Files) {
    // Without a limit on the files in all, this tree of includes would be read 2 to the power 32 times.
    std::string firstTag = writeIncludeChain(root, 40, true);
    load("<ring whl=2/>\n" + firstTag + "\n");
    EXPECT_EQ(builder.vertices.size(), 257u * 2u);  // this file and the 256 it included
    const char* const tooDeep = "includes nested deeper than 32";
    const char* const tooMany = "more than 256 files included";
    ASSERT_FALSE(log.messages.empty());
    // Reading goes depth first. The first branch runs down to c31.txt, where both tags are refused
    // for depth; the walk then backs up and takes second branches until 256 files are used. From
    // there on tags are refused for the total, so the log mixes both messages and no third kind
    // may appear.
    for (const std::string& message : log.messages)
        EXPECT_TRUE(message.find(tooDeep) != std::string::npos || message.find(tooMany) != std::string::npos)
            << message;
    // The last tag handled is the second include in c0.txt. By then the total is used up, although
    // this tag lies far above the depth limit.
    EXPECT_NE(log.messages.back().find(tooMany), std::string::npos);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    EXPECT_TRUE(builder.groupsStack.empty());
}

// ---- groups and marks ----

TEST_F(ModelLoaderTest, groupMarksAreInheritedAddedOrCleared) {
    // Each ring makes two vertices, so 0, 2, 4 and 6 are the first of each ring. A group without a
    // mark attribute takes over the marks around it, a named mark is added behind them, and an
    // explicitly empty mark starts again from nothing.
    load("<group mark=body>\n"
         "  <ring whl=2/>\n"
         "  <group mark=\"\"> <ring whl=2/> </group>\n"
         "  <group> <ring whl=2/> </group>\n"
         "  <group mark=wheel> <ring whl=2/> </group>\n"
         "</group>\n");
    ASSERT_EQ(builder.vertices.size(), 8u);
    EXPECT_STREQ(builder.vertices[0]->marks, "<body>");
    EXPECT_STREQ(builder.vertices[2]->marks, "");
    EXPECT_STREQ(builder.vertices[4]->marks, "<body>");
    EXPECT_STREQ(builder.vertices[6]->marks, "<body><wheel>");
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
}

TEST_F(ModelLoaderTest, closingGroupTagPlacesWhatTheGroupHolds) {
    // The placement may stand on the closing tag. It acts from the first vertex of the group, here
    // 2, so that ring goes from z = 1 to 6 while vertex 0, made before the group, stays at 1.
    load("<ring whl=2/>\n<group>\n<ring whl=2/>\n</group pxyz=0,0,5>\n");
    expectPosition(0, -1, 0, 1);
    expectPosition(2, -1, 0, 6);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    EXPECT_EQ(builder.pLastClosedGroup->firstVertexN, 2);
}

TEST_F(ModelLoaderTest, unbalancedCloseGroupIsSkipped) {
    // The placement on the refused tag must be dropped along with it: with pz=5 applied, the ring
    // would stand at z = 6. The root group stays open, so the ring still has a group to go into.
    load("</group pz=5>\n<ring whl=2/>\n");
    EXPECT_EQ(log.text(), skipped("processTag_groupClose", "no group open in this file", "</group pz=5>"));
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    expectPosition(0, -1, 0, 1);
}

TEST_F(ModelLoaderTest, includedFileCannotCloseTheGroupsOfItsIncluder) {
    root.writeFile("/dt/models/x/b.txt", "<ring whl=2/>\n</group>\n");
    // The include opens a group of its own around b.txt. If the stray closing tag ended that
    // group, pz=5 would have nothing to act on. Vertex 0 at z = 6 shows the include's group
    // survived, and vertex 2 at z = 1 that it ended with the include.
    load("<include=\"b.txt\" pz=5/>\n<ring whl=2/>\n");
    EXPECT_EQ(log.text(),
              skipped("processTag_groupClose", "no group open in this file", "</group>", "/dt/models/x/b.txt"));
    expectPosition(0, -1, 0, 6);
    expectPosition(2, -1, 0, 1);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
}

TEST_F(ModelLoaderTest, includedLineCannotCloseTheGroupOfItsIncluder) {
    // The stray "/group" closes the line's own group, so "/line" would close the group of the include.
    root.writeFile("/dt/models/x/b.txt", "<line mt_type=phong uColor=#ffffff>\n<p px=1/>\n</group>\n</line>\n");
    load("<ring whl=2/>\n<include=\"b.txt\" pz=5/>\n<ring whl=2/>\n");
    EXPECT_EQ(log.text(), skipped("processTag_lineClose", "the line's group was closed before it", "</line>",
                                  "/dt/models/x/b.txt"));
    expectPosition(0, -1, 0, 1);  // not moved by the include's placement
    // The point was made at 1, 0, 0, and the include's pz=5 brings it to z = 5. So the refused
    // closing tag did not cost the include its group.
    expectPosition(2, 1, 0, 5);
    expectPosition(3, -1, 0, 1);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
}

TEST_F(ModelLoaderTest, markTagMarksTheSelectedVerticesOnly) {
    // The five vertices have x = -1, 0, 1, 0, -1, so fromX=0.5 selects vertex 2 alone. A comma in
    // the mark attribute separates names, and each name gets its own pair of angle brackets.
    load("<ring sectR=4 whl=2/>\n<mark=front,right fromX=0.5/>\n");
    ASSERT_EQ(builder.vertices.size(), 5u);
    EXPECT_STREQ(builder.vertices[1]->marks, "");
    EXPECT_STREQ(builder.vertices[2]->marks, "<front><right>");
    EXPECT_STREQ(builder.vertices[3]->marks, "");
}

TEST_F(ModelLoaderTest, markTagWithoutRoomLogsOnceForTheTag) {
    // Three vertices whose marks already hold 122 of their 127 characters: "<ab>" fits, "<cd>" does not.
    std::string longMark(120, 'm');
    // Two sections give three vertices. A mark without room is left out whole rather than cut, and
    // what fitted before it stays. The message counts the vertices, so one tag gives one line
    // however many vertices are full.
    load("<group mark=" + longMark + ">\n<ring sectR=2 whl=2/>\n</group>\n<mark=ab,cd/>\n");
    ASSERT_EQ(builder.vertices.size(), 3u);
    for (const Vertex* pV : builder.vertices)
        EXPECT_EQ(std::string(pV->marks), "<" + longMark + "><ab>");
    EXPECT_EQ(log.text(),
              skipped("processTag_mark", "no room for the marks on 3 vertices (127 characters each)", "<mark=ab,cd/>"));
}

// A ring of five vertices at x, y = (-1, 0), (0, -1), (1, 0), (0, 1), (-1, 0): vertices 0 and 4 are left of
// x = -0.5, vertex 2 right of x = 0.5 and vertex 3 above y = 0.5. A run of "mark" tags is applied in one
// walk; each case gives the marks tag by tag marking would give.
TEST_F(ModelLoaderTest, runsOfMarkTagsMarkAsEachTagInTurn) {
    struct Case {
        const char* name;
        const char* included;  // the text of b.txt, or null
        const char* text;
        const char* marks[5];
    };
    // Marks pile up without a check for duplicates: "a" and then "a,a" give three. An empty
    // attribute adds nothing, while " , " holds two blank names and gives "<><>". A tag sees marks
    // given earlier in its own run: "edge" goes to 0 and 4 through "left" and to 3 through "top",
    // and "both" follows all three. In the last case the included file's tag, written with "all",
    // reaches vertex 3, which the including file made.
    const Case cases[] = {
        {"repeated marks", nullptr, "<ring sectR=4 whl=2/>\n<mark=a all/>\n<mark=a,a all/>\n",
         {"<a><a><a>", "<a><a><a>", "<a><a><a>", "<a><a><a>", "<a><a><a>"}},
        {"marks already present", nullptr,
         "<group mark=body>\n<ring sectR=4 whl=2/>\n</group>\n<mark=door fromX=0.5/>\n<mark=body toX=-0.5/>\n",
         {"<body><body>", "<body>", "<body><door>", "<body>", "<body><body>"}},
        {"empty marks", nullptr, "<ring sectR=4 whl=2/>\n<mark=\"\" all/>\n<mark=\" , \" fromX=0.5/>\n",
         {"", "", "<><>", "", ""}},
        {"selected by marks of the same run", nullptr,
         "<ring sectR=4 whl=2/>\n<mark=left toX=-0.5/>\n<mark=top fromY=0.5/>\n<mark=edge markedAs=left/>\n"
         "<mark=edge markedAs=top/>\n<mark=both markedAs=edge/>\n",
         {"<left><edge><both>", "", "", "<top><edge><both>", "<left><edge><both>"}},
        {"selected by marks of a run before another tag", nullptr,
         "<ring sectR=4 whl=2/>\n<mark=left toX=-0.5/>\n<number_as=n val=1/>\n<mark=seen markedAs=left/>\n",
         {"<left><seen>", "", "", "", "<left><seen>"}},
        {"selected by marks an included file gave", "<mark=inner fromY=0.5 all/>\n",
         "<ring sectR=4 whl=2/>\n<mark=outer toX=-0.5/>\n<include=b.txt/>\n<mark=seen markedAs=inner/>\n",
         {"<outer>", "", "", "<inner><seen>", "<outer>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marks add up on the vertices, so each case needs a builder of its own.
        ModelBuilder mb;
        mb.lockGroup();
        if (c.included != nullptr)
            root.writeFile("/dt/models/x/b.txt", c.included);
        load(modelPath, c.text, 0, &mb);
        // The loop below reads vertices 0 to 4, so a load that made fewer has to end the test
        // here.
        ASSERT_GE(mb.vertices.size(), 5u);
        for (int vN = 0; vN < 5; vN++)
            EXPECT_STREQ(mb.vertices[vN]->marks, c.marks[vN]) << "vertex " << vN;
    }
    // No case has a capture of its own, so this one check covers the messages of all of them.
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderTest, markRunIsOnTheVerticesBeforeTheNextTagSelects) {
    // Mark tags wait to be applied together, so the tag that follows must find them done before it
    // picks vertices by mark. Otherwise the "do" tag would find nobody marked "left" and vertices
    // 0 and 4 would stay at z = 1 rather than move to 6.
    load("<ring sectR=4 whl=2/>\n<mark=left toX=-0.5/>\n<do markedAs=left pz=5/>\n");
    expectPosition(0, -1, 0, 6);
    expectPosition(2, 1, 0, 1);
    expectPosition(4, -1, 0, 6);
}

TEST_F(ModelLoaderTest, markRunWithoutRoomLogsEachTagInItsOrder) {
    // Marks of 122 characters: "<ab>" fits on vertex 2 alone, then neither tag finds room there.
    std::string longMark(120, 'm');
    // Vertex 2 goes from 122 to 126 characters with "<ab>", so "<cd>" (130) and "<x>" (129) no
    // longer fit there. The other four vertices still take "<cd>", which is why each message
    // counts 1 vertex. Though the run is applied in one walk, the messages must come in the order
    // of the tags and each must quote its own.
    load("<group mark=" + longMark + ">\n<ring sectR=4 whl=2/>\n</group>\n<mark=ab fromX=0.5/>\n"
         "<mark=cd all/>\n<mark=x fromX=0.5/>\n");
    EXPECT_EQ(std::string(builder.vertices[2]->marks), "<" + longMark + "><ab>");
    EXPECT_EQ(std::string(builder.vertices[0]->marks), "<" + longMark + "><cd>");
    EXPECT_EQ(log.text(),
              skipped("processTag_mark", "no room for the marks on 1 vertices (127 characters each)",
                      "<mark=cd all/>") +
                  skipped("processTag_mark", "no room for the marks on 1 vertices (127 characters each)",
                          "<mark=x fromX=0.5/>"));
}

// Marking costs the same few allocations for its tag whatever the number of vertices it marks.
TEST_F(ModelLoaderTest, markTagsMakeNoAllocationPerVertex) {
    // The runs cover one mark, a list of marks with a selection by mark, a selection by two
    // ranges, and two runs parted by another tag, so that the marks are applied in two goes.
    const char* const runs[] = {
        "<mark=a all/>\n",
        "<mark=a,b,c all/>\n<mark=d markedAs=a/>\n",
        "<mark=e fromX=0 fromRZ=0.5/>\n",
        "<mark=f all/>\n<number_as=n val=1/>\n<mark=g markedAs=f/>\n",
    };
    std::string longMark(100, 'm');  // long enough that a copy of the marks text would allocate
    for (const char* run : runs) {
        SCOPED_TRACE(run);
        long long allocationsN[2] = {0, 0};
        // These make 9 and 801 vertices. An allocation for each vertex would set the two counts
        // hundreds apart.
        const int sections[2] = {8, 800};
        for (int sizeN = 0; sizeN < 2; sizeN++) {
            ModelBuilder mb;
            mb.lockGroup();
            load(modelPath,
                 "<group mark=" + longMark + ">\n<ring sectR=" + std::to_string(sections[sizeN]) +
                     " whl=2/>\n</group>\n",
                 0, &mb);
            root.writeFile("/dt/models/x/marks.txt", run);
            filesReadList.clear();  // so that both loads list the file anew
            // Counting starts after the ring has been built and the tag file written, so the cost
            // of making the vertices, which does grow with their number, stays out of the count.
            AllocationCounter counter;
            {
                // The loader is driven tag by tag here instead of through load, which would also
                // write the file. Its block ends before the count is read, so whatever the loader
                // does when it is destroyed is counted too.
                ModelLoader loader(&subjs, nullptr, nullptr, 0, nullptr, &mb, "/dt/models/x/marks.txt", nullptr);
                while (loader.nextTag())
                    loader.processTag();
            }
            allocationsN[sizeN] = counter.count();
            ASSERT_NE(std::strstr(mb.vertices[1]->marks, "<"), nullptr);
        }
        // The numbers are compared with each other and not with a fixed value, so the test stays
        // valid when the constant cost of a tag changes.
        EXPECT_EQ(allocationsN[0], allocationsN[1]);
    }
}

// ---- shape records ----

TEST_F(ModelLoaderTest, selfClosingVsReplacesAndOpenVsRestores) {
    // A self-closing tag replaces the current shape and saves nothing, so the stack stays empty.
    load("<vs=box whl=1/>\n<vs=box whl=3/>\n");
    ASSERT_NE(builder.pCurVShape, nullptr);
    EXPECT_EQ(builder.pCurVShape->width, 3);
    EXPECT_TRUE(builder.vShapesStack.empty());

    // The tag is left open, so the box of width 3 goes onto the stack and the cylinder becomes
    // current. Both live in the builder, which is why they last from one load to the next.
    load("<vs=cylinder whl=2 sectR=12>\n");
    EXPECT_STREQ(builder.pCurVShape->type, "cylinder");
    EXPECT_EQ(builder.pCurVShape->sectR, 12);
    EXPECT_EQ(builder.vShapesStack.size(), 1u);

    // The closing tag comes in a load of its own and still finds the shape saved by the load
    // before. Groups differ here: a file can close only the groups opened in it.
    load("</vs>\n");
    EXPECT_STREQ(builder.pCurVShape->type, "box");
    EXPECT_EQ(builder.pCurVShape->width, 3);
    EXPECT_TRUE(builder.vShapesStack.empty());
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderTest, openVsWithoutShapeBeforeRestoresNone) {
    // An open tag saves the state before it even when there was no shape. Closing then brings back
    // "none" and is not an error, unlike a closing tag with nothing saved.
    load("<vs=box whl=1>\n</vs>\n");
    EXPECT_EQ(builder.pCurVShape, nullptr);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderTest, unbalancedCloseVsIsSkipped) {
    // The self-closing tag has saved nothing, so there is nothing to go back to. The current shape
    // must stay, or the faces that follow would have none.
    load("<vs=box whl=1/>\n</vs>\n");
    EXPECT_EQ(log.text(), skipped("processTag_vsClose", "no shape to restore", "</vs>"));
    ASSERT_NE(builder.pCurVShape, nullptr);
    EXPECT_EQ(builder.pCurVShape->width, 1);
}

// ---- lines and points ----

TEST_F(ModelLoaderTest, pointsWithDxFollowTheFirstAlongX) {
    // The first point is placed by pxyz, and each dx=1 counts from the point before it, so x runs
    // 1, 2, 3 while y and z carry over. The line is left open on purpose: its material and the
    // saved one can then be looked at before a closing tag puts things back.
    load("<mt_type=phong uColor=#ffffff/>\n<line mark=edge lineWidth=2>\n"
         "<p pxyz=1,2,3/>\n<p dx=1/>\n<p dx=1/>\n");
    ASSERT_EQ(builder.vertices.size(), 3u);
    expectPosition(0, 1, 2, 3);
    expectPosition(1, 2, 2, 3);
    expectPosition(2, 3, 2, 3);
    EXPECT_STREQ(builder.vertices[2]->marks, "<edge>");
    const Material* pLineMt = builder.materialsList[builder.usingMaterialN];
    EXPECT_EQ(pLineMt->primitiveType, 3);
    EXPECT_EQ(pLineMt->lineWidth, 2);
    EXPECT_EQ(builder.vertices[2]->materialN, builder.usingMaterialN);
    // The line uses a material of its own, and the number of the one before it, 0, waits on the
    // stack for the closing tag.
    EXPECT_EQ(builder.materialsStack, std::vector<int>{0});
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderTest, pointCopiesThePreviousPointOfItsLineButNotItsCurve) {
    // The first point of a line starts afresh: with px=1 it stands at 1, 0, 0, whereas a copy of
    // the ring's last point would have z = 1. Later points copy the one before, so px=4 changes x
    // and keeps y = 2. The curve is not copied: curveR is 0.5 for the point with r, 0 for the
    // plain one, -1 for passThrough and -2 for curve.
    load("<mt_type=phong uColor=#ffffff/>\n<ring whl=2/>\n<line>\n"
         "<p px=1 r=0.5/>\n<p dy=2/>\n<p px=4 passThrough/>\n<p curve/>\n");
    ASSERT_EQ(builder.vertices.size(), 6u);
    expectPosition(2, 1, 0, 0);  // the ring's points before the line are not copied
    EXPECT_EQ(builder.vertices[2]->curveR, 0.5f);
    EXPECT_EQ(builder.vertices[3]->curveR, 0);
    expectPosition(3, 1, 2, 0);
    EXPECT_EQ(builder.vertices[4]->curveR, -1);
    expectPosition(4, 4, 2, 0);
    EXPECT_EQ(builder.vertices[5]->curveR, -2);
    expectPosition(5, 4, 2, 0);
}

// Outside an open line a point still follows the last vertex of the model, whatever made it: a copy of it,
// moved by the tag, with the line-end mark and the curve left behind.
TEST_F(ModelLoaderTest, pointOutsideLineCopiesTheLastVertex) {
    struct Case {
        const char* before;
        float pos[3];  // of the last vertex the text makes (the second)
        int lineMark;  // of that vertex
    };
    // In both cases the text makes exactly two vertices, so the followed vertex is number 1 and
    // the two new points are 2 and 3. The first case has what must not be copied, a line-end mark
    // and a curve; the second shows that a vertex made by a ring can be followed as well.
    const Case cases[] = {
        {"<line mark=edge>\n<p pxyz=1,2,3/>\n<p dx=1 passThrough/>\n</line>\n", {2, 2, 3}, 1},
        {"<group mark=edge>\n<ring whl=2/>\n</group>\n", {-1, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        LogCapture caseLog;
        // The second point follows the first new one and not the old vertex, so its offsets add
        // up: 1 in y from the first tag and 2 in z from its own.
        load(modelPath, std::string("<mt_type=phong uColor=#ffffff/>\n") + c.before + "<p dy=1/>\n<p dz=2/>\n", 0,
             &caseBuilder);
        EXPECT_EQ(caseLog.text(), "");
        ASSERT_EQ(caseBuilder.vertices.size(), 4u);
        const Vertex& followed = *caseBuilder.vertices[1];
        const Vertex& point = *caseBuilder.vertices[2];
        const Vertex& nextPoint = *caseBuilder.vertices[3];
        EXPECT_NEAR(point.aPos[0], c.pos[0], 1e-5f);
        EXPECT_NEAR(point.aPos[1], c.pos[1] + 1, 1e-5f);
        EXPECT_NEAR(point.aPos[2], c.pos[2], 1e-5f);
        EXPECT_NEAR(nextPoint.aPos[0], c.pos[0], 1e-5f);
        EXPECT_NEAR(nextPoint.aPos[1], c.pos[1] + 1, 1e-5f);
        EXPECT_NEAR(nextPoint.aPos[2], c.pos[2] + 2, 1e-5f);
        EXPECT_STREQ(nextPoint.marks, "<edge>");
        EXPECT_EQ(nextPoint.materialN, followed.materialN);
        EXPECT_EQ(point.lineMark, 0);
        EXPECT_EQ(point.curveR, 0);
        EXPECT_EQ(followed.lineMark, c.lineMark);
    }
}

TEST_F(ModelLoaderTest, pointWithNoVertexBeforeItIsSkipped) {
    // There is no vertex to copy and no line to begin, so the offset has nothing to count from and
    // the tag is refused.
    load("<p dx=1/>\n");
    EXPECT_EQ(log.text(), skipped("processTag_p", "no open line and no vertex before it", "<p dx=1/>"));
    EXPECT_TRUE(builder.vertices.empty());
}

TEST_F(ModelLoaderTest, shortSegmentsStartAtTheLastVertexWithTheirOwnMaterial) {
    // The first segment ends at 1, 0, 1: p1 moved by dz=1. The second has no p0, so it starts on
    // that last vertex and its dy=1 puts the end at 1, 1, 1. The start is a vertex of its own,
    // which makes four in all.
    load("<mt_type=phong uColor=#ffffff/>\n<short p0=0,0,0 p1=1,0,0 dz=1/>\n<short dy=1/>\n");
    ASSERT_EQ(builder.vertices.size(), 4u);
    expectPosition(1, 1, 0, 1);
    expectPosition(2, 1, 0, 1);
    expectPosition(3, 1, 1, 1);
    EXPECT_EQ(builder.usingMaterialN, 0);
    EXPECT_TRUE(builder.materialsStack.empty());
    // Two materials for two segments: the second segment uses the one made for the first. The
    // material set by the first tag stays current, and nothing is left on the stack.
    ASSERT_EQ(builder.materialsList.size(), 2u);
    EXPECT_EQ(builder.vertices[3]->materialN, 1);
    EXPECT_EQ(builder.materialsList[1]->primitiveType, 1);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderTest, linesMadeWithoutACurrentMaterialLeaveNoneCurrent) {
    // The value -1 means that no material is current. The line makes material 0 and the segment
    // material 1, and after each of them the state has to go back to -1, so the ring's vertices
    // carry -1 as well.
    load("<line lineWidth=0.5>\n<p pxyz=0,0,0/>\n<p dx=1/>\n</line>\n<short p0=0,0,0 p1=0,1,0 lineWidth=0.5/>\n"
         "<ring whl=2/>\n");
    EXPECT_EQ(builder.usingMaterialN, -1) << "the faces that follow do not become lines";
    EXPECT_EQ(builder.vertices.back()->materialN, -1);
    EXPECT_TRUE(builder.materialsStack.empty());
    EXPECT_EQ(builder.vertices[0]->materialN, 0);
    EXPECT_EQ(builder.vertices[2]->materialN, 1);
}

TEST_F(ModelLoaderTest, shortWithoutStartPointIsSkipped) {
    // The empty materials list shows that the start point is looked for before the tag makes a
    // material, so a refused segment leaves nothing behind.
    load("<short dx=1 mt_type=phong uColor=#ffffff/>\n");
    EXPECT_EQ(log.text(), skipped("processTag_short", "no start point (no p0 and no vertex before)",
                                  "<short dx=1 mt_type=phong uColor=#ffffff/>"));
    EXPECT_TRUE(builder.vertices.empty());
    EXPECT_TRUE(builder.materialsList.empty());
}

TEST_F(ModelLoaderTest, dotStandsOutAlongItsNormalByHalfTheLineWidth) {
    // The second vertex lies half the line width along the normal: 4 / 2 = 2, from 1, 0, 0 to 1,
    // 2, 0. The dot does not take the mark of the group around it. It is drawn with a phong
    // material made from the flat one, and the flat one stays current.
    load("<mt_type=flat uColor=#ffffff lineWidth=4/>\n<group mark=body>\n<dot=1,0,0 nrm=0,1,0/>\n</group>\n");
    ASSERT_EQ(builder.vertices.size(), 2u);
    expectPosition(0, 1, 0, 0);
    expectPosition(1, 1, 2, 0);
    EXPECT_STREQ(builder.vertices[1]->marks, "");
    EXPECT_EQ(builder.vertices[1]->aNormal[1], 1);
    EXPECT_EQ(builder.usingMaterialN, 0);
    const Material* pDotMt = builder.materialsList[builder.vertices[1]->materialN];
    EXPECT_STREQ(pDotMt->shaderType, "phong");
    EXPECT_EQ(pDotMt->primitiveType, 1);
    EXPECT_EQ(pDotMt->uDiscardNormalsOut, 1);
}

TEST_F(ModelLoaderTest, dotWithoutMaterialIsSkipped) {
    // A dot builds its material and its height from the current material, so without one the tag
    // is refused before any vertex is made.
    load("<dot=1,0,0 nrm=0,1,0/>\n");
    EXPECT_EQ(log.text(), skipped("processTag_dot", "no current material", "<dot=1,0,0 nrm=0,1,0/>"));
    EXPECT_TRUE(builder.vertices.empty());
}

// ---- rings ----

TEST_F(ModelLoaderTest, ringOfFourSectionsRepeatsItsFirstPoint) {
    // The ring starts at x = -1 and goes round by 90 degrees a step. The last point lies on the
    // first, so four sections need five vertices. The size 2 gives a radius of 1 and a height of z
    // = 1.
    load("<ring sectR=4 whl=2/>\n");
    ASSERT_EQ(builder.vertices.size(), 5u);
    expectPosition(0, -1, 0, 1);
    expectPosition(1, 0, -1, 1);
    expectPosition(2, 1, 0, 1);
    expectPosition(4, -1, 0, 1);
}

TEST_F(ModelLoaderTest, ringWithDefaultSectionsIsTwoPointsInOnePlace) {
    // Without sectR there is one section, a full turn, whose two ends meet. Many tests in this
    // file use this tag as the shortest way to get two vertices at a known place, -1, 0, 1.
    load("<ring whl=2/>\n");
    ASSERT_EQ(builder.vertices.size(), 2u);
    expectPosition(0, -1, 0, 1);
    expectPosition(1, -1, 0, 1);
}

TEST_F(ModelLoaderTest, ringIsAnEllipseOfTheShapeSizeInAGroupOfItsOwn) {
    // The half sizes are 1, 2 and 3. Two sections from 0 to 180 degrees put points at 0, 90 and
    // 180, that is at 1, 0 then 0, 2 then -1, 0. The height is 3, plus 1 from pz, so z = 4.
    load("<ring sectR=2 angleFrom=0 angleTo=180 whl=2,4,6 pz=1 />\n");
    ASSERT_EQ(builder.vertices.size(), 3u);
    expectPosition(0, 1, 0, 4);
    expectPosition(1, 0, 2, 4);
    expectPosition(2, -1, 0, 4);
    EXPECT_EQ(builder.pCurGroup, pRootGroup);
    EXPECT_EQ(builder.pLastClosedGroup->firstVertexN, 0);
}

TEST_F(ModelLoaderTest, ringWithoutSectionsIsSkipped) {
    // Two messages are expected in this order: the one from reading the shape's attributes, which
    // does not stop the tag, and then the ring's own refusal.
    load("<ring sectR=0/>\n");
    EXPECT_EQ(log.text(), "ERROR in readShapeProps: sectR 0 is below 1 and gives no faces, tag <ring sectR=0/>\n" +
                              skipped("processTag_ring", "sectR below 1", "<ring sectR=0/>"));
    EXPECT_TRUE(builder.vertices.empty());
}

TEST_F(ModelLoaderTest, ringOfMoreThanTenThousandSectionsIsSkipped) {
    struct Case {
        const char* tag;
    };
    // The limit has to hold for a plain number far above it, for the first value past it, and for
    // a value that comes in through a name, here 1e6.
    const Case cases[] = {
        {"<ring sectR=1000000000 whl=2/>"},
        {"<ring sectR=10001 whl=2/>"},
        {"<ring sectR_use=huge whl=2/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        LogCapture caseLog;
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        load(modelPath, std::string("<number_as=huge val=1e6/>\n") + c.tag + "\n", 0, &caseBuilder);
        EXPECT_EQ(caseLog.text(), skipped("processTag_ring", "sectR above 10000", c.tag));
        EXPECT_TRUE(caseBuilder.vertices.empty());
        // No group has been closed, so the ring is refused before it opens one.
        EXPECT_EQ(caseBuilder.pLastClosedGroup, nullptr);
    }
    // The limit itself is allowed: 10000 sections give 10001 vertices.
    load("<ring sectR=10000 whl=2/>\n");
    EXPECT_EQ(builder.vertices.size(), 10001u);
}

TEST_F(ModelLoaderTest, tagsThatWouldPassAMillionVerticesAreSkipped) {
    // The list is filled to the limit with empty entries: a refused tag never looks at them.
    builder.vertices.resize(ModelBuilder::maxVerticesN, nullptr);
    // The line tag makes no vertex, so it is accepted and its material becomes current; it is the
    // point inside it that is refused. The two materials at the end are the flat one and the
    // line's.
    load("<mt_type=flat uColor=#ffffff/>\n<ring whl=2/>\n<short p0=0,0,0 p1=1,0,0/>\n<dot=1,0,0 nrm=0,1,0/>\n"
         "<line>\n<p px=1/>\n");
    // This local hides the full() helper used by the other tests.
    const std::string full = " (1000000 at most in a model)";
    EXPECT_EQ(log.text(), skipped("processTag_ring", "no room for 2 more vertices" + full, "<ring whl=2/>") +
                              skipped("processTag_short", "no room for 2 more vertices" + full,
                                      "<short p0=0,0,0 p1=1,0,0/>") +
                              skipped("processTag_dot", "no room for 2 more vertices" + full,
                                      "<dot=1,0,0 nrm=0,1,0/>") +
                              skipped("processTag_p", "no room for 1 more vertex" + full, "<p px=1/>"));
    EXPECT_EQ(builder.vertices.size(), static_cast<size_t>(ModelBuilder::maxVerticesN));
    EXPECT_EQ(builder.usingMaterialN, 1);  // the line's material
    EXPECT_EQ(builder.materialsList.size(), 2u);  // no material made for the refused short or dot
}

// ---- subjects ----

TEST_F(ModelLoaderTest, elementPropsSetTheScriptAndOpacityOfTheCurrentSubject) {
    // The script path counts from the folder of the model file: from /dt/models/x/,
    // "../scripts/deploy.txt" leads to /dt/models/scripts/. It is stored as a full path. The word
    // "opaque" sets the kind to 0; a subject whose tag was refused keeps -1.
    load("<elementProps onDeploy=\"../scripts/deploy.txt\" opaque/>\n");
    EXPECT_STREQ(subjs[0]->onDeployScript, full("/dt/models/scripts/deploy.txt").c_str());
    EXPECT_EQ(subjs[0]->transparencyKind, 0);
}

TEST_F(ModelLoaderTest, elementPropsCutsALongScriptPath) {
    // The stored text holds 255 characters and its end. The cut is made on the full path with the
    // data folder in front, so less than 255 characters of the path in the tag survive. A cut path
    // is still stored, and the message tells of it.
    std::string longPath = "/" + std::string(300, 's');
    std::string tag = "<elementProps onDeploy=\"" + longPath + "\"/>";
    load(tag + "\n");
    EXPECT_EQ(std::strlen(subjs[0]->onDeployScript), 255u);
    EXPECT_EQ(std::string(subjs[0]->onDeployScript), full(longPath).substr(0, 255));
    EXPECT_EQ(log.text(), skipped("processTag_elementProps", "onDeploy path cut to 255 characters", tag));
}

TEST_F(ModelLoaderTest, elementPropsWithoutSubjectIsSkipped) {
    // The 5 is the number of the subject to start with, and the list has just subject 0. The tag
    // must see that before it writes, and subject 0 must not be changed in its place.
    load(modelPath, "<elementProps opaque/>\n", 5);
    EXPECT_EQ(log.text(), skipped("processTag_elementProps", "no current subject", "<elementProps opaque/>"));
    EXPECT_EQ(subjs[0]->transparencyKind, -1);
}

TEST_F(ModelLoaderTest, closeElementReturnsToTheSavedSubject) {
    // The saved number is put on the stack by hand, in place of an element tag. The first closing
    // tag takes it off and makes it current.
    builder.subjNumbersStack.push_back(3);
    load("</element>\n");
    EXPECT_EQ(builder.usingSubjN, 3);
    EXPECT_TRUE(builder.subjNumbersStack.empty());
    load("</element>\n");
    EXPECT_EQ(log.text(), skipped("processTag_elementClose", "no subject to return to", "</element>"));
    // The second load starts from subject 0 again, and the refused tag leaves that number as it
    // is.
    EXPECT_EQ(builder.usingSubjN, 0);
}

// ---- loadModel ----

TEST_F(ModelLoaderTest, loadModelMakesTheRootSubjectOfTheFile) {
    root.writeFile(modelPath, "<elementProps onDeploy=\"deploy.txt\"/>\n");
    // A file without tags is logged but still gives a subject, so the caller gets a valid index
    // and not -1.
    root.writeFile("/dt/models/x/empty.txt", "");
    int rootN = ModelLoader::loadModel(&subjs, nullptr, nullptr, modelPath, "", nullptr, nullptr);
    int emptyN = ModelLoader::loadModel(&subjs, nullptr, nullptr, "/dt/models/x/empty.txt", "", nullptr, nullptr);
    // Subject 0 belongs to the fixture, so the first loaded root is number 1.
    ASSERT_EQ(rootN, 1);
    ASSERT_EQ(emptyN, 2);
    EXPECT_STREQ(subjs[1]->source, modelPath);
    EXPECT_STREQ(subjs[1]->onDeployScript, full("/dt/models/x/deploy.txt").c_str());
    EXPECT_EQ(subjs[1]->totalElements, 1);
    EXPECT_EQ(subjs[1]->totalNativeElements, 1);
    EXPECT_EQ(subjs[2]->totalNativeElements, 1);
    EXPECT_EQ(log.text(), "ERROR in ModelLoader: no tags in file " + full("/dt/models/x/empty.txt") + "\n");
}

TEST_F(ModelLoaderTest, sameFileAndClassIsCopiedNotRead) {
    root.writeFile(modelPath, "<elementProps onDeploy=\"first.txt\"/>\n");
    int firstN = ModelLoader::loadModel(&subjs, nullptr, nullptr, modelPath, "", nullptr, nullptr);
    ASSERT_EQ(firstN, 1);
    // The first subject gets values that a new one would not have. Those that belong to this one
    // placement (position, turn, scale, parent, name, colours) must not reach the copy; the range
    // of draw jobs, 7 and 2, must.
    SceneSubj* pFirst = subjs[1];
    pFirst->ownCoords.pos[0] = 5;
    pFirst->ownCoords.setDegrees(0, 90, 0);
    pFirst->scaleMe(2);
    pFirst->d2parent = 1;
    pFirst->djStartN = 7;
    pFirst->djTotalN = 2;
    std::strcpy(pFirst->name, "car");
    // A copy of the subject member by member would bring this pointer along, and two subjects
    // would then hold the same vector. The copy has to have null here.
    pFirst->customColors = new std::vector<NamedColor*>();
    // The file changes between the two loads. A copy still has the first script, while a second
    // reading would give the other.
    root.writeFile(modelPath, "<elementProps onDeploy=\"second.txt\"/>\n");

    int copyN = ModelLoader::loadModel(&subjs, nullptr, nullptr, modelPath, "", nullptr, nullptr);
    ASSERT_EQ(copyN, 2);
    ASSERT_EQ(subjs.size(), 3u);
    const SceneSubj* pCopy = subjs[2];
    EXPECT_STREQ(pCopy->onDeployScript, full("/dt/models/x/first.txt").c_str());
    EXPECT_EQ(pCopy->nInSubjs, 2);
    EXPECT_EQ(pCopy->d2parent, 0);
    EXPECT_STREQ(pCopy->name, "");
    EXPECT_EQ(pCopy->scale[0], 1);
    EXPECT_EQ(pCopy->customColors, nullptr);
    EXPECT_EQ(pCopy->ownCoords.pos[0], 0);
    // The turn is held three times, as angles, quaternion and matrix. All three have to be reset
    // together, or the copy would be turned according to one and straight according to another.
    EXPECT_EQ(pCopy->ownCoords.eulerDg[1], 0);
    EXPECT_EQ(pCopy->ownCoords.quaternion[3], 1);
    EXPECT_EQ(pCopy->ownCoords.rotationMatrix[0], 1);
    EXPECT_EQ(pCopy->djStartN, 7);
    EXPECT_EQ(pCopy->djTotalN, 2);
    EXPECT_EQ(pFirst->ownCoords.pos[0], 5);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderTest, sameFileWithAnotherClassIsReadAgain) {
    root.writeFile(modelPath, "<elementProps onDeploy=\"first.txt\"/>\n");
    ModelLoader::loadModel(&subjs, nullptr, nullptr, modelPath, "", nullptr, nullptr);
    root.writeFile(modelPath, "<elementProps onDeploy=\"second.txt\"/>\n");
    // A loaded model is used again only when both the file and the class match. The class differs
    // here, so the file is read anew and the changed script shows it.
    int wheelN = ModelLoader::loadModel(&subjs, nullptr, nullptr, modelPath, "CarWheel", nullptr, nullptr);
    ASSERT_EQ(wheelN, 2);
    EXPECT_STREQ(subjs[2]->className, "CarWheel");
    EXPECT_STREQ(subjs[2]->onDeployScript, full("/dt/models/x/second.txt").c_str());
}

TEST_F(ModelLoaderTest, copyTakesEverySubjectOfTheModelWithItsLinks) {
    // A loaded model of three subjects: root, a wheel on the root, a hub on the wheel; all scaled by 2.
    SceneSubj* pRoot = TheProject::newSceneSubj("", modelPath, &subjs, nullptr);
    SceneSubj* pWheel = TheProject::newSceneSubj("CarWheel", "", &subjs, nullptr);
    SceneSubj* pHub = TheProject::newSceneSubj("", "", &subjs, nullptr);
    // The root's count tells the copy how many subjects to take, starting with the root itself:
    // here 1 to 3, which become 4 to 6.
    pRoot->totalElements = pRoot->totalNativeElements = 3;
    pWheel->d2parent = 1;
    pHub->d2parent = 1;
    pWheel->ownCoords.pos[0] = 4;
    for (SceneSubj* pSubj : {pRoot, pWheel, pHub})
        pSubj->scale[0] = pSubj->scale[1] = pSubj->scale[2] = 2;

    int copyN = ModelLoader::loadModel(&subjs, nullptr, nullptr, modelPath, "", nullptr, nullptr);
    ASSERT_EQ(copyN, 4);
    ASSERT_EQ(subjs.size(), 7u);
    EXPECT_STREQ(subjs[5]->className, "CarWheel");
    for (int subjN = 4; subjN < 7; subjN++) {
        SCOPED_TRACE(subjN);
        EXPECT_EQ(subjs[subjN]->nInSubjs, subjN);
        EXPECT_EQ(subjs[subjN]->scale[0], 1);
    }
    // The link to the parent is a distance back in the list and not an index, so it holds
    // unchanged in the copied block. The hub's 1 leads from 6 to 5 and the wheel's from 5 to 4.
    EXPECT_EQ(subjs[5]->d2parent, 1);
    EXPECT_EQ(subjs[6]->d2parent, 1);
    // The model was scaled by 2 and the copy goes back to scale 1, so offsets inside the model are
    // divided by the old scale: 4 / 2 = 2.
    EXPECT_EQ(subjs[5]->ownCoords.pos[0], 2);
    EXPECT_EQ(subjs[4]->totalElements, 3);
}

TEST_F(ModelLoaderTest, modelThatCannotBeCopiedGivesNoSubject) {
    struct Case {
        const char* name;
        int totalNativeElements;
        std::string message;
    };
    // The model begins at subject 1 and the list ends at subject 2. A count of 0 gives nothing to
    // copy; a count of 3 would take subjects 1 to 3 and read past the end.
    const Case cases[] = {
        {"no elements (still loading)", 0,
         std::string("ERROR in ModelLoader::loadModel: model to copy has no elements (still loading?), file ") +
             modelPath + "\n"},
        {"range past the list", 3,
         std::string("ERROR in ModelLoader::loadModel: subjects 1 to 3 of the model to copy are not all in the "
                     "list, file ") +
             modelPath + "\n"},
    };
    // No file is written: the model to copy is found through the source of a subject in the list.
    // The refused copy must leave the list at its three subjects.
    SceneSubj* pRoot = TheProject::newSceneSubj("", modelPath, &subjs, nullptr);
    TheProject::newSceneSubj("", "", &subjs, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture caseLog;
        pRoot->totalNativeElements = c.totalNativeElements;
        EXPECT_EQ(ModelLoader::loadModel(&subjs, nullptr, nullptr, modelPath, "", nullptr, nullptr), -1);
        EXPECT_EQ(subjs.size(), 3u);
        EXPECT_EQ(caseLog.text(), c.message);
    }
}

TEST_F(ModelLoaderTest, unknownClassGivesNoSubjectAndReadsNothing) {
    // The tag would be logged as unhandled if the file were read. The log has just the two
    // messages about the class, so the loader stopped before reading.
    root.writeFile(modelPath, "<wheel/>\n");
    EXPECT_EQ(ModelLoader::loadModel(&subjs, nullptr, nullptr, modelPath, "Truck", nullptr, nullptr), -1);
    EXPECT_EQ(subjs.size(), 1u);
    EXPECT_EQ(log.text(), std::string("ERROR in TheProject::newSceneSubj. Truck class not found\n"
                                      "ERROR in ModelLoader::loadModel: no subject of class Truck, file ") +
                              modelPath + " not loaded\n");
}

TEST_F(ModelLoaderTest, loadWithoutSubjectListGivesNoSubject) {
    // There is no list to add a subject to, so the call gives -1 before it reads anything.
    EXPECT_EQ(ModelLoader::loadModel(nullptr, nullptr, nullptr, modelPath, "", nullptr, nullptr), -1);
    EXPECT_EQ(log.text(),
              std::string("ERROR in ModelLoader::loadModel: no subject list, file ") + modelPath + " not loaded\n");
}

// ---- where messages come from ----

// Files beside a.txt for a load, and the place the location line of each message of the load must name.
struct LocationCase {
    const char* name;
    std::string text;                                              // a.txt
    std::vector<std::pair<std::string, std::string>> filesBeside;  // file name, text
    // The bare place, without the "   at " before it and the line end after it; the check adds
    // both.
    std::string location;
};

// The loader's fixture, loading a.txt with loadModel as the programs do.
class ModelLoaderPlaces : public ModelFileTest {
protected:
    // Writes the case's files and loads a.txt; checks that it logs and where each message says it comes from.
    void expectLocations(const std::vector<LocationCase>& cases) {
        for (const LocationCase& c : cases) {
            SCOPED_TRACE(c.name);
            log.clear();
            // Each case loads the same path with the same class. Without this, the second case
            // would get a copy of the first model and its text would not be read.
            forgetLoadedModels();
            root.writeFile(modelPath, c.text);
            for (const auto& [fileName, text] : c.filesBeside)
                root.writeFile(std::string("/dt/models/x/") + fileName, text);
            ModelLoader::loadModel(&subjs, nullptr, nullptr, modelPath, "", nullptr, nullptr);
            // Without this check a case that logs nothing would pass, as the loop below would have
            // nothing to look at.
            ASSERT_FALSE(log.messages.empty());
            for (size_t messageN = 0; messageN < log.messages.size(); messageN++) {
                // Each message of the case has to name the same place, so the text of a case
                // should go wrong at one tag only.
                EXPECT_EQ(log.locations[messageN], "   at " + c.location + "\n") << log.messages[messageN];
                EXPECT_EQ(log.received[messageN], log.messages[messageN] + log.locations[messageN]);
            }
        }
    }
    // Deletes the subjects of earlier loads (all but the fixture's own), so that no file is copied from them.
    void forgetLoadedModels() {
        for (size_t subjN = 1; subjN < subjs.size(); subjN++)
            delete subjs[subjN];
        // The pointers must leave the list along with the subjects, because the next load searches
        // the list for a model to copy.
        subjs.resize(1);
    }
};

TEST_F(ModelLoaderPlaces, messageIsLocatedAtItsTagThroughIncludesAndElements) {
    const std::string a = "/dt/models/x/a.txt";
    // With its brackets this mark takes 122 of 127 characters, so of "ab,cd" only the first finds
    // room. That gives a message at the moment the marks are applied, which is later than the tag
    // that asked for them.
    const std::string longMark(120, 'm');
    expectLocations(
        {
            {"tag of the main file", "<model>\n\n<wheel/>\n</model>\n", {}, a + ":3"},
            {"tag that spans lines, at its start", "<model>\n<wheel\n  r=1\n/>\n", {}, a + ":2"},
            {"second tag of a line", "<model>\n<model/> <wheel/>\n", {}, a + ":2"},
            {"file included two levels deep",
             "<model>\n<include=\"b.txt\"/>\n",
             {{"b.txt", "<group>\n\n<include=\"c.txt\"/>\n</group>\n"}, {"c.txt", "\n\n\n<wheel/>\n"}},
             "/dt/models/x/c.txt:4, included from /dt/models/x/b.txt:3, included from " + a + ":2"},
            {"element's sub-model", "<model>\n<element=\"w.txt\" name=w/>\n", {{"w.txt", "<model/>\n<wheel/>\n"}},
             "/dt/models/x/w.txt:2, loaded by element at " + a + ":2"},
            {"sub-model included by a sub-model of an included file", "<include=\"b.txt\"/>\n",
             {{"b.txt", "\n<element=\"w.txt\"/>\n"}, {"w.txt", "<include=\"c.txt\"/>\n"}, {"c.txt", "<wheel/>\n"}},
             "/dt/models/x/c.txt:1, included from /dt/models/x/w.txt:1, loaded by element at /dt/models/x/b.txt:2, "
             "included from " + a + ":1"},
            {"after a block comment that spans lines", "/* one\ntwo\nthree */<model>\n<wheel/>\n", {}, a + ":4"},
            {"after line comments", "// one\n<model> // two\n// three\n<wheel/>\n", {}, a + ":4"},
            {"after an XML comment that spans lines", "<!-- one\n\n-->\n<wheel/>\n", {}, a + ":4"},
            {"after nested comments of every kind", "/* a\n/* b\n*/ c\n*/ // d\n<!-- f\n// g\n-->\n<wheel/>\n", {},
             a + ":8"},
            {"after a comment inside a tag", "<model /* one\ntwo */>\n<wheel/>\n", {}, a + ":3"},
            {"comment in an included file", "\n<include=\"b.txt\"/>\n", {{"b.txt", "/*\n\n*/\n<wheel/>\n"}},
             "/dt/models/x/b.txt:4, included from " + a + ":2"},
            // a run of marks is applied at the next other tag: each names its own place
            {"mark applied at a later tag",
             "<group mark=" + longMark + ">\n<ring sectR=2 whl=2/>\n</group>\n<mark=ab,cd/>\n<number_as=n val=1/>\n",
             {}, a + ":4"},
            {"mark applied at the end of the file",
             "<group mark=" + longMark + ">\n<ring sectR=2 whl=2/>\n</group>\n\n<mark=ab,cd/>\n", {}, a + ":5"},
        });
}

TEST_F(ModelLoaderPlaces, messageWithNoTagAtHandNamesTheFileAndTheChainOnly) {
    const std::string a = "/dt/models/x/a.txt";
    // A fault found before the first tag has no line to give, so the file stands alone; the
    // include tags that led to it still give theirs. The text with the NUL byte is built with its
    // length, 10 (eight characters, the NUL and the line end), since it would otherwise stop at
    // the NUL.
    expectLocations(
        {
            {"no tags in the file", "\n\n", {}, a},
            {"no tags in an included file", "<model>\n<include=\"b.txt\"/>\n", {{"b.txt", "\n"}},
             "/dt/models/x/b.txt, included from " + a + ":2"},
            {"NUL bytes, read before any tag", std::string("<model/>\0\n", 10), {}, a},
            {"comment not closed, cut before any tag", "<model/>\n/* <wheel/>\n", {}, a},
            // the tag that names a file it cannot read is at fault
            {"included file missing", "<model>\n<include=\"gone.txt\"/>\n", {}, a + ":2"},
            {"element file missing", "<model>\n\n<element=\"gone.txt\"/>\n", {}, a + ":3"},
        });
}

// The draw jobs are built of the whole file after its last tag, but what goes wrong with one is said at the
// tag that set its material.
TEST_F(ModelLoaderPlaces, drawJobsMessagesAreLocatedAtTheTagThatSetTheirMaterial) {
    const std::string a = "/dt/models/x/a.txt";
    // The material needs faces for a draw job to be made of it, and these two tags give it one.
    // They come after the material, so a place taken from the last tag read would be a wrong one.
    const std::string box = "<vs=box whl=1/>\n<a=front/>\n";
    // The type "phongg" and the layer name "nothing" are there to bring up a message when the draw
    // job is made. By then the files have been read to the end, so the place, with its include
    // chain, must have been kept since the material was set.
    expectLocations(
        {
            {"a line's own material", "<line mt_type=phongg uColor=#ff0000>\n<p pxyz=0/>\n<p dx=1/>\n</line>\n", {},
             a + ":1"},
            {"the only material, set after other tags", "<model>\n\n<mt_type=phongg uColor=#ff0000/>\n" + box, {},
             a + ":3"},
            // the first material has no faces, and so no job
            {"the second of two materials", "<mt_type=phongg uColor=#ff0000/>\n\n<mt_type=phongg uColor=#00ff00/>\n" + box,
             {}, a + ":3"},
            {"a material set in an included file", "<model>\n<include=\"b.txt\"/>\n" + box,
             {{"b.txt", "\n<mt_type=phongg uColor=#ff0000/>\n"}}, "/dt/models/x/b.txt:2, included from " + a + ":2"},
            {"a second layer not found", "<model>\n<mt_type=phong uColor=#ff0000 layer2as=nothing/>\n" + box, {},
             a + ":2"},
        });
}

TEST_F(ModelLoaderPlaces, firstOfARepeatedKindIsLocatedAndTheCountIsNot) {
    root.writeFile(modelPath, "<model>\n<wheel/>\n<wheel/>\n\n<wheel/>\n</group>\n");
    ModelLoader::loadModel(&subjs, nullptr, nullptr, modelPath, "", nullptr, nullptr);
    const std::string unhandled = "ERROR in ModelLoader::processTag, unhandled tag ";
    const std::string file = ", file " + full(modelPath) + "\n";
    // one call of the sink for each message, its location in it
    EXPECT_EQ(log.received, (std::vector<std::string>{
                                unhandled + "<wheel/>" + file + "   at /dt/models/x/a.txt:2\n",
                                skipped("processTag_groupClose", "no group open in this file", "</group>") +
                                    "   at /dt/models/x/a.txt:6\n",
                                "2 more messages like: " + unhandled + "<wheel/>" + file,
                            }));
}

}  // namespace
