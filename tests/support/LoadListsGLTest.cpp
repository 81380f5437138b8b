// LoadLists: freeing the lists of a load of the test's own; the programs' light for a test's scene.
#include "tests/support/LoadListsGLTest.h"

#include "app/GLplatform.h"
#include "app/Camera.h"
#include "app/Math3D.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "render/DepthMap.h"
#include "render/DrawJob.h"
#include "render/Texture.h"

// Frees what a test loaded and draws it as a lit frame. release empties the lists after deleting,
// so a test can call it between two loads and the destructor's later call deletes nothing twice.
// lightSceneAsThePrograms sets the camera and light direction that drawLitFrame reads, so it is
// called first.
void LoadLists::release() {
    for (SceneSubj* pSubj : subjs)
        delete pSubj;
    for (DrawJob* pJob : jobs)
        delete pJob;
    if (!buffers.empty())
        glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    subjs.clear();
    jobs.clear();
    buffers.clear();
}

void LoadListsGLTest::lightSceneAsThePrograms(int width, int height) {
    TheProject::setScreenSize(width, height);
    TheProject::aimMainCamera(0, 0, 0);
    dirToMainLight[0] = -1;
    dirToMainLight[1] = 1;
    dirToMainLight[2] = 0.5f;
    normalizeVector3(dirToMainLight);
    // The range is checked before the index is used, so an unset or outdated depthMapTexN leads to
    // setUpDepthMap, not to a read outside textures.
    if (depthMapTexN < 0 || depthMapTexN >= static_cast<int>(textures.size()) ||
        textures[depthMapTexN]->source != "depthMap")
        setUpDepthMap();
}

std::vector<unsigned char> LoadListsGLTest::drawLitFrame(int width, int height) {
    for (SceneSubj* pSubj : subjs) {
        pSubj->frameUpdate();
        if (pSubj->djTotalN >= 1 && pSubj->castsShadow != 0)
            shadowCasters.push_back(pSubj);
    }
    renderShadowPass();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float towardsViewer[3] = {0, 0, 1};
    for (SceneSubj* pSubj : subjs)
        pSubj->render(&mainCamera, dirToMainLight, towardsViewer, 0);
    // Four bytes a pixel make each row a multiple of 4, so GL's default pack alignment adds no
    // padding.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
