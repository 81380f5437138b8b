// DrawJob: one GPU draw call over interleaved vertex buffers, with its base, second-layer and shadow
// materials, and the binding of a material's every uniform, texture unit and GL state at draw time.
// The geometry builder fills draw jobs; scene subjects own ranges of them in drawJobs.
#pragma once

#include <vector>

#include "model/Material.h"

class Shader;

// A bounding box: corners, centre and size per axis. A loaded model's root keeps the half size in bbSize.
struct Gabarit {
    float bbMin[3] = {0, 0, 0};
    float bbMax[3] = {0, 0, 0};
    float bbCenter[3] = {0, 0, 0};
    float bbSize[3] = {0, 0, 0};
};

// Where one vertex attribute lives: its buffer (0 = absent), byte offset in a vertex, bytes per vertex.
struct AttribRef {
    int glVBOid = 0;
    int offset = 0;
    int stride = 0;
};

// What a subject's render works out once and hands to each of its draw jobs.
struct SubjectDrawState {
    const float* mMVP = nullptr;           // model-view-projection
    const float* mMV3x3 = nullptr;         // rotation of view x unscaled model, 3 x 3
    const float* mMM = nullptr;            // model matrix
    const float* mMVP4dm = nullptr;        // model matrix as the shadow camera sees it
    float pixelsPerUnit = 1;               // line-width scale
    const float* vectorToLight = nullptr;
    const float* vectorToTranslucent = nullptr;
    const float* cameraPosition = nullptr;
};

class DrawJob {
public:
    // A draw job with default materials and no buffers, appended to the list (drawJobs when null).
    explicit DrawJob(std::vector<DrawJob*>* pDrawJobsList);
    // Deletes the vertex array object; the buffers are left to the clean-up of glBuffers.
    virtual ~DrawJob();
    DrawJob(const DrawJob&) = delete;
    DrawJob& operator=(const DrawJob&) = delete;

    // Captures the attribute layout for the shader's locations in a new vertex array object.
    // 1 done, 0 when the shader number names no shader.
    int buildVAOforShader(int shaderN);
    // Binds the material's uniforms, textures and depth and blend state on the shader already in use,
    // then draws. Returns 1.
    int execute(Shader* pShader, const float* vectorToLight, const float* vectorToTranslucent,
                const float* cameraPosition, const Material* pMt);
    // Sets up the program for the line width in pixels, which a line or point job of the material is drawn
    // at: glLineWidth, or for lines wider than a pixel while wideLinesAsQuads is on the shader's wide-line
    // twin with its width and screen size. Returns the program made current; null when the job is lines or
    // points thinner than half a pixel.
    Shader* useProgramForLineWidth(Shader* pShader, const Material* pMt, float lineWidth);
    // Draws the job with the material for a subject: line width, program, matrices, then execute.
    // 1 drawn, 0 skipped (no shader, or a line thinner than half a pixel).
    int drawForSubject(const SubjectDrawState& state, const Material* pMt);
    // Draws the job as a window-space UI element with the material (the job's own when null).
    // 1 drawn, 0 when the material has no shader.
    int drawUI(const float* mvp, const Material* pMt);
    // Sets the material's depth test, depth writes and blending, issues the draw (each segment a quad when
    // the shader is a wide-line twin) and unbinds the vertex array. Returns 1.
    int finishDraw(const Shader* pShader, const Material* pMt);

    Material mt;        // the base look
    Material mtLayer2;  // drawn over the base with the same geometry when its shaderN >= 0
    Material mtShadow;  // the look in the shadow depth map
    unsigned int glVAOid = 0;
    // Lines drawn as quads: each segment's two ends as the attributes of one instance. Built with the
    // vertex array for a job of unindexed segments whose shader has a wide-line twin that builds; 0 otherwise.
    unsigned int glWideLinesVAOid = 0;
    int pointsN = 0;  // vertices drawn, or indices when there is an index buffer
    int verticesN = 0;  // vertices in the vertex buffer, set by draw-job assembly (pointsN may count indices)
    unsigned int glEBOid = 0;
    unsigned int glIndexType = 0x1403;  // GL_UNSIGNED_SHORT; GL_UNSIGNED_INT for jobs past 65536 vertices
    Gabarit gabarit;
    AttribRef aPos;
    AttribRef aNormal;
    AttribRef aTuv;
    AttribRef aTuv2;
    AttribRef aTangent;
    AttribRef aBinormal;
    int haveBinormal = 1;
    AttribRef aJoints;
    AttribRef aWeights;
};

// Every draw job in creation order; subjects refer to theirs by start index and count.
// NOTE: the list owns its jobs; indices never change until the clean-up at the end.
extern std::vector<DrawJob*> drawJobs;

// Every GL buffer made for vertex or index data, registered when generated, deleted at clean-up.
extern std::vector<unsigned int> glBuffers;

// Deletes every draw job and empties drawJobs. Returns 1.
int cleanUpDrawJobs();

// Deletes every buffer of glBuffers, one call each, and empties it. Returns 1.
int cleanUpGLBuffers();
