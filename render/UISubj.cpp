// UISubj: the unit quad, the UI projection and the placement of each UI subject in window pixels.
#include "render/UISubj.h"

#include <cmath>
#include <cstring>

#include "app/GLplatform.h"
#include "app/Math3D.h"
#include "data/ListUtils.h"
#include "data/TextUtils.h"
#include "render/DrawJob.h"
#include "render/Shader.h"

// Places UI subjects in window pixels and draws them through draw jobs. Each UISubj registers
// itself in uiSubjects on construction; its position, size and angle become placementMatrix, which
// render hands to its draw jobs. onScreenResize stores the window size and projection that
// placements are computed from, so it marks every subject's matrix stale for the next render to
// rebuild.
std::vector<UISubj*> uiSubjects;
int uiDrawJobN = -1;
float uiScreenWidth = 10;
float uiScreenHeight = 10;
float uiViewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

UISubj::UISubj() {
    pUISubjs = &uiSubjects;
    nInUISubjs = static_cast<int>(uiSubjects.size());
    uiSubjects.push_back(this);
}

// The unit quad as a triangle strip, red, drawn without depth test or writes and casting no shadow.
static int makeUnitQuad() {
    // Sides of 1 centred on the origin, so that scaling by a subject's size gives that many
    // pixels.
    static const float corners[12] = {-0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0.5f, -0.5f, 0};
    // Taken before the job is created: the returned index relies on the constructor appending the
    // job to drawJobs.
    int drawJobN = static_cast<int>(drawJobs.size());
    DrawJob* pQuad = new DrawJob(&drawJobs);
    pQuad->pointsN = 4;
    unsigned int bufferId = 0;
    glGenBuffers(1, &bufferId);
    glBuffers.push_back(bufferId);
    glBindBuffer(GL_ARRAY_BUFFER, bufferId);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    pQuad->aPos = {static_cast<int>(bufferId), 0, 12};
    Material& mt = pQuad->mt;
    mt.primitiveType = GL_TRIANGLE_STRIP;
    mt.uColor.rgba[0] = 1;
    mt.uColor.rgba[3] = 1;
    mt.uColor.rgbaPacked = 0xFF0000FF;
    mt.dropsShadow = 0;
    mt.zBuffer = 0;
    mt.zBufferUpdate = 0;
    Material::setShaderType(&mt, "flat");
    pQuad->buildVAOforShader(mt.shaderN);
    return drawJobN;
}

int initUI() {
    uiDrawJobN = makeUnitQuad();
    Shader::buildShaderObjectFromFiles("z-buffer", "/dt/shaders/flat_utex_v.txt", "/dt/shaders/flat_depthmap_f.txt");
    return 1;
}

int UISubj::onScreenResize(int width, int height) {
    // A window without area keeps the former projection; the divisions below need both sides above
    // zero.
    if (width <= 0 || height <= 0)
        return 1;
    uiScreenWidth = static_cast<float>(width);
    uiScreenHeight = static_cast<float>(height);
    float projection[16] = {};
    projection[0] = 2 / uiScreenWidth;
    projection[5] = 2 / uiScreenHeight;
    projection[10] = -1;
    projection[15] = 1;
    const float eye[3] = {0, 0, 1};
    const float target[3] = {0, 0, -1};
    const float up[3] = {0, 1, 0};
    float view[16];
    lookAt(view, eye, target, up);
    multiplyMatrices(uiViewProjection, projection, view);
    for (UISubj* pSubj : uiSubjects)
        pSubj->placementReady = false;
    return 1;
}

int UISubj::setPlacement(float x, float y, float width, float height, const char* alignment) {
    pos[0] = x;
    pos[1] = y;
    size[0] = width;
    size[1] = height;
    copyText(align, sizeof(align), alignment);
    placementReady = false;
    return buildPlacementMatrix();
}

// The centre of the subject in UI coordinates, from its position measured as its alignment says.
static void alignedCentre(const UISubj* pSubj, float* pX, float* pY) {
    float x = pSubj->pos[0];
    float y = pSubj->pos[1];
    float halfWidth = pSubj->size[0] / 2;
    float halfHeight = pSubj->size[1] / 2;
    // With "left", x 10 and width 100 in a window 800 wide give 10 - 400 + 50 = -340; "right"
    // mirrors that to 340. With neither word, x is the centre's offset from the window's middle.
    if (std::strstr(pSubj->align, "left") != nullptr)
        x = x - uiScreenWidth / 2 + halfWidth;
    else if (std::strstr(pSubj->align, "right") != nullptr)
        x = -(x - uiScreenWidth / 2 + halfWidth);
    // Worked with y downwards and negated at the end, as UI coordinates point up: "top" with y 10
    // and height 20 in a window 600 high gives -280, stored as 280.
    if (std::strstr(pSubj->align, "top") != nullptr)
        y = y - uiScreenHeight / 2 + halfHeight;
    else if (std::strstr(pSubj->align, "bottom") != nullptr)
        y = -(y - uiScreenHeight / 2 + halfHeight);
    *pX = x;
    *pY = -y;
}

int UISubj::buildPlacementMatrix() {
    // A direct change to pos, size or angleDg shows only once placementReady is cleared.
    if (placementReady)
        return 1;
    alignedCentre(this, &usedPlacement[0], &usedPlacement[1]);
    usedPlacement[2] = angleDg;
    // translation x rotation about Z x scale, written out
    float radians = angleDg * degreesToRadians;
    float c = std::cos(radians);
    float s = std::sin(radians);
    float placement[16] = {c * size[0], s * size[0], 0, 0, -s * size[1], c * size[1], 0, 0,
                           0, 0, 1, 0, usedPlacement[0], usedPlacement[1], 0, 1};
    multiplyMatrices(placementMatrix, uiViewProjection, placement);
    placementReady = true;
    return 1;
}

int UISubj::render() {
    buildPlacementMatrix();
    for (int i = 0; i < djTotalN; i++) {
        int drawJobN = djStartN + i;
        // An index outside drawJobs ends the drawing, skipping the subject's remaining jobs too.
        if (drawJobN < 0 || drawJobN >= static_cast<int>(drawJobs.size()))
            return 1;
        DrawJob* pDrawJob = drawJobs[drawJobN];
        // The first job is drawn with the subject's own material, so subjects can share one quad
        // and still differ; later jobs use theirs.
        pDrawJob->drawUI(placementMatrix, i == 0 ? &mt : &pDrawJob->mt);
    }
    return 1;
}

int UISubj::cleanUp() {
    deleteRecords(&uiSubjects);
    return 1;
}
