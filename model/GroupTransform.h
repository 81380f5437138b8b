// GroupTransform: the placement record a tag fills from its attributes, the selection it makes (by group,
// mark, box, distance from an axis) and the moves it applies to what it selected; and the marks texts.
// Selection is written into the records' flag fields (0 selected, -1 not), scratch state of one tag.
#pragma once

#include <string>
#include <vector>

#include "builder/MeshRecords.h"

class ModelBuilder;

// One tag's placement: what to select, how to move it, and the selection's bounding box once measured.
class GroupTransform {
public:
    float pxyz[3] = {0, 0, 0};        // translation
    float axyz[3] = {0, 0, 0};        // rotation angles in degrees about X, Y, Z
    float scale[3] = {1, 1, 1};       // scale factors
    char align[32] = "";              // sides of the bounding box moved onto the zero planes ("left bottom")
    char onThe[32] = "";              // side name of a fixed turn done after the translation ("back", "top"...)
    float headZto[3] = {0, 0, 0};     // when not zero, the selection is turned so that +Z points along it
    Group* pGroup = nullptr;          // group whose members may be selected (not owned); none = everything
    char markedAs[32] = "";           // mark tag ("<name>") that selected records must carry; empty = any
    float xyzMin[3] = {-1000000, -1000000, -1000000};  // lower corner of the selection box
    float xyzMax[3] = {1000000, 1000000, 1000000};     // upper corner of the selection box
    float fromR[3] = {-1000000, -1000000, -1000000};   // smallest distance from the axis line through refPoint
    float toR[3] = {1000000, 1000000, 1000000};        // largest distance, per axis
    char action[32] = "";             // action of the "do" and "clone" tags
    char applyTo[32] = "";            // graded application: the sides the effect fades from and the power
    float xyz[3] = {0, 0, 0};         // a point or vector for the do actions
    float refPoint[3] = {0, 0, 0};    // point on the axis lines of the distance selection
    float bbMin[3] = {0, 0, 0};       // bounding box of the selected vertices, set by buildBoundingBox
    float bbMax[3] = {0, 0, 0};
    float bbSize[3] = {0, 0, 0};      // bbMax - bbMin
    float bbCenter[3] = {0, 0, 0};    // (bbMin + bbMax) * 0.5
    bool rotated = false;             // the last matrix built contains a turn: normals move too
    // Where the last flagSelection began: nothing before these indices can be selected, and their flags are
    // left stale, so every walk over the selection starts here (a tag costs the size of its group, not
    // of the whole model).
    int fromVertexN = 0;
    int fromTriangleN = 0;

    // When true, flagSelection flags the whole lists and the walks start at 0, and no selection goes through
    // the builder's marks index: the slow reference walk that tests compare the ranged and indexed ones
    // against. false in the programs.
    static bool walkWholeLists;

    // Resets every field to the value of a fresh record. Returns 1.
    int setDefaults();
    // markedAs = the name enclosed in "<" and ">" (a name too long for the field is cut, logged). Returns 1.
    int setMarkedAs(const std::string& name);
    // Sets flag 0 on every vertex (and triangle, when a list is given) this record selects, -1 on the rest of
    // the range it can reach (from pGroup's first indices, or everything without a group), and sets
    // fromVertexN and fromTriangleN to the range's start. Triangles are tested by group and mark only.
    // 1 done, 0 no vertex list.
    int flagSelection(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles);
    // flagSelection over the builder's lists (its triangles too when asked), the same records selected. A
    // selection by mark visits only the records that the builder's marks index finds carrying it: the range
    // then starts at the first of them (at the end of the list when none does). Returns 1.
    int flagBuilderSelection(ModelBuilder* pMB, bool withTriangles);
    // Measures the selected vertices (flag >= 0, from fromVertexN on) into bbMin, bbMax, bbSize, bbCenter.
    // 1 done, 0 none selected or no list (the box then keeps its starting values: min 1000000, max -1000000).
    int buildBoundingBox(std::vector<Vertex*>* pVertices);
    // Writes the placement matrix, every step scaled by the factor k (1 = the full placement), and sets
    // rotated. Returns true when the matrix does something.
    bool buildTransformMatrix(float* matrix, float k);
    // Applies the placement to the selected vertices: the matrix (or the graded form), then "headZto",
    // then "align". 1 done, 0 no list.
    int transformVertices(std::vector<Vertex*>* pVertices);
    // Applies the placement to every selected vertex with the factor gradedFactor gives it; normals are
    // always made unit length. 1 done, 0 no list.
    int transformVerticesGraded(std::vector<Vertex*>* pVertices);
    // Returns how much of the placement a vertex gets (0 to 1) by its place in the bounding box, by applyTo.
    float gradedFactor(const Vertex* pVertex, float power);
};

// Whether marks texts carry a mark tag, remembering the text tested last: neighbouring records mostly carry
// the same marks, and comparing them costs less than searching them.
class MarkTest {
public:
    char testedMarks[128] = "";
    size_t testedLength = 0;
    bool testedAny = false;
    bool testedCarries = false;

    // true when the marks text carries the mark tag (an empty tag is carried by everything). The tag must be
    // the same at every call.
    bool carries(const char* marks, const char* markTag);
};

// A record's vertex tests worked out once, so that a walk can test vertices one at a time against several
// selections (the "mark" tags of a run): selects() gives the flag flagSelection would set.
// It keeps a copy of the record and the first index of its group, so it outlives both.
class VertexSelection {
public:
    GroupTransform gt;          // the record whose tests these are
    int firstN = 0;             // the first vertex the record's group reaches
    int walkFromN = 0;          // where flagSelection's walk begins (0 with walkWholeLists, else firstN)
    bool byMark = false;        // markedAs is set
    bool byBox = false;         // the box test is active
    bool byDistance = false;    // the axis-distance test is active
    MarkTest markTest;          // for markedAs

    // Works out the tests of the record for a vertex list of that size. Returns 1.
    int prepare(const GroupTransform& record, int verticesN);
    // true when the vertex at that position is selected.
    bool selects(const Vertex* pVertex, int vertexN) {
        return vertexN >= firstN && (!byMark || carriesMark(pVertex->marks)) &&
               (!(byBox || byDistance) || passesPlaceTests(pVertex));
    }
    // true when the vertex's position passes the box and distance tests that are active.
    bool passesPlaceTests(const Vertex* pVertex) const;
    // true when the marks text carries markedAs.
    bool carriesMark(const char* marks) { return markTest.carries(marks, gt.markedAs); }
};

// A record's triangle tests worked out once: by group and mark only, the flag flagSelection would set.
class TriangleSelection {
public:
    int firstN = 0;             // the first triangle the record's group reaches
    int walkFromN = 0;          // where flagSelection's walk begins (0 with walkWholeLists, else firstN)
    char markedAs[32] = "";
    MarkTest markTest;

    // Works out the tests of the record for a triangle list of that size. Returns 1.
    int prepare(const GroupTransform& record, int trianglesN);
    // true when the triangle at that position is selected.
    bool selects(const Triangle* pTriangle, int triangleN) {
        return triangleN >= firstN && markTest.carries(pTriangle->marks, markedAs);
    }
};

// Reads a tag's placement attributes into a record that holds the defaults; "scaleTo" and "sizeD" select
// and measure the builder's vertices with the attributes read before them. Returns 1.
int fillGroupTransform(GroupTransform* pGT, ModelBuilder* pMB, const std::string& tag);

// Moves every vertex with flag >= 0 from firstN on: aPos = M x (pos, 1); with normals, aNormal = M x (normal, 0),
// made unit length (a zero normal stays zero). 1 done, 0 no list.
int transformVerticesByMatrix(std::vector<Vertex*>* pVertices, const float* matrix, bool withNormals, int firstN = 0);

// Appends every name of the comma list, enclosed in "<" and ">", to a 128-character marks text; a tag that
// would pass 127 characters is left out (logged). false when the list is empty (nothing changes).
bool addMarks(char* marks128, const std::string& list);
// The mark tags of a comma list: every item (trimmed, empty ones kept) enclosed in "<" and ">"; none for
// an empty list. Made once for a tag, so that marking many records costs no text work per record.
std::vector<std::string> markTagsOf(const std::string& list);
// Appends the mark tags that fit within 127 characters to a 128-character marks text whose length the
// caller knows (strnlen(marks, 127)) and which is updated; in place, logging nothing and allocating
// nothing. The text is terminated; the bytes after the terminator are the caller's to zero.
// Returns the number of tags left out.
int appendMarkTags(char* marks128, size_t* pLength, const std::vector<std::string>& markTags);
