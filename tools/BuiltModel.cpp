// BuiltModel: gathers a loaded model's subjects, triangle and line draw jobs, materials and colour textures
// into plain lists. Vertices and indices are read back from the jobs' own GL buffers (glMapBufferRange), in
// the layout draw-job assembly chose for the job's shader: the engine's load path stays as it is, costs
// the programs nothing, and what is exported is exactly what the GPU draws. Textures are read back
// through a framebuffer for the same reason (the colour key is already applied).
#include "tools/BuiltModel.h"

#include <stb/stb_image.h>  // stbi_info: is a texture's image file there at all

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/GLplatform.h"
#include "app/Math3D.h"
#include "app/SceneSubj.h"
#include "builder/MeshPreparation.h"
#include "render/DrawJob.h"
#include "render/Shader.h"
#include "render/Texture.h"

// 16-bit indices name vertices 0 to 65534: glTF reserves 65535 for primitive restart.
static const size_t maxShortIndexedVertices = 65535;

// The mesh made of a subject's draw jobs at its scale: a later subject naming the same gets it too.
struct GatheredMesh {
    int djStartN = 0;
    int djTotalN = 0;
    float scale[3] = {1, 1, 1};
    int meshN = -1;  // -1: the jobs make no mesh
};

// What gathering works with: the model's lists, the materials and the meshes met so far.
struct Gathering {
    BuiltModel* pModel = nullptr;
    const std::vector<DrawJob*>* pJobs = nullptr;
    std::vector<Material> engineMaterials;  // of each built material, the engine's it came from
    std::vector<int> unlitMaterials;        // of each built material, 1 when lines use it
    std::vector<int> imageOfTexture;        // texture number -> image number, -1 none, -2 not tried
    std::vector<GatheredMesh> gatheredMeshes;
};

// ---- totals ----

int64_t linesOf(const BuiltPrimitive& primitive) {
    int64_t indicesN = static_cast<int64_t>(primitive.indices.size());
    if (primitive.mode == GL_LINES)
        return indicesN / 2;
    if (primitive.mode == GL_LINE_STRIP)
        return indicesN > 1 ? indicesN - 1 : 0;
    if (primitive.mode == GL_LINE_LOOP)
        return indicesN > 1 ? indicesN : 0;
    return 0;
}

// Adds the mesh's primitives, vertices, faces and lines to the totals.
static void addCounts(BuiltCounts* pCounts, const BuiltMesh& mesh) {
    for (const BuiltPrimitive& primitive : mesh.primitives) {
        pCounts->primitivesN++;
        pCounts->verticesN += static_cast<int64_t>(primitive.positions.size() / 3);
        if (primitive.mode == GL_TRIANGLES)
            pCounts->facesN += static_cast<int64_t>(primitive.indices.size() / 3);
        pCounts->linesN += linesOf(primitive);
    }
}

BuiltCounts BuiltModel::meshCounts() const {
    BuiltCounts counts;
    for (const BuiltMesh& mesh : meshes)
        addCounts(&counts, mesh);
    return counts;
}

int BuiltModel::primitivesN() const {
    return static_cast<int>(meshCounts().primitivesN);
}

int64_t BuiltModel::verticesN() const {
    return meshCounts().verticesN;
}

int64_t BuiltModel::facesN() const {
    return meshCounts().facesN;
}

BuiltCounts BuiltModel::placedCounts() const {
    BuiltCounts counts;
    for (const BuiltNode& node : nodes)
        if (node.meshN >= 0 && node.meshN < static_cast<int>(meshes.size()))
            addCounts(&counts, meshes[node.meshN]);
    return counts;
}

// ---- helpers ----

// True for the characters a file name may keep: letters, digits, '_', '-' and '.'.
static bool isPlainNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

std::string plainCharacters(const std::string& text) {
    std::string plain = text;
    for (char& c : plain)
        if (!isPlainNameCharacter(c))
            c = '_';
    return plain;
}

std::string plainImageFileName(const std::string& path, int imageN) {
    size_t slashN = path.find_last_of("/\\");
    std::string name = plainCharacters(slashN == std::string::npos ? path : path.substr(slashN + 1));
    size_t dotN = name.find_last_of('.');
    if (dotN != std::string::npos)
        name = name.substr(0, dotN);
    // "", "." and ".." (and any name of dots alone) would name a folder, not a file beside the output
    if (name.find_first_not_of('.') == std::string::npos)
        name = "image" + std::to_string(imageN);
    return name + ".png";
}

std::string folderOfFile(const std::string& filePath) {
    size_t slashN = filePath.rfind('/');
    return (slashN == std::string::npos) ? "" : filePath.substr(0, slashN + 1);
}

// The value, or 0 when it is not a finite number: accessors must hold no NaN or infinity.
static float finite(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

// Scales the 3 values to unit length; a vector too short for a direction becomes the fallback.
static void normalizeOr(float* v, const float* fallback) {
    double length = std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                              static_cast<double>(v[2]) * v[2]);
    for (int i = 0; i < 3; i++)
        v[i] = (length > 1e-12 && std::isfinite(length)) ? static_cast<float>(v[i] / length) : fallback[i];
}

// Copies the buffer's first byteCount bytes. 1 done; -1 when the buffer is smaller or cannot be mapped.
static int readBuffer(unsigned int bufferId, size_t byteCount, std::vector<unsigned char>* pBytes) {
    pBytes->assign(byteCount, 0);
    if (byteCount == 0)
        return 1;
    // The copy-read target, not the array or index one: binding it changes no vertex array.
    glBindBuffer(GL_COPY_READ_BUFFER, bufferId);
    GLint64 bufferSize = 0;
    glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &bufferSize);
    int result = -1;
    if (bufferSize >= static_cast<GLint64>(byteCount)) {
        const void* pMapped =
            glMapBufferRange(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(byteCount), GL_MAP_READ_BIT);
        if (pMapped != nullptr) {
            memcpy(pBytes->data(), pMapped, byteCount);
            glUnmapBuffer(GL_COPY_READ_BUFFER);
            result = 1;
        }
    }
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return result;
}

// The vertex numbers the job draws, in order: its index buffer, or 0, 1, 2... without one. 1 done, -1 unreadable.
static int readDrawnVertexNs(const DrawJob* pJob, std::vector<uint32_t>* pDrawn) {
    pDrawn->clear();
    if (pJob->glEBOid == 0) {
        for (int vN = 0; vN < pJob->pointsN; vN++)
            pDrawn->push_back(static_cast<uint32_t>(vN));
        return 1;
    }
    size_t indexSize = (pJob->glIndexType == GL_UNSIGNED_INT) ? 4 : 2;
    std::vector<unsigned char> bytes;
    if (readBuffer(pJob->glEBOid, static_cast<size_t>(pJob->pointsN) * indexSize, &bytes) < 0)
        return -1;
    for (size_t at = 0; at < bytes.size(); at += indexSize) {
        uint32_t index = 0;
        if (indexSize == 4) {
            memcpy(&index, &bytes[at], 4);
        } else {
            uint16_t shortIndex = 0;
            memcpy(&shortIndex, &bytes[at], 2);
            index = shortIndex;
        }
        pDrawn->push_back(index);
    }
    return 1;
}

// The triangles the mode makes of the drawn vertex numbers, three numbers each, with the winding GL gives
// them; triangles naming a vertex past verticesN are dropped and counted in *pDroppedN.
static std::vector<uint32_t> trianglesOf(const std::vector<uint32_t>& drawn, int glMode, uint32_t verticesN,
                                         int* pDroppedN) {
    std::vector<uint32_t> corners;
    size_t n = drawn.size();
    for (size_t i = 0; i + 2 < n;) {
        uint32_t triangle[3] = {drawn[i], drawn[i + 1], drawn[i + 2]};
        if (glMode == GL_TRIANGLE_STRIP && i % 2 == 1)
            std::swap(triangle[0], triangle[1]);
        if (glMode == GL_TRIANGLE_FAN)
            triangle[0] = drawn[0], triangle[1] = drawn[i + 1], triangle[2] = drawn[i + 2];
        if (triangle[0] < verticesN && triangle[1] < verticesN && triangle[2] < verticesN)
            corners.insert(corners.end(), triangle, triangle + 3);
        else
            (*pDroppedN)++;
        i += (glMode == GL_TRIANGLES) ? 3 : 1;
    }
    return corners;
}

// True for the modes that draw lines.
static bool isLineMode(int glMode) {
    return glMode == GL_LINES || glMode == GL_LINE_LOOP || glMode == GL_LINE_STRIP;
}

// The vertex numbers a line job draws, in its order (GL_LINES drops a lone last one); none when one of
// them names a vertex past verticesN (*pBroken set to 1), as a strip cannot lose a vertex and stay itself.
static std::vector<uint32_t> lineIndicesOf(const std::vector<uint32_t>& drawn, int glMode, uint32_t verticesN,
                                          int* pBroken) {
    std::vector<uint32_t> indices = drawn;
    if (glMode == GL_LINES)
        indices.resize(indices.size() / 2 * 2);
    *pBroken = 0;
    for (uint32_t index : indices)
        if (index >= verticesN)
            *pBroken = 1;
    if (*pBroken || indices.size() < 2)
        indices.clear();
    return indices;
}

// The indices of the primitive the job makes of the vertex numbers it draws: faces for triangle modes,
// the drawn order for lines. What names no vertex of the job is left out and noted.
static std::vector<uint32_t> primitiveIndicesOf(Gathering* pG, const DrawJob* pJob, const std::string& jobName,
                                                const std::vector<uint32_t>& drawn) {
    int mode = pJob->mt.primitiveType;
    uint32_t verticesN = static_cast<uint32_t>(pJob->verticesN);
    if (isLineMode(mode)) {
        int broken = 0;
        std::vector<uint32_t> indices = lineIndicesOf(drawn, mode, verticesN, &broken);
        if (broken)
            pG->pModel->notes.push_back(jobName + ": indices naming no vertex of the job, its lines left out");
        return indices;
    }
    int droppedN = 0;
    std::vector<uint32_t> corners = trianglesOf(drawn, mode, verticesN, &droppedN);
    if (droppedN > 0)
        pG->pModel->notes.push_back(jobName + ": " + std::to_string(droppedN) +
                                    " triangles naming no vertex of the job left out");
    return corners;
}

// Reads count floats of the vertex at the layout's offset (count zeros when the layout has no such attribute).
static void readAttribute(float* out, const unsigned char* pVertex, int offset, int count) {
    if (offset < 0) {
        std::fill(out, out + count, 0.0f);
        return;
    }
    memcpy(out, pVertex + offset, static_cast<size_t>(count) * sizeof(float));
    for (int i = 0; i < count; i++)
        out[i] = finite(out[i]);
}

// Appends one vertex's attributes to the primitive, the subject's scale applied to its geometry (a
// subject's scale acts in its own frame only, so it belongs to the mesh, not to the node its children share).
static void appendVertex(BuiltPrimitive* pPrimitive, const unsigned char* pVertex, const VertexLayout& layout,
                         int withNormals, int withTangents, const float* scale) {
    static const float up[3] = {0, 1, 0};
    static const float alongX[3] = {1, 0, 0};
    float position[3];
    readAttribute(position, pVertex, layout.aPos, 3);
    for (int i = 0; i < 3; i++)
        position[i] = finite(position[i] * scale[i]);
    pPrimitive->positions.insert(pPrimitive->positions.end(), position, position + 3);
    float normal[3] = {0, 1, 0};
    if (withNormals) {
        readAttribute(normal, pVertex, layout.aNormal, 3);
        for (int i = 0; i < 3; i++)
            normal[i] /= scale[i];
        normalizeOr(normal, up);
        pPrimitive->normals.insert(pPrimitive->normals.end(), normal, normal + 3);
    }
    if (layout.aTuv >= 0) {
        float tuv[2];
        readAttribute(tuv, pVertex, layout.aTuv, 2);
        pPrimitive->texCoords.insert(pPrimitive->texCoords.end(), tuv, tuv + 2);
    }
    if (withTangents) {
        float tangent[3];
        float binormal[3];
        readAttribute(tangent, pVertex, layout.aTangent, 3);
        readAttribute(binormal, pVertex, layout.aBinormal, 3);
        for (int i = 0; i < 3; i++)
            tangent[i] *= scale[i];
        normalizeOr(tangent, alongX);
        float crossed[3];
        crossProduct3(crossed, normal, tangent);
        float tangent4[4] = {tangent[0], tangent[1], tangent[2], dotProduct3(crossed, binormal) < 0 ? -1.0f : 1.0f};
        pPrimitive->tangents.insert(pPrimitive->tangents.end(), tangent4, tangent4 + 4);
    }
}

// The box of the primitive's positions.
static void setPositionBounds(BuiltPrimitive* pPrimitive) {
    for (int i = 0; i < 3; i++) {
        pPrimitive->positionMin[i] = pPrimitive->positions[i];
        pPrimitive->positionMax[i] = pPrimitive->positions[i];
    }
    for (size_t at = 0; at < pPrimitive->positions.size(); at++) {
        float value = pPrimitive->positions[at];
        pPrimitive->positionMin[at % 3] = std::min(pPrimitive->positionMin[at % 3], value);
        pPrimitive->positionMax[at % 3] = std::max(pPrimitive->positionMax[at % 3], value);
    }
}

// ---- textures and materials ----

// Reads the texture's pixels back from the GPU through a framebuffer. 1 done, -1 when it cannot be read.
static int readTexturePixels(const Texture* pTexture, std::vector<unsigned char>* pRgba) {
    int width = pTexture->size[0];
    int height = pTexture->size[1];
    if (width <= 0 || height <= 0 || pTexture->GLid == 0)
        return -1;
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pTexture->GLid, 0);
    int result = -1;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        pRgba->assign(static_cast<size_t>(width) * height * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pRgba->data());
        result = 1;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    return result;
}

// A file name not yet taken by an image of the model: the plain name, or the plain name with "_2", "_3"...
static std::string unusedImageName(const BuiltModel& model, const std::string& plainName) {
    std::string stem = plainName.substr(0, plainName.size() - 4);
    std::string name = plainName;
    for (int n = 2;; n++) {
        bool taken = false;
        for (const BuiltImage& image : model.images)
            taken = taken || image.fileName == name;
        if (!taken)
            return name;
        name = stem + "_" + std::to_string(n) + ".png";
    }
}

// The image of the texture number, made at its first use. Returns the image number, -1 when there is none
// (no such texture, or its file is missing: the model then drew a grey placeholder; noted).
static int imageOfTexture(Gathering* pG, int texN) {
    if (texN < 0 || texN >= static_cast<int>(textures.size()) || textures[texN] == nullptr)
        return -1;
    if (pG->imageOfTexture.size() < textures.size())
        pG->imageOfTexture.resize(textures.size(), -2);
    if (pG->imageOfTexture[texN] != -2)
        return pG->imageOfTexture[texN];
    const Texture* pTexture = textures[texN];
    int width = 0, height = 0, channelsN = 0;
    BuiltImage image;
    int imageN = -1;
    if (stbi_info(pTexture->source.c_str(), &width, &height, &channelsN) == 0) {
        pG->pModel->notes.push_back("texture " + pTexture->source + " is missing: exported without it");
    } else if (readTexturePixels(pTexture, &image.rgba) < 0) {
        pG->pModel->notes.push_back("texture " + pTexture->source + " could not be read back: exported without it");
    } else {
        imageN = static_cast<int>(pG->pModel->images.size());
        image.width = pTexture->size[0];
        image.height = pTexture->size[1];
        image.fileName = unusedImageName(*pG->pModel, plainImageFileName(pTexture->source, imageN));
        pG->pModel->images.push_back(std::move(image));
    }
    pG->imageOfTexture[texN] = imageN;
    return imageN;
}

// True when some pixel of the image is less than half covering (the shader cuts those out when unblended).
static bool hasCutOutPixels(const BuiltImage& image) {
    for (size_t at = 3; at < image.rgba.size(); at += 4)
        if (image.rgba[at] < 128)
            return true;
    return false;
}

// The built material for the engine's: base colour, blending, texture, name. Mirrors the shader: a
// colour texture replaces the colour, and "mirror" uses its texture as surroundings, not as colour.
static BuiltMaterial builtMaterialOf(Gathering* pG, const Material& mt, int unlit, int materialN) {
    BuiltMaterial built;
    built.unlit = unlit;
    built.metallic = strcmp(mt.shaderType, "mirror") == 0;
    built.blended = mt.uAlphaBlending > 0 || mt.uAlphaFactor < 1.0f;
    built.imageN = built.metallic ? -1 : imageOfTexture(pG, mt.uTex0);
    if (built.imageN < 0 && mt.uColor.rgbaPacked != 0)
        for (int i = 0; i < 4; i++)
            built.baseColor[i] = std::min(1.0f, std::max(0.0f, finite(mt.uColor.rgba[i])));
    built.baseColor[3] = std::min(1.0f, std::max(0.0f, built.baseColor[3] * finite(mt.uAlphaFactor)));
    built.cutOut = !built.blended && built.imageN >= 0 && hasCutOutPixels(pG->pModel->images[built.imageN]);
    std::string name = plainCharacters(mt.materialName);
    built.name = "material" + std::to_string(materialN) + (name.empty() ? "" : "_" + name);
    return built;
}

// The number of the built material for the job's base material, unlit for lines, added at its first use.
static int materialOfJob(Gathering* pG, const DrawJob* pJob, int unlit) {
    for (size_t materialN = 0; materialN < pG->engineMaterials.size(); materialN++)
        if (pG->engineMaterials[materialN] == pJob->mt && pG->unlitMaterials[materialN] == unlit)
            return static_cast<int>(materialN);
    int materialN = static_cast<int>(pG->engineMaterials.size());
    pG->engineMaterials.push_back(pJob->mt);
    pG->unlitMaterials.push_back(unlit);
    pG->pModel->materials.push_back(builtMaterialOf(pG, pJob->mt, unlit, materialN));
    return materialN;
}

// ---- jobs, subjects and nodes ----

// Reads one triangle or line job into a primitive of the subject's scale. 1 done, 0 nothing to draw, -1
// unreadable (noted).
static int gatherPrimitive(Gathering* pG, const DrawJob* pJob, int djN, const float* scale,
                           BuiltPrimitive* pPrimitive) {
    const std::string jobName = "draw job " + std::to_string(djN);
    if (pJob->mt.shaderN < 0 || pJob->mt.shaderN >= static_cast<int>(shaders.size()) || pJob->verticesN <= 0)
        return 0;
    VertexLayout layout;
    chooseVertexLayout(&layout, shaders[pJob->mt.shaderN]);
    std::vector<unsigned char> vertexBytes;
    std::vector<uint32_t> drawn;
    if (layout.stride != pJob->aPos.stride || pJob->aPos.glVBOid == 0 ||
        readBuffer(static_cast<unsigned int>(pJob->aPos.glVBOid), static_cast<size_t>(pJob->verticesN) * layout.stride,
                   &vertexBytes) < 0 ||
        readDrawnVertexNs(pJob, &drawn) < 0) {
        pG->pModel->notes.push_back(jobName + ": its buffers could not be read back, left out");
        return -1;
    }
    std::vector<uint32_t> indices = primitiveIndicesOf(pG, pJob, jobName, drawn);
    if (indices.empty())
        return 0;
    int drawsLines = isLineMode(pJob->mt.primitiveType);
    // a wire line's normals are the line's directions, which a reader would light as a surface's
    int withNormals = !drawsLines && layout.aNormal >= 0;
    int withTangents = withNormals && pJob->mt.uTex2nm >= 0 && layout.aTangent >= 0 && layout.aBinormal >= 0;
    for (int vN = 0; vN < pJob->verticesN; vN++)
        appendVertex(pPrimitive, vertexBytes.data() + static_cast<size_t>(vN) * layout.stride, layout, withNormals,
                     withTangents, scale);
    pPrimitive->mode = drawsLines ? pJob->mt.primitiveType : GL_TRIANGLES;
    pPrimitive->indices = std::move(indices);
    pPrimitive->shortIndices = static_cast<size_t>(pJob->verticesN) <= maxShortIndexedVertices;
    pPrimitive->materialN = materialOfJob(pG, pJob, drawsLines);
    setPositionBounds(pPrimitive);
    return 1;
}

// The mesh of the subject's triangle and line jobs (counting its point jobs as left out). 1 when it has
// something drawn, 0 when not.
static int gatherMesh(Gathering* pG, const SceneSubj* pSubj, BuiltMesh* pMesh) {
    int jobsN = static_cast<int>(pG->pJobs->size());
    for (int djN = std::max(0, pSubj->djStartN); djN < pSubj->djStartN + pSubj->djTotalN && djN < jobsN; djN++) {
        const DrawJob* pJob = (*pG->pJobs)[djN];
        if (pJob == nullptr)
            continue;
        if (pJob->mt.primitiveType == GL_POINTS) {
            pG->pModel->pointJobsN++;
        } else {
            BuiltPrimitive primitive;
            if (gatherPrimitive(pG, pJob, djN, pSubj->scale, &primitive) > 0)
                pMesh->primitives.push_back(std::move(primitive));
        }
    }
    return pMesh->primitives.empty() ? 0 : 1;
}

// The node's rigid placement as a matrix: translation x rotation.
static void setLocalMatrix(float* out, const BuiltNode& node) {
    quaternionToMatrix(out, node.rotation);
    for (int i = 0; i < 3; i++)
        out[12 + i] = node.translation[i];
    out[15] = 1;
}

// The node of the subject, a child of the node parentN (-1 = none): its name and its placement.
static BuiltNode nodeOf(const SceneSubj* pSubj, int parentN, int nodeN, const BuiltModel& model) {
    BuiltNode node;
    node.name = pSubj->name[0] != 0 ? std::string(pSubj->name) : "subject" + std::to_string(nodeN);
    node.parentN = parentN;
    for (int i = 0; i < 3; i++)
        node.translation[i] = finite(pSubj->ownCoords.pos[i]);
    double q[4];
    for (int i = 0; i < 4; i++)
        q[i] = finite(pSubj->ownCoords.quaternion[i]);
    double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; i++)
        node.rotation[i] = length > 1e-6 ? static_cast<float>(q[i] / length) : (i == 3 ? 1.0f : 0.0f);
    float local[16];
    setLocalMatrix(local, node);
    if (parentN >= 0)
        multiplyMatrices(node.worldMatrix, model.nodes[parentN].worldMatrix, local);
    else
        memcpy(node.worldMatrix, local, sizeof(local));
    return node;
}

// The mesh of the subject: the one gathered for an earlier subject naming the same jobs at the same scale
// (the wheels of a car, a file loaded twice), else its own, gathered now. Returns its number, -1 none.
static int meshOfSubject(Gathering* pG, const SceneSubj* pSubj) {
    for (const GatheredMesh& gathered : pG->gatheredMeshes)
        if (gathered.djStartN == pSubj->djStartN && gathered.djTotalN == pSubj->djTotalN &&
            std::equal(gathered.scale, gathered.scale + 3, pSubj->scale))
            return gathered.meshN;
    GatheredMesh gathered;
    gathered.djStartN = pSubj->djStartN;
    gathered.djTotalN = pSubj->djTotalN;
    std::copy(pSubj->scale, pSubj->scale + 3, gathered.scale);
    BuiltMesh mesh;
    if (gatherMesh(pG, pSubj, &mesh) > 0) {
        gathered.meshN = static_cast<int>(pG->pModel->meshes.size());
        pG->pModel->meshes.push_back(std::move(mesh));
    }
    pG->gatheredMeshes.push_back(gathered);
    return gathered.meshN;
}

// ---- operations ----

int gatherBuiltModel(BuiltModel* pModel, const std::vector<SceneSubj*>& subjs, const std::vector<DrawJob*>& jobs,
                     int rootN) {
    *pModel = BuiltModel();
    if (rootN < 0 || rootN >= static_cast<int>(subjs.size()) || subjs[rootN] == nullptr)
        return -1;
    Gathering g;
    g.pModel = pModel;
    g.pJobs = &jobs;
    // The node of each subject from the root on (-1 = none); a parent always comes before its children.
    std::vector<int> nodeOfSubject(subjs.size() - rootN, -1);
    for (int subjN = rootN; subjN < static_cast<int>(subjs.size()); subjN++) {
        const SceneSubj* pSubj = subjs[subjN];
        if (pSubj == nullptr)
            continue;
        int parentSubjN = subjN - pSubj->d2parent;
        int parentN = (pSubj->d2parent > 0 && parentSubjN >= rootN) ? nodeOfSubject[parentSubjN - rootN] : -1;
        int nodeN = static_cast<int>(pModel->nodes.size());
        BuiltNode node = nodeOf(pSubj, parentN, nodeN, *pModel);
        node.meshN = meshOfSubject(&g, pSubj);
        pModel->nodes.push_back(std::move(node));
        nodeOfSubject[subjN - rootN] = nodeN;
    }
    return 1;
}
