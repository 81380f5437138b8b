// ModelLoader: the tag table (tagHandlers, below the helpers), a loader's start and end, and the small tags:
// naming, include, groups, shape records, subjects, line points and rings. loadModel, with the copy of a
// model loaded before, is in LoadModel.cpp.
// The material tags are in MaterialTags.cpp, "/line", "lastLineTexure", "tip" and "group2line" in
// LineTags.cpp, the shape, clone and a2group tags in ShapeTags.cpp, "do" in DoTag.cpp, the projections
// ("a2mesh", "line2mesh", the "do" action "points2mesh") in MeshProjection.cpp, "element" in
// ElementTag.cpp; placement is model/GroupTransform.h.
#include "model/ModelLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/Diagnostics.h"
#include "app/Math3D.h"
#include "app/SceneSubj.h"
#include "builder/ModelBuilder.h"
#include "data/ListUtils.h"
#include "data/TextUtils.h"
#include "model/AuthorWarnings.h"
#include "model/GroupTransform.h"
#include "model/Material.h"
#include "render/DrawJob.h"

// Includes nested deeper than this are refused: a cycle is caught by its path, but one spelled with
// different paths to the same file ("./a.txt") ends here.
static const int maxIncludeDepth = 32;
// Files one model may include in all, nested ones counted: a file that includes itself twice would
// otherwise be read 2 to the power 32 times before the depth limit ends it.
static const int maxIncludedFilesN = 256;
// Sections a ring may have; more would be a typing error, and a billion would exhaust the memory.
static const int maxRingSectionsN = 10000;
static const int GL_LINES_CODE = 1;
static const int GL_LINE_STRIP_CODE = 3;


typedef int (ModelLoader::*TagHandler)();

// What a tag may do to the mesh, which decides whether the selections kept for projections outlive it.
enum MeshEffect {
    changesMesh,  // may change records, lists or groups: the kept selections are forgotten
    leavesMesh,   // only names, loads or chooses (materials, shapes, numbers, textures): they stay
    projects,     // a projection: they stay when it says it changed nothing (changedNothing)
};

struct TagEntry {
    const char* tagName;
    TagHandler handler;
    MeshEffect meshEffect;
};

// Every tag of the model language, in the order they are compared. The tags that map to
// processTag_unhandled get their handlers later. "/model" ends every file, so it is known too.
static const TagEntry tagHandlers[] = {
    {"model", &ModelLoader::processTag_model, leavesMesh},
    {"/model", &ModelLoader::processTag_model, leavesMesh},
    {"group2line", &ModelLoader::processTag_group2line, changesMesh},
    {"mark", &ModelLoader::processTag_mark, changesMesh},
    {"elementProps", &ModelLoader::processTag_elementProps, leavesMesh},
    {"lastLineTexure", &ModelLoader::processTag_lineTexture, changesMesh},
    {"color_as", &ModelLoader::processTag_color_as, leavesMesh},
    {"a2group", &ModelLoader::processTag_a2group, changesMesh},
    {"short", &ModelLoader::processTag_short, changesMesh},
    {"number_as", &ModelLoader::processTag_number_as, leavesMesh},
    {"include", &ModelLoader::processTag_include, changesMesh},
    {"element", &ModelLoader::processTag_element, changesMesh},
    {"/element", &ModelLoader::processTag_elementClose, changesMesh},
    {"texture_as", &ModelLoader::processTag_texture_as, leavesMesh},
    {"mt_type", &ModelLoader::processTag_mt_type, leavesMesh},
    {"mt_use", &ModelLoader::processTag_mt_type, leavesMesh},
    {"/mt_type", &ModelLoader::processTag_mt_typeClose, leavesMesh},
    {"/mt_use", &ModelLoader::processTag_mt_typeClose, leavesMesh},
    {"vs", &ModelLoader::processTag_vs, leavesMesh},
    {"/vs", &ModelLoader::processTag_vsClose, leavesMesh},
    {"group", &ModelLoader::processTag_group, changesMesh},
    {"/group", &ModelLoader::processTag_groupClose, changesMesh},
    {"a", &ModelLoader::processTag_a, changesMesh},
    {"clone", &ModelLoader::processTag_clone, changesMesh},
    {"/clone", &ModelLoader::processTag_clone, changesMesh},
    {"do", &ModelLoader::processTag_do, projects},
    {"a2mesh", &ModelLoader::processTag_a2mesh, projects},
    {"line2mesh", &ModelLoader::processTag_line2mesh, projects},
    {"mt_adjust", &ModelLoader::processTag_mt_adjust, leavesMesh},
    {"/mt_adjust", &ModelLoader::processTag_mt_adjustClose, leavesMesh},
    {"mt_adjust_as", &ModelLoader::processTag_mt_adjust_as, leavesMesh},
    {"line", &ModelLoader::processTag_line, changesMesh},
    {"/line", &ModelLoader::processTag_lineClose, changesMesh},
    {"p", &ModelLoader::processTag_p, changesMesh},
    {"tip", &ModelLoader::processTag_tip, changesMesh},
    {"dot", &ModelLoader::processTag_dot, changesMesh},
    {"ring", &ModelLoader::processTag_ring, changesMesh},
};

// The number of groups open in the builder, the current one included.
static int openGroupsN(const ModelBuilder* pMB) {
    return static_cast<int>(pMB->groupsStack.size()) + (pMB->pCurGroup != nullptr ? 1 : 0);
}

ModelLoader::ModelLoader(std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs,
                         std::vector<unsigned int>* pBuffersIds, int subjN, ModelBuilder* pRootModelBuilder,
                         ModelBuilder* pModelBuilder, const std::string& filePath, ProgressBar* pProgressBar)
    : XMLparser(filePath), pSubjs(pSubjs), pDrawJobs(orProgramWide(pDrawJobs, &drawJobs)),
      pBuffersIds(orProgramWide(pBuffersIds, &glBuffers)), pProgressBar(pProgressBar) {
    if (pModelBuilder != nullptr) {
        this->pModelBuilder = pModelBuilder;
    } else {
        this->pModelBuilder = new ModelBuilder();
        this->pModelBuilder->lockGroup();
        ownModelBuilder = true;
    }
    this->pModelBuilder->useSubjN(subjN);
    this->pRootModelBuilder = (pRootModelBuilder != nullptr) ? pRootModelBuilder : this->pModelBuilder;
    if (ownModelBuilder)
        this->pModelBuilder->verticesElsewhereN = this->pRootModelBuilder->handedOverVerticesN;
    groupsOpenAtStart = openGroupsN(this->pModelBuilder);
}

ModelLoader::~ModelLoader() {
    applyPendingMarks();
    // The draw jobs are built of the whole file: what goes wrong there is said at the tag that set the material
    // concerned, or else at the file, no one tag's fault.
    tagStartN = -1;
    if (ownModelBuilder) {
        pRootModelBuilder->handedOverVerticesN =
            pModelBuilder->verticesElsewhereN + static_cast<int64_t>(pModelBuilder->vertices.size());
        pModelBuilder->buildFinalDrawJobs(pSubjs, pDrawJobs, pBuffersIds);
        delete pModelBuilder;
    }
    delete pMaterialAdjust;
}

std::vector<std::string> ModelLoader::tagNames() {
    std::vector<std::string> names;
    for (const TagEntry& entry : tagHandlers)
        names.push_back(entry.tagName);
    return names;
}

// The table's entry of the tag, null for a tag the language does not have.
static const TagEntry* tagEntryOf(const std::string& tagName) {
    for (const TagEntry& entry : tagHandlers)
        if (tagName == entry.tagName)
            return &entry;
    return nullptr;
}

// Runs the handler on the current tag; for the author's tools it warns of a tag that runs into the next one,
// then of the attributes the handler never looked up and of those it found inside a quoted value, and follows
// the file's blocks. A tag that made the handler (or a file it loaded) log is not checked for unread
// attributes: the message says what is wrong, and a refused tag is left partly unread.
static int runHandler(ModelLoader* pLoader, TagHandler handler) {
    if (!authorWarningsOn)
        return (pLoader->*handler)();
    int messagesBeforeN = loggedMessagesN();
    warnOfTagWithoutEnd(pLoader->currentTag);
    std::vector<std::string> namesLookedUp;
    std::vector<std::string>* pOuterNames = XMLparser::pNamesLookedUp;
    XMLparser::pNamesLookedUp = &namesLookedUp;
    int result = (pLoader->*handler)();
    // The checks look names up too: not for this tag's list, nor for the tag of an including file.
    XMLparser::pNamesLookedUp = nullptr;
    if (pNamesReadByTag != nullptr)
        (*pNamesReadByTag)[pLoader->tagName].insert(namesLookedUp.begin(), namesLookedUp.end());
    if (loggedMessagesN() == messagesBeforeN)
        warnOfUnreadAttributes(pLoader->tagName, pLoader->currentTag, namesLookedUp);
    warnOfWordsReadInQuotes(pLoader->tagName, pLoader->currentTag, namesLookedUp);
    XMLparser::pNamesLookedUp = pOuterNames;
    followBlocks(&pLoader->openBlocks, pLoader->tagName, pLoader->closedTag, pLoader->tagStartN);
    return result;
}

int ModelLoader::processTag() {
    if (tagName != "mark")
        applyPendingMarks();
    modelLeftAsItWas = false;
    const TagEntry* pEntry = tagEntryOf(tagName);
    if (pEntry == nullptr)
        return processTag_unhandled();
    int result = runHandler(this, pEntry->handler);
    // Only a projection's own tag may say it changed nothing: a clone runs the "do" handler on the copy it made.
    bool meshAsItWas = pEntry->meshEffect == leavesMesh || (pEntry->meshEffect == projects && modelLeftAsItWas);
    if (!meshAsItWas)
        keptSelections.clear();
    return result;
}

int ModelLoader::changedNothing(int result) {
    modelLeftAsItWas = true;
    return result;
}

int ModelLoader::processTag_unhandled() {
    logMessage("ERROR in ModelLoader::processTag, unhandled tag %s, file %s\n", currentTag.c_str(),
               shownPath().c_str());
    return 0;
}

int ModelLoader::logTagError(const char* handlerName, const std::string& what) {
    return logTagError(handlerName, what, currentTag);
}

int ModelLoader::logTagError(const char* handlerName, const std::string& what, const std::string& tag) {
    std::string kind = std::string(handlerName) + ": " + what;
    logMessageOfKind(kind, "ERROR in ModelLoader::" + kind + ", tag " + tag + "\n   file " + shownPath() + "\n");
    return -1;
}

int ModelLoader::runTags() {
    int tagsN = 0;
    while (nextTag()) {
        processTag();
        tagsN++;
    }
    if (tagsN == 0 && pData != nullptr)
        logMessage("ERROR in ModelLoader: no tags in file %s\n", shownPath().c_str());
    if (authorWarningsOn)
        warnOfBlocksLeftOpen(this, openBlocks);
    return tagsN;
}

bool ModelLoader::beingRead(const std::string& path) const {
    for (const ModelLoader* pLoader = this; pLoader != nullptr; pLoader = pLoader->pIncludingLoader)
        if (pLoader->fullPath == path)
            return true;
    return false;
}

bool ModelLoader::fileGroupOpen() const {
    return openGroupsN(pModelBuilder) > groupsOpenAtStart;
}

Material* ModelLoader::currentMaterial() {
    int mtN = pModelBuilder->usingMaterialN;
    if (mtN < 0 || mtN >= static_cast<int>(pModelBuilder->materialsList.size()))
        return nullptr;
    return pModelBuilder->materialsList[mtN];
}

int ModelLoader::applyGroupMark() {
    if (!varExists("mark", currentTag) || pModelBuilder->pCurGroup == nullptr)
        return 0;
    std::string marks = getStringValue("mark", currentTag);
    if (marks.empty())
        pModelBuilder->pCurGroup->marks[0] = 0;
    else
        addMarks(pModelBuilder->pCurGroup->marks, marks);
    return 1;
}

int ModelLoader::checkVertexRoom(const char* handlerName, int n) {
    if (pModelBuilder->hasRoomForVertices(n))
        return 1;
    std::string count = std::to_string(n) + (n == 1 ? " more vertex" : " more vertices");
    return logTagError(handlerName, "no room for " + count + " (" + std::to_string(ModelBuilder1base::maxVerticesN) +
                                        " at most in a model)");
}

int ModelLoader::useLineMaterial(int primitiveType) {
    Material* pCurrent = currentMaterial();
    Material mt = (pCurrent != nullptr) ? *pCurrent : Material();
    // Saved even when there is none (-1), so that the line's end restores "no material" rather than
    // leaving the line's own material current for the faces that follow.
    pModelBuilder->materialsStack.push_back(pModelBuilder->usingMaterialN);
    mt.primitiveType = primitiveType;
    fillProps_mt(&mt, currentTag, this);
    pModelBuilder->usingMaterialN = pModelBuilder->numberOfMaterial(mt);
    return 1;
}

int ModelLoader::transformCurrentGroup() {
    GroupTransform gt;
    fillGroupTransform(&gt, pModelBuilder, currentTag);
    gt.flagBuilderSelection(pModelBuilder, true);
    gt.transformVertices(&pModelBuilder->vertices);
    return 1;
}

int ModelLoader::setIntValueFromHashMap(int* pTarget, std::map<std::string, float>* pNumbersMap,
                                        const std::string& name, const std::string& tag) {
    return XMLparser::setIntValueFromNameMap(pTarget, pNumbersMap, name, tag);
}

// <model> ... </model>  encloses a model file; nothing to do
int ModelLoader::processTag_model() {
    return 1;
}

// <mark=wheel,front xyzMin=.. markedAs=.. ... />  adds the marks to the vertices the selection attributes select
// NOTE: applied with the run of "mark" tags it belongs to (applyPendingMarks), before the next other tag.
int ModelLoader::processTag_mark() {
    // "scaleTo" and "sizeD" measure a selection now, which may go by the marks of the run so far.
    if (varExists("scaleTo", currentTag) || varExists("sizeD", currentTag))
        applyPendingMarks();
    GroupTransform gt;
    fillGroupTransform(&gt, pModelBuilder, currentTag);
    PendingMark pending;
    pending.tagStartN = tagStartN;
    if (pending.prepare(gt, getStringValue("mark", currentTag), currentTag,
                        static_cast<int>(pModelBuilder->vertices.size())) > 0)
        pendingMarks.push_back(std::move(pending));
    return 1;
}

int ModelLoader::applyPendingMarks() {
    if (pendingMarks.empty())
        return 0;
    int markedFromN = static_cast<int>(pModelBuilder->vertices.size());
    for (const PendingMark& pending : pendingMarks)
        markedFromN = std::min(markedFromN, pending.selection.firstN);
    forgetVertexMarksFrom(&pModelBuilder->marksIndex, markedFromN);
    applyMarkRun(&pendingMarks, &pModelBuilder->vertices);
    // The messages are about mark tags read before the current one: they name their own places.
    int currentTagStartN = tagStartN;
    for (const PendingMark& pending : pendingMarks) {
        if (pending.leftOutN == 0)
            continue;
        tagStartN = pending.tagStartN;
        logTagError("processTag_mark",
                    "no room for the marks on " + std::to_string(pending.leftOutN) + " vertices (127 characters each)",
                    pending.tag);
    }
    tagStartN = currentTagStartN;
    pendingMarks.clear();
    return 1;
}

// <elementProps onDeploy="script.txt" opaque />  the deploy script and opacity of the current subject
int ModelLoader::processTag_elementProps() {
    int subjN = pModelBuilder->usingSubjN;
    if (pSubjs == nullptr || subjN < 0 || subjN >= static_cast<int>(pSubjs->size()) || (*pSubjs)[subjN] == nullptr)
        return logTagError(__func__, "no current subject");
    SceneSubj* pSubj = (*pSubjs)[subjN];
    if (varExists("onDeploy", currentTag)) {
        std::string scriptPath = resolvePath(this, getStringValue("onDeploy", currentTag));
        if (copyText(pSubj->onDeployScript, sizeof(pSubj->onDeployScript), scriptPath) == 0)
            logTagError(__func__, "onDeploy path cut to 255 characters");
    }
    if (varExists("opaque", currentTag))
        pSubj->transparencyKind = 0;
    return 1;
}

// <short p0=.. p1=.. dx=.. dy=.. dz=.. mt_type=.. />  one line segment with its own line material
int ModelLoader::processTag_short() {
    if (checkVertexRoom(__func__, 2) < 0)
        return -1;
    std::vector<Vertex*>& vertices = pModelBuilder->vertices;
    float p0[3] = {0, 0, 0};
    if (!vertices.empty())
        std::memcpy(p0, vertices.back()->aPos, sizeof(p0));
    else if (!varExists("p0", currentTag))
        return logTagError(__func__, "no start point (no p0 and no vertex before)");
    getFloatArray(p0, 3, "p0", currentTag);
    float p1[3] = {p0[0], p0[1], p0[2]};
    getFloatArray(p1, 3, "p1", currentTag);
    p1[0] += getFloatValue("dx", currentTag);
    p1[1] += getFloatValue("dy", currentTag);
    p1[2] += getFloatValue("dz", currentTag);
    useLineMaterial(GL_LINES_CODE);
    pModelBuilder->addVertex(p0[0], p0[1], p0[2], 0, 0, 1);
    pModelBuilder->addVertex(p1[0], p1[1], p1[2], 0, 0, 1);
    pModelBuilder->usingMaterialN = pModelBuilder->materialsStack.back();
    pModelBuilder->materialsStack.pop_back();
    return 1;
}

// <number_as=wheelR val=0.35 />  names a number; the first value of a name stays
int ModelLoader::processTag_number_as() {
    std::string name = getStringValue("number_as", currentTag);
    if (pModelBuilder->numbersMap.count(name) > 0)
        return 0;
    float value = 0;
    setFloatValue(&value, "val", currentTag);
    pModelBuilder->numbersMap[name] = value;
    return 1;
}

// <include="../parts/wheel.txt" pxyz=.. axyz=.. ... />  reads another file into this builder, in a group of its own
int ModelLoader::processTag_include() {
    if (includeDepth >= maxIncludeDepth)
        return logTagError(__func__, "includes nested deeper than " + std::to_string(maxIncludeDepth));
    if (includedFilesN >= maxIncludedFilesN)
        return logTagError(__func__, "more than " + std::to_string(maxIncludedFilesN) + " files included");
    std::string path = resolvePath(this, getStringValue("include", currentTag));
    if (path.empty())
        return logTagError(__func__, "no file");
    if (beingRead(path))
        return logTagError(__func__, "include cycle: the file is being read already");
    pModelBuilder->lockGroup();
    {
        ModelLoader included(pSubjs, pDrawJobs, pBuffersIds, pModelBuilder->usingSubjN, pRootModelBuilder,
                             pModelBuilder, path, pProgressBar);
        included.pIncludingLoader = this;
        included.includeDepth = includeDepth + 1;
        included.includedFilesN = includedFilesN + 1;
        included.runTags();
        includedFilesN = included.includedFilesN;
    }
    transformCurrentGroup();
    pModelBuilder->releaseGroup();
    return 1;
}

// </element>  returns to the subject the opening "element" saved
int ModelLoader::processTag_elementClose() {
    std::vector<int>& saved = pModelBuilder->subjNumbersStack;
    if (saved.empty())
        return logTagError(__func__, "no subject to return to");
    int subjN = saved.back();
    saved.pop_back();
    pModelBuilder->useSubjN(subjN);
    return 1;
}

// <texture_as=body src="body.png" ckey=#00ff00 glRepeatH=GL_REPEAT glRepeatV=.. />  loads a texture and names it
int ModelLoader::processTag_texture_as() {
    std::string name = getStringValue("texture_as", currentTag);
    if (pModelBuilder->numbersMap.count(name) > 0)
        return 0;
    std::string path = resolvePath(this, getStringValue("src", currentTag));
    pModelBuilder->numbersMap[name] = static_cast<float>(loadTextureOfTag(path, ""));
    return 1;
}

// <vs=box whl=.. sect..=.. ext..=.. angleFrom=.. side=.. >  the current shape record; open, it lasts until </vs>
// NOTE: an open "vs" saves the current record even when there is none (null), so "/vs" with nothing
// saved is known to be unbalanced.
int ModelLoader::processTag_vs() {
    if (closedTag)
        delete pModelBuilder->pCurVShape;
    else
        pModelBuilder->vShapesStack.push_back(pModelBuilder->pCurVShape);
    pModelBuilder->pCurVShape = new VirtualShape();
    readShapeProps(pModelBuilder->pCurVShape, &pModelBuilder->numbersMap, currentTag);
    return 1;
}

// </vs>  restores the shape record the open "vs" saved
int ModelLoader::processTag_vsClose() {
    std::vector<VirtualShape*>& saved = pModelBuilder->vShapesStack;
    if (saved.empty())
        return logTagError(__func__, "no shape to restore");
    delete pModelBuilder->pCurVShape;
    pModelBuilder->pCurVShape = saved.back();
    saved.pop_back();
    return 1;
}

// <group mark=.. >  opens a group; an empty mark clears the marks it inherits
int ModelLoader::processTag_group() {
    pModelBuilder->lockGroup();
    applyGroupMark();
    return 1;
}

// </group pxyz=.. axyz=.. ... >  places what the group holds by this tag's attributes and closes it
int ModelLoader::processTag_groupClose() {
    if (!fileGroupOpen())
        return logTagError(__func__, "no group open in this file");
    transformCurrentGroup();
    pModelBuilder->releaseGroup();
    return 1;
}

// <line mark=.. mt_type=.. lineWidth=.. ... >  opens a line: its material, its first point, a group
int ModelLoader::processTag_line() {
    useLineMaterial(GL_LINE_STRIP_CODE);
    lineStartsAt = static_cast<int>(pModelBuilder->vertices.size());
    pModelBuilder->lockGroup();
    applyGroupMark();
    return 1;
}

// <p pxyz=.. px=.. dxyz=.. dx=.. r=.. passThrough curve />  a point of the open line, from the previous one;
// outside a line, a copy of the last vertex of the model, moved the same way
int ModelLoader::processTag_p() {
    std::vector<Vertex*>& vertices = pModelBuilder->vertices;
    if (lineStartsAt < 0 && vertices.empty())
        return logTagError(__func__, "no open line and no vertex before it");
    if (checkVertexRoom(__func__, 1) < 0)
        return -1;
    int vN = pModelBuilder->addVertex(0, 0, 0, 0, 0, 1);
    Vertex* pV = vertices[vN];
    if (lineStartsAt < vN) {
        forgetVertexMarksFrom(&pModelBuilder->marksIndex, vN);
        *pV = *vertices[vN - 1];
        pV->lineMark = 0;
        pV->curveR = 0;
    }
    static const char* const posNames[3] = {"px", "py", "pz"};
    static const char* const offsetNames[3] = {"dx", "dy", "dz"};
    getFloatList(pV->aPos, 3, "pxyz", posNames, currentTag);
    float offset[3] = {0, 0, 0};
    getFloatList(offset, 3, "dxyz", offsetNames, currentTag);
    for (int i = 0; i < 3; i++)
        pV->aPos[i] += offset[i];
    setFloatValue(&pV->curveR, "r", currentTag);
    if (varExists("passThrough", currentTag))
        pV->curveR = -1;
    else if (varExists("curve", currentTag))
        pV->curveR = -2;
    return 1;
}

// <dot=x,y,z nrm=x,y,z />  a short line segment standing out of a surface point, as long as the line width
int ModelLoader::processTag_dot() {
    Material* pCurrent = currentMaterial();
    if (pCurrent == nullptr)
        return logTagError(__func__, "no current material");
    if (checkVertexRoom(__func__, 2) < 0)
        return -1;
    Material mt = *pCurrent;
    mt.primitiveType = GL_LINES_CODE;
    copyText(mt.shaderType, sizeof(mt.shaderType), "phong");
    mt.uDiscardNormalsOut = 1;
    Vertex* pV = new Vertex();
    getFloatArray(pV->aPos, 3, "dot", currentTag);
    getFloatArray(pV->aNormal, 3, "nrm", currentTag);
    pV->subjN = pModelBuilder->usingSubjN;
    pV->materialN = pModelBuilder->numberOfMaterial(mt);
    pModelBuilder->vertices.push_back(pV);
    Vertex* pTip = new Vertex(*pV);
    for (int i = 0; i < 3; i++)
        pTip->aPos[i] += mt.lineWidth * pV->aNormal[i] * 0.5f;
    pModelBuilder->vertices.push_back(pTip);
    return 1;
}

// <ring sectR=.. angleFrom=.. angleTo=.. whl=.. pxyz=.. />  points on an ellipse, in a group of their own
int ModelLoader::processTag_ring() {
    VirtualShape vs;
    readShapeProps(&vs, &pModelBuilder->numbersMap, currentTag);
    int k = vs.sectR;
    if (k < 1)
        return logTagError(__func__, "sectR below 1");
    if (k > maxRingSectionsN)
        return logTagError(__func__, "sectR above " + std::to_string(maxRingSectionsN));
    if (checkVertexRoom(__func__, k + 1) < 0)
        return -1;
    pModelBuilder->lockGroup();
    for (int i = 0; i <= k; i++) {
        float a = ((vs.angleTo - vs.angleFrom) / k * i + vs.angleFrom) * degreesToRadians;
        pModelBuilder->addVertex(std::cos(a), std::sin(a), 1, 0, 0, 1);
    }
    GroupTransform gt;
    fillGroupTransform(&gt, pModelBuilder, currentTag);
    gt.scale[0] = vs.width / 2;
    gt.scale[1] = vs.height / 2;
    gt.scale[2] = vs.length / 2;
    gt.pGroup = pModelBuilder->pCurGroup;
    gt.flagBuilderSelection(pModelBuilder, true);
    gt.transformVertices(&pModelBuilder->vertices);
    pModelBuilder->releaseGroup();
    return 1;
}
