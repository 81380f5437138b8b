// LoadLists: the subject, draw-job and buffer lists of a load of the test's own (not the program-wide
// ones), freed with everything in them; and LoadListsGLTest, a GL fixture that owns one set per test,
// loading into them with the programs' shaders, and lighting a scene as the programs do.
#pragma once

#include <vector>

#include "tests/support/ShippedShadersGLTest.h"

class DrawJob;
class SceneSubj;

struct LoadLists {
    std::vector<SceneSubj*> subjs;
    std::vector<DrawJob*> jobs;
    std::vector<unsigned int> buffers;

    LoadLists() = default;
    LoadLists(const LoadLists&) = delete;
    LoadLists& operator=(const LoadLists&) = delete;
    // Deletes every subject and draw job and the GL buffers.
    ~LoadLists() { release(); }
    // Deletes every subject and draw job and the GL buffers, and empties the lists.
    void release();
};

class LoadListsGLTest : public ShippedShadersGLTest, public LoadLists {
protected:
    // The scene as the programs light it, through a window of the size: the main camera aimed at the origin,
    // the light from the programs' direction, and the depth map (made again if another test's set-up or
    // clean-up replaced it).
    static void lightSceneAsThePrograms(int width, int height);
    // Draws a frame of the subjects of the lists as the programs do, shadow pass first, into the window of
    // the size. Its pixels, RGBA rows from the bottom.
    std::vector<unsigned char> drawLitFrame(int width, int height);
};
