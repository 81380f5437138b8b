// TheProject: the frame loop shared by both programs and the application's process-wide state.
// Each program adds only its own scene set-up (TheProject::initScene) in a source of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/FrameGlobals.h"

class DrawJob;
class ProgressBar;
class SceneSubj;

class TheProject {
public:
    // Sets up the scene, draws frames until exitApp, releases everything. Returns 1.
    static int run();
    // The scene set-up: common beginning, the program's own scene, common end. Returns 1.
    static int init();
    // The program's own part of the set-up (models, their placement, the camera), advancing the bar
    // once a model; each program defines it in its scene source. Returns 1.
    static int initScene(ProgressBar* pProgressBar);
    // Places the main camera as both programs show their scene: 30 degrees down from behind, a 20-degree
    // view fitted to an 85 x 55 stage around the point. Returns 1.
    static int aimMainCamera(float lookAtX, float lookAtY, float lookAtZ);
    // Draws the visible subjects among the first subjectsN: opaque ones nearest first, then transparent
    // ones farthest first, through the main camera. Returns 1.
    static int renderScene(size_t subjectsN);
    // Draws the scene of one frame into the window's back buffer: the subjects' updates, the shadow pass and
    // the window pass; no UI, no pacing, nothing shown. Returns 1.
    static int drawScene();
    // Draws and shows one frame, paced to frameIntervalMillis (on the desktop it waits for its time; in a page
    // the browser shows it). Returns 1.
    static int drawFrame();
    // Whether the next frame is to be drawn now: always on the desktop, where drawFrame waits; in a page, whose
    // browser calls at the display's rate, once frameIntervalMillis has (nearly) passed since the last one.
    static bool frameDue();
    // Processes window events, takes over the close request and follows a framebuffer resize. Returns 1.
    static int pollWindowEvents();
    // Stores a new framebuffer size in the main camera and refits the camera to it. A zero height
    // (a minimised window) is stored but leaves the aspect and the camera as they were. Returns 1.
    static int setScreenSize(int width, int height);
    // Creates a subject of the class ("" for a plain one, "CarWheel"), records its class and source and
    // appends it to the subject list when one is given. Null, logged, for any other class name.
    static SceneSubj* newSceneSubj(const std::string& className, const std::string& sourceFile,
                                   std::vector<SceneSubj*>* pSubjs, std::vector<DrawJob*>* pDrawJobs);
    // What keeps the scene from being drawn as it was loaded: the first shader group that did not build or
    // model file of the set-up that could not be read, how many more there are, and the first message about
    // it. One line; "" when nothing does.
    static std::string sceneFault();
    // Releases what the scene set-up and the frames created. Returns 1.
    static int cleanUp();
    // Releases what model loads add to the program-wide lists but draw jobs and buffers: the subjects, the
    // material adjustments, the named colours, every texture and the files that could not be read. Returns 1.
    static int releaseLoadedModels();
};
