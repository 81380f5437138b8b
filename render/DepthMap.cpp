// DepthMap: the depth map is a single-channel float colour target (GL_R16F, cleared to 1) with a
// depth renderbuffer, or, where float does not render, RGBA8 with the depth packed in its channels
// (cleared to 1 as well: all bytes 255 read back as depth 1). The shadow camera's projection is built
// here, the rest comes from Camera.
#include "render/DepthMap.h"

#include <cmath>

#include "app/Camera.h"
#include "app/Diagnostics.h"
#include "app/GLplatform.h"
#include "app/SceneSubj.h"
#include "render/Texture.h"

int depthMapTexN = -1;
float depthMapPixelsPerUnit = 1;
float depthBiasTable[16] = {};
float dirToMainLight[3] = {1, 1, 1};
std::vector<SceneSubj*> shadowCasters;
int forcePackedDepthMap = 0;

static const int depthMapSize = 1024;
static const float shadowVolumeHalf = 45;

// 1 when the context renders into GL_R16F with a 16-bit depth buffer, 0 when not, -1 until tried.
static int floatTargetRenders = -1;

// Asks the driver whether a framebuffer of a small GL_R16F texture and a GL_DEPTH_COMPONENT16
// renderbuffer, as the depth map's, is complete: the driver's own answer, where the extension names
// would only predict it (and WebGL counts an extension only once it is enabled). Leaves the bindings
// as they were. 1 complete, 0 not.
static int tryFloatTarget() {
    GLint boundFramebuffer = 0;
    GLint boundTexture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLuint texture = 0;
    GLuint depthBuffer = 0;
    GLuint frameBuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_R16F, 4, 4);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 4, 4);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    int complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFramebuffer));
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glDeleteTextures(1, &texture);
    checkGLerrors("tryFloatTarget");
    return complete;
}

// The depth-map texture with its framebuffer and depth renderbuffer. Returns its texture number.
static int makeDepthMapTarget() {
    int textureN = Texture::addBoundTexture("depthMap", depthMapSize, depthMapSize, GL_CLAMP_TO_EDGE,
                                            GL_CLAMP_TO_EDGE, GL_NEAREST);
    Texture* pTexture = textures[textureN];
    glTexStorage2D(GL_TEXTURE_2D, 1, depthMapPacksDepth() ? GL_RGBA8 : GL_R16F, depthMapSize, depthMapSize);
    checkGLerrors("Depth tex");
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &pTexture->frameBufferId);
    glGenRenderbuffers(1, &pTexture->depthBufferId);
    glBindRenderbuffer(GL_RENDERBUFFER, pTexture->depthBufferId);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, depthMapSize, depthMapSize);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return textureN;
}

// Places the shadow camera at 45 units towards the light, looking at the origin.
static void placeShadowCamera() {
    shadowCamera.focusDistance = shadowVolumeHalf;
    float p[3];
    for (int i = 0; i < 3; i++)
        p[i] = dirToMainLight[i] * shadowVolumeHalf;
    float yaw = std::atan2(-p[0], -p[2]) * radiansToDegrees;
    float pitch = -std::atan2(-p[1], std::sqrt(p[0] * p[0] + p[2] * p[2])) * radiansToDegrees;
    for (int i = 0; i < 3; i++)
        shadowCamera.ownCoords.pos[i] = p[i];
    shadowCamera.ownCoords.setDegrees(pitch, yaw, 0);
    quaternionToMatrix(shadowCamera.ownCoords.rotationMatrix, shadowCamera.ownCoords.quaternion);
    Camera::buildLookAtMatrix(&shadowCamera);
    // parallel: x and y from -45 to 45, depth 0 to 90 in front of the camera, all onto -1 .. 1
    float projection[16] = {};
    projection[0] = 1 / shadowVolumeHalf;
    projection[5] = 1 / shadowVolumeHalf;
    projection[10] = -1 / shadowVolumeHalf;
    projection[14] = -1;
    projection[15] = 1;
    multiplyMatrices(shadowCamera.mViewProjection, projection, shadowCamera.lookAtMatrix);
}

// Three depth-map texels times the tangent of the light angle whose cosine is (k + 1) / 17.
static void fillDepthBiasTable() {
    for (int k = 0; k < 16; k++) {
        float c = (k + 1) * 0.05882353f;
        depthBiasTable[k] = 3 * std::sqrt(1 - c * c) / c / depthMapSize;
    }
}

int depthMapPacksDepth() {
    if (forcePackedDepthMap)
        return 1;
    if (floatTargetRenders < 0)
        floatTargetRenders = tryFloatTarget();
    return floatTargetRenders ? 0 : 1;
}

int setUpDepthMap() {
    if (dirToMainLight[0] == 0 && dirToMainLight[1] == 0 && dirToMainLight[2] == 0)
        return -1;
    depthMapTexN = makeDepthMapTarget();
    depthMapPixelsPerUnit = depthMapSize / (2 * shadowVolumeHalf);
    placeShadowCamera();
    fillDepthBiasTable();
    return 1;
}

int returnToWindowFramebuffer() {
    // The window's own framebuffer has no attachments to detach: only a render target's are.
    GLint boundFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    if (boundFramebuffer != 0)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<int>(mainCamera.screenWidth), static_cast<int>(mainCamera.screenHeight));
    return 1;
}

int renderShadowPass() {
    if (depthMapTexN < 0 || depthMapTexN >= static_cast<int>(textures.size())) {
        shadowCasters.clear();
        return 1;
    }
    Texture::setRenderToTexture(textures[depthMapTexN]);
    // depth 1 where nothing is drawn: in red, or packed, every byte 255
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (SceneSubj* pSubj : shadowCasters)
        pSubj->renderDepthMap(&shadowCamera);
    shadowCasters.clear();
    returnToWindowFramebuffer();
    return 1;
}
