// modelcheck: loads model files the way the programs do, prints every message the loads log, and then
// what each file built: its subjects, its draw jobs and the size of its mesh before and after identical
// vertices were merged, so that a model author (or a test) can check a shape without looking at it.
// Within one load a kind of message is printed once, then "N more messages like: ..." at the load's
// end; control characters of the files quoted come escaped (\x1b), so a file cannot drive the terminal.
// Each message is followed by the line of the tag that caused it and the chain of files that led there:
//    at /dt/models/x/body.txt:42, included from /dt/models/x/root01.txt:7
//   modelcheck [--root FOLDER] [--no-warnings] [--seed N] [--gltf OUT.glb] [--obj OUT.obj] MODEL...
// A MODEL is a data path or a file on disk (a relative path from the working folder), as kestrova_view
// takes it. Data paths resolve against this tool's folder, as they do for the programs beside it; with
// --root they resolve against FOLDER (the source tree, say, or a test's own folder). Either must hold
// dt/shaders/, which a file on disk is drawn with too.
// Beyond the messages it warns of what the author wrote and the loader ignores (an attribute its tag never
// reads, with the nearest one it does: "WARNING: unknown attribute 'pzz' in <a>, did you mean 'pz'?"; a face
// a shape does not have; a block left open; a tag without its ">"); --no-warnings leaves them out.
// The variant script of a model's root runs after its load, as when a program shows the model, so that its
// messages are said too; the report names what it chose and the seed its random choices came from, which
// --seed N fixes (every model starts from it), so that a run can be made again with the same choices.
// --gltf and --obj (with exactly one model) also write the model as built: a binary glTF file, and an
// OBJ file with its MTL file and colour images beside it; each adds a line saying what was written.
// Exit code: 0 nothing was logged, 1 something was (a message or a warning, printed above the reports), 2 bad
// usage, 3 no GL context, 4 an export could not be written, 5 a model file could not be read (no report for
// it). --help prints the usage and exits 0.
//
// The report of one file; subjects and draw jobs are numbered from the model's first, and a job shared by
// several subjects (a sub-model loaded twice is copied) is listed once, with the first of them:
//   /dt/models/x/a.txt: 2 subjects, 2 draw jobs; box from (-1.00, -1.00, 0.00) to (1.00, 1.00, 0.00)
//   variant script deploy01.txt, seed 42: colours bodyColor #a01010, trimColor #d8d8d8ff; materials chrome
//     subject 0 "": class "", root, at (0.00, 0.00, 0.00), angles (0.00, 0.00, 0.00), scale 1.00, draw job 0
//     subject 1 "door": class "", parent 0, at (2.00, 0.00, 0.00), angles (0.00, 90.00, 0.00), scale 1.00, draw job 1
//     draw job 0 of subject 0: phong line strip, 5 vertices, 0 indices
//     draw job 1 of subject 1: phong lines, 2 vertices, 0 indices
//     before merging: 7 vertices, 0 triangles; after merging: 7 vertices, 0 indices
// (the variant script's line only for a root that has one; "no colours", "no materials" when it chose none).
// A subject's parent is "root", "parent n" or "no parent" (placed in world coordinates); its jobs are
// "draw job n", "draw jobs n to m" or "no draw jobs".
// "Before merging" counts the lists of every builder of the model (its sub-models have their own) as
// their draw jobs were built; "after merging" counts what the model's draw jobs hold. Then, per export:
//   glTF written to out.glb: 3 nodes, 2 meshes, 3 primitives, 56 vertices, 28 faces, 1 line, 2 materials,
//   1 texture; left out 0 point draw jobs
// (on one line; faces are triangles, lines are segments), after a line for each thing that could not be
// exported as built ("  not exported: texture ... is missing: exported without it"). The glTF file holds a
// mesh that subjects share once, so its vertices are the draw jobs' own ("after merging" above, when
// nothing is left out); the OBJ file shares nothing, and its line counts what it holds:
//   OBJ written to out.obj with out.mtl: 3 objects, 80 vertices, 40 faces, 1 line, 2 materials, ...
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/Diagnostics.h"
#include "app/GLplatform.h"
#include "app/ProgramEntry.h"
#include "app/Random.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "builder/ModelBuilder1base.h"
#include "data/FileLoader.h"
#include "model/AuthorWarnings.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "render/DrawJob.h"
#include "render/Shader.h"
#include "render/UISubj.h"
#include "tools/BuiltModel.h"
#include "tools/GltfExport.h"
#include "tools/ObjExport.h"

static const int exitNothingLogged = 0;
static const int exitMessagesLogged = 1;
static const int exitBadUsage = 2;
static const int exitNoGLContext = 3;
static const int exitExportFailed = 4;
static const int exitFileUnread = 5;

static const char* const usageText =
    "usage: modelcheck [--root FOLDER] [--no-warnings] [--seed N] [--gltf OUT.glb] [--obj OUT.obj] MODEL...  "
    "(e.g. /dt/models/cars/x/root01.txt)\n";

// What the command line asks for.
struct Options {
    std::string rootFolder;  // the data root, without trailing "/"
    std::vector<std::string> dataPaths;  // as given: data paths or files on disk
    bool help = false;
    std::string gltfPath;  // "" = no glTF export
    std::string objPath;   // "" = no OBJ export
    bool warnings = true;  // the author's warnings besides the loader's messages
    bool seedGiven = false;  // --seed N: the random choices of the variant scripts
    unsigned int seed = 0;
};

static int messagesN = 0;

// The tool has no scene of its own: it loads the files it is given.
int TheProject::initScene(ProgressBar* /*pProgressBar*/) {
    return 1;
}

// Prints and counts a message logged by a load.
static void printMessage(const char* text) {
    messagesN++;
    std::fputs(text, stdout);
}

// True when the path names a folder.
static bool isFolder(const std::string& path) {
    struct stat pathStat;
    return stat(path.c_str(), &pathStat) == 0 && S_ISDIR(pathStat.st_mode);
}

// The folder given without trailing "/", or the folder of this executable when none is given.
static std::string dataRoot(const std::string& rootFolder) {
    if (!rootFolder.empty()) {
        size_t endN = rootFolder.find_last_not_of('/');
        return (endN == std::string::npos) ? "" : rootFolder.substr(0, endN + 1);
    }
    return executableFolder();
}

// Reads the command line into the options. 1 done; -1 bad usage (the fault and the usage on stderr).
static int readOptions(Options* pOptions, int argc, char** argv) {
    const char* fault = nullptr;
    for (int i = 1; i < argc && fault == nullptr; i++) {
        std::string arg = argv[i];
        if (arg == "--root") {
            if (i + 1 >= argc)
                fault = "--root needs a folder";
            else
                pOptions->rootFolder = argv[++i];
        } else if (arg == "--gltf" || arg == "--obj") {
            std::string* pPath = (arg == "--gltf") ? &pOptions->gltfPath : &pOptions->objPath;
            if (i + 1 >= argc || argv[i + 1][0] == 0)
                fault = "--gltf and --obj need an output file";
            else
                *pPath = argv[++i];
        } else if (arg == "--help") {
            pOptions->help = true;
            return 1;
        } else if (arg == "--no-warnings") {
            pOptions->warnings = false;
        } else if (arg == "--seed") {
            if (i + 1 >= argc || readRandomSeed(argv[i + 1], &pOptions->seed) < 0)
                fault = "--seed needs a number from 0 to 4294967295";
            pOptions->seedGiven = true;
            i++;
        } else if (arg.compare(0, 1, "-") == 0) {
            fault = "unknown option";
        } else {
            pOptions->dataPaths.push_back(arg);
        }
    }
    if (fault == nullptr && pOptions->dataPaths.empty())
        fault = "no data path";
    bool exporting = !pOptions->gltfPath.empty() || !pOptions->objPath.empty();
    if (fault == nullptr && exporting && pOptions->dataPaths.size() != 1)
        fault = "--gltf and --obj export exactly one data path";
    pOptions->rootFolder = dataRoot(pOptions->rootFolder);
    // Without the shaders every load would fail, each with a message per draw job.
    if (fault == nullptr && !isFolder(pOptions->rootFolder + "/dt/shaders"))
        fault = "the data root holds no dt/shaders folder";
    if (fault == nullptr)
        return 1;
    std::fprintf(stderr, "modelcheck: %s\n%s", fault, usageText);
    return -1;
}

// The value as printed with two decimals, without the "-0.00" of tiny negatives.
static double shown(float value) {
    return std::fabs(value) < 0.005f ? 0.0 : static_cast<double>(value);
}

// A GL primitive mode in words ("line strip" for GL_LINE_STRIP).
static const char* primitiveName(int glMode) {
    static const char* const names[] = {"points",    "lines",          "line loop",   "line strip",
                                        "triangles", "triangle strip", "triangle fan"};
    return (glMode >= 0 && glMode < 7) ? names[glMode] : "unknown primitive";
}

// The draw jobs the subjects refer to, each once, in list order: job index -> the first subject naming it.
static std::map<int, int> jobsOfSubjects(int firstSubjN, int endSubjN) {
    std::map<int, int> jobs;
    for (int subjN = firstSubjN; subjN < endSubjN; subjN++) {
        const SceneSubj* pSubj = sceneSubjects[subjN];
        if (pSubj == nullptr)
            continue;
        for (int djN = pSubj->djStartN; djN < pSubj->djStartN + pSubj->djTotalN; djN++)
            if (djN >= 0 && djN < static_cast<int>(drawJobs.size()) && drawJobs[djN] != nullptr)
                jobs.emplace(djN, subjN);
    }
    return jobs;
}

// "draw job n", "draw jobs n to m" or "no draw jobs", n numbered among the model's jobs.
static std::string jobRangeText(const SceneSubj* pSubj, const std::map<int, int>& jobs) {
    auto first = jobs.find(pSubj->djStartN);
    if (pSubj->djTotalN <= 0 || first == jobs.end())
        return "no draw jobs";
    int n = static_cast<int>(std::distance(jobs.begin(), first));
    if (pSubj->djTotalN == 1)
        return "draw job " + std::to_string(n);
    return "draw jobs " + std::to_string(n) + " to " + std::to_string(n + pSubj->djTotalN - 1);
}

// "root", "parent n" (numbered within the model) or "no parent" (placed in world coordinates).
static std::string parentText(const SceneSubj* pSubj, int rootN) {
    if (pSubj->nInSubjs == rootN)
        return "root";
    int parentN = pSubj->nInSubjs - pSubj->d2parent;
    if (pSubj->d2parent <= 0 || parentN < rootN)
        return "no parent";
    return "parent " + std::to_string(parentN - rootN);
}

// One subject's line of the report: numbers within the model whose root is at rootN.
static void printSubject(const SceneSubj* pSubj, int rootN, const std::map<int, int>& jobs) {
    const Coords& coords = pSubj->ownCoords;
    std::printf("  subject %d \"%s\": class \"%s\", %s, at (%.2f, %.2f, %.2f), angles (%.2f, %.2f, %.2f), "
                "scale %.2f, %s\n",
                pSubj->nInSubjs - rootN, pSubj->name, pSubj->className, parentText(pSubj, rootN).c_str(),
                shown(coords.pos[0]), shown(coords.pos[1]), shown(coords.pos[2]), shown(coords.eulerDg[0]),
                shown(coords.eulerDg[1]), shown(coords.eulerDg[2]), shown(pSubj->scale[0]),
                jobRangeText(pSubj, jobs).c_str());
}

// A colour as written in a model file: "#rrggbb", and its alpha after it unless it is opaque.
static std::string colorText(unsigned int rgbaPacked) {
    char text[12];
    unsigned int alpha = rgbaPacked >> 24;
    if (alpha == 0xFF)
        std::snprintf(text, sizeof(text), "#%02x%02x%02x", rgbaPacked & 0xFF, (rgbaPacked >> 8) & 0xFF,
                      (rgbaPacked >> 16) & 0xFF);
    else
        std::snprintf(text, sizeof(text), "#%02x%02x%02x%02x", rgbaPacked & 0xFF, (rgbaPacked >> 8) & 0xFF,
                      (rgbaPacked >> 16) & 0xFF, alpha);
    return text;
}

// What a custom list of a subject holds, "colours bodyColor #a01010, trimColor #d8d8d8", each record as
// described; "no colours" when it holds nothing.
template <typename Record, typename Describe>
static std::string listText(const std::vector<Record*>* pList, const char* what, Describe describe) {
    std::string text;
    if (pList != nullptr)
        for (const Record* pRecord : *pList)
            text += (text.empty() ? "" : ", ") + describe(*pRecord);
    return text.empty() ? std::string("no ") + what : std::string(what) + " " + text;
}

// The variant script's line of the report: what the root's script chose, and from which seed.
static void printVariantChoices(const SceneSubj* pRoot, unsigned int seed) {
    if (pRoot->onDeployScript[0] == 0)
        return;
    std::string script = pRoot->onDeployScript;
    std::string colours = listText(pRoot->customColors, "colours", [](const NamedColor& color) {
        return std::string(color.colorName) + " " + colorText(color.rgbaPacked);
    });
    std::string materials = listText(pRoot->customMaterials, "materials",
                                     [](const MaterialAdjust& material) { return std::string(material.materialName); });
    std::printf("  variant script %s, seed %u: %s; %s\n", script.substr(script.rfind('/') + 1).c_str(), seed,
                colours.c_str(), materials.c_str());
}

// Runs the root's variant script, as a program does when it shows the model.
static void deployModel(SceneSubj* pRoot) {
    SceneSubj::assignRoot(pRoot);
    pRoot->onDeploy();
}

// The report of one loaded file (see the top of this file), the variant script's choices made from the seed.
static void printReport(const char* dataPath, int rootN, unsigned int seed) {
    if (rootN < 0) {
        std::printf("%s: no model\n", dataPath);
        return;
    }
    int endN = static_cast<int>(sceneSubjects.size());
    std::map<int, int> jobs = jobsOfSubjects(rootN, endN);
    const Gabarit& box = sceneSubjects[rootN]->gabarit;
    std::printf("%s: %d subjects, %d draw jobs; box from (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f)\n", dataPath,
                endN - rootN, static_cast<int>(jobs.size()), shown(box.bbMin[0]), shown(box.bbMin[1]),
                shown(box.bbMin[2]), shown(box.bbMax[0]), shown(box.bbMax[1]), shown(box.bbMax[2]));
    printVariantChoices(sceneSubjects[rootN], seed);
    for (int subjN = rootN; subjN < endN; subjN++)
        if (sceneSubjects[subjN] != nullptr)
            printSubject(sceneSubjects[subjN], rootN, jobs);
    long long verticesN = 0;
    long long indicesN = 0;
    int jobN = 0;
    for (const auto& [djN, subjN] : jobs) {
        const DrawJob* pJob = drawJobs[djN];
        int jobIndicesN = (pJob->glEBOid != 0) ? pJob->pointsN : 0;
        std::printf("  draw job %d of subject %d: %s %s, %d vertices, %d indices\n", jobN++, subjN - rootN,
                    pJob->mt.shaderType, primitiveName(pJob->mt.primitiveType), pJob->verticesN, jobIndicesN);
        verticesN += pJob->verticesN;
        indicesN += jobIndicesN;
    }
    std::printf("  before merging: %lld vertices, %lld triangles; after merging: %lld vertices, %lld indices\n",
                static_cast<long long>(builderListsTally.verticesN),
                static_cast<long long>(builderListsTally.trianglesN), verticesN, indicesN);
}

// "1 vertex" or "n vertices".
static std::string counted(long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What every export's line ends with: the geometry written (as the file holds it), the looks, the jobs
// left out.
static std::string exportedCounts(const BuiltModel& model, const BuiltCounts& counts) {
    return counted(counts.verticesN, "vertex", "vertices") + ", " + counted(counts.facesN, "face", "faces") + ", " +
           counted(counts.linesN, "line", "lines") + ", " +
           counted(static_cast<long long>(model.materials.size()), "material", "materials") + ", " +
           counted(static_cast<long long>(model.images.size()), "texture", "textures") + "; left out " +
           std::to_string(model.pointJobsN) + " point draw jobs";
}

// The nodes that show a mesh: an OBJ file's objects.
static long long objectsOf(const BuiltModel& model) {
    long long objectsN = 0;
    for (const BuiltNode& node : model.nodes)
        objectsN += node.meshN >= 0 ? 1 : 0;
    return objectsN;
}

// Writes the exports the options ask for of the model whose root is at rootN, each with its line.
// 1 done (or nothing asked), -1 when an export could not be written (said on stderr).
static int exportModel(const Options& options, int rootN) {
    if (options.gltfPath.empty() && options.objPath.empty())
        return 1;
    BuiltModel model;
    if (gatherBuiltModel(&model, sceneSubjects, drawJobs, rootN) < 0) {
        std::printf("  nothing exported: no model\n");
        return 1;
    }
    for (const std::string& note : model.notes)
        std::printf("  not exported: %s\n", note.c_str());
    std::string fault;
    int result = 1;
    if (!options.gltfPath.empty()) {
        if (writeGltfBinary(model, options.gltfPath, &fault) > 0) {
            BuiltCounts counts = model.meshCounts();
            std::printf("  glTF written to %s: %s, %s, %s, %s\n", options.gltfPath.c_str(),
                        counted(static_cast<long long>(model.nodes.size()), "node", "nodes").c_str(),
                        counted(static_cast<long long>(model.meshes.size()), "mesh", "meshes").c_str(),
                        counted(counts.primitivesN, "primitive", "primitives").c_str(),
                        exportedCounts(model, counts).c_str());
        } else {
            std::fprintf(stderr, "modelcheck: %s\n", fault.c_str());
            result = -1;
        }
    }
    if (!options.objPath.empty()) {
        if (writeObj(model, options.objPath, &fault) > 0) {
            std::printf("  OBJ written to %s with %s: %s, %s\n", options.objPath.c_str(),
                        mtlPathFor(options.objPath).c_str(), counted(objectsOf(model), "object", "objects").c_str(),
                        exportedCounts(model, model.placedCounts()).c_str());
        } else {
            std::fprintf(stderr, "modelcheck: %s\n", fault.c_str());
            result = -1;
        }
    }
    return result;
}

int main(int argc, char** argv) {
    Options options;
    if (readOptions(&options, argc, argv) < 0)
        return exitBadUsage;
    if (options.help) {
        std::fputs(usageText, stdout);
        return exitNothingLogged;
    }
    // A hidden window gives the GL context that shaders, textures and buffers need.
    if (openHiddenWindow("modelcheck") < 0) {
        std::fprintf(stderr, "modelcheck: no display for a GL context (try scripts/with_display.sh)\n");
        return exitNoGLContext;
    }
    appRootPath = options.rootFolder;
    loadFlatShaders();
    initUI();
    loadSceneShaders(nullptr);
    setLogSink(printMessage);
    authorWarningsOn = options.warnings;
    int exported = 1;
    int unreadN = 0;
    for (const std::string& givenPath : options.dataPaths) {
        builderListsTally = BuilderListsTally();
        size_t unreadBeforeN = unreadModelFiles.size();
        std::string dataPath = dataPathOfGivenPath(givenPath);
        unsigned int seed = options.seedGiven ? options.seed : clockRandomSeed();
        setRandomSeed(seed);
        int rootN = dataPath.empty() ? -1
                                     : ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, dataPath, "", nullptr,
                                                              nullptr);
        if (rootN >= 0)
            deployModel(sceneSubjects[rootN]);
        // A file that could not be read built nothing to report: its message says why.
        if (dataPath.empty() || unreadModelFiles.size() > unreadBeforeN) {
            unreadN++;
            continue;
        }
        printReport(givenPath.c_str(), rootN, seed);
        exported = std::min(exported, exportModel(options, rootN));
    }
    setLogSink(nullptr);
    TheProject::cleanUp();
    glfwTerminate();
    if (exported < 0)
        return exitExportFailed;
    if (unreadN > 0)
        return exitFileUnread;
    return messagesN > 0 ? exitMessagesLogged : exitNothingLogged;
}
