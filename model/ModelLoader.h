// ModelLoader: carries out the tags of a model description file against one ModelBuilder, and loads
// (or copies) whole models into the subject list. The tag table and the small tags are in
// ModelLoader.cpp, the material tags in MaterialTags.cpp, the line tags in LineTags.cpp, the shape,
// clone and a2group tags in ShapeTags.cpp, the do tag and its actions in DoTag.cpp, the element tag in
// ElementTag.cpp.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/XMLparser.h"
#include "model/AuthorWarnings.h"
#include "model/MarkRun.h"

class DrawJob;
class Material;
class MaterialAdjust;
class ModelBuilder;
class ProgressBar;
class SceneSubj;
struct TargetSelection;
class TexCoordsRect;
class VirtualShape;
struct Gabarit;

// The model files that loads from outside a model (a scene set-up's, a tool's) could not read, full paths in
// the order asked for, since the list was last emptied: a scene without them is not the scene it was to be.
extern std::vector<std::string> unreadModelFiles;

class ModelLoader : public XMLparser {
public:
    // Reads the file. A null draw-job or buffer list stands for drawJobs or glBuffers. Without a builder
    // the loader makes its own (root group open) and builds its draw jobs when destroyed; a null root
    // builder makes this loader's builder the root one. The builder then uses subject number subjN.
    ModelLoader(std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs,
                std::vector<unsigned int>* pBuffersIds, int subjN, ModelBuilder* pRootModelBuilder,
                ModelBuilder* pModelBuilder, const std::string& filePath, ProgressBar* pProgressBar);
    // With its own builder: builds the draw jobs into the lists, then deletes the builder.
    ~ModelLoader() override;
    ModelLoader(const ModelLoader&) = delete;
    ModelLoader& operator=(const ModelLoader&) = delete;

    // The tags of the language, as the loader's table lists them (closing tags with their "/").
    static std::vector<std::string> tagNames();
    // Runs the handler of the current tag; an unknown tag is logged and skipped. Returns the handler's result.
    int processTag() override;
    // Carries out every tag of the file. Returns the number of tags; a file read that holds none is logged.
    int runTags();

    // Loads the model file as a root subject of the class with its elements, or copies the subjects of an
    // earlier load of the same file and class. Returns the root's index in the list.
    // NOTE: -1 (logged, nothing added) when no subject of the class can be made, or the earlier load
    // cannot be copied (still loading, or its subjects are missing); callers must check.
    static int loadModel(std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs,
                         std::vector<unsigned int>* pBuffersIds, const std::string& filePath,
                         const std::string& className, ProgressBar* pProgressBar, ModelBuilder* pRootModelBuilder);
    // The loader's name for XMLparser::setIntValueFromNameMap.
    static int setIntValueFromHashMap(int* pTarget, std::map<std::string, float>* pNumbersMap,
                                      const std::string& name, const std::string& tag);
    // Sets the box to the union of the boxes of the range of draw jobs (drawJobs when null), with centre and
    // half size. Entries outside the list are skipped. 1 done, 0 no draw job in the range.
    static int mergeBoundingBoxes(Gabarit* pGabarit, std::vector<DrawJob*>* pDrawJobs, int djStartN, int djTotalN);

    // Reads the material attributes of the tag into the material (or adjustment). 1 done, -1 when it
    // stopped at a name no list holds (logged; what was read before stays).
    static int fillProps_mt(Material* pMt, const std::string& tagStr, ModelLoader* pML);
    // Sets a texture field from the tag's uniform attributes: "<uniform>_use" names a texture of the
    // name map, "<uniform>_src" a file to load. 1 set, 0 absent or an empty "_src" (field -1),
    // -1 name not in the map (logged; the field stays).
    static int setTexture(ModelLoader* pML, int* pInt, const std::string& txName);
    // Flags every property of the adjustment whose word occurs anywhere in the tag text. Returns 1.
    static int setAdjustFlags(MaterialAdjust* pMA, const std::string& tagStr);
    // Loads the texture file with the colour key and wrap modes of the attributes attrPrefix + "ckey",
    // "glRepeatH" and "glRepeatV" of the current tag; advances the progress bar. Returns the texture number.
    int loadTextureOfTag(const std::string& filePath, const std::string& attrPrefix);

    // Tag handlers: the current tag is currentTag. 1 done, 0 nothing to do, -1 skipped (logged).
    int processTag_model();
    int processTag_mark();
    int processTag_elementProps();
    int processTag_color_as();
    int processTag_short();
    int processTag_number_as();
    int processTag_include();
    int processTag_elementClose();
    int processTag_texture_as();
    int processTag_mt_type();  // also "mt_use"
    int processTag_mt_typeClose();  // "/mt_type" and "/mt_use"
    int processTag_vs();
    int processTag_vsClose();
    int processTag_group();
    int processTag_groupClose();
    int processTag_mt_adjust();
    int processTag_mt_adjustClose();
    int processTag_mt_adjust_as();
    int processTag_line();
    int processTag_lineClose();  // line tags: in LineTags.cpp
    int processTag_lineTexture();  // "lastLineTexure"
    int processTag_tip();
    int processTag_group2line();
    int processTag_p();
    int processTag_dot();
    int processTag_ring();
    int processTag_a();          // shape, clone and a2group tags: in ShapeTags.cpp
    int processTag_clone();      // also "/clone"; runs processTag_do on the copy
    int processTag_a2group();
    int processTag_do();         // in DoTag.cpp, with the action below
    int processTag_points2mesh();  // the "do" action "points2mesh": in MeshProjection.cpp, with the two below
    int processTag_a2mesh();
    int processTag_line2mesh();
    int processTag_element();    // in ElementTag.cpp
    // Logs the tag as unhandled; serves unknown tags and the tags whose handlers are still to come. Returns 0.
    int processTag_unhandled();

    ModelBuilder* pRootModelBuilder = nullptr;  // not owned; its colours and adjustments are the model's
    ModelBuilder* pModelBuilder = nullptr;      // the builder this file adds to
    bool ownModelBuilder = false;
    std::vector<SceneSubj*>* pSubjs = nullptr;
    std::vector<DrawJob*>* pDrawJobs = nullptr;
    std::vector<unsigned int>* pBuffersIds = nullptr;
    MaterialAdjust* pMaterialAdjust = nullptr;  // owned; the adjustment of an open "mt_adjust"
    int lineStartsAt = -1;                      // first point of the open line in vertices; -1 none
    ProgressBar* pProgressBar = nullptr;        // not owned
    int includeDepth = 0;        // files including this one; 0 for a file loaded by loadModel
    int includedFilesN = 0;      // files the model has included so far, through this file and before it
    int groupsOpenAtStart = 0;   // groups open when this file began: its "/group" and "/line" close no more
    const ModelLoader* pIncludingLoader = nullptr;  // the loader of the file that includes this one; null for none

    // The selections of the last projection tags ("a2mesh", "line2mesh", "do=points2mesh"), kept for the
    // projection tags that follow while they leave the model as it was; any other tag forgets them.
    std::vector<std::shared_ptr<TargetSelection>> keptSelections;
    // Where the current projection's selected vertices lie in its frame, kept so that its memory serves the next.
    std::vector<float> framePositions;
    // For each vertex of the model, its place among the selected vertices of the projection selection being
    // made, else -1: scratch that is -1 throughout between selections, so that a selection sets and clears
    // only the places of what it selected.
    std::vector<int> vertexSlots;
    // Set by a projection tag that changed nothing (refused, or nothing under it): the selections stay kept.
    bool modelLeftAsItWas = false;
    // Says the current tag changed nothing. Returns the result.
    int changedNothing(int result);

    // For the author's tools: the blocks this file opened and has not closed yet (model/AuthorWarnings.h).
    std::vector<OpenBlock> openBlocks;

    // The "mark" tags read but not yet applied: a run of them is applied in one walk over the vertices
    // (applyPendingMarks), before the next other tag and when the loader ends.
    std::vector<PendingMark> pendingMarks;
    // Applies the pending "mark" tags; logs one message for each tag that found vertices without room.
    // 1 done, 0 none pending.
    int applyPendingMarks();

private:
    // Logs "ERROR in ModelLoader::<handler>: <what>, tag <tag>\n   file <file>\n" and returns -1.
    int logTagError(const char* handlerName, const std::string& what);
    // The same for a tag other than the current one.
    int logTagError(const char* handlerName, const std::string& what, const std::string& tag);
    // True when the file (a full path) is this loader's or that of a file including it: an include cycle.
    bool beingRead(const std::string& path) const;
    // True when the current group was opened by this file: the groups open when it began are not its to close.
    bool fileGroupOpen() const;
    // The current material, or null when usingMaterialN names none.
    Material* currentMaterial();
    // Applies the tag's "mark" to the current group: appended when given, cleared when empty.
    int applyGroupMark();
    // Saves the current material number (-1 for none) on materialsStack and makes a copy of the current
    // material (or a fresh one) with the primitive type and the tag's material attributes current. Returns 1.
    int useLineMaterial(int primitiveType);
    // Moves what the current group holds by the tag's placement attributes. Returns 1.
    int transformCurrentGroup();
    // 1 when the model has room for n more vertices; else -1, the tag logged as refused for the handler.
    int checkVertexRoom(const char* handlerName, int n);
    // Makes the material saved on materialsStack current again. 1 done, -1 nothing saved (logged for the handler).
    int restoreSavedMaterial(const char* handlerName);
    // Reads one layer's texture rectangle: "xywh" + prefix in pixels of texture n (left whole when n names no
    // loaded texture), else "xywh" + prefix + "_GL" as it stands, with the flip text of "flip" + prefix.
    // 1 read, 0 when the tag gives neither.
    int readTexCoordsRect(TexCoordsRect* pTC, const std::string& prefix, int textureN);
    // Reads the colour and normal-map rectangles against the material's textures (none without a material)
    // and says which the tag gives. Returns 1.
    int readTexCoordsRects(TexCoordsRect* pTC, TexCoordsRect* pTC2nm, const Material* pMt, bool* pHasTC,
                           bool* pHas2nm);
    // The inner sides the shape's "side" list asks for, each a reversed copy of the one before, with their
    // material adjustments. 1 done, -1 when an adjustment is not found (logged; the current group stays open).
    int buildShapeSides(const VirtualShape& shape);
};
