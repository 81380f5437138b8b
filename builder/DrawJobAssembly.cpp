// Draw-job assembly: cuts a loaded model's mesh into one draw job per subject and material (one per
// line for lines), uploads each job's packed vertices and indices, picks the shaders of its base,
// shadow and second-layer materials, and records each subject's range of jobs (and, for modelcheck,
// the sizes of the builder lists it packed in builderListsTally). The records are sorted into job order
// in one pass over each list, not looked for once per subject and material. The CPU steps on a
// job's mesh (merging, line directions, tangents, layout) live in MeshPreparation.cpp.
#include "builder/ModelBuilder1base.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "app/Diagnostics.h"
#include "app/GLplatform.h"
#include "app/SceneSubj.h"
#include "builder/MeshPreparation.h"
#include "data/ListUtils.h"
#include "data/TextUtils.h"
#include "render/DrawJob.h"
#include "render/Shader.h"

// The most vertices 16-bit indices can name; a job with more gets 32-bit indices.
static const size_t maxShortIndexedVertices = 65536;

BuilderListsTally builderListsTally;

// ---- helpers ----

// The subject of that number, or null when the number names no subject of the list.
static SceneSubj* subjectAt(std::vector<SceneSubj*>* pSubjs, int subjN) {
    if (pSubjs == nullptr || subjN < 0 || subjN >= static_cast<int>(pSubjs->size()))
        return nullptr;
    return (*pSubjs)[subjN];
}

// The triangles whose three indices all name a vertex of the batch; the others are left out of the job.
static std::vector<Triangle*> trianglesWithinBatch(const std::vector<Triangle*>* pTriangles, size_t verticesN) {
    std::vector<Triangle*> usable;
    if (pTriangles == nullptr)
        return usable;
    for (size_t tN = 0; tN < pTriangles->size(); tN++) {
        prefetchAhead(*pTriangles, tN, offsetof(Triangle, idx), offsetof(Triangle, idx) + 1);
        Triangle* pTriangle = (*pTriangles)[tN];
        bool inBatch = true;
        for (int i = 0; i < 3; i++)
            inBatch = inBatch && pTriangle->idx[i] >= 0 && static_cast<size_t>(pTriangle->idx[i]) < verticesN;
        if (inBatch)
            usable.push_back(pTriangle);
    }
    return usable;
}

// Readies the mesh for the material's primitive: merging for triangle modes (the vertices it drops go to
// *pDropped), directions for "wire" lines.
static void prepareForPrimitive(const Material* pMt, std::vector<Vertex*>* pVertices,
                                std::vector<Triangle*>* pTriangles, std::vector<Vertex*>* pDropped) {
    bool wire = strcmp(pMt->shaderType, "wire") == 0;
    switch (pMt->primitiveType) {
        case GL_TRIANGLES:
        case GL_TRIANGLE_STRIP:
        case GL_TRIANGLE_FAN:
            mergeIdenticalVertices(pVertices, pTriangles, pDropped);
            break;
        case GL_LINE_STRIP:
            if (wire)
                setLineStripDirections(pVertices);
            break;
        case GL_LINES:
            if (wire)
                setLinePairDirections(pVertices);
            break;
        default:
            break;
    }
}

// The bounding box of the vertices: corners, centre and size.
static void setGabarit(Gabarit* pGabarit, const std::vector<Vertex*>& vertices) {
    for (int i = 0; i < 3; i++) {
        pGabarit->bbMin[i] = 1000000;
        pGabarit->bbMax[i] = -1000000;
    }
    for (size_t vN = 0; vN < vertices.size(); vN++) {
        prefetchAhead(vertices, vN, offsetof(Vertex, aPos), offsetof(Vertex, aPos) + 1);
        const Vertex* pVertex = vertices[vN];
        for (int i = 0; i < 3; i++) {
            if (pGabarit->bbMin[i] > pVertex->aPos[i])
                pGabarit->bbMin[i] = pVertex->aPos[i];
            if (pGabarit->bbMax[i] < pVertex->aPos[i])
                pGabarit->bbMax[i] = pVertex->aPos[i];
        }
    }
    for (int i = 0; i < 3; i++) {
        pGabarit->bbCenter[i] = (pGabarit->bbMin[i] + pGabarit->bbMax[i]) / 2;
        pGabarit->bbSize[i] = pGabarit->bbMax[i] - pGabarit->bbMin[i];
    }
}

// A new GL buffer name, registered in the buffer-id list at once.
static unsigned int generateBuffer(std::vector<unsigned int>* pBuffersIds) {
    unsigned int bufferId = 0;
    glGenBuffers(1, &bufferId);
    pBuffersIds->push_back(bufferId);
    return bufferId;
}

// Points all eight attribute references at the buffer with the layout's stride; unpacked offsets stay 0.
static void setAttributeRefs(DrawJob* pJob, const VertexLayout& layout, unsigned int vertexBufferId) {
    AttribRef* refs[8] = {&pJob->aPos,     &pJob->aNormal,   &pJob->aTuv,    &pJob->aTuv2,
                          &pJob->aTangent, &pJob->aBinormal, &pJob->aJoints, &pJob->aWeights};
    const int offsets[8] = {layout.aPos,     layout.aNormal,   layout.aTuv,    layout.aTuv2,
                            layout.aTangent, layout.aBinormal, layout.aJoints, layout.aWeights};
    for (int i = 0; i < 8; i++) {
        refs[i]->glVBOid = static_cast<int>(vertexBufferId);
        refs[i]->offset = (offsets[i] < 0) ? 0 : offsets[i];
        refs[i]->stride = layout.stride;
    }
    if (layout.aBinormal >= 0)
        pJob->haveBinormal = 1;
}

// Packs the vertices for the job's shader and uploads them as its vertex buffer.
static void uploadVertices(DrawJob* pJob, const std::vector<Vertex*>& vertices,
                           std::vector<unsigned int>* pBuffersIds) {
    VertexLayout layout;
    chooseVertexLayout(&layout, shaders[pJob->mt.shaderN]);
    std::vector<float> packed;
    packVertices(&packed, vertices, layout);
    unsigned int vertexBufferId = generateBuffer(pBuffersIds);
    setAttributeRefs(pJob, layout, vertexBufferId);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBufferId);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(float)), packed.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    pJob->pointsN = static_cast<int>(vertices.size());
    pJob->verticesN = pJob->pointsN;
}

// Uploads the triangles' indices, in list order, as indices of the given width.
template <typename IndexType>
static void uploadIndexArray(const std::vector<Triangle*>& triangles) {
    std::vector<IndexType> indices;
    indices.reserve(triangles.size() * 3);
    for (size_t tN = 0; tN < triangles.size(); tN++) {
        prefetchAhead(triangles, tN, offsetof(Triangle, idx), offsetof(Triangle, idx) + 1);
        for (int i = 0; i < 3; i++)
            indices.push_back(static_cast<IndexType>(triangles[tN]->idx[i]));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(IndexType)),
                 indices.data(), GL_STATIC_DRAW);
}

// Uploads the job's index buffer: 16-bit indices, 32-bit ones past 65536 vertices.
static void uploadIndices(DrawJob* pJob, const std::vector<Triangle*>& triangles, size_t verticesN,
                          std::vector<unsigned int>* pBuffersIds) {
    pJob->glEBOid = generateBuffer(pBuffersIds);
    // Outside any vertex array, so that binding the index buffer changes none.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, pJob->glEBOid);
    if (verticesN > maxShortIndexedVertices) {
        pJob->glIndexType = GL_UNSIGNED_INT;
        uploadIndexArray<unsigned int>(triangles);
    } else {
        pJob->glIndexType = GL_UNSIGNED_SHORT;
        uploadIndexArray<unsigned short>(triangles);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    pJob->pointsN = static_cast<int>(triangles.size()) * 3;
}

// The look in the shadow depth map: the base as "depthmap", taking no shadow itself.
static void fillShadowMaterial(DrawJob* pJob) {
    pJob->mtShadow = pJob->mt;
    pJob->mtShadow.takesShadow = 0;
    copyText(pJob->mtShadow.shaderType, sizeof(pJob->mtShadow.shaderType), "depthmap");
    Shader::pickShaderNumberForDrawJob(&pJob->mtShadow);
}

// The second layer: the base with the application's adjustment of that name applied.
// 1 done; -1 when no adjustment has the name (logged; the layer keeps no shader, so it is not drawn).
static int fillLayer2Material(DrawJob* pJob) {
    pJob->mtLayer2 = pJob->mt;
    MaterialAdjust* pAdjust = findMaterialAdjust(pJob->mt.layer2as, nullptr);
    if (pAdjust == nullptr) {
        pJob->mtLayer2.shaderN = -1;
        logMessage("ERROR in ModelBuilder1base::buildSingleDrawJob, 2-nd layer %s not found\n", pJob->mt.layer2as);
        return -1;
    }
    applyMaterialAdjust(&pJob->mtLayer2, pAdjust);
    Shader::pickShaderNumberForDrawJob(&pJob->mtLayer2);
    return 1;
}

// A job from the batch, as buildSingleDrawJob makes it; the vertices merging drops go to *pDropped for
// their owner, or are only left out without one (copies held in a block). Returns as buildSingleDrawJob.
static int buildJobOfBatch(std::vector<DrawJob*>* pDrawJobs, std::vector<unsigned int>* pBuffersIds, Material* pMt,
                           std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles,
                           std::vector<Vertex*>* pDropped) {
    if (pMt == nullptr || pVertices == nullptr || pVertices->empty() || pMt->dontRender > 0)
        return 0;
    std::vector<Triangle*> triangles = trianglesWithinBatch(pTriangles, pVertices->size());
    prepareForPrimitive(pMt, pVertices, &triangles, pDropped);
    if (pMt->uTex2nm >= 0 && !triangles.empty())
        buildTangentSpace(pVertices, triangles);
    if (Shader::pickShaderNumberForDrawJob(pMt) < 0) {
        logMessage("ERROR in ModelBuilder1base::buildSingleDrawJob: no shader for shaderType %s, job skipped\n",
                   pMt->shaderType);
        return 0;
    }
    std::vector<unsigned int>* pBuffersList = orProgramWide(pBuffersIds, &glBuffers);
    DrawJob* pJob = new DrawJob(pDrawJobs);
    setGabarit(&pJob->gabarit, *pVertices);
    pJob->mt = *pMt;
    uploadVertices(pJob, *pVertices, pBuffersList);
    if (!triangles.empty())
        uploadIndices(pJob, triangles, pVertices->size(), pBuffersList);
    pJob->buildVAOforShader(pJob->mt.shaderN);
    if (pMt->dropsShadow > 0)
        fillShadowMaterial(pJob);
    if (pMt->layer2as[0] != 0)
        return fillLayer2Material(pJob);
    return 1;
}

// ---- the two paths of buildDrawJobs ----

// Makes the messages of the material's jobs (no shader for it, its layer not found) say the place of the tag
// that added the material: the jobs are built when the whole file has been read. Returns the place before.
static std::string sayAtMaterialPlace(const ModelBuilder1base* pMB, int materialN) {
    bool known = materialN >= 0 && static_cast<size_t>(materialN) < pMB->materialPlaces.size();
    return setLogPlace(known ? pMB->materialPlaces[materialN] : "");
}

// One job of material 0 over the whole mesh, for the model's only subject. Returns 1.
static int buildWholeMeshJob(ModelBuilder1base* pMB, std::vector<SceneSubj*>* pSubjs,
                             std::vector<DrawJob*>* pDrawJobs, std::vector<unsigned int>* pBuffersIds) {
    int startN = static_cast<int>(pDrawJobs->size());
    std::string placeBefore = sayAtMaterialPlace(pMB, 0);
    ModelBuilder1base::buildSingleDrawJob(pDrawJobs, pBuffersIds, pMB->materialsList[0], &pMB->vertices,
                                          &pMB->triangles);
    setLogPlace(placeBefore);
    SceneSubj* pSubj = subjectAt(pSubjs, pMB->subjNumbersList[0]);
    if (pSubj != nullptr) {
        pSubj->djStartN = startN;
        pSubj->djTotalN = static_cast<int>(pDrawJobs->size()) - startN;
    }
    return 1;
}

// ---- sorting the records into job order ----

// A list's records in job order: by the place of their subject in subjNumbersList, then by material, in list
// order within each job; records whose numbers name no subject of the list or no material are left out.
struct JobRun {
    int64_t key;    // place * materials count + material
    size_t firstN;  // the job's first entry; it ends where the next run begins
};
struct JobOrder {
    std::vector<int> recordNs;  // indices into the builder's list
    std::vector<JobRun> runs;   // the jobs, in order
};

// Each listed subject number with its place in subjNumbersList, sorted by number; a number listed twice
// keeps its first place (the later one then has nothing to draw).
static std::vector<std::pair<int, int>> subjectPlaces(const std::vector<int>& subjNumbersList) {
    std::vector<std::pair<int, int>> places;
    for (size_t placeN = 0; placeN < subjNumbersList.size(); placeN++)
        places.emplace_back(subjNumbersList[placeN], static_cast<int>(placeN));
    std::sort(places.begin(), places.end());
    return places;
}

// The place of the subject number, -1 when it is not listed.
static int placeOf(const std::vector<std::pair<int, int>>& places, int subjN) {
    auto found = std::lower_bound(places.begin(), places.end(), std::make_pair(subjN, -1));
    return (found != places.end() && found->first == subjN) ? found->second : -1;
}

// The job key of each record, -1 for one left out, in one pass over them. Records come in long runs of one
// subject, so its place is looked up once a run.
template <typename Record>
static std::vector<int64_t> jobKeysOf(const std::vector<Record*>& records,
                                      const std::vector<std::pair<int, int>>& places, int materialsN) {
    std::vector<int64_t> keys(records.size(), -1);
    int runSubjN = -1;
    int runPlaceN = placeOf(places, runSubjN);
    for (size_t recordN = 0; recordN < records.size(); recordN++) {
        prefetchAhead(records, recordN, offsetof(Record, subjN), offsetof(Record, subjN) + 1);
        const Record* pRecord = records[recordN];
        if (pRecord->subjN != runSubjN) {
            runSubjN = pRecord->subjN;
            runPlaceN = placeOf(places, runSubjN);
        }
        if (runPlaceN >= 0 && pRecord->materialN >= 0 && pRecord->materialN < materialsN)
            keys[recordN] = static_cast<int64_t>(runPlaceN) * materialsN + pRecord->materialN;
    }
    return keys;
}

// Job order by one counting sort over every key, for a count of keys not far past the records'.
static JobOrder countIntoJobOrder(const std::vector<int64_t>& keys, size_t keysN) {
    std::vector<size_t> starts(keysN + 1, 0);
    for (int64_t key : keys)
        if (key >= 0)
            starts[key + 1]++;
    JobOrder order;
    for (size_t key = 0; key < keysN; key++) {
        if (starts[key + 1] > 0)
            order.runs.push_back(JobRun{static_cast<int64_t>(key), starts[key]});
        starts[key + 1] += starts[key];
    }
    order.recordNs.resize(starts[keysN]);
    for (size_t recordN = 0; recordN < keys.size(); recordN++)
        if (keys[recordN] >= 0)
            order.recordNs[starts[keys[recordN]]++] = static_cast<int>(recordN);
    return order;
}

// The records with a key and their keys, in list order.
struct KeyedEntries {
    std::vector<int> recordNs;
    std::vector<int64_t> keys;
};

// Stable counting sort of the entries by one digit of their key (key / divisor % base).
static void sortByDigit(KeyedEntries* pEntries, int64_t divisor, int base) {
    std::vector<int> starts(static_cast<size_t>(base) + 1, 0);
    for (int64_t key : pEntries->keys)
        starts[key / divisor % base + 1]++;
    for (int digit = 0; digit < base; digit++)
        starts[digit + 1] += starts[digit];
    KeyedEntries sorted;
    sorted.recordNs.resize(pEntries->recordNs.size());
    sorted.keys.resize(pEntries->keys.size());
    for (size_t entryN = 0; entryN < pEntries->keys.size(); entryN++) {
        int64_t key = pEntries->keys[entryN];
        int toN = starts[key / divisor % base]++;
        sorted.recordNs[toN] = pEntries->recordNs[entryN];
        sorted.keys[toN] = key;
    }
    *pEntries = std::move(sorted);
}

// Job order by material, then by subject place (two counting sorts), for many subjects times many
// materials, where one count per key would outgrow the records.
static JobOrder sortIntoJobOrderByDigits(const std::vector<int64_t>& keys, int materialsN, int placesN) {
    KeyedEntries entries;
    for (size_t recordN = 0; recordN < keys.size(); recordN++) {
        if (keys[recordN] < 0)
            continue;
        entries.recordNs.push_back(static_cast<int>(recordN));
        entries.keys.push_back(keys[recordN]);
    }
    sortByDigit(&entries, 1, materialsN);
    sortByDigit(&entries, materialsN, placesN);
    JobOrder order;
    for (size_t entryN = 0; entryN < entries.keys.size(); entryN++)
        if (entryN == 0 || entries.keys[entryN] != entries.keys[entryN - 1])
            order.runs.push_back(JobRun{entries.keys[entryN], entryN});
    order.recordNs = std::move(entries.recordNs);
    return order;
}

// Puts the records of the list into job order; the cost grows with the records, subjects and materials, not
// with their product.
template <typename Record>
static JobOrder sortIntoJobOrder(const std::vector<Record*>& records, const std::vector<std::pair<int, int>>& places,
                                 int materialsN) {
    if (materialsN == 0 || places.empty())
        return JobOrder();
    std::vector<int64_t> keys = jobKeysOf(records, places, materialsN);
    size_t keysN = places.size() * static_cast<size_t>(materialsN);
    if (keysN <= records.size() + 65536)
        return countIntoJobOrder(keys, keysN);
    return sortIntoJobOrderByDigits(keys, materialsN, static_cast<int>(places.size()));
}

// The end of the entries of the order's run.
static size_t endOfRun(const JobOrder& order, size_t runN) {
    return runN + 1 < order.runs.size() ? order.runs[runN + 1].firstN : order.recordNs.size();
}

// ---- the jobs of one subject and material ----

// Where a job's records come from: copies of the builder's, made in blocks with room for all, or (for a
// builder packed as the last thing before it is deleted) the builder's own, packed as they are.
// NOTE: the copies' blocks must not grow once a batch points into them.
struct JobRecords {
    bool ownRecords = false;
    std::vector<Vertex> vertexCopies;
    std::vector<Triangle> triangleCopies;
};

// The record a batch holds for the builder's vertex: the vertex itself or a copy of it.
static Vertex* batchVertex(JobRecords* pRecords, Vertex* pVertex) {
    if (pRecords->ownRecords)
        return pVertex;
    pRecords->vertexCopies.push_back(*pVertex);
    return &pRecords->vertexCopies.back();
}

// The record a batch holds for the builder's triangle, its indices those given: the triangle itself,
// renumbered, or a renumbered copy.
static Triangle* batchTriangle(JobRecords* pRecords, Triangle* pTriangle, const int* batchIdx) {
    Triangle* pBatched = pTriangle;
    if (!pRecords->ownRecords) {
        pRecords->triangleCopies.push_back(*pTriangle);
        pBatched = &pRecords->triangleCopies.back();
    }
    memcpy(pBatched->idx, batchIdx, sizeof(pBatched->idx));
    return pBatched;
}

// Lists the job's triangles (builder indices) in the batch, renumbered to the batch's vertices; a triangle
// naming a vertex outside the batch (sourceVertexNs: builder index of each batch vertex) is left out.
static void batchTrianglesOfJob(ModelBuilder1base* pMB, const int* triangleNs, size_t trianglesN,
                                const std::vector<int>& sourceVertexNs, JobRecords* pRecords,
                                std::vector<Triangle*>* pBatch) {
    if (!pRecords->ownRecords)
        pRecords->triangleCopies.reserve(trianglesN);
    pBatch->reserve(trianglesN);
    int verticesN = static_cast<int>(pMB->vertices.size());
    for (size_t entryN = 0; entryN < trianglesN; entryN++) {
        Triangle* pTriangle = pMB->triangles[triangleNs[entryN]];
        int batchIdx[3] = {-1, -1, -1};
        bool inBatch = true;
        for (int i = 0; i < 3 && inBatch; i++) {
            int vN = pTriangle->idx[i];
            inBatch = vN >= 0 && vN < verticesN;
            batchIdx[i] = inBatch ? pMB->vertices[vN]->altN : -1;
            inBatch = inBatch && batchIdx[i] >= 0 && batchIdx[i] < static_cast<int>(sourceVertexNs.size()) &&
                      sourceVertexNs[batchIdx[i]] == vN;
        }
        if (inBatch)
            pBatch->push_back(batchTriangle(pRecords, pTriangle, batchIdx));
    }
}

// The jobs of one subject and material from its vertices and triangles (builder indices, in list order): one
// per finished line, then one for the rest with the triangles. Returns the number of jobs attempted.
static int buildJobsOfMaterial(ModelBuilder1base* pMB, int materialN, const int* vertexNs, size_t verticesN,
                               const int* triangleNs, size_t trianglesN, bool ownRecords,
                               std::vector<DrawJob*>* pDrawJobs, std::vector<unsigned int>* pBuffersIds) {
    Material* pMt = pMB->materialsList[materialN];
    int attemptsN = 0;
    // Copies are held in blocks, not allocated one by one: a job's copies are made and dropped together,
    // and merging drops most of a job's copies.
    JobRecords records;
    records.ownRecords = ownRecords;
    if (!ownRecords)
        records.vertexCopies.reserve(verticesN);
    std::vector<Vertex*> vertexBatch;
    std::vector<Triangle*> triangleBatch;
    std::vector<int> sourceVertexNs;
    for (size_t entryN = 0; entryN < verticesN; entryN++) {
        Vertex* pVertex = pMB->vertices[vertexNs[entryN]];
        pVertex->altN = static_cast<int>(vertexBatch.size());
        vertexBatch.push_back(batchVertex(&records, pVertex));
        sourceVertexNs.push_back(vertexNs[entryN]);
        if (pVertex->lineMark > 0) {
            buildJobOfBatch(pDrawJobs, pBuffersIds, pMt, &vertexBatch, &triangleBatch, nullptr);
            attemptsN++;
            vertexBatch.clear();
            sourceVertexNs.clear();
        }
    }
    if (vertexBatch.empty())
        return attemptsN;
    batchTrianglesOfJob(pMB, triangleNs, trianglesN, sourceVertexNs, &records, &triangleBatch);
    buildJobOfBatch(pDrawJobs, pBuffersIds, pMt, &vertexBatch, &triangleBatch, nullptr);
    return attemptsN + 1;
}

// Every job of the model, subject by subject and material by material, from the records sorted into job
// order. Returns the number attempted.
static int buildJobsPerSubjectAndMaterial(ModelBuilder1base* pMB, bool ownRecords, std::vector<SceneSubj*>* pSubjs,
                                          std::vector<DrawJob*>* pDrawJobs, std::vector<unsigned int>* pBuffersIds) {
    int materialsN = static_cast<int>(pMB->materialsList.size());
    std::vector<std::pair<int, int>> places = subjectPlaces(pMB->subjNumbersList);
    JobOrder vertexOrder = sortIntoJobOrder(pMB->vertices, places, materialsN);
    JobOrder triangleOrder = sortIntoJobOrder(pMB->triangles, places, materialsN);
    size_t vertexRunN = 0;
    size_t triangleRunN = 0;
    int attemptsN = 0;
    for (size_t placeN = 0; placeN < pMB->subjNumbersList.size(); placeN++) {
        int startN = static_cast<int>(pDrawJobs->size());
        while (vertexRunN < vertexOrder.runs.size() &&
               vertexOrder.runs[vertexRunN].key / materialsN == static_cast<int64_t>(placeN)) {
            int64_t key = vertexOrder.runs[vertexRunN].key;
            size_t vertexEntryN = vertexOrder.runs[vertexRunN].firstN;
            size_t verticesEndN = endOfRun(vertexOrder, vertexRunN);
            while (triangleRunN < triangleOrder.runs.size() && triangleOrder.runs[triangleRunN].key < key)
                triangleRunN++;
            size_t triangleEntryN = 0;
            size_t trianglesEndN = 0;
            if (triangleRunN < triangleOrder.runs.size() && triangleOrder.runs[triangleRunN].key == key) {
                triangleEntryN = triangleOrder.runs[triangleRunN].firstN;
                trianglesEndN = endOfRun(triangleOrder, triangleRunN);
            }
            int materialN = static_cast<int>(key % materialsN);
            std::string placeBefore = sayAtMaterialPlace(pMB, materialN);
            attemptsN += buildJobsOfMaterial(pMB, materialN, &vertexOrder.recordNs[vertexEntryN],
                                             verticesEndN - vertexEntryN, triangleOrder.recordNs.data() + triangleEntryN,
                                             trianglesEndN - triangleEntryN, ownRecords, pDrawJobs, pBuffersIds);
            setLogPlace(placeBefore);
            vertexRunN++;
        }
        SceneSubj* pSubj = subjectAt(pSubjs, pMB->subjNumbersList[placeN]);
        if (pSubj != nullptr) {
            pSubj->djStartN = startN;
            pSubj->djTotalN = static_cast<int>(pDrawJobs->size()) - startN;
        }
    }
    return attemptsN;
}

// ---- operations ----

// The jobs as buildDrawJobs builds them, packed from the builder's own records or from copies.
static int buildJobsOfBuilder(ModelBuilder1base* pMB, bool ownRecords, std::vector<SceneSubj*>* pSubjs,
                              std::vector<DrawJob*>* pDrawJobs, std::vector<unsigned int>* pBuffersIds) {
    std::vector<DrawJob*>* pJobsList = orProgramWide(pDrawJobs, &drawJobs);
    std::vector<unsigned int>* pBuffersList = orProgramWide(pBuffersIds, &glBuffers);
    builderListsTally.verticesN += static_cast<int64_t>(pMB->vertices.size());
    builderListsTally.trianglesN += static_cast<int64_t>(pMB->triangles.size());
    if (pMB->subjNumbersList.empty())
        pMB->subjNumbersList.push_back(-1);
    if (pMB->subjNumbersList.size() > 1 || pMB->materialsList.size() > 1)
        return buildJobsPerSubjectAndMaterial(pMB, ownRecords, pSubjs, pJobsList, pBuffersList);
    if (pMB->materialsList.empty())
        return 0;
    return buildWholeMeshJob(pMB, pSubjs, pJobsList, pBuffersList);
}

int ModelBuilder1base::buildDrawJobs(std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs,
                                     std::vector<unsigned int>* pBuffersIds) {
    return buildJobsOfBuilder(this, false, pSubjs, pDrawJobs, pBuffersIds);
}

int ModelBuilder1base::buildFinalDrawJobs(std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs,
                                          std::vector<unsigned int>* pBuffersIds) {
    return buildJobsOfBuilder(this, true, pSubjs, pDrawJobs, pBuffersIds);
}

int ModelBuilder1base::buildSingleDrawJob(std::vector<DrawJob*>* pDrawJobs, std::vector<unsigned int>* pBuffersIds,
                                          Material* pMt, std::vector<Vertex*>* pVertices,
                                          std::vector<Triangle*>* pTriangles) {
    std::vector<Vertex*> dropped;
    int result = buildJobOfBatch(pDrawJobs, pBuffersIds, pMt, pVertices, pTriangles, &dropped);
    deleteRecords(&dropped);
    return result;
}
