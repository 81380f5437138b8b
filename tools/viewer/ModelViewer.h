// ModelViewer: kestrova_view's state and operations — the model file shown and the files its last load
// read, watched for changes; the orbit camera around the model's box; the window's input; the one-frame
// snapshot. The program's own source only parses its command line and calls these, so tests drive them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/DrawJob.h"
#include "render/FramePicture.h"

class ProgressBar;
struct GLFWwindow;

// Pitch is kept short of straight up or down, where the camera's up axis would turn about its view.
extern const float maxViewerPitch;
// Time between two looks at the watched files.
extern const int watchIntervalMillis;
// The floor laid under the model: a square of floorCellsAcross cells one unit wide, its upper face at y = 0.
extern const char* const floorModelPath;
extern const int floorCellsAcross;

// What the command line asks for.
struct ViewerOptions {
    std::string modelPath;     // as given: a data path ("/dt/models/...") or a path on disk
    std::string className;     // subject class of the model's root; "" for a plain subject
    std::string snapshotPath;  // "" for the window; else the PNG to write
    float yaw = 150;           // camera angles in degrees, as Coords::setDegrees takes them
    float pitch = 25;          // down onto the model when positive
    int width = 640;           // snapshot size in pixels
    int height = 480;
    bool warnings = true;      // the author's warnings (model/AuthorWarnings.h) besides the loader's messages
    bool help = false;         // --help: print the usage, nothing else
    bool seedGiven = false;    // --seed N: the random choices (a car's paints) the seed gives
    unsigned int seed = 0;
    bool grid = true;          // --no-grid: the floor under the model hidden at first
    bool linesAsQuads = false; // --lines-as-quads: wide lines drawn as the browser build draws them
};

// The viewer's command line, as its usage line and --help tell it.
extern const char* const viewerUsageText;

// One file the last load read, and how it stood when last looked at.
struct WatchedFile {
    std::string fullPath;
    int exists = 0;
    int64_t modifiedNanos = 0;
    int64_t size = 0;
};

struct ModelViewer {
    ViewerOptions options;
    std::string dataPath;                   // what the loader is given for options.modelPath
    std::vector<WatchedFile> watchedFiles;  // each file once
    int loadsN = 0;
    int rootN = -1;       // the model's root in sceneSubjects, -1 when the last load built none
    int messagesN = 0;    // messages the last load logged
    int verticesN = 0;    // vertices in the draw jobs the last load built
    Gabarit box;          // the model's box in the world; empty (all 0) when nothing was built
    size_t firstDrawJobN = 0;  // the draw jobs and buffers from here on are the model's
    size_t firstBufferN = 0;
    int framed = 0;       // the camera has been fitted to a model with something in it
    float yaw = 150;
    float pitch = 25;
    float zoom = 1;       // stage size as a share of the fitted one: below 1 is nearer
    float fittedStage[2] = {20, 20};  // stage width and height at zoom 1
    float lookAtPoint[3] = {0, 0, 0};
    int turning = 0;      // the camera goes round by a degree a frame
    int showGrid = 1;     // the floor under the model is drawn
    int floorN = -1;      // the floor in sceneSubjects, -1 when none is laid
    float gridCell = 0;   // the side of a floor cell in scene units, 0 when no floor is laid
    uint64_t lastPollMillis = 0;
    unsigned int seed = 0;  // every load starts its random choices from it, so a reload shows the same paints
    int reloadAsked = 0;  // set by the keys, carried out by the next step between frames
    int frameAsked = 0;
    int dragButton = -1;  // GLFW mouse button held down, -1 none
    double lastCursor[2] = {0, 0};
    std::string shownTitle;
};

// The viewer of the running program: the scene set-up, the window's callbacks and the loop use it.
extern ModelViewer theViewer;

// Reads the arguments after the program's name into the options. 1 done; -1 (the reason in *pError) for no
// file or two, an unknown option, an option without its value, or a bad --size, --yaw or --pitch.
int parseViewerOptions(const std::vector<std::string>& args, ViewerOptions* pOptions, std::string* pError);

// The degrees in the text: a whole finite number, nothing after it. 1 done, -1 not such a number.
int parseDegrees(const std::string& text, float* pDegrees);

// WIDTHxHEIGHT in pixels, each from 16 to 4096. 1 done, -1 anything else.
int parseSnapshotSize(const std::string& text, int* pWidth, int* pHeight);

// The pitch held between -maxViewerPitch and maxViewerPitch.
float clampViewerPitch(float pitch);


// Takes the options: the path to load (appRootPath must be set) and the starting camera angles. Returns 1.
int setUpViewer(ModelViewer* pViewer, const ViewerOptions& options);

// Loads the model into sceneSubjects (freeing the previous one first), runs its variant script, counts its
// messages, watches every file it read, lays the floor under it and fits the camera the first time something
// is built.
// 1 something built, -1 nothing (the messages say why).
int loadViewedModel(ModelViewer* pViewer, ProgressBar* pProgressBar);

// Loads the model again after set-up, the depth map made anew; the camera stays as it is. As loadViewedModel.
int reloadViewedModel(ModelViewer* pViewer);
// Asks the next step to show the model file (a data path or a path on disk): the one shown is loaded again
// with the camera kept, another is loaded and framed. Returns 1.
int viewModelFile(ModelViewer* pViewer, const std::string& modelPath);

// Frees what the last load made: its subjects, draw jobs and buffers, the textures, the depth map and
// the colours and adjustments of the program-wide lists. Returns 1.
int releaseViewedModel(ModelViewer* pViewer);

// The side of a floor cell for a model of the bounding radius: the smallest of 1, 2 and 5 times a power of ten
// that puts at least twice the radius between the model's middle and the floor's edges.
float floorCellSize(float radius);

// Lays the floor under the model's box, its cells of floorCellSize, its upper face a little below the box's
// lowest point so that a face lying there is not lost in it; hidden unless showGrid. 1 laid, 0 nothing was
// built to lay it under, -1 the floor's file could not be loaded (logged).
int layFloor(ModelViewer* pViewer);

// Shows the floor or hides it. Returns 1.
int toggleGrid(ModelViewer* pViewer);

// Looks at every watched file once; a file that is gone or back is logged. 1 when any differs from when it
// was last looked at (time, size, being there), else 0.
int pollWatchedFiles(ModelViewer* pViewer);

// Looks at the centre of the model's box, zoom 1, with a stage as wide as the box's bounding sphere and as
// high as the box shows at the viewer's angles. Returns 1.
int frameViewedModel(ModelViewer* pViewer);

// Places mainCamera from the viewer's angles, zoom and point. Returns the result of Camera::focusOnStage.
int aimViewerCamera(ModelViewer* pViewer);

// Turns the view by a mouse move in pixels: right turns the model with the cursor, down tips it. Returns 1.
int orbitView(ModelViewer* pViewer, float dxPixels, float dyPixels);

// Moves the point looked at so the model follows the cursor by a mouse move in pixels. Returns 1.
int panView(ModelViewer* pViewer, float dxPixels, float dyPixels);

// Nearer by 10 % a wheel step up, farther a step down, within 1/20 to 20 times the fitted size. Returns 1.
int zoomView(ModelViewer* pViewer, float wheelSteps);

// The window title: the file's name, the number of messages of the last load, the seed and, while the floor
// shows, the side of its cells.
std::string viewerTitle(const ModelViewer* pViewer);
// Takes a new seed from the clock and asks for a reload: the same model with other random choices. Returns 1.
int pickNewSeed(ModelViewer* pViewer);

// The work between two frames: a look at the watched files every watchIntervalMillis (a change reloads),
// the asked reload and framing, the turn, the camera and the title. Returns 1.
int stepViewer(ModelViewer* pViewer, uint64_t nowMillis);

// Makes the window's keys and mouse drive theViewer. Returns 1.
int attachViewerInput(GLFWwindow* pWindow);

// The program in a window: opens it, sets up, draws frames until Escape or closing, cleans up. The exit
// code: 0, or 1 when no window can be opened (said on stderr).
int runViewerWindow(ModelViewer* pViewer, const ViewerOptions& options);

// The program with --snapshot: a hidden window of the asked size, one frame, the PNG. The exit code:
// 0 written, 1 no display, the model file not read or the PNG not written (said on stderr).
int runViewerSnapshot(ModelViewer* pViewer, const ViewerOptions& options);
