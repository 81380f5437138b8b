// ModelBuilder1base: the mesh of one model while it loads (vertices, triangles, groups), the current
// subject, material and shape, and the model's own materials, colours and numbers, with the basic
// operations that add to it; and the free functions that copy and turn selected records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "builder/MeshRecords.h"
#include "builder/VirtualShape.h"
#include "model/Material.h"

class DrawJob;
class SceneSubj;

// The most vertices a model may hold; the fuzz build sets a lower one.
#ifndef KESTROVA_MAX_VERTICES
#define KESTROVA_MAX_VERTICES 1000000
#endif

// NOTE: the builder owns every record in its lists, both current groups and the current shape.
class ModelBuilder1base {
public:
    std::vector<Vertex*> vertices;              // in creation order; the index is a vertex's identity
    std::vector<Triangle*> triangles;
    std::vector<int> subjNumbersList;           // distinct subject numbers in order of first use
    int usingSubjN = -1;                        // stamped on new vertices and triangles; -1 = none
    std::vector<int> subjNumbersStack;          // saved usingSubjN values
    std::vector<Group*> groupsStack;            // open groups enclosing pCurGroup, innermost last
    Group* pCurGroup = nullptr;                 // innermost open group
    Group* pLastClosedGroup = nullptr;          // group closed most recently
    std::vector<VirtualShape*> vShapesStack;    // saved shape records
    VirtualShape* pCurVShape = nullptr;         // shape set by the last "vs" tag
    std::vector<Material*> materialsList;       // distinct materials; materialN indexes this list
    int usingMaterialN = -1;                    // stamped on new vertices and triangles
    std::vector<int> materialsStack;            // saved usingMaterialN values
    std::vector<MaterialAdjust*> materialAdjustsList;  // the model's named adjustments
    std::vector<NamedColor*> colorsList;        // the model's named colours
    std::map<std::string, float> numbersMap;    // the model's named numbers
    // Vertices that take room from this builder without being in its list. One model's room is shared by the
    // whole load: the files of its elements, and the files whose elements are loading, count here.
    int64_t verticesElsewhereN = 0;
    // Root builder of a load only: the vertices of the whole load, handed from a file to the sub-model its
    // element loads (what the sub-model's builder starts with elsewhere), and back when that load ends.
    int64_t handedOverVerticesN = 0;

    // The most vertices one model may hold: the tags that would add more are refused, so that a few
    // lines of a model file (a ring of a billion points, rings repeated by includes) cannot fill the memory.
    // The fuzz build lowers it: under the sanitizers a model at the full limit outgrows the 1 GB the fuzz
    // targets are allowed, and the fuzzing is after the tags' logic, not the room.
    static constexpr int maxVerticesN = KESTROVA_MAX_VERTICES;

    // Starts with every list empty and no group open (the model loader opens the root group).
    ModelBuilder1base() = default;
    // Not copyable: a copy would free the same records twice.
    ModelBuilder1base(const ModelBuilder1base&) = delete;
    ModelBuilder1base& operator=(const ModelBuilder1base&) = delete;
    // Closes the current group once, then frees every record the builder owns.
    virtual ~ModelBuilder1base();

    // Appends a vertex at (x, y, z) with the normal as given (not normalised), stamped with the current
    // group's marks, usingSubjN and usingMaterialN. Returns its index.
    int addVertex(float x, float y, float z, float nx, float ny, float nz);
    // Returns true when n more vertices keep the list, with the vertices elsewhere, within maxVerticesN
    // (n counted in 64 bits).
    bool hasRoomForVertices(int64_t n) const;
    // true when n more vertices fit; otherwise logs "ERROR in appendCopies: no room for n more vertices ..."
    // (the refusal of a copy) and returns false.
    bool checkRoomForCopies(int64_t n) const;
    // Appends a triangle over three vertices, stamped like a vertex. Returns its index, or -1 (logged,
    // nothing added) when an index names no vertex of the list.
    int addTriangle(int i0, int i1, int i2);
    // Opens a group that starts at the ends of the lists and inherits the current group's marks;
    // the current group, if any, is pushed onto groupsStack. Returns 1.
    int lockGroup();
    // Closes the current group: it replaces the last closed one (deleted), and the enclosing group
    // becomes current. 1 done, 0 when no group was open (the last closed group is deleted all the same).
    int releaseGroup();
    // Makes n the subject number of new records and lists it once in subjNumbersList. Returns 1.
    int useSubjN(int n);
    // Packs the mesh into draw jobs per subject and material, recording each subject's range. Returns jobs attempted.
    int buildDrawJobs(std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs,
                      std::vector<unsigned int>* pBuffersIds);
    // Builds one draw job of the material over the lists. 1 built, 0 nothing built, -1 built, layer 2 not found.
    static int buildSingleDrawJob(std::vector<DrawJob*>* pDrawJobs, std::vector<unsigned int>* pBuffersIds,
                                  Material* pMt, std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles);
};

// The builders' vertex and triangle lists as their draw jobs were built, summed over every buildDrawJobs
// call since the tally was last zeroed: what a model held before identical vertices were merged. It is
// process-wide because the builders of a model (one for its file, one per sub-model of its elements) are
// gone by the time loadModel returns. modelcheck zeroes it before a model and reports it; nothing in the
// engine reads it.
struct BuilderListsTally {
    int64_t verticesN = 0;
    int64_t trianglesN = 0;
};
extern BuilderListsTally builderListsTally;

// Appends a copy of every source vertex and triangle with flag >= 0, from the given first indices on, to the
// destination lists; each copied source vertex gets altN = its copy's index, copied triangles name the copies,
// copies get flag -1, and a builder (or none) stamps them with its current-group marks and usingSubjN.
// A selected triangle that names a vertex not selected, before firstVertexN or not in the source list is
// skipped. Without source or destination triangles only vertices are copied. Source and destination may be
// the same lists. 1 done, 0 no lists, -1 when the copies would pass the builder's vertex limit (logged,
// nothing copied).
// NOTE: flags before the first indices are not read: they may be left over from an earlier selection.
int appendCopies(ModelBuilder1base* pMB, std::vector<Vertex*>* pVerticesTo, std::vector<Triangle*>* pTrianglesTo,
                 std::vector<Vertex*>* pVerticesFrom, std::vector<Triangle*>* pTrianglesFrom, int firstVertexN = 0,
                 int firstTriangleN = 0);

// Moves every record of the work lists (triangles index the vertices) to the ends of the builder's lists,
// stamped as appendCopies stamps copies: the current group's marks, usingSubjN, flag -1, altN the new index.
// The work lists end empty. 1 done, -1 when the builder has no room for the vertices (logged as appendCopies
// logs it; nothing moved).
int appendRecords(ModelBuilder1base* pMB, std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles);

// Turns the front face of every triangle with flag >= 0 from firstN on by exchanging its first two indices.
// 1 done, 0 no list.
int flipTriangles(std::vector<Triangle*>* pTriangles, int firstN = 0);
