// ModelViewer: loading into the program-wide lists and freeing back to what set-up left, the watch by
// stat times and sizes, the orbit camera, the GLFW input callbacks and the snapshot.
// Leans on ModelLoader for the load, on TheProject for set-up, frames and clean-up.
#include "tools/viewer/ModelViewer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/Camera.h"
#include "app/Clock.h"
#include "app/Diagnostics.h"
#include "app/FrameLoop.h"
#include "app/GLplatform.h"
#include "app/ProgramEntry.h"
#include "app/Random.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "data/FileLoader.h"
#include "data/ListUtils.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "render/DepthMap.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/UISubj.h"

const float maxViewerPitch = 89;
const int watchIntervalMillis = 500;
const char* const floorModelPath = "/dt/models/viewer/floor01.txt";
const int floorCellsAcross = 40;
// The floor lies this share of the model's bounding radius below its lowest point.
static const float floorDrop = 0.002f;
// The camera's vertical view, wider than the programs' 20 degrees: a model is looked at from nearer.
static const float viewerViewAngle = 30;
// Room above and below the model when it is framed.
static const float frameMargin = 1.1f;
// Framing grows the stage until the box's corners come no farther out than this share of the half window.
static const float maxFramedReach = 0.95f;
static const float framedReach = 0.9f;
static const int maxFramingTries = 4;
// The depth range reaches this far beyond the bounding sphere, and the near plane stays at least this share
// of the distance from the eye.
static const float depthMargin = 1.2f;
static const float minNearShare = 0.02f;
static const float floorDepthMargin = 2;
// The near plane comes this share of the way to the nearest floor shown: no nearer, since the projection
// that keeps vertical edges vertical spreads the depth of what lies off the ground plane the more the nearer
// the plane comes to the eye.
static const float floorNearShare = 0.8f;
// Half size of the stage framed when a load built nothing, until something is built.
static const float emptyModelRadius = 10;
static const float degreesPerPixel = 0.4f;
static const float zoomPerWheelStep = 0.9f;
static const float minZoom = 0.05f;
static const float maxZoom = 20;
static const int minSnapshotSide = 16;
static const int maxSnapshotSide = 4096;
const char* const viewerUsageText =
    "usage: kestrova_view FILE [--class NAME] [--seed N] [--no-warnings] [--no-grid] [--lines-as-quads] "
    "[--snapshot OUT.png [--yaw D] [--pitch D] [--size WxH]]";

ModelViewer theViewer;

// Messages of the load under way go through this sink, which counts them and passes them on.
static int loadMessagesN = 0;
static LogSink sinkBeforeLoad = nullptr;

static void countLoadMessage(const char* text) {
    loadMessagesN++;
    if (sinkBeforeLoad != nullptr)
        sinkBeforeLoad(text);
}

// ---- options ----------------------------------------------------------------------------------------------

int parseDegrees(const std::string& text, float* pDegrees) {
    if (text.empty())
        return -1;
    char* pEnd = nullptr;
    errno = 0;
    float degrees = std::strtof(text.c_str(), &pEnd);
    if (errno != 0 || pEnd != text.c_str() + text.size() || !std::isfinite(degrees))
        return -1;
    *pDegrees = degrees;
    return 1;
}

// A side of the snapshot: digits only, from minSnapshotSide to maxSnapshotSide. 1 done, -1 not.
static int parseSide(const std::string& text, int* pSide) {
    if (text.empty() || text.size() > 4)
        return -1;
    int side = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        side = side * 10 + (c - '0');
    }
    if (side < minSnapshotSide || side > maxSnapshotSide)
        return -1;
    *pSide = side;
    return 1;
}

int parseSnapshotSize(const std::string& text, int* pWidth, int* pHeight) {
    size_t cross = text.find('x');
    if (cross == std::string::npos)
        return -1;
    int width = 0;
    int height = 0;
    if (parseSide(text.substr(0, cross), &width) < 0 || parseSide(text.substr(cross + 1), &height) < 0)
        return -1;
    *pWidth = width;
    *pHeight = height;
    return 1;
}

// Reads the value of one option into the options. 1 done, -1 a bad value (the reason in *pError).
static int readOptionValue(const std::string& option, const std::string& value, ViewerOptions* pOptions,
                           std::string* pError) {
    if (option == "--class") {
        pOptions->className = value;
    } else if (option == "--seed") {
        if (readRandomSeed(value.c_str(), &pOptions->seed) < 0) {
            *pError = "--seed wants a number from 0 to 4294967295, not \"" + value + "\"";
            return -1;
        }
        pOptions->seedGiven = true;
    } else if (option == "--snapshot") {
        pOptions->snapshotPath = value;
    } else if (option == "--size") {
        if (parseSnapshotSize(value, &pOptions->width, &pOptions->height) < 0) {
            *pError = "--size wants WIDTHxHEIGHT in pixels, each from " + std::to_string(minSnapshotSide) + " to " +
                      std::to_string(maxSnapshotSide) + ", not \"" + value + "\"";
            return -1;
        }
    } else if (option == "--yaw") {
        if (parseDegrees(value, &pOptions->yaw) < 0) {
            *pError = "--yaw wants a number of degrees, not \"" + value + "\"";
            return -1;
        }
    } else if (parseDegrees(value, &pOptions->pitch) < 0 || std::fabs(pOptions->pitch) > maxViewerPitch) {
        *pError = "--pitch wants degrees from -89 to 89, not \"" + value + "\"";
        return -1;
    }
    return 1;
}

int parseViewerOptions(const std::vector<std::string>& args, ViewerOptions* pOptions, std::string* pError) {
    static const char* const valueOptions[] = {"--class", "--seed", "--snapshot", "--size", "--yaw", "--pitch"};
    ViewerOptions options;
    for (size_t argN = 0; argN < args.size(); argN++) {
        const std::string& arg = args[argN];
        bool isOption = arg.size() > 1 && arg[0] == '-' && arg[1] == '-';
        if (arg == "--help") {
            pOptions->help = true;
            return 1;
        }
        if (arg == "--no-warnings") {
            options.warnings = false;
            continue;
        }
        if (arg == "--no-grid") {
            options.grid = false;
            continue;
        }
        if (arg == "--lines-as-quads") {
            options.linesAsQuads = true;
            continue;
        }
        if (!isOption) {
            if (!options.modelPath.empty()) {
                *pError = "one model file only, not both " + options.modelPath + " and " + arg + "\n" + viewerUsageText;
                return -1;
            }
            options.modelPath = arg;
            continue;
        }
        if (std::find(std::begin(valueOptions), std::end(valueOptions), arg) == std::end(valueOptions)) {
            *pError = "unknown option " + arg + "\n" + viewerUsageText;
            return -1;
        }
        if (argN + 1 >= args.size()) {
            *pError = arg + " needs a value\n" + viewerUsageText;
            return -1;
        }
        argN++;
        if (readOptionValue(arg, args[argN], &options, pError) < 0)
            return -1;
    }
    if (options.modelPath.empty()) {
        *pError = std::string("no model file given\n") + viewerUsageText;
        return -1;
    }
    *pOptions = options;
    return 1;
}

float clampViewerPitch(float pitch) {
    return std::max(-maxViewerPitch, std::min(maxViewerPitch, pitch));
}

// "1 message", "3 messages".
static std::string messagesText(int messagesN) {
    return std::to_string(messagesN) + (messagesN == 1 ? " message" : " messages");
}

// ---- loading ----------------------------------------------------------------------------------------------

int setUpViewer(ModelViewer* pViewer, const ViewerOptions& options) {
    pViewer->options = options;
    pViewer->dataPath = dataPathOfGivenPath(options.modelPath);
    pViewer->seed = options.seedGiven ? options.seed : clockRandomSeed();
    pViewer->yaw = options.yaw;
    pViewer->pitch = clampViewerPitch(options.pitch);
    pViewer->showGrid = options.grid ? 1 : 0;
    return 1;
}

// The file as it stands now.
static WatchedFile lookAtFile(const std::string& fullPath) {
    WatchedFile file;
    file.fullPath = fullPath;
    struct stat info;
    if (stat(fullPath.c_str(), &info) != 0)
        return file;
    file.exists = 1;
    file.modifiedNanos = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    file.size = static_cast<int64_t>(info.st_size);
    return file;
}

// What makes two paths one file: the same path once links, "." and ".." are resolved.
static std::string fileIdentity(const std::string& fullPath) {
    std::error_code ignored;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(fullPath, ignored);
    return resolved.empty() ? fullPath : resolved.string();
}

// Watches what the load read, each file once however it was spelled, and keeps watching a file that was
// watched before and is gone, so that it is seen when it comes back even if no load asks for it now.
static void watchFilesRead(ModelViewer* pViewer) {
    std::vector<WatchedFile> watched;
    std::vector<std::string> identities;
    auto watchOnce = [&](const WatchedFile& file) {
        std::string identity = fileIdentity(file.fullPath);
        if (std::find(identities.begin(), identities.end(), identity) != identities.end())
            return;
        identities.push_back(identity);
        watched.push_back(file);
    };
    for (const std::string& path : filesReadList)
        watchOnce(lookAtFile(path));
    for (const WatchedFile& file : pViewer->watchedFiles)
        if (!file.exists)
            watchOnce(lookAtFile(file.fullPath));
    pViewer->watchedFiles = watched;
}

// Grows the box by the job's box as the subject's matrix places it.
static void addPlacedBox(Gabarit* pBox, int* pEmpty, const Gabarit& jobBox, const float* modelMatrix) {
    for (int cornerN = 0; cornerN < 8; cornerN++) {
        float corner[4] = {(cornerN & 1) ? jobBox.bbMax[0] : jobBox.bbMin[0],
                           (cornerN & 2) ? jobBox.bbMax[1] : jobBox.bbMin[1],
                           (cornerN & 4) ? jobBox.bbMax[2] : jobBox.bbMin[2], 1};
        float placed[4];
        multiplyMatrixByVector(placed, modelMatrix, corner, 1);
        for (int i = 0; i < 3; i++) {
            pBox->bbMin[i] = *pEmpty ? placed[i] : std::min(pBox->bbMin[i], placed[i]);
            pBox->bbMax[i] = *pEmpty ? placed[i] : std::max(pBox->bbMax[i], placed[i]);
        }
        *pEmpty = 0;
    }
}

// The world box of every draw job of the model's subjects, with centre and half size; all 0 when none.
static Gabarit measureModel(const ModelViewer* pViewer) {
    Gabarit box;
    int empty = 1;
    for (size_t subjN = 0; subjN < sceneSubjects.size(); subjN++) {
        SceneSubj* pSubj = sceneSubjects[subjN];
        if (pSubj == nullptr)
            continue;
        pSubj->buildModelMatrix();  // parents come first in the list, so each finds its parent's matrix built
        const std::vector<DrawJob*>& jobs = *orProgramWide(pSubj->pDrawJobs, &drawJobs);
        for (int jobN = pSubj->djStartN; jobN < pSubj->djStartN + pSubj->djTotalN; jobN++)
            if (jobN >= static_cast<int>(pViewer->firstDrawJobN) && jobN < static_cast<int>(jobs.size()))
                addPlacedBox(&box, &empty, jobs[jobN]->gabarit, pSubj->ownModelMatrix);
    }
    for (int i = 0; i < 3; i++) {
        box.bbCenter[i] = (box.bbMin[i] + box.bbMax[i]) * 0.5f;
        box.bbSize[i] = (box.bbMax[i] - box.bbMin[i]) * 0.5f;
    }
    return box;
}

// Vertices in the draw jobs the load built.
static int countModelVertices(const ModelViewer* pViewer) {
    int verticesN = 0;
    for (size_t jobN = pViewer->firstDrawJobN; jobN < drawJobs.size(); jobN++)
        verticesN += drawJobs[jobN]->verticesN;
    return verticesN;
}

int releaseViewedModel(ModelViewer* pViewer) {
    // Textures go all at once with the rest: a texture file that changed must be read again, and the list
    // is keyed by path.
    TheProject::releaseLoadedModels();
    for (size_t jobN = pViewer->firstDrawJobN; jobN < drawJobs.size(); jobN++)
        delete drawJobs[jobN];
    drawJobs.resize(std::min(drawJobs.size(), pViewer->firstDrawJobN));
    for (size_t bufferN = pViewer->firstBufferN; bufferN < glBuffers.size(); bufferN++)
        glDeleteBuffers(1, &glBuffers[bufferN]);
    glBuffers.resize(std::min(glBuffers.size(), pViewer->firstBufferN));
    pViewer->rootN = -1;
    pViewer->floorN = -1;
    pViewer->gridCell = 0;
    return 1;
}

// Loads the file as the root of sceneSubjects and deploys it, the load's messages counted. The root's index.
static int loadCountingMessages(ModelViewer* pViewer, ProgressBar* pProgressBar) {
    loadMessagesN = 0;
    sinkBeforeLoad = setLogSink(countLoadMessage);
    int rootN = -1;
    if (pViewer->dataPath.empty())
        logMessage("kestrova_view: nothing to load: %s is in no folder that can be found\n",
                   pViewer->options.modelPath.c_str());
    else
        rootN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, pViewer->dataPath,
                                       pViewer->options.className, pProgressBar, nullptr);
    if (rootN >= 0) {
        SceneSubj::assignRoot(sceneSubjects[rootN]);
        sceneSubjects[rootN]->onDeploy();
    }
    setLogSink(sinkBeforeLoad);
    pViewer->messagesN = loadMessagesN;
    return rootN;
}

int loadViewedModel(ModelViewer* pViewer, ProgressBar* pProgressBar) {
    if (pViewer->loadsN == 0) {
        pViewer->firstDrawJobN = drawJobs.size();
        pViewer->firstBufferN = glBuffers.size();
    } else {
        releaseViewedModel(pViewer);
    }
    pViewer->loadsN++;
    filesReadList.clear();
    setRandomSeed(pViewer->seed);
    pViewer->rootN = loadCountingMessages(pViewer, pProgressBar);
    watchFilesRead(pViewer);
    pViewer->verticesN = countModelVertices(pViewer);
    pViewer->box = measureModel(pViewer);
    layFloor(pViewer);
    int watchedN = static_cast<int>(pViewer->watchedFiles.size());
    logMessage("kestrova_view: %s: %d vertices, %s, %d %s watched\n", pViewer->options.modelPath.c_str(),
               pViewer->verticesN, messagesText(pViewer->messagesN).c_str(), watchedN,
               watchedN == 1 ? "file" : "files");
    bool built = pViewer->verticesN > 0;
    if (!pViewer->framed && (built || pViewer->loadsN == 1))
        frameViewedModel(pViewer);
    pViewer->framed = pViewer->framed || built;
    return built ? 1 : -1;
}

int viewModelFile(ModelViewer* pViewer, const std::string& modelPath) {
    std::string dataPath = dataPathOfGivenPath(modelPath);
    if (dataPath != pViewer->dataPath) {
        pViewer->options.modelPath = modelPath;
        pViewer->dataPath = dataPath;
        pViewer->framed = 0;
    }
    pViewer->reloadAsked = 1;
    return 1;
}

int reloadViewedModel(ModelViewer* pViewer) {
    int result = loadViewedModel(pViewer, nullptr);
    setUpDepthMap();
    return result;
}

// The radius of the box's bounding sphere.
static float boundingRadius(const Gabarit& box) {
    return std::sqrt(box.bbSize[0] * box.bbSize[0] + box.bbSize[1] * box.bbSize[1] + box.bbSize[2] * box.bbSize[2]);
}

float floorCellSize(float radius) {
    float wanted = 4 * radius / floorCellsAcross;
    if (!(wanted > 0) || !std::isfinite(wanted))
        return 1;
    float decade = std::pow(10.0f, std::floor(std::log10(wanted)));
    for (float step : {1.0f, 2.0f, 5.0f})
        if (step * decade >= wanted * 0.9999f)  // a wanted size of a round number, less a rounding, is kept
            return step * decade;
    return 10 * decade;
}

int layFloor(ModelViewer* pViewer) {
    if (pViewer->verticesN <= 0)
        return 0;
    int floorN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, floorModelPath, "", nullptr, nullptr);
    if (floorN < 0)
        return -1;
    const Gabarit& box = pViewer->box;
    float radius = boundingRadius(box);
    SceneSubj* pFloor = sceneSubjects[floorN];
    pFloor->ownCoords.pos[0] = box.bbCenter[0];
    pFloor->ownCoords.pos[1] = box.bbMin[1] - radius * floorDrop;
    pFloor->ownCoords.pos[2] = box.bbCenter[2];
    pFloor->scaleMe(floorCellSize(radius));
    pFloor->hidden = pViewer->showGrid ? 0 : 1;
    SceneSubj::assignRoot(pFloor);
    pViewer->floorN = floorN;
    pViewer->gridCell = pFloor->scale[0];
    return 1;
}

int toggleGrid(ModelViewer* pViewer) {
    pViewer->showGrid = !pViewer->showGrid;
    if (pViewer->floorN >= 0 && pViewer->floorN < static_cast<int>(sceneSubjects.size()))
        sceneSubjects[pViewer->floorN]->hidden = pViewer->showGrid ? 0 : 1;
    return 1;
}

int pollWatchedFiles(ModelViewer* pViewer) {
    int changed = 0;
    for (WatchedFile& file : pViewer->watchedFiles) {
        WatchedFile now = lookAtFile(file.fullPath);
        if (now.exists == file.exists && now.modifiedNanos == file.modifiedNanos && now.size == file.size)
            continue;
        // said with the path resolved: a file outside the app folder is read through a run of "/.."
        std::string shownPath = fileIdentity(file.fullPath);
        if (!now.exists)
            logMessage("kestrova_view: %s is gone; still watching it\n", shownPath.c_str());
        else if (!file.exists)
            logMessage("kestrova_view: %s is back\n", shownPath.c_str());
        else
            logMessage("kestrova_view: %s changed\n", shownPath.c_str());
        file = now;
        changed = 1;
    }
    return changed;
}

// ---- camera -----------------------------------------------------------------------------------------------

// Where the box's corners fall through mainCamera, in window halves (-1 to 1 from edge to edge): the centre
// of what they cover and how far out it reaches from there. -1 when a corner is behind the eye.
static int measureBoxOnScreen(const Gabarit& box, float* centre, float* pReach) {
    float low[2] = {0, 0};
    float high[2] = {0, 0};
    for (int cornerN = 0; cornerN < 8; cornerN++) {
        float corner[4] = {(cornerN & 1) ? box.bbMax[0] : box.bbMin[0], (cornerN & 2) ? box.bbMax[1] : box.bbMin[1],
                           (cornerN & 4) ? box.bbMax[2] : box.bbMin[2], 1};
        float clip[4];
        multiplyMatrixByVector(clip, mainCamera.mViewProjection, corner, 1);
        if (!(clip[3] > 0))
            return -1;
        for (int i = 0; i < 2; i++) {
            float onScreen = clip[i] / clip[3];
            low[i] = (cornerN == 0) ? onScreen : std::min(low[i], onScreen);
            high[i] = (cornerN == 0) ? onScreen : std::max(high[i], onScreen);
        }
    }
    for (int i = 0; i < 2; i++)
        centre[i] = (low[i] + high[i]) * 0.5f;
    *pReach = std::max(high[0] - low[0], high[1] - low[1]) * 0.5f;
    return 1;
}

// Moves the point looked at by a shift on screen in window halves, at the distance of that point.
static void shiftLookAtOnScreen(ModelViewer* pViewer, const float* shift) {
    float halfHeight = mainCamera.focusDistance * std::tan(viewerViewAngle * degreesToRadians * 0.5f);
    float halfWidth = halfHeight * mainCamera.aspectRatio;
    // The view matrix's first two rows are the screen's right and up directions in the world.
    const float* view = mainCamera.lookAtMatrix;
    for (int i = 0; i < 3; i++)
        pViewer->lookAtPoint[i] += shift[0] * halfWidth * view[i * 4] + shift[1] * halfHeight * view[i * 4 + 1];
}

// Half the height the box shows on screen at the viewer's angles: its corners taken onto the camera's up axis.
static float halfShownHeight(const ModelViewer* pViewer) {
    Coords view;
    view.setDegrees(pViewer->pitch, pViewer->yaw, 0);
    const float* up = &view.rotationMatrix[4];
    const float* half = pViewer->box.bbSize;
    return std::fabs(up[0]) * half[0] + std::fabs(up[1]) * half[1] + std::fabs(up[2]) * half[2];
}

int frameViewedModel(ModelViewer* pViewer) {
    const Gabarit& box = pViewer->box;
    float radius = boundingRadius(box);
    if (!(radius > 0))
        radius = emptyModelRadius;
    // The stage is as wide as the box's bounding sphere, so the depth range, which the camera derives from
    // the stage's width, holds the whole model from any side; its height fits what these angles show.
    pViewer->fittedStage[0] = 2 * radius;
    pViewer->fittedStage[1] = std::min(2 * radius, 2 * halfShownHeight(pViewer) * frameMargin);
    if (!(pViewer->fittedStage[1] > 0))
        pViewer->fittedStage[1] = 2 * radius;
    pViewer->zoom = 1;
    for (int i = 0; i < 3; i++)
        pViewer->lookAtPoint[i] = box.bbCenter[i];
    // The stage fits at the distance of the box's centre, where the near corners look larger: the view is
    // centred on what the corners cover and grows until they are all in it.
    for (int tryN = 0; tryN < maxFramingTries; tryN++) {
        if (aimViewerCamera(pViewer) < 0)
            return -1;
        float centre[2] = {0, 0};
        float reach = 2;
        if (measureBoxOnScreen(box, centre, &reach) > 0)
            shiftLookAtOnScreen(pViewer, centre);
        if (reach > maxFramedReach)
            for (float& side : pViewer->fittedStage)
                side *= reach / framedReach;
    }
    return aimViewerCamera(pViewer);
}

// How far the floor's corners lie from the middle of the model's box: the floor is a square about it.
static float floorHalfDiagonal(const ModelViewer* pViewer) {
    return pViewer->gridCell * floorCellsAcross * 0.5f * std::sqrt(2.0f) + pViewer->box.bbSize[1];
}

// The depth of the nearest floor the camera shows: where the lower edge of the view meets it. The focus
// distance when the floor is above the eye or the view does not come down to it.
static float nearestFloorSeen(const ModelViewer* pViewer) {
    float eyeHeight = mainCamera.ownCoords.pos[1] - sceneSubjects[pViewer->floorN]->ownCoords.pos[1];
    float lowerEdgeDown = (pViewer->pitch + viewerViewAngle * 0.5f) * degreesToRadians;
    if (!(eyeHeight > 0) || !(std::sin(lowerEdgeDown) > 0))
        return mainCamera.focusDistance;
    return eyeHeight / std::sin(lowerEdgeDown) * std::cos(viewerViewAngle * 0.5f * degreesToRadians);
}

int aimViewerCamera(ModelViewer* pViewer) {
    mainCamera.ownCoords.setDegrees(pViewer->pitch, pViewer->yaw, 0);
    mainCamera.viewAngle = viewerViewAngle;
    mainCamera.stageSize[0] = pViewer->fittedStage[0] * pViewer->zoom;
    mainCamera.stageSize[1] = pViewer->fittedStage[1] * pViewer->zoom;
    for (int i = 0; i < 3; i++)
        mainCamera.lookAtPoint[i] = pViewer->lookAtPoint[i];
    // The depth range holds the model's bounding sphere, its near plane kept off the eye when zoomed in close.
    // The far plane goes on past the floor's corners: the projection keeps vertical edges vertical, which
    // puts what lies below the point looked at a little deeper than its distance, the more the farther.
    mainCamera.depthReach = 0;
    mainCamera.farReach = 0;
    if (Camera::focusOnStage(&mainCamera) < 0)
        return -1;
    float nearReach = pViewer->fittedStage[0] * 0.5f * depthMargin;
    if (pViewer->showGrid && pViewer->floorN >= 0) {
        nearReach = std::max(nearReach, mainCamera.focusDistance - nearestFloorSeen(pViewer) * floorNearShare);
        mainCamera.farReach = floorHalfDiagonal(pViewer) * floorDepthMargin;
    }
    mainCamera.depthReach = std::min(nearReach, mainCamera.focusDistance * (1 - minNearShare));
    return Camera::buildViewProjection(&mainCamera);
}

int orbitView(ModelViewer* pViewer, float dxPixels, float dyPixels) {
    pViewer->yaw = std::fmod(pViewer->yaw - dxPixels * degreesPerPixel, 360.0f);
    pViewer->pitch = clampViewerPitch(pViewer->pitch + dyPixels * degreesPerPixel);
    return 1;
}

int panView(ModelViewer* pViewer, float dxPixels, float dyPixels) {
    // Scene units a pixel covers where the model is: the view's height there over the window's height.
    // The model follows the cursor: the point looked at moves the other way. Window y grows downwards.
    float pixelsToHalves = 2 / std::max(mainCamera.screenHeight, 1.0f);
    float shift[2] = {-dxPixels * pixelsToHalves / std::max(mainCamera.aspectRatio, 0.01f), dyPixels * pixelsToHalves};
    shiftLookAtOnScreen(pViewer, shift);
    return 1;
}

int zoomView(ModelViewer* pViewer, float wheelSteps) {
    pViewer->zoom = std::max(minZoom, std::min(maxZoom, pViewer->zoom * std::pow(zoomPerWheelStep, wheelSteps)));
    return 1;
}

// ---- the program ------------------------------------------------------------------------------------------

int pickNewSeed(ModelViewer* pViewer) {
    pViewer->seed = clockRandomSeed();
    pViewer->reloadAsked = 1;
    return 1;
}

// The cell side as an author would write it: "0.5", "2", "100".
static std::string gridCellText(float cell) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", cell);
    return text;
}

std::string viewerTitle(const ModelViewer* pViewer) {
    const std::string& path = pViewer->options.modelPath;
    size_t lastSlash = path.rfind('/');
    std::string name = (lastSlash == std::string::npos) ? path : path.substr(lastSlash + 1);
    std::string title = name + " - " + messagesText(pViewer->messagesN) + " - seed " + std::to_string(pViewer->seed);
    if (pViewer->showGrid && pViewer->gridCell > 0)
        title += " - grid " + gridCellText(pViewer->gridCell);
    return title + " - kestrova_view";
}

int stepViewer(ModelViewer* pViewer, uint64_t nowMillis) {
    if (nowMillis - pViewer->lastPollMillis >= static_cast<uint64_t>(watchIntervalMillis)) {
        pViewer->lastPollMillis = nowMillis;
        if (pollWatchedFiles(pViewer) > 0)
            pViewer->reloadAsked = 1;
    }
    if (pViewer->reloadAsked) {
        pViewer->reloadAsked = 0;
        reloadViewedModel(pViewer);
    }
    if (pViewer->frameAsked) {
        pViewer->frameAsked = 0;
        frameViewedModel(pViewer);
    }
    if (pViewer->turning)
        pViewer->yaw = std::fmod(pViewer->yaw + 1, 360.0f);
    aimViewerCamera(pViewer);
    std::string title = viewerTitle(pViewer);
    if (title != pViewer->shownTitle && mainWindow != nullptr) {
        glfwSetWindowTitle(mainWindow, title.c_str());
        pViewer->shownTitle = title;
    }
    return 1;
}

// Space turns or stops, F frames, G shows or hides the floor, R reloads, P reloads with a new seed (new
// paints), Escape closes; presses only, not repeats.
static void viewerKeyCallback(GLFWwindow* pWindow, int key, int /*scanCode*/, int action, int /*modifiers*/) {
    if (action != GLFW_PRESS)
        return;
    if (key == GLFW_KEY_ESCAPE)
        glfwSetWindowShouldClose(pWindow, GLFW_TRUE);
    else if (key == GLFW_KEY_SPACE)
        theViewer.turning = !theViewer.turning;
    else if (key == GLFW_KEY_F)
        theViewer.frameAsked = 1;
    else if (key == GLFW_KEY_G)
        toggleGrid(&theViewer);
    else if (key == GLFW_KEY_R)
        theViewer.reloadAsked = 1;
    else if (key == GLFW_KEY_P)
        pickNewSeed(&theViewer);
}

// The left or the right button starts a drag where the cursor is; letting it go ends the drag.
static void viewerMouseButtonCallback(GLFWwindow* pWindow, int button, int action, int /*modifiers*/) {
    if (button != GLFW_MOUSE_BUTTON_LEFT && button != GLFW_MOUSE_BUTTON_RIGHT)
        return;
    if (action == GLFW_PRESS) {
        theViewer.dragButton = button;
        glfwGetCursorPos(pWindow, &theViewer.lastCursor[0], &theViewer.lastCursor[1]);
    } else if (button == theViewer.dragButton) {
        theViewer.dragButton = -1;
    }
}

static void viewerCursorCallback(GLFWwindow* /*pWindow*/, double x, double y) {
    float dx = static_cast<float>(x - theViewer.lastCursor[0]);
    float dy = static_cast<float>(y - theViewer.lastCursor[1]);
    theViewer.lastCursor[0] = x;
    theViewer.lastCursor[1] = y;
    if (theViewer.dragButton == GLFW_MOUSE_BUTTON_LEFT)
        orbitView(&theViewer, dx, dy);
    else if (theViewer.dragButton == GLFW_MOUSE_BUTTON_RIGHT)
        panView(&theViewer, dx, dy);
}

static void viewerScrollCallback(GLFWwindow* /*pWindow*/, double /*xOffset*/, double yOffset) {
    zoomView(&theViewer, static_cast<float>(yOffset));
}

int attachViewerInput(GLFWwindow* pWindow) {
    glfwSetKeyCallback(pWindow, viewerKeyCallback);
    glfwSetMouseButtonCallback(pWindow, viewerMouseButtonCallback);
    glfwSetCursorPosCallback(pWindow, viewerCursorCallback);
    glfwSetScrollCallback(pWindow, viewerScrollCallback);
    return 1;
}

// The viewer's frame function: follows the input and the files, then draws, until the window is to close.
static int viewerFrame(void* pViewer) {
    if (exitApp)
        return 0;
    if (TheProject::frameDue()) {
        stepViewer(static_cast<ModelViewer*>(pViewer), getMillis());
        TheProject::drawFrame();
    }
    return 1;
}

int runViewerWindow(ModelViewer* pViewer, const ViewerOptions& options) {
    if (openProgramWindow("kestrova_view") < 0) {
        std::fprintf(stderr, "kestrova_view: no window could be opened (is there a display?)\n");
        return 1;
    }
    setUpViewer(pViewer, options);
    attachViewerInput(mainWindow);
    TheProject::init();
    runFrameLoop(viewerFrame, pViewer);
    TheProject::cleanUp();
    closeProgramWindow();
    return 0;
}

int runViewerSnapshot(ModelViewer* pViewer, const ViewerOptions& options) {
    if (openHiddenWindowOfSize("kestrova_view", options.width, options.height) < 0) {
        std::fprintf(stderr,
                     "kestrova_view: no display to open the snapshot's hidden window on "
                     "(without one, run it under scripts/with_display.sh)\n");
        glfwTerminate();
        return 1;
    }
    appRootPath = executableFolder();
    setUpViewer(pViewer, options);
    loadFlatShaders();
    initUI();
    TheProject::pollWindowEvents();
    TheProject::init();
    aimViewerCamera(pViewer);
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(mainWindow, &width, &height);
    TheProject::drawScene();
    // a snapshot of nothing, where the model was to be, is no snapshot of it
    bool modelRead = !pViewer->dataPath.empty() && unreadModelFiles.empty();
    int written = modelRead ? writeSnapshot(options.snapshotPath, width, height) : -1;
    TheProject::cleanUp();
    closeProgramWindow();
    if (!modelRead) {
        std::fprintf(stderr, "kestrova_view: can't read the model %s, no snapshot written\n",
                     options.modelPath.c_str());
        return 1;
    }
    if (written < 0) {
        std::fprintf(stderr, "kestrova_view: can't write the snapshot %s\n", options.snapshotPath.c_str());
        return 1;
    }
    return 0;
}
