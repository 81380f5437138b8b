// HeadlessProgram: the program-wide lists are those TheProject::cleanUp empties, with the frame's own.
#include "tests/nullgl/HeadlessProgram.h"

#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "data/FileLoader.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "render/DepthMap.h"
#include "render/DrawJob.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/UISubj.h"
#include "tests/nullgl/NullGL.h"

// Brings a program up on the null driver and, once a run is over, reports what it left.
// startHeadlessProgram puts the driver in first, so that the shaders and the UI load against it;
// if that fails, neither is loaded. leftAfterCleanUp is called after the clean-up and passes each
// list's size and each count of live GL objects to noteCount, which builds the report.
int startHeadlessProgram() {
    if (loadNullGL() < 0)
        return -1;
    loadFlatShaders();
    initUI();
    return 1;
}

// Adds nothing for a count of 0, so the text stays "" when all counts are 0. The comma goes in
// only after an earlier entry: "textures 2", then "shaders 1" gives "textures 2, shaders 1".
static void noteCount(std::string* pLeft, const char* name, size_t count) {
    if (count > 0)
        *pLeft += std::string(*pLeft == "" ? "" : ", ") + name + " " + std::to_string(count);
}

std::string leftAfterCleanUp() {
    std::string left;
    noteCount(&left, "sceneSubjects", sceneSubjects.size());
    noteCount(&left, "drawJobs", drawJobs.size());
    noteCount(&left, "glBuffers", glBuffers.size());
    noteCount(&left, "shaders", shaders.size());
    noteCount(&left, "textures", textures.size());
    noteCount(&left, "appColorsList", appColorsList.size());
    noteCount(&left, "appMaterialAdjustsList", appMaterialAdjustsList.size());
    noteCount(&left, "uiSubjects", uiSubjects.size());
    noteCount(&left, "shadowCasters", shadowCasters.size());
    noteCount(&left, "filesReadList", filesReadList.size());
    noteCount(&left, "unbuiltShaderSources", unbuiltShaderSources.size());
    noteCount(&left, "unreadModelFiles", unreadModelFiles.size());
    // The driver's own counts catch a GL object whose entry has gone from the lists but which was
    // never deleted.
    NullGLobjects objects = nullGLliveObjects();
    noteCount(&left, "GL buffers", static_cast<size_t>(objects.buffers));
    noteCount(&left, "GL textures", static_cast<size_t>(objects.textures));
    noteCount(&left, "GL vertex arrays", static_cast<size_t>(objects.vertexArrays));
    noteCount(&left, "GL framebuffers", static_cast<size_t>(objects.framebuffers));
    noteCount(&left, "GL renderbuffers", static_cast<size_t>(objects.renderbuffers));
    noteCount(&left, "GL shaders", static_cast<size_t>(objects.shaders));
    noteCount(&left, "GL programs", static_cast<size_t>(objects.programs));
    return left;
}
