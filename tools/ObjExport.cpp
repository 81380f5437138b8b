// ObjExport: one "o" a subject with a mesh, named after the subject, its vertices moved to model space by
// the subject's place (translation x rotation down from the root; scale is already in the mesh), faces
// ("f") and lines ("l") grouped by "usemtl". OBJ shares nothing, so a mesh that several subjects show is
// written once for each. Indices are global and 1-based; OBJ's texture v runs up from the image's bottom
// row. Positions stay in model units (10 cm in the shipped models): OBJ has no unit of its own.
#include "tools/ObjExport.h"

#include <stb/stb_image_write.h>  // the colour images beside the files

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "app/Math3D.h"
#include "tools/BuiltModel.h"

// A file closed when the pointer goes.
using FileHandle = std::unique_ptr<FILE, int (*)(FILE*)>;

// ---- helpers ----

// The last part of the path.
static std::string fileNameOf(const std::string& path) {
    size_t slashN = path.rfind('/');
    return (slashN == std::string::npos) ? path : path.substr(slashN + 1);
}

std::string mtlPathFor(const std::string& objPath) {
    const std::string extension = ".obj";
    bool hasObjEnding = objPath.size() > extension.size() &&
                        objPath.compare(objPath.size() - extension.size(), extension.size(), extension) == 0 &&
                        objPath[objPath.size() - extension.size() - 1] != '/';
    return (hasObjEnding ? objPath.substr(0, objPath.size() - extension.size()) : objPath) + ".mtl";
}

// Opens the file to write. Null (and the fault) when it cannot be opened.
static FileHandle openToWrite(const std::string& path, std::string* pFault) {
    FileHandle file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (file == nullptr)
        *pFault = "cannot open " + path + " to write";
    return file;
}

// The materials, each with its colour as the model file gives it and, when it has one, its image's plain
// file name. Lines take illumination model 0: their colour as it is, unshaded.
static void writeMaterials(FILE* pFile, const BuiltModel& model) {
    std::fprintf(pFile, "# materials of the model written by modelcheck\n");
    for (const BuiltMaterial& material : model.materials) {
        const float* c = material.baseColor;
        std::fprintf(pFile, "\nnewmtl %s\nKd %.6g %.6g %.6g\nd %.6g\nillum %d\n", material.name.c_str(), c[0], c[1],
                     c[2], material.blended ? c[3] : 1.0f, material.unlit ? 0 : 2);
        if (material.imageN >= 0 && material.imageN < static_cast<int>(model.images.size()))
            std::fprintf(pFile, "map_Kd %s\n", model.images[material.imageN].fileName.c_str());
    }
}

// The vertices of the primitive in model space: positions, then texture coordinates, then normals.
static void writeVertices(FILE* pFile, const BuiltPrimitive& primitive, const float* worldMatrix) {
    size_t verticesN = primitive.positions.size() / 3;
    for (size_t vN = 0; vN < verticesN; vN++) {
        float p[4];
        multiplyMatrixByVector(p, worldMatrix, &primitive.positions[vN * 3], 1);
        std::fprintf(pFile, "v %.6g %.6g %.6g\n", p[0], p[1], p[2]);
    }
    for (size_t vN = 0; vN < primitive.texCoords.size() / 2; vN++)
        std::fprintf(pFile, "vt %.6g %.6g\n", primitive.texCoords[vN * 2], 1.0f - primitive.texCoords[vN * 2 + 1]);
    for (size_t vN = 0; vN < primitive.normals.size() / 3; vN++) {
        float n[4];
        multiplyMatrixByVector(n, worldMatrix, &primitive.normals[vN * 3], 0);
        std::fprintf(pFile, "vn %.6g %.6g %.6g\n", n[0], n[1], n[2]);
    }
}

// Where one primitive's vertices start in the three lists of the file, each counted from 1.
struct ObjNumbering {
    long long positionN = 1;
    long long texCoordN = 1;
    long long normalN = 1;
};

// One corner of a face: "v", "v/vt", "v//vn" or "v/vt/vn".
static void writeCorner(FILE* pFile, const BuiltPrimitive& primitive, const ObjNumbering& first, uint32_t index) {
    std::fprintf(pFile, " %lld", first.positionN + index);
    if (!primitive.texCoords.empty())
        std::fprintf(pFile, "/%lld", first.texCoordN + index);
    if (!primitive.normals.empty())
        std::fprintf(pFile, primitive.texCoords.empty() ? "//%lld" : "/%lld", first.normalN + index);
}

// One record of the primitive, "f" or "l", of the count indices from the first.
static void writeRecord(FILE* pFile, const char* kind, const BuiltPrimitive& primitive, const ObjNumbering& first,
                        size_t firstN, size_t count) {
    std::fprintf(pFile, "%s", kind);
    for (size_t at = firstN; at < firstN + count; at++)
        writeCorner(pFile, primitive, first, primitive.indices[at]);
    std::fprintf(pFile, "\n");
}

// The primitive's records in its material: a face a triangle; for lines an "l" a pair of GL_LINES, one
// for a strip, one for a loop that ends where it began.
static void writeRecords(FILE* pFile, const BuiltPrimitive& primitive, const BuiltModel& model,
                         const ObjNumbering& first) {
    if (primitive.materialN >= 0 && primitive.materialN < static_cast<int>(model.materials.size()))
        std::fprintf(pFile, "usemtl %s\n", model.materials[primitive.materialN].name.c_str());
    size_t indicesN = primitive.indices.size();
    if (primitive.mode == builtTriangles) {
        for (size_t at = 0; at + 2 < indicesN; at += 3)
            writeRecord(pFile, "f", primitive, first, at, 3);
    } else if (primitive.mode == builtLines) {
        for (size_t at = 0; at + 1 < indicesN; at += 2)
            writeRecord(pFile, "l", primitive, first, at, 2);
    } else if (indicesN > 1) {
        std::fprintf(pFile, "l");
        for (uint32_t index : primitive.indices)
            writeCorner(pFile, primitive, first, index);
        if (primitive.mode == builtLineLoop)
            writeCorner(pFile, primitive, first, primitive.indices[0]);
        std::fprintf(pFile, "\n");
    }
}

// The object name of each node: its subject's name in plain characters (nodes of unnamed subjects are
// named "subject" and their number), with "_" and the node number after a name taken already.
static std::vector<std::string> objectNames(const BuiltModel& model) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (size_t nodeN = 0; nodeN < model.nodes.size(); nodeN++) {
        std::string name = plainCharacters(model.nodes[nodeN].name);
        if (name.empty() || taken.count(name) > 0)
            name += "_" + std::to_string(nodeN);
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

// The geometry: an object a node with a mesh.
static void writeGeometry(FILE* pFile, const BuiltModel& model, const std::string& mtlFileName) {
    std::fprintf(pFile,
                 "# written by modelcheck: the model's triangles and lines, in model space and units\n"
                 "mtllib %s\n",
                 mtlFileName.c_str());
    std::vector<std::string> names = objectNames(model);
    ObjNumbering next;
    for (size_t nodeN = 0; nodeN < model.nodes.size(); nodeN++) {
        const BuiltNode& node = model.nodes[nodeN];
        if (node.meshN < 0 || node.meshN >= static_cast<int>(model.meshes.size()))
            continue;
        std::fprintf(pFile, "o %s\n", names[nodeN].c_str());
        for (const BuiltPrimitive& primitive : model.meshes[node.meshN].primitives) {
            writeVertices(pFile, primitive, node.worldMatrix);
            writeRecords(pFile, primitive, model, next);
            next.positionN += static_cast<long long>(primitive.positions.size() / 3);
            next.texCoordN += static_cast<long long>(primitive.texCoords.size() / 2);
            next.normalN += static_cast<long long>(primitive.normals.size() / 3);
        }
    }
}

// ---- operations ----

int writeObj(const BuiltModel& model, const std::string& objPath, std::string* pFault) {
    std::string mtlPath = mtlPathFor(objPath);
    FileHandle objFile = openToWrite(objPath, pFault);
    if (objFile == nullptr)
        return -1;
    FileHandle mtlFile = openToWrite(mtlPath, pFault);
    if (mtlFile == nullptr)
        return -1;
    writeGeometry(objFile.get(), model, fileNameOf(mtlPath));
    writeMaterials(mtlFile.get(), model);
    if (std::ferror(objFile.get()) != 0 || std::fclose(objFile.release()) != 0) {
        *pFault = "could not write " + objPath;
        return -1;
    }
    if (std::ferror(mtlFile.get()) != 0 || std::fclose(mtlFile.release()) != 0) {
        *pFault = "could not write " + mtlPath;
        return -1;
    }
    // Image names are plain file names (BuiltModel makes them so): they land beside the OBJ file.
    std::string folder = folderOfFile(objPath);
    for (const BuiltImage& image : model.images) {
        std::string imagePath = folder + image.fileName;
        if (stbi_write_png(imagePath.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0) {
            *pFault = "could not write " + imagePath;
            return -1;
        }
    }
    return 1;
}
