// ModelBuilder1base: the mesh of one model while it loads (vertices, triangles, groups), the current
// subject, material and shape, and the model's own materials, colours and numbers, with the basic
// operations that add to it; and the free functions that copy and turn selected records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "builder/MarkIndex.h"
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
    std::vector<std::string> materialPlaces;    // of each material, the location line of the tag that added it
    int usingMaterialN = -1;                    // stamped on new vertices and triangles
    std::vector<int> materialsStack;            // saved usingMaterialN values
    std::vector<MaterialAdjust*> materialAdjustsList;  // the model's named adjustments
    std::vector<NamedColor*> colorsList;        // the model's named colours
    std::map<std::string, float> numbersMap;    // the model's named numbers
    int64_t verticesElsewhereN = 0;   // the rest of the load's vertices (other files of its elements)
    int64_t handedOverVerticesN = 0;  // root builder only: the load's vertices, handed to and from sub-models
    MarkIndex marksIndex;             // the lists' records by marks text, for the selections by mark

    // The most vertices one model, its elements' sub-models included, may hold: a few lines of a model file
    // (a ring of a billion points) must not fill the memory. The fuzz build lowers it to fit its 1 GB.
    static constexpr int maxVerticesN = KESTROVA_MAX_VERTICES;

    // Starts with every list empty and no group open (the model loader opens the root group).
    ModelBuilder1base() = default;
    // Not copyable: a copy would free the same records twice.
    ModelBuilder1base(const ModelBuilder1base&) = delete;
    ModelBuilder1base& operator=(const ModelBuilder1base&) = delete;
    // Closes the current group once, then frees every record the builder owns.
    virtual ~ModelBuilder1base();

    // Appends a vertex with the normal as given, stamped with the group's marks, subject and material. Its index.
    int addVertex(float x, float y, float z, float nx, float ny, float nz);
    // True when n more vertices keep the list, with the vertices elsewhere, within maxVerticesN.
    bool hasRoomForVertices(int64_t n) const;
    // True when n more vertices fit; otherwise false, logged as the refusal of a copy ("ERROR in appendCopies").
    bool checkRoomForCopies(int64_t n) const;
    // Appends a triangle over three vertices, stamped like a vertex. Its index; -1 (logged) for a bad index.
    int addTriangle(int i0, int i1, int i2);
    // Opens a group at the ends of the lists with the current group's marks, pushing the current one. Returns 1.
    int lockGroup();
    // Closes the current group, which becomes pLastClosedGroup; the enclosing one is current. 1 done, 0 none open.
    // NOTE: the group closed before is deleted, even when none was open.
    int releaseGroup();
    // Makes n the subject number of new records and lists it once in subjNumbersList. Returns 1.
    int useSubjN(int n);
    // The number in materialsList of the material equal to mt; a new one is added, with the location of the
    // tag being read, where the messages of its draw jobs are said.
    int numberOfMaterial(const Material& mt);
    // Packs the mesh into draw jobs per subject and material, recording each subject's range. Returns jobs attempted.
    int buildDrawJobs(std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs,
                      std::vector<unsigned int>* pBuffersIds);
    // As buildDrawJobs, as the last thing before the builder is deleted: the jobs are packed from its own
    // records instead of copies, which are left as merging leaves a job's (normalised, renumbered).
    int buildFinalDrawJobs(std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs,
                           std::vector<unsigned int>* pBuffersIds);
    // Builds one draw job of the material over the lists. 1 built, 0 nothing built, -1 built, layer 2 not found.
    static int buildSingleDrawJob(std::vector<DrawJob*>* pDrawJobs, std::vector<unsigned int>* pBuffersIds,
                                  Material* pMt, std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles);
};

// The builders' list sizes as their draw jobs were built (before merging), summed since modelcheck zeroed it.
// NOTE: process-wide, as a model's builders are gone when loadModel returns; nothing in the engine reads it.
struct BuilderListsTally {
    int64_t verticesN = 0;
    int64_t trianglesN = 0;
};
extern BuilderListsTally builderListsTally;

// Appends copies of the records with flag >= 0 (from the first indices on), stamped by the builder if one is
// given. 1 done, 0 no lists, -1 no room (logged, nothing copied).
// NOTE: a copied vertex's altN becomes its copy's index and copies get flag -1; a triangle naming a vertex not
// copied is skipped; flags before the first indices are not read (they may be stale).
int appendCopies(ModelBuilder1base* pMB, std::vector<Vertex*>* pVerticesTo, std::vector<Triangle*>* pTrianglesTo,
                 std::vector<Vertex*>* pVerticesFrom, std::vector<Triangle*>* pTrianglesFrom, int firstVertexN = 0,
                 int firstTriangleN = 0);

// Moves the work lists' records to the ends of the builder's lists, stamped as appendCopies stamps copies.
// 1 done, -1 no room (logged, nothing moved).
// NOTE: the work lists' triangles index their own vertices; the lists end empty.
int appendRecords(ModelBuilder1base* pMB, std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles);

// Turns the front face of every triangle with flag >= 0 from firstN on (its first two indices swapped). 1, 0 none.
int flipTriangles(std::vector<Triangle*>* pTriangles, int firstN = 0);
