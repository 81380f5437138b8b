// Selections walk only the range their group can reach and leave the flags before it stale, and those by mark
// visit only the records the builder's marks index finds carrying the mark. These tests load fixtures and
// every shipped model file twice, once so and once with the reference walk over the whole lists (reading
// every record's marks, no index), and compare the built meshes in every field but the scratch ones (flag,
// altN).
// GL tests: a model's elements load sub-models, whose draw jobs are built as they load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/SceneSubj.h"
#include "builder/ModelBuilder.h"
#include "data/FileLoader.h"
#include "model/GroupTransform.h"
#include "model/ModelLoader.h"
#include "render/DrawJob.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoadListsGLTest.h"
#include "tests/support/TempAppRoot.h"

namespace {

// What one load made: its builder (root group open, as loadModel makes it) and the lists it filled.
struct LoadResult : public LoadLists {
    ModelBuilder builder;
};

// Loads the data path into the result's builder, with the ranged walks or the reference walk.
void loadInto(LoadResult* pResult, const std::string& dataPath, bool walkWholeLists) {
    LogCapture quiet;  // the messages are the same both ways; the meshes are what is compared
    GroupTransform::walkWholeLists = walkWholeLists;
    pResult->builder.lockGroup();
    SceneSubj* pRoot = new SceneSubj();
    pRoot->pSubjs = &pResult->subjs;
    pResult->subjs.push_back(pRoot);
    {
        ModelLoader loader(&pResult->subjs, &pResult->jobs, &pResult->buffers, 0, nullptr, &pResult->builder,
                           dataPath, nullptr);
        while (loader.nextTag())
            loader.processTag();
    }
    GroupTransform::walkWholeLists = false;
}

void expectSameVertex(const Vertex& a, const Vertex& b) {
    EXPECT_EQ(std::strncmp(a.marks, b.marks, sizeof(a.marks)), 0);
    EXPECT_EQ(a.subjN, b.subjN);
    EXPECT_EQ(a.materialN, b.materialN);
    EXPECT_EQ(a.lineMark, b.lineMark);
    EXPECT_EQ(std::memcmp(a.aPos, b.aPos, sizeof(a.aPos)), 0);
    EXPECT_EQ(std::memcmp(a.aNormal, b.aNormal, sizeof(a.aNormal)), 0);
    EXPECT_EQ(std::memcmp(a.aTuv, b.aTuv, sizeof(a.aTuv)), 0);
    EXPECT_EQ(std::memcmp(a.aTuv2, b.aTuv2, sizeof(a.aTuv2)), 0);
    EXPECT_EQ(std::memcmp(a.aTangent, b.aTangent, sizeof(a.aTangent)), 0);
    EXPECT_EQ(std::memcmp(a.aBinormal, b.aBinormal, sizeof(a.aBinormal)), 0);
    EXPECT_EQ(a.equalNormalsN, b.equalNormalsN);
    EXPECT_EQ(std::memcmp(&a.maxTriangleArea, &b.maxTriangleArea, sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&a.curveR, &b.curveR, sizeof(float)), 0);
}

void expectSameTriangle(const Triangle& a, const Triangle& b) {
    EXPECT_EQ(std::strncmp(a.marks, b.marks, sizeof(a.marks)), 0);
    EXPECT_EQ(a.subjN, b.subjN);
    EXPECT_EQ(a.materialN, b.materialN);
    EXPECT_EQ(std::memcmp(a.idx, b.idx, sizeof(a.idx)), 0);
    EXPECT_EQ(std::memcmp(a.normal, b.normal, sizeof(a.normal)), 0);
    EXPECT_EQ(a.equalNormalsN, b.equalNormalsN);
    EXPECT_EQ(std::memcmp(&a.area, &b.area, sizeof(float)), 0);
}

// Loads the file both ways and compares the meshes record by record.
void expectSameMeshBothWays(const std::string& dataPath) {
    SCOPED_TRACE(dataPath);
    LoadResult ranged;
    LoadResult whole;
    loadInto(&ranged, dataPath, false);
    loadInto(&whole, dataPath, true);
    const ModelBuilder& a = ranged.builder;
    const ModelBuilder& b = whole.builder;
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.triangles.size(), b.triangles.size());
    EXPECT_EQ(a.materialsList.size(), b.materialsList.size());
    EXPECT_EQ(ranged.subjs.size(), whole.subjs.size());
    for (size_t vertexN = 0; vertexN < a.vertices.size(); vertexN++) {
        SCOPED_TRACE("vertex " + std::to_string(vertexN));
        expectSameVertex(*a.vertices[vertexN], *b.vertices[vertexN]);
        if (::testing::Test::HasFailure())
            return;
    }
    for (size_t triangleN = 0; triangleN < a.triangles.size(); triangleN++) {
        SCOPED_TRACE("triangle " + std::to_string(triangleN));
        expectSameTriangle(*a.triangles[triangleN], *b.triangles[triangleN]);
        if (::testing::Test::HasFailure())
            return;
    }
}

// Model files that select, place, copy and texture in every way the tags allow, nested and marked.
const char* const fixtures[] = {
    // groups, marks and the mark tag; closing tags that select by mark, box and axis distance
    "<mt_type=phong uColor=#808080/>\n<group mark=a>\n<ring whl=2 sectR=4/>\n<group>\n<ring whl=1 sectR=3 pz=1/>\n"
    "</group scale=2 fromY=0>\n</group markedAs=a px=1>\n<mark=top fromY=0 all/>\n"
    "<group>\n<ring whl=3 sectR=6/>\n</group all markedAs=top py=3 toRZ=1.2/>\n"
    "<include=\"b.txt\" pz=4 ay=30/>\n<include=\"b.txt\" scaleTo=x,2,x align=\"left bottom\"/>\n",
    // boxes with sections and inner sides, clones of the last closed group, texture coordinates and do
    "<mt_type=phong uColor=#808080/>\n<mt_adjust_as=dark uColor=#202020/>\n<vs=box whl=2,1,4 sectX=2 sectZ=3/>\n"
    "<a=front,back,left,right,top,bottom side=\",in:dark\" mark=box/>\n<clone px=3 mark=copy/>\n"
    "<a2group=top xywh_GL=0,0,0.5,0.5 lastClosedGroup/>\n<do applyTo=\"left pow2\" py=1 all/>\n"
    "<do applyTo=\"midZ only\" px=-1 markedAs=copy/>\n<clone>\n<a=front whl=1,1,0/>\n</clone onThe=top sizeD=1,x,x>\n",
    // rounded boxes, cylinders, domes and cones, turned, aimed and aligned
    "<mt_type=phong uColor=#808080/>\n<vs=box_tank whl=4,2,6 ext=0.5 sectR=3/>\n<a=\"front all,top h noWedge\"/>\n"
    "<vs=cylinder whl=1,1,2 sectR=8/>\n<a=wrap,front,back axyz=0,90,0 headZto=1,1,0/>\n"
    "<group>\n<vs=cap whl=2,2,1 sectR=6 sectZ=3/>\n<a=wrap,front/>\n<vs=cone whl=2,2,3 sectR=5 sectZ=2/>\n"
    "<a=wrap,back fromRZ=0.5/>\n</group scaleTo=x,2,x align=front>\n<clone=reflect xyz=1,0,0/>\n",
    // an empty element with geometry of its own, and a line
    "<mt_type=phong uColor=#808080/>\n<element name=hub class=CarWheel pz=2>\n<vs=cylinder whl=2,2,1 sectR=12/>\n"
    "<a=wrap,front,back/>\n</element>\n<line>\n<p pxyz=0,0,0/>\n<p dx=2 r=0.5/>\n<p dy=2/>\n</line>\n"
    "<group>\n<ring whl=1 sectR=4/>\n</group markedAs=none px=9/>\n",
    // normals calculated (a flat face's triangles removed), welded, set and aimed in groups, by mark and box;
    // mirrors on odd and even axes over faces and lines, and clones that mirror their copy
    "<mt_type=phong uColor=#808080/>\n<vs=box whl=2.01,1,3 sectX=2 sectZ=2/>\n<a=front,back,left,right,top,bottom/>\n"
    "<do=\"calc normals\" fromX=0/>\n<group>\n<a=front whl=2,2,0 scale=1,0,1 px=4/>\n<vs=cylinder whl=1,1,2 sectR=6/>\n"
    "<a=wrap,front/>\n<do=\"set normals\" xyz=0,2,1/>\n<do=\"calc normals\"/>\n<do=\"merge normals\"/>\n</group px=1>\n"
    "<do=normalsTo xyz=0,5,0 lastClosedGroup/>\n<group mark=m>\n<line>\n<p pxyz=0,0,0/>\n<p dx=1/>\n<p dy=1/>\n</line>\n"
    "<a=front whl=1,1,0 pz=2/>\n<line>\n<p pxyz=0,3,0/>\n<p dx=2/>\n</line>\n<do=reflect xyz=1,0,0/>\n</group>\n"
    "<clone=reflect xyz=0,0,-1 mark=copy/>\n<do=reflect xyz=1,2,0 markedAs=copy/>\n<do=normalsFrom xyz=1,1,1 toY=0.5/>\n"
    "<do=normalsD xyz=0,1,0 markedAs=copy/>\n<clone=reflect xyz=1,1,1 lastClosedGroup>\n<a=top whl=1,1,1/>\n"
    "</clone do=\"calc normals\">\n<do=\"merge normals\" all/>\n",
    // a line with rounded corners, a pass-through point and a curve, textured along its length; a tube swept
    // along part of it inside a marked group, rings placed at both ends, tips, and the whole line mirrored
    "<mt_type=phong uColor=#808080/>\n<line mt_type=wire uColor=#c0c0c0 lineWidth=0.5 mark=path>\n<p pxyz=0,0,0/>\n"
    "<p dx=4 r=1/>\n<p dz=4 passThrough/>\n<p dx=3 dz=2 curve/>\n<p dx=3/>\n<p dy=5 r=2/>\n<p dz=-3/>\n</line>\n"
    "<lastLineTexure vStep_GL=0.25 vStep2nm_GL=0.5/>\n<group mark=tube>\n<vs=cylinder whl=0.5,0.5,1 sectR=6/>\n"
    "<a=wrap/>\n<group2line=path fromL=1 toL=20/>\n</group>\n<group>\n<ring whl=1 sectR=4/>\n"
    "<group2line=path applyTo=front/>\n</group>\n<group>\n<a=wrap,front/>\n<group2line=path applyTo=back/>\n"
    "</group px=1>\n<tip=start/>\n<tip/>\n<do=reflect xyz=1,0,0 all/>\n<group>\n<a=wrap/>\n<group2line/>\n"
    "</group markedAs=tube>\n",
    // decals on marked faces, with texture rectangles and "detachBy", under an open "mt_adjust", in scaled and
    // turned frames and on the default target (the current group); a line draped over marked faces; points
    // dropped onto the top of a box and onto the faces of their own group
    "<mt_type=phong uColor=#808080/>\n<group mark=body>\n<vs=box whl=4,2,6 sectX=3 sectY=2 sectZ=3/>\n"
    "<a=front,top,right/>\n</group>\n<a=front whl=2,2,0 pz=5 mark=panel/>\n"
    "<a2mesh wh=1,1 all markedAs=body pz=3 detachBy=0.01 xywh_GL=0,0,0.5,0.5/>\n<mt_adjust uAmbient=0.7>\n"
    "<a2mesh wh=2,1 onThe=top all markedAs=body xywh2nm_GL=0,0,1,1 flip2nm=h/>\n</mt_adjust>\n"
    "<group>\n<a2mesh wh=3,3 lastClosedGroup scale=1,1,2 detachBy=0.02 az=30/>\n</group>\n"
    "<group mark=roads>\n<line>\n<p pxyz=-1.5,-0.5,0/>\n<p dx=3 dy=1/>\n<p dy=-2/>\n"
    "<line2mesh all markedAs=body pz=3 detachBy=0.01/>\n</line>\n</group>\n"
    "<group>\n<ring whl=2 sectR=6/>\n<do=points2mesh all markedAs=body onThe=top/>\n</group py=0.5>\n"
    "<group mark=own>\n<vs=box whl=2,2,2/>\n<a=front,back/>\n<a2mesh wh=1,1 pz=1 xywh=0,0,10,10/>\n"
    "<do=points2mesh pz=1 detachBy=0.1/>\n</group>\n",
    // decals by a mark that is a prefix of another, by the longer one, by one nothing carries, and by one the
    // "mark" tag gave vertices read before (their triangles lack it); selections by mark with a box
    "<mt_type=phong uColor=#808080/>\n<group mark=wheels>\n<vs=box whl=2,2,2 sectX=2 sectY=2/>\n<a=front,top/>\n"
    "</group>\n<group mark=wheel>\n<vs=box whl=1,1,1/>\n<a=front,top/>\n</group px=3>\n"
    "<a2mesh wh=1,1 all markedAs=wheel px=3 pz=3 detachBy=0.01/>\n<a2mesh wh=1,1 all markedAs=wheels pz=3/>\n"
    "<a2mesh wh=1,1 all markedAs=tyre pz=3/>\n<mark=rim fromX=0 all/>\n<do markedAs=rim py=1 all/>\n"
    "<a2mesh wh=9,9 all markedAs=rim pz=3/>\n<a2mesh wh=4,4 all markedAs=wheel fromX=3.2 px=3 pz=3/>\n"
    "<do markedAs=wheels toY=0 all px=-1/>\n<group mark=trim>\n<line>\n<p pxyz=-1.5,0,0/>\n<p dx=6/>\n"
    "<line2mesh all markedAs=wheels pz=3/>\n</line>\n</group>\n",
    // clones of marked groups and the clones' own marks, nested groups inheriting marks and one clearing
    // them; group closes, sizeD, scaleTo and points by mark
    "<mt_type=phong uColor=#808080/>\n<group mark=car>\n<group mark=door>\n<vs=box whl=2,1,1 sectX=2/>\n"
    "<a=front,right/>\n</group>\n<group mark=\"\">\n<vs=box whl=1,1,1/>\n<a=back/>\n</group>\n</group>\n"
    "<clone px=4 mark=copy/>\n<clone px=4/>\n<a2mesh wh=1,1 all markedAs=door pz=2 detachBy=0.01/>\n"
    "<a2mesh wh=1,1 all markedAs=copy px=4 pz=2/>\n<a2mesh wh=9,9 all markedAs=car pz=2/>\n"
    "<group>\n<ring whl=1 sectR=4/>\n</group all markedAs=car py=2>\n<do all markedAs=door fromX=0 sizeD=1,x,x/>\n"
    "<do all markedAs=copy scaleTo=x,2,x/>\n<group>\n<ring whl=1 sectR=6/>\n"
    "<do=points2mesh all markedAs=car pxyz=0,2,4/>\n</group>\n<a2group=front xywh_GL=0,0,1,1 all markedAs=copy/>\n",
    // lines draped by mark after the normals calculation removed triangles before the targets, lines with
    // corners marked on the way, mirrored by mark, and decals after them
    "<mt_type=phong uColor=#808080/>\n<vs=box whl=1,1,1/>\n<group mark=flat>\n<a=front whl=2,2,0 scale=1,0,1/>\n"
    "</group>\n<group mark=body>\n<vs=box whl=4,2,6 sectX=3 sectZ=3/>\n<a=top,front/>\n</group>\n"
    "<a2mesh wh=1,1 all markedAs=body onThe=top/>\n<do=\"calc normals\" all/>\n<a2mesh wh=5,7 all markedAs=body onThe=top/>\n"
    "<group mark=roads>\n<line>\n"
    "<p pxyz=-1.5,-2,0/>\n<p dx=3 r=0.5/>\n<p dy=3/>\n<mark=late fromY=0/>\n<do markedAs=late all pz=0.1/>\n"
    "<line2mesh all markedAs=body onThe=top detachBy=0.01/>\n</line>\n</group>\n<group mark=road2>\n<line>\n"
    "<p pxyz=-1,-1,0/>\n<p dx=2/>\n<p dy=2/>\n<line2mesh all markedAs=body onThe=top/>\n</line>\n</group>\n"
    "<do=reflect xyz=1,0,0 markedAs=roads all/>\n<a2mesh wh=2,2 all markedAs=body onThe=top/>\n"
    "<do markedAs=road2 py=1 all/>\n<do=\"calc normals\" markedAs=body all/>\n",
    // a marked file included twice and loaded as an element, each load projecting by its mark
    "<mt_type=phong uColor=#808080/>\n<include=\"c.txt\"/>\n<include=\"c.txt\" px=5/>\n"
    "<a2mesh wh=1,1 all markedAs=hub pz=2/>\n<element=\"c.txt\" class=CarWheel pz=5/>\n"
    "<a2mesh wh=9,9 all markedAs=hub pz=2/>\n",
};

class RangedSelectionGL : public ShippedShadersGLTest {};

TEST_F(RangedSelectionGL, fixturesBuildTheSameMeshBothWays) {
    TempAppRoot root;  // the shaders are built already; the fixtures live in a folder of their own
    root.writeFile("/dt/models/x/b.txt", "<ring whl=4 sectR=5/>\n<group>\n<ring whl=1 sectR=2/>\n</group pz=2>\n");
    root.writeFile("/dt/models/x/c.txt",
                   "<mt_type=phong uColor=#808080/>\n<group mark=hub>\n<vs=box whl=2,2,2 sectX=2/>\n<a=front,top/>\n"
                   "</group>\n<a2mesh wh=1,1 all markedAs=hub pz=2/>\n<do markedAs=hub all px=0.5/>\n");
    int fixtureN = 0;
    for (const char* fixture : fixtures) {
        std::string dataPath = "/dt/models/x/fixture" + std::to_string(fixtureN++) + ".txt";
        root.writeFile(dataPath, fixture);
        expectSameMeshBothWays(dataPath);
    }
}

TEST_F(RangedSelectionGL, everyShippedModelFileBuildsTheSameMeshBothWays) {
    namespace fs = std::filesystem;
    std::vector<std::string> dataPaths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(appRootPath + "/dt/models"))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            dataPaths.push_back(entry.path().string().substr(appRootPath.size()));
    std::sort(dataPaths.begin(), dataPaths.end());
    ASSERT_FALSE(dataPaths.empty());
    for (const std::string& dataPath : dataPaths)
        expectSameMeshBothWays(dataPath);
}

}  // namespace
