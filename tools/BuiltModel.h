// BuiltModel: a loaded model as plain lists that the glTF and OBJ writers share: a node per subject with
// its placement, a mesh per subject with a primitive per triangle draw job, the materials those jobs use
// and the colour images they show. The geometry is read back from the jobs' GL buffers, so gathering
// needs the GL context the model was loaded with; the writers need none.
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

// One triangle draw job: per-vertex attributes (empty when the job has none) and three indices a face.
struct BuiltPrimitive {
    int materialN = 0;
    std::vector<float> positions;  // 3 a vertex
    std::vector<float> normals;    // 3 a vertex, unit length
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
    float baseColor[4] = {1, 1, 1, 1};
    int blended = 0;
    int cutOut = 0;    // unblended with a texture that has see-through pixels: they are not drawn
    int metallic = 0;  // "mirror": chrome
    int imageN = -1;
};

struct BuiltModel {
    std::vector<BuiltNode> nodes;
    std::vector<BuiltMesh> meshes;
    std::vector<BuiltMaterial> materials;
    std::vector<BuiltImage> images;
    int lineJobsN = 0;   // draw jobs of lines left out
    int pointJobsN = 0;  // draw jobs of points left out
    // What could not be exported as built (a missing texture, broken indices), one line each.
    std::vector<std::string> notes;

    // Totals over the meshes.
    int primitivesN() const;
    int64_t verticesN() const;
    int64_t facesN() const;
};

// Gathers the model whose root is subjs[rootN] (with every subject after it) and the draw jobs they name.
// 1 done, -1 when rootN names no subject.
int gatherBuiltModel(BuiltModel* pModel, const std::vector<SceneSubj*>& subjs, const std::vector<DrawJob*>& jobs,
                     int rootN);

// The last part of the path reduced to a plain file name ending in ".png": characters other than letters,
// digits, '_', '-' and '.' become '_', and a name that is empty or all dots becomes "image<imageN>.png".
std::string plainImageFileName(const std::string& path, int imageN);

// The folder part of a file path, with its trailing "/" ("" for a file of the current folder).
std::string folderOfFile(const std::string& filePath);
