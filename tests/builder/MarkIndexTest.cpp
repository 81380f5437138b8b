// The builder's marks index against the records themselves: small model files mark records in every way
// the language does, asking for a selection by mark on the way (so that the index has read the records
// before they change), and the index must then find exactly the records whose marks text carries the mark.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder/MarkIndex.h"
#include "builder/ModelBuilder.h"
#include "tests/support/ModelFileTest.h"

namespace {

using MarkIndexTest = ModelFileTest;

// The records whose marks text carries the mark tag, found by reading every one.
template <typename Record>
std::vector<int> recordsCarrying(const std::vector<Record*>& records, const std::string& markTag) {
    // Record numbers are gathered in rising order, each once, so comparing this list with the
    // index's answer also checks order and repeats.
    std::vector<int> recordNs;
    // Reading stops after 128 characters, so a marks text that fills them with no terminating zero
    // is not read past its end. The brackets in markTag keep names whole: "<wheel>" does not occur
    // in "<wheels>".
    for (size_t recordN = 0; recordN < records.size(); recordN++)
        if (std::string(records[recordN]->marks, strnlen(records[recordN]->marks, 128)).find(markTag) !=
            std::string::npos)
            recordNs.push_back(static_cast<int>(recordN));
    return recordNs;
}

// One model and what must be found once it has been read. The table fills the fields by position,
// so swapping two of the same type, such as the two counts, would still compile and change what is
// expected.
struct IndexCase {
    const char* scenario;
    // Empty for a model with no "include" tag.
    const char* included;  // the text of b.txt, which the model may include
    const char* model;
    // Written without angle brackets. It may differ from the mark the model itself selects by: one
    // case selects by "late" and then asks for the sixth long name. Each 20-letter name takes 22
    // characters with its brackets, so five take 110; the sixth would need 132, over 128, while
    // "<late>" ends at 116.
    const char* mark;      // the name asked for
    // Counted after the last tag, so points a closing line inserts count too: in the "end" case
    // one point lies beyond z = 2 when the mark is given, yet 2 vertices carry it afterwards.
    size_t verticesN;      // the vertices and triangles that carry it
    // Zero where the mark comes from a "mark" tag, which adds to vertices alone.
    size_t trianglesN;
};

// <vs=box whl=1,1,1/> then <a=front/> makes 4 vertices and 2 triangles.
const IndexCase indexCases[] = {
    {"a group's mark reaches what it makes, not what follows", "",
     "<vs=box whl=1,1,1/>\n<group mark=door>\n<a=front/>\n</group>\n<do markedAs=door/>\n<a=back/>\n", "door", 4, 2},
    {"a nested group inherits the marks of the one around it", "",
     "<vs=box whl=1,1,1/>\n<group mark=car>\n<group mark=door>\n<a=front/>\n</group>\n<do markedAs=car/>\n"
     "<a=back/>\n</group>\n<a=top/>\n",
     "car", 8, 4},
    {"a \"mark\" tag adds to vertices read before, not to triangles", "",
     "<vs=box whl=1,1,1/>\n<group mark=car>\n<a=front,back/>\n</group>\n<do markedAs=car/>\n"
     "<mark=shiny fromZ=0 all/>\n<do markedAs=shiny/>\n<mark=dull markedAs=shiny/>\n",
     "dull", 4, 0},
    {"an empty mark clears the inherited ones for the group", "",
     "<vs=box whl=1,1,1/>\n<group mark=car>\n<a=front/>\n<do markedAs=car/>\n<group mark=\"\">\n<a=back/>\n</group>\n"
     "</group>\n",
     "car", 4, 2},
    {"a clone's copies take the marks of the clone's group, not those of what they copy", "",
     "<vs=box whl=1,1,1/>\n<group mark=spoke>\n<a=front/>\n</group>\n<do markedAs=spoke/>\n<clone px=2/>\n"
     "<clone px=2 mark=copy/>\n",
     "spoke", 4, 2},
    {"a clone's own mark goes to its copies, not to the copies of a clone of them", "",
     "<vs=box whl=1,1,1/>\n<group mark=spoke>\n<a=front/>\n</group>\n<clone px=2 mark=copy/>\n<do markedAs=copy/>\n"
     "<clone px=2/>\n",
     "copy", 4, 2},
    {"a second load of the same file marks its records again",
     "<vs=box whl=1,1,1/>\n<group mark=hub>\n<a=front/>\n</group>\n<do markedAs=hub/>\n",
     "<include=\"b.txt\"/>\n<include=\"b.txt\" px=3/>\n<do markedAs=hub/>\n", "hub", 8, 4},
    {"a mark nothing carries finds nothing", "",
     "<vs=box whl=1,1,1/>\n<group mark=wheel>\n<a=front/>\n</group>\n<do markedAs=tyre/>\n", "tyre", 0, 0},
    {"a mark is not found in a longer one it begins", "",
     "<vs=box whl=1,1,1/>\n<group mark=wheels>\n<a=front/>\n</group>\n<do markedAs=wheel/>\n<group mark=wheel>\n"
     "<a=back/>\n</group>\n",
     "wheel", 4, 2},
    {"a longer mark is not found in a shorter one", "",
     "<vs=box whl=1,1,1/>\n<group mark=wheel>\n<a=front/>\n</group>\n<group mark=wheels>\n<a=back/>\n</group>\n"
     "<do markedAs=wheels/>\n",
     "wheels", 4, 2},
    {"a mark with no room left in the text is not carried", "",
     "<vs=box whl=1,1,1/>\n<group mark=aaaaaaaaaaaaaaaaaaaa,bbbbbbbbbbbbbbbbbbbb,cccccccccccccccccccc,"
     "dddddddddddddddddddd,eeeeeeeeeeeeeeeeeeee,ffffffffffffffffffff,late>\n<a=front/>\n</group>\n"
     "<do markedAs=late/>\n",
     "ffffffffffffffffffff", 0, 0},
    {"a shorter mark after it still finds room", "",
     "<vs=box whl=1,1,1/>\n<group mark=aaaaaaaaaaaaaaaaaaaa,bbbbbbbbbbbbbbbbbbbb,cccccccccccccccccccc,"
     "dddddddddddddddddddd,eeeeeeeeeeeeeeeeeeee,ffffffffffffffffffff,late>\n<a=front/>\n</group>\n"
     "<do markedAs=late/>\n",
     "late", 4, 2},
    {"triangles removed by the normals calculation leave the index in step", "",
     "<vs=box whl=1,1,1/>\n<group mark=flat>\n<a=front whl=2,2,0 scale=1,0,1/>\n</group>\n<group mark=body>\n"
     "<a=top/>\n</group>\n<do markedAs=body/>\n<do=\"calc normals\" all/>\n",
     "body", 4, 2},
    {"points a line's corner inserts move the marked points after it", "",
     "<line mark=path>\n<p pxyz=0,0,0/>\n<p dx=4 r=1/>\n<p dz=4/>\n<mark=end fromZ=2/>\n<do markedAs=end/>\n</line>\n",
     "end", 2, 0},
    {"a line's points reversed by a mirror are found in their new places", "",
     "<line mark=a>\n<p pxyz=0,0,0/>\n<p dx=1/>\n</line>\n<line mark=b>\n<p pxyz=0,1,0/>\n<p dx=2/>\n<p dy=1/>\n"
     "</line>\n<mark=tip fromY=1.5/>\n<do markedAs=tip/>\n<do=reflect xyz=1,0,0 all/>\n",
     "tip", 1, 0},
};

TEST_F(MarkIndexTest, findsExactlyTheRecordsThatCarryTheMark) {
    for (const IndexCase& c : indexCases) {
        SCOPED_TRACE(c.scenario);
        // A new builder for each case keeps record numbers and counts free of the records of the
        // case before.
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        // Must come before the load, which runs the "include" tags. Each case overwrites the text
        // of the one before.
        root.writeFile("/dt/models/x/b.txt", c.included);
        load(modelPath, c.model, 0, &caseBuilder);
        std::string markTag = "<" + std::string(c.mark) + ">";
        std::vector<int> vertexNs;
        std::vector<int> triangleNs;
        // The builder's own index is asked, the one the model's "markedAs" selections used. A new
        // index would read just the final records and could never be out of step with them.
        vertexNsCarrying(&caseBuilder.marksIndex, caseBuilder.vertices, markTag.c_str(), 0, &vertexNs);
        triangleNsCarrying(&caseBuilder.marksIndex, caseBuilder.triangles, markTag.c_str(), 0, &triangleNs);
        EXPECT_EQ(vertexNs, recordsCarrying(caseBuilder.vertices, markTag));
        EXPECT_EQ(triangleNs, recordsCarrying(caseBuilder.triangles, markTag));
        // The fixed counts catch what the comparisons above can't: if marking itself failed, both
        // lists would be empty and still equal.
        EXPECT_EQ(vertexNs.size(), c.verticesN);
        EXPECT_EQ(triangleNs.size(), c.trianglesN);
    }
}

}  // namespace
