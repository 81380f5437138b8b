// DrawJob: vertex array set-up for a shader's locations, and the per-draw binding of a material.
// Every uniform is sent only where the shader has it (location >= 0). Numbers of shaders and textures
// are checked against their lists before use: a bad one skips the draw or binds no texture.
#include "render/DrawJob.h"

#include <algorithm>
#include <cmath>

#include "app/GLplatform.h"
#include "data/ListUtils.h"
#include "render/DepthMap.h"
#include "render/Shader.h"
#include "render/Texture.h"

std::vector<DrawJob*> drawJobs;
std::vector<unsigned int> glBuffers;

// The array buffer bound last while a vertex array is set up, so that attributes sharing a buffer
// bind it once.
static int lastBoundArrayBuffer = 0;

DrawJob::DrawJob(std::vector<DrawJob*>* pDrawJobsList) {
    std::vector<DrawJob*>* pList = orProgramWide(pDrawJobsList, &drawJobs);
    pList->push_back(this);
}

DrawJob::~DrawJob() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (glVAOid != 0)
        glDeleteVertexArrays(1, &glVAOid);
    glVAOid = 0;
    if (glWideLinesVAOid != 0)
        glDeleteVertexArrays(1, &glWideLinesVAOid);
    glWideLinesVAOid = 0;
}

// The shader of the number, or null when the number names none.
static Shader* shaderOrNull(int shaderN) {
    if (shaderN < 0 || shaderN >= static_cast<int>(shaders.size()))
        return nullptr;
    return shaders[shaderN];
}

// Points the attribute at its place in the job's buffer, when the shader reads it and the job has it.
static void setAttribute(int location, const AttribRef& attrib, int componentsN, GLenum type) {
    if (location < 0 || attrib.glVBOid == 0)
        return;
    glEnableVertexAttribArray(location);
    if (attrib.glVBOid != lastBoundArrayBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, attrib.glVBOid);
        lastBoundArrayBuffer = attrib.glVBOid;
    }
    glVertexAttribPointer(location, componentsN, type, GL_FALSE, attrib.stride,
                          reinterpret_cast<const void*>(static_cast<intptr_t>(attrib.offset)));
}

// The segments a line job draws: pairs of vertices for GL_LINES, each vertex and the next for GL_LINE_STRIP;
// 0 for any other primitive.
static int segmentsOf(int primitiveType, int pointsN) {
    if (primitiveType == GL_LINES)
        return pointsN / 2;
    if (primitiveType == GL_LINE_STRIP)
        return pointsN > 1 ? pointsN - 1 : 0;
    return 0;
}

// Points the per-instance attributes at a segment's two ends: the first at the vertex itself, the second
// at the next; an instance steps a pair of vertices for GL_LINES, one vertex for GL_LINE_STRIP.
static void setSegmentEnds(int locationA, int locationB, const AttribRef& attrib, int componentsN, int primitiveType) {
    AttribRef first = attrib;
    if (primitiveType == GL_LINES)
        first.stride = attrib.stride * 2;
    AttribRef second = first;
    second.offset = attrib.offset + attrib.stride;
    setAttribute(locationA, first, componentsN, GL_FLOAT);
    setAttribute(locationB, second, componentsN, GL_FLOAT);
    if (locationA >= 0 && attrib.glVBOid != 0)
        glVertexAttribDivisor(locationA, 1);
    if (locationB >= 0 && attrib.glVBOid != 0)
        glVertexAttribDivisor(locationB, 1);
}

// The vertex array of the job's lines drawn as quads, for the locations of its shader's twin (built here
// if it was not yet). Lines are never indexed; an indexed job keeps its native lines, and so does a job
// whose shader has no twin that builds.
static void buildWideLinesVAO(DrawJob* pJob, const Shader* pShader) {
    int primitiveType = pJob->mt.primitiveType;
    if (pJob->glEBOid != 0 || segmentsOf(primitiveType, pJob->pointsN) == 0)
        return;
    const Shader* pTwin = wideLinesTwinOf(pShader);
    if (pTwin == nullptr)
        return;
    glGenVertexArrays(1, &pJob->glWideLinesVAOid);
    glBindVertexArray(pJob->glWideLinesVAOid);
    lastBoundArrayBuffer = 0;
    setSegmentEnds(pTwin->l_aPos, pTwin->l_aPosB, pJob->aPos, 3, primitiveType);
    setSegmentEnds(pTwin->l_aNormal, pTwin->l_aNormalB, pJob->aNormal, 3, primitiveType);
    setSegmentEnds(pTwin->l_aTuv, pTwin->l_aTuvB, pJob->aTuv, 2, primitiveType);
    setSegmentEnds(pTwin->l_aTuv2, pTwin->l_aTuv2B, pJob->aTuv2, 2, primitiveType);
    glBindVertexArray(0);
}

int DrawJob::buildVAOforShader(int shaderN) {
    Shader* pShader = shaderOrNull(shaderN);
    if (pShader == nullptr)
        return 0;
    if (glVAOid != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteVertexArrays(1, &glVAOid);
    }
    if (glWideLinesVAOid != 0)
        glDeleteVertexArrays(1, &glWideLinesVAOid);
    glWideLinesVAOid = 0;
    glGenVertexArrays(1, &glVAOid);
    glBindVertexArray(glVAOid);
    lastBoundArrayBuffer = 0;
    setAttribute(pShader->l_aPos, aPos, 3, GL_FLOAT);
    setAttribute(pShader->l_aNormal, aNormal, 3, GL_FLOAT);
    setAttribute(pShader->l_aTuv, aTuv, 2, GL_FLOAT);
    setAttribute(pShader->l_aTuv2, aTuv2, 2, GL_FLOAT);
    setAttribute(pShader->l_aTangent, aTangent, 3, GL_FLOAT);
    setAttribute(pShader->l_aBinormal, aBinormal, 3, GL_FLOAT);
    setAttribute(pShader->l_aJoints, aJoints, 4, GL_UNSIGNED_BYTE);
    setAttribute(pShader->l_aWeights, aWeights, 4, GL_FLOAT);
    if (glEBOid != 0)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glEBOid);
    glBindVertexArray(0);
    buildWideLinesVAO(this, pShader);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 1;
}

// Binds texture number textureN on the unit; a number outside the list binds no texture.
static void bindTexture(int unit, int textureN) {
    glActiveTexture(GL_TEXTURE0 + unit);
    bool exists = textureN >= 0 && textureN < static_cast<int>(textures.size());
    glBindTexture(GL_TEXTURE_2D, exists ? textures[textureN]->GLid : 0);
}

// Binds the texture on the unit and points the sampler at it, when the shader has the sampler.
static void bindSampler(int location, int unit, int textureN) {
    if (location < 0)
        return;
    bindTexture(unit, textureN);
    glUniform1i(location, unit);
}

static void setUniformInt(int location, int value) {
    if (location >= 0)
        glUniform1i(location, value);
}

static void setUniformFloat(int location, float value) {
    if (location >= 0)
        glUniform1f(location, value);
}

static void setUniformVec2(int location, const float* values) {
    if (location >= 0)
        glUniform2fv(location, 1, values);
}

static void setUniformVec3(int location, const float* values) {
    if (location >= 0 && values != nullptr)
        glUniform3fv(location, 1, values);
}

static void setUniformVec4(int location, const float* values) {
    if (location >= 0)
        glUniform4fv(location, 1, values);
}

static void setUniformMat4(int location, const float* values) {
    if (location >= 0 && values != nullptr)
        glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

// The shadow map on unit 4 with its strength. Without a depth map nothing can be in shadow.
static void bindShadowMap(const Shader* pShader) {
    if (pShader->l_uTex4dm < 0)
        return;
    bool haveDepthMap = depthMapTexN >= 0 && depthMapTexN < static_cast<int>(textures.size());
    bindTexture(4, depthMapTexN);
    glUniform1i(pShader->l_uTex4dm, 4);
    setUniformFloat(pShader->l_uShadow, haveDepthMap ? 0.5f : 0.0f);
}

// Channel translation: a channel of the colour texture picks between the material's two colours
// (channel numbers from 4 on) or looks up the fourth texture.
static void bindChannelTranslation(const Shader* pShader, const Material* pMt) {
    if (pShader->l_uTex0translateChannelN < 0)
        return;
    glUniform1i(pShader->l_uTex0translateChannelN, pMt->uTex0translateChannelN);
    if (pMt->uTex0translateChannelN >= 4) {
        if (pShader->l_uColor1 >= 0) {
            glUniform4fv(pShader->l_uColor1, 1, pMt->uColor1.rgba);
            setUniformVec4(pShader->l_uColor2, pMt->uColor2.rgba);
        }
    } else if (pShader->l_uTex3 >= 0 && pMt->uTex3 >= 0) {
        bindSampler(pShader->l_uTex3, 3, pMt->uTex3);
    }
}

// The material's plain values: texture modifier, mask channel, colour, alpha and lighting factors, fog.
static void setMaterialUniforms(const Shader* pShader, const Material* pMt, int haveBinormal) {
    setUniformVec4(pShader->l_uTexMod, pMt->uTexMod);
    setUniformInt(pShader->l_uHaveBinormal, haveBinormal);
    setUniformInt(pShader->l_uTex1alphaChannelN, pMt->uTex1alphaChannelN);
    setUniformInt(pShader->l_uTex1alphaNegative, pMt->uTex1alphaNegative);
    setUniformVec4(pShader->l_uColor, pMt->uColor.rgba);
    setUniformFloat(pShader->l_uAlphaFactor, pMt->uAlphaFactor);
    setUniformInt(pShader->l_uAlphaBlending, pMt->uAlphaBlending);
    setUniformFloat(pShader->l_uAmbient, pMt->uAmbient);
    setUniformFloat(pShader->l_uSpecularIntencity, pMt->uSpecularIntencity);
    setUniformVec2(pShader->l_uSpecularMinDot, pMt->uSpecularMinDot);
    setUniformFloat(pShader->l_uSpecularPowerOf, pMt->uSpecularPowerOf);
    setUniformFloat(pShader->l_uBleach, pMt->uBleach);
    setUniformFloat(pShader->l_uShadingK, pMt->uShadingK);
    setUniformInt(pShader->l_uDiscardNormalsOut, pMt->uDiscardNormalsOut);
    setUniformFloat(pShader->l_uFogLevel, pMt->uFogLevel);
    setUniformVec4(pShader->l_uFogColor, pMt->uFogColor);
}

// Depth test and writes as the material asks; blending (which never writes depth) when it is blended
// and the shader takes part, or when its alpha factor fades it.
static void setDepthAndBlending(const Shader* pShader, const Material* pMt) {
    if (pMt->zBuffer > 0) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(pMt->zBufferUpdate > 0 ? GL_TRUE : GL_FALSE);
    bool blended = (pShader->l_uAlphaBlending >= 0 && pMt->uAlphaBlending > 0) || pMt->uAlphaFactor < 1;
    if (blended) {
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

int DrawJob::execute(Shader* pShader, const float* vectorToLight, const float* vectorToTranslucent,
                     const float* cameraPosition, const Material* pMt) {
    glBindVertexArray(pShader->drawsWideLines ? glWideLinesVAOid : glVAOid);
    setUniformMat4(pShader->l_uDepthBias, depthBiasTable);
    bindShadowMap(pShader);
    setUniformVec3(pShader->l_uVectorToLight, vectorToLight);
    if (pShader->l_uTranslucency >= 0) {
        glUniform1f(pShader->l_uTranslucency, pMt->uTranslucency);
        if (pMt->uTranslucency > 0)
            setUniformVec3(pShader->l_uVectorToTranslucent, vectorToTranslucent);
    }
    setUniformVec3(pShader->l_uCameraPosition, cameraPosition);
    bindSampler(pShader->l_uTex0, 0, pMt->uTex0);
    bindSampler(pShader->l_uTex1mask, 1, pMt->uTex1mask);
    bindSampler(pShader->l_uTex2nm, 2, pMt->uTex2nm);
    bindChannelTranslation(pShader, pMt);
    setMaterialUniforms(pShader, pMt, haveBinormal);
    return finishDraw(pShader, pMt);
}

int DrawJob::finishDraw(const Shader* pShader, const Material* pMt) {
    setDepthAndBlending(pShader, pMt);
    if (pShader->drawsWideLines)
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, segmentsOf(pMt->primitiveType, pointsN));
    else if (glEBOid != 0)
        glDrawElements(pMt->primitiveType, pointsN, glIndexType, nullptr);
    else
        glDrawArrays(pMt->primitiveType, 0, pointsN);
    glBindVertexArray(0);
    return 1;
}

// Triangles, triangle strips and fans have no line width.
static bool isTriangleMode(int primitiveType) {
    return primitiveType == GL_TRIANGLES || primitiveType == GL_TRIANGLE_STRIP || primitiveType == GL_TRIANGLE_FAN;
}

// The width GL gives a line asked to be lineWidth pixels wide: whole pixels, at least one.
static float shownLineWidth(float lineWidth) {
    return std::max(1.0f, std::round(lineWidth));
}

// The wide-line twin that draws the job's lines of the width as quads, or null when they are drawn natively:
// the switch is off, the job is no lines, GL would draw them a pixel wide anyway, or no twin builds.
static Shader* wideLinesTwinFor(const DrawJob* pJob, const Shader* pShader, const Material* pMt, float lineWidth) {
    bool drawsSegments = pMt->primitiveType == GL_LINES || pMt->primitiveType == GL_LINE_STRIP;
    if (!wideLinesAsQuads || pJob->glWideLinesVAOid == 0 || !drawsSegments || shownLineWidth(lineWidth) <= 1)
        return nullptr;
    return wideLinesTwinOf(pShader);
}

Shader* DrawJob::useProgramForLineWidth(Shader* pShader, const Material* pMt, float lineWidth) {
    if (isTriangleMode(pMt->primitiveType)) {
        glUseProgram(pShader->GLid);
        return pShader;
    }
    if (lineWidth < 0.5f)
        return nullptr;
    Shader* pTwin = wideLinesTwinFor(this, pShader, pMt, lineWidth);
    if (pTwin == nullptr) {
        glLineWidth(lineWidth);
        glUseProgram(pShader->GLid);
        return pShader;
    }
    glUseProgram(pTwin->GLid);
    // the target drawn into, the screen or the depth map, is the viewport
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    float screenSize[2] = {static_cast<float>(viewport[2]), static_cast<float>(viewport[3])};
    setUniformVec2(pTwin->l_uScreenSize, screenSize);
    setUniformFloat(pTwin->l_uLineWidth, shownLineWidth(lineWidth));
    return pTwin;
}

int DrawJob::drawForSubject(const SubjectDrawState& state, const Material* pMt) {
    Shader* pShader = shaderOrNull(pMt->shaderN);
    if (pShader == nullptr || pShader->GLid < 0)
        return 0;
    float lineWidth = state.pixelsPerUnit * pMt->lineWidth;
    pShader = useProgramForLineWidth(pShader, pMt, lineWidth);
    if (pShader == nullptr)
        return 0;
    // points are as wide as a line of the material would be
    if (pMt->primitiveType == GL_POINTS)
        setUniformFloat(pShader->l_uPointSize, lineWidth);
    setUniformMat4(pShader->l_uMVP, state.mMVP);
    if (pShader->l_uMV3x3 >= 0 && state.mMV3x3 != nullptr)
        glUniformMatrix3fv(pShader->l_uMV3x3, 1, GL_FALSE, state.mMV3x3);
    setUniformMat4(pShader->l_uMM, state.mMM);
    if (pShader->l_uTex4dm >= 0)
        setUniformMat4(pShader->l_uMVP4dm, state.mMVP4dm);
    execute(pShader, state.vectorToLight, state.vectorToTranslucent, state.cameraPosition, pMt);
    return 1;
}

int DrawJob::drawUI(const float* mvp, const Material* pMt) {
    if (pMt == nullptr)
        pMt = &mt;
    Shader* pShader = shaderOrNull(pMt->shaderN);
    if (pShader == nullptr || pShader->GLid < 0)
        return 0;
    glLineWidth(1);
    glBindVertexArray(glVAOid);
    glUseProgram(pShader->GLid);
    setUniformMat4(pShader->l_uMVP, mvp);
    bindSampler(pShader->l_uTex0, 0, pMt->uTex0);
    bindSampler(pShader->l_uTex1mask, 1, pMt->uTex1mask);
    setUniformInt(pShader->l_uTex1alphaChannelN, pMt->uTex1alphaChannelN);
    setUniformInt(pShader->l_uTex1alphaNegative, pMt->uTex1alphaNegative);
    setUniformVec4(pShader->l_uColor, pMt->uColor.rgba);
    setUniformFloat(pShader->l_uAlphaFactor, pMt->uAlphaFactor);
    setUniformInt(pShader->l_uAlphaBlending, pMt->uAlphaBlending);
    return finishDraw(pShader, pMt);
}

int cleanUpDrawJobs() {
    deleteRecords(&drawJobs);
    return 1;
}

int cleanUpGLBuffers() {
    for (unsigned int bufferId : glBuffers)
        glDeleteBuffers(1, &bufferId);
    glBuffers.clear();
    return 1;
}
