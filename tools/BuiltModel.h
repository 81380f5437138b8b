// BuiltModel: a loaded model as plain lists that the glTF and OBJ writers share: a node per subject with
// its placement, a mesh per set of draw jobs (subjects that share their jobs share the mesh) with a
// primitive per triangle or line draw job, the materials those jobs use and the colour images they show.
// The geometry is read back from the jobs' GL buffers, so gathering needs the GL context the model was
// loaded with; the writers need none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DrawJob;
class SceneSubj;

// One subject: its place relative to its parent node (-1 = a root of the scene) and its mesh (-1 = none).
struct BuiltNode {
    std::string name;
    int parentN = -1;
    int meshN = -1;
    float translation[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};  // unit quaternion x, y, z, w
    // translation x rotation of every node from the root down to this one, column-major
    float worldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Primitive modes by GL's numbers, which glTF's are too.
const int builtLines = 1;
const int builtLineLoop = 2;
const int builtLineStrip = 3;
const int builtTriangles = 4;

// One triangle or line draw job: per-vertex attributes (empty when the job has none) and the indices:
// three a face for triangles, the vertex numbers in the order the job draws them for lines.
struct BuiltPrimitive {
    int mode = builtTriangles;
    int materialN = 0;
    std::vector<float> positions;  // 3 a vertex
    std::vector<float> normals;    // 3 a vertex, unit length; none on lines
    std::vector<float> texCoords;  // 2 a vertex, glTF's convention: v = 0 at the image's top row
    std::vector<float> tangents;   // 4 a vertex: unit xyz, w = +1 or -1 (the binormal's side)
    std::vector<uint32_t> indices;
    int shortIndices = 1;  // 1 when every index fits 16 bits below the primitive-restart value 65535
    float positionMin[3] = {0, 0, 0};
    float positionMax[3] = {0, 0, 0};
};

struct BuiltMesh {
    std::vector<BuiltPrimitive> primitives;
};

// A colour texture as the GPU holds it (colour key applied), RGBA, with the plain file name it is saved as.
struct BuiltImage {
    std::string fileName;  // a plain name ending in ".png": no folder, never "." or ".."
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

struct BuiltMaterial {
    std::string name;  // unique within the model, letters, digits, '_', '-' and '.' only
    // As the model file gives it and the shaders use it: sRGB-encoded red, green, blue 0..1, linear alpha.
    float baseColor[4] = {1, 1, 1, 1};
    int unlit = 0;  // the material of lines: their colour as drawn, without a surface to shade
    int blended = 0;
    int cutOut = 0;    // unblended with a texture that has see-through pixels: they are not drawn
    int metallic = 0;  // "mirror": chrome
    int imageN = -1;
};

// Geometry totals: faces are triangles, lines are segments (a strip of n vertices has n - 1, a loop n).
struct BuiltCounts {
    int64_t primitivesN = 0;
    int64_t verticesN = 0;
    int64_t facesN = 0;
    int64_t linesN = 0;
};

struct BuiltModel {
    std::vector<BuiltNode> nodes;
    std::vector<BuiltMesh> meshes;
    std::vector<BuiltMaterial> materials;
    std::vector<BuiltImage> images;
    int pointJobsN = 0;  // draw jobs of points left out, counted once a mesh
    // What could not be exported as built (a missing texture, broken indices), one line each.
    std::vector<std::string> notes;

    // Totals over the meshes, each once: what a file that shares meshes holds.
    BuiltCounts meshCounts() const;
    // Totals over the nodes, a mesh as often as nodes place it: what a file without sharing holds.
    BuiltCounts placedCounts() const;
    // Of meshCounts, each alone.
    int primitivesN() const;
    int64_t verticesN() const;
    int64_t facesN() const;
};

// The segments the line primitive draws (0 for triangles).
int64_t linesOf(const BuiltPrimitive& primitive);

// Gathers the model whose root is subjs[rootN] (with every subject after it) and the draw jobs they name;
// subjects naming the same jobs at the same scale get one mesh. 1 done, -1 when rootN names no subject.
int gatherBuiltModel(BuiltModel* pModel, const std::vector<SceneSubj*>& subjs, const std::vector<DrawJob*>& jobs,
                     int rootN);

// The last part of the path reduced to a plain file name ending in ".png": characters other than letters,
// digits, '_', '-' and '.' become '_', and a name that is empty or all dots becomes "image<imageN>.png".
std::string plainImageFileName(const std::string& path, int imageN);

// The text with every character other than letters, digits, '_', '-' and '.' turned into '_'.
std::string plainCharacters(const std::string& text);

// The folder part of a file path, with its trailing "/" ("" for a file of the current folder).
std::string folderOfFile(const std::string& filePath);
