// Shader: building the variants of the shader groups, looking up their locations, and picking the
// variant a material draws with. Sources come through FileLoader, options are cut with splitString;
// success of a compile or link is read from GL's status, the info log is only reported.
#include "render/Shader.h"

#include <algorithm>
#include <cstring>

#include "app/Diagnostics.h"
#include "app/StartupTimings.h"
#include "data/FileLoader.h"
#include "render/DepthMap.h"
#include "render/ProgressBar.h"
#include "data/TextUtils.h"
#include "model/Material.h"

// One looked-up name: the field that receives its location, its GLSL name, and whether it is an attribute.
struct LocationName {
    int Shader::*pField;
    const char* name;
    int isAttribute;
};

// Every name the renderer may set, in field order.
static const LocationName locationNames[] = {
    {&Shader::l_aPos, "aPos", 1},
    {&Shader::l_aTuv, "aTuv", 1},
    {&Shader::l_aTuv2, "aTuv2", 1},
    {&Shader::l_aNormal, "aNormal", 1},
    {&Shader::l_aTangent, "aTangent", 1},
    {&Shader::l_aBinormal, "aBinormal", 1},
    {&Shader::l_uHaveBinormal, "uHaveBinormal", 0},
    {&Shader::l_aJoints, "aJoints", 1},
    {&Shader::l_aWeights, "aWeights", 1},
    {&Shader::l_uMVP, "uMVP", 0},
    {&Shader::l_uMV3x3, "uMV3x3", 0},
    {&Shader::l_uMM, "uMM", 0},
    {&Shader::l_uVectorToLight, "uVectorToLight", 0},
    {&Shader::l_uTranslucency, "uTranslucency", 0},
    {&Shader::l_uVectorToTranslucent, "uVectorToTranslucent", 0},
    {&Shader::l_uCameraPosition, "uCameraPosition", 0},
    {&Shader::l_uColor, "uColor", 0},
    {&Shader::l_uColor1, "uColor1", 0},
    {&Shader::l_uColor2, "uColor2", 0},
    {&Shader::l_uTex0, "uTex0", 0},
    {&Shader::l_uTex1mask, "uTex1mask", 0},
    {&Shader::l_uTex2nm, "uTex2nm", 0},
    {&Shader::l_uTex3, "uTex3", 0},
    {&Shader::l_uTexMod, "uTexMod", 0},
    {&Shader::l_uTex4dm, "uTex4dm", 0},
    {&Shader::l_uShadow, "uShadow", 0},
    {&Shader::l_uMVP4dm, "uMVP4dm", 0},
    {&Shader::l_uTex1alphaChannelN, "uTex1alphaChannelN", 0},
    {&Shader::l_uTex1alphaNegative, "uTex1alphaNegative", 0},
    {&Shader::l_uTex0translateChannelN, "uTex0translateChannelN", 0},
    {&Shader::l_uAlphaFactor, "uAlphaFactor", 0},
    {&Shader::l_uAlphaBlending, "uAlphaBlending", 0},
    {&Shader::l_uAmbient, "uAmbient", 0},
    {&Shader::l_uSpecularIntencity, "uSpecularIntencity", 0},
    {&Shader::l_uSpecularMinDot, "uSpecularMinDot", 0},
    {&Shader::l_uSpecularPowerOf, "uSpecularPowerOf", 0},
    {&Shader::l_uBleach, "uBleach", 0},
    {&Shader::l_uShadingK, "uShadingK", 0},
    {&Shader::l_uFogLevel, "uFogLevel", 0},
    {&Shader::l_uFogColor, "uFogColor", 0},
    {&Shader::l_uDiscardNormalsOut, "uDiscardNormalsOut", 0},
    {&Shader::l_uDepthBias, "uDepthBias", 0},
    {&Shader::l_uPointSize, "uPointSize", 0},
    {&Shader::l_aPosB, "aPosB", 1},
    {&Shader::l_aTuvB, "aTuvB", 1},
    {&Shader::l_aNormalB, "aNormalB", 1},
    {&Shader::l_aTuv2B, "aTuv2B", 1},
    {&Shader::l_uLineWidth, "uLineWidth", 0},
    {&Shader::l_uScreenSize, "uScreenSize", 0},
};

// One shader group to build from a pair of source files.
struct GroupRecipe {
    const char* shaderType;
    const char* optionsString;
    int wideLineTwins;  // 1: its sources know WIDE_LINES, a material of the group may draw lines
};

// Groups built from phong_v/phong_f, in loading order: the entry's "flat" group, then the scene's.
static const GroupRecipe flatGroups[] = {
    {"flat", "FLAT; COLOR | TEXTURE; NONE | OVERMASK", 1},
};
static const GroupRecipe phongGroups[] = {
    {"phong", "PHONG; WITHSHADOWS; COLOR | TEXTURE; NONE | OVERMASK", 1},
    {"mirror", "PHONG;MIRROR;WITHSHADOWS; NONE | OVERMASK", 1},
    {"wire", "WIRE;PHONG;WITHSHADOWS; COLOR | TEXTURE", 1},
    {"mirror", "USE_TEXMOD;PHONG;MIRROR;WITHSHADOWS", 1},
};
// Groups built from nm_v/nm_f: normal-mapped surfaces (their lines, if any, stay native).
static const GroupRecipe normalMapGroups[] = {
    {"phong", "WITHSHADOWS; COLOR | TEXTURE; NONE | OVERMASK", 0},
    {"mirror", "MIRROR;WITHSHADOWS; NONE | OVERMASK", 0},
    {"phong", "USE_TEXMOD;WITHSHADOWS;COLOR", 0},
};
// Groups built from depthmap_v/depthmap_f: the shadow-pass look of every material.
static const GroupRecipe depthMapGroups[] = {
    {"depthmap", "PHONG; COLOR | TEXTURE; NONE | OVERMASK; NONE | USE_NORMALMAP", 1},
    {"depthmap", "USE_TEXMOD;PHONG; TEXTURE", 1},
    {"depthmap", "USE_TEXMOD;PHONG; COLOR;USE_NORMALMAP", 1},
};

#ifdef __EMSCRIPTEN__
bool wideLinesAsQuads = true;
#else
bool wideLinesAsQuads = false;
#endif

#ifdef __EMSCRIPTEN__
bool shaderChecksAtLinkOnly = true;
#else
bool shaderChecksAtLinkOnly = false;
#endif

std::vector<Shader*> shaders;
std::vector<std::string> unbuiltShaderSources;
#ifdef __EMSCRIPTEN__
std::string shaderVersionLine = "#version 300 es";
#else
std::string shaderVersionLine = "#version 320 es";
#endif

// A wide-line twin whose program is built when it is first asked for: the header it is compiled behind,
// fixed when its group was built, and its group's sources.
struct PendingTwin {
    int twinShaderN;
    std::string headerText;
    size_t sourcesN;  // into twinGroupSources
};
struct GroupSources {
    std::string vertexSource;
    std::string fragmentSource;
};
static std::vector<PendingTwin> pendingTwins;
static std::vector<GroupSources> twinGroupSources;

// The check of a build while shaderChecksAtLinkOnly is on: the link status, read once, judges both
// stages too (a stage that did not compile fails the link). Only a program that failed has its stages'
// logs and its own read, and reported. 0 linked, -1 not.
static int checkLinkOnly(GLuint programId, GLuint vertexShaderId, GLuint fragmentShaderId) {
    GLint linked = GL_FALSE;
    glGetProgramiv(programId, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return 0;
    Shader::checkShaderInfoLog(vertexShaderId, "glCompileShader");
    Shader::checkShaderInfoLog(fragmentShaderId, "glCompileShader");
    Shader::checkProgramInfoLog(programId, "glLinkProgram");
    return -1;
}

// Links the two stages into a program; the stages are deleted either way. Returns the program id or -1
// (also when either stage is -1).
static int linkProgram(int vertexShaderId, int fragmentShaderId) {
    if (vertexShaderId < 0 || fragmentShaderId < 0) {
        if (vertexShaderId >= 0)
            glDeleteShader(vertexShaderId);
        if (fragmentShaderId >= 0)
            glDeleteShader(fragmentShaderId);
        return -1;
    }
    GLuint programId = glCreateProgram();
    glAttachShader(programId, vertexShaderId);
    glAttachShader(programId, fragmentShaderId);
    glLinkProgram(programId);
    int linkResult = shaderChecksAtLinkOnly ? checkLinkOnly(programId, vertexShaderId, fragmentShaderId)
                                            : Shader::checkProgramInfoLog(programId, "glLinkProgram");
    glDetachShader(programId, vertexShaderId);
    glDetachShader(programId, fragmentShaderId);
    glDeleteShader(vertexShaderId);
    glDeleteShader(fragmentShaderId);
    if (linkResult < 0) {
        glDeleteProgram(programId);
        return -1;
    }
    return static_cast<int>(programId);
}

// The data of a loaded file as text; empty when it could not be read.
static std::string loadedText(const FileLoader& file) {
    return file.pData == nullptr ? std::string() : std::string(file.pData);
}

// Builds the groups from one pair of source files, read once and released afterwards. Returns 1.
template <size_t groupsN>
static int loadGroupsFromFiles(const char* vertexPath, const char* fragmentPath,
                               const GroupRecipe (&groups)[groupsN], ProgressBar* pProgressBar) {
    FileLoader vertexFile(vertexPath, "rt");
    FileLoader fragmentFile(fragmentPath, "rt");
    std::string vertexSource = loadedText(vertexFile);
    std::string fragmentSource = loadedText(fragmentFile);
    size_t firstN = shaders.size();
    for (const GroupRecipe& group : groups)
        Shader::loadShadersGroup(nullptr, group.shaderType, group.optionsString, vertexSource, fragmentSource,
                                 pProgressBar, group.wideLineTwins);
    std::string sources = std::string(vertexPath) + " and " + fragmentPath;
    // a twin not asked for yet has no program, and has not failed
    bool allBuilt = std::all_of(shaders.begin() + firstN, shaders.end(),
                                [](const Shader* pShader) { return pShader->GLid >= 0 || pShader->drawsWideLines; });
    std::vector<std::string>& unbuilt = unbuiltShaderSources;
    if (!allBuilt && std::find(unbuilt.begin(), unbuilt.end(), sources) == unbuilt.end())
        unbuilt.push_back(sources);
    return 1;
}

// Returns 1 when a material of this type counts as flat: its type holds "flat", or, when only the exact
// name counts, is "flat".
static int countsAsFlat(const char* shaderType, int onlyExactFlat) {
    if (onlyExactFlat)
        return std::strcmp(shaderType, "flat") == 0;
    return std::strstr(shaderType, "flat") != nullptr;
}

// Returns 1 when the shader is a built program of the material's type and has exactly the names the
// material uses. A variant that failed to build has no names at all, yet must not be drawn with.
static int shaderFitsMaterial(const Shader* pShader, const Material* pMt, int isFlat) {
    if (pShader->GLid < 0 || pShader->drawsWideLines || std::strcmp(pShader->shaderType, pMt->shaderType) != 0)
        return 0;
    int lacksNormals = isFlat || std::strstr(pMt->shaderType, "z-buffer") != nullptr;
    return (pShader->l_uColor >= 0) == (pMt->uColor.rgbaPacked != 0) &&
           (pShader->l_uTex0 >= 0) == (pMt->uTex0 >= 0) &&
           (pShader->l_uTex1mask >= 0) == (pMt->uTex1mask >= 0) &&
           (pShader->l_uTex2nm >= 0) == (pMt->uTex2nm >= 0) &&
           (pShader->l_uTex4dm >= 0) == (pMt->takesShadow > 0) &&
           (pShader->l_uTexMod >= 0) == (pMt->uTexMod[0] >= 0) &&
           (pShader->l_aNormal < 0) == (lacksNormals != 0);
}

// The pick shared by both callers. Stores the index (or -1) in shaderN and returns it.
static int pickShader(Material* pMt, int onlyExactFlat) {
    int isFlat = countsAsFlat(pMt->shaderType, onlyExactFlat);
    if (isFlat)
        pMt->takesShadow = 0;
    for (size_t shaderN = 0; shaderN < shaders.size(); shaderN++) {
        if (shaderFitsMaterial(shaders[shaderN], pMt, isFlat)) {
            pMt->shaderN = static_cast<int>(shaderN);
            return pMt->shaderN;
        }
    }
    pMt->shaderN = -1;
    logMessage("Can't find '%s' shader for uColor=%08x uTex0=%d uTex1mask=%d uTex2nm=%d takesShadow=%d uTexMod[0]=%d\n",
               pMt->shaderType, pMt->uColor.rgbaPacked, pMt->uTex0, pMt->uTex1mask, pMt->uTex2nm, pMt->takesShadow,
               static_cast<int>(pMt->uTexMod[0]));
    return -1;
}

Shader* Shader::newShader() {
    return new Shader();
}

int Shader::fillLocations() {
    for (const LocationName& entry : locationNames) {
        int location = -1;
        if (GLid >= 0)
            location = entry.isAttribute ? glGetAttribLocation(GLid, entry.name)
                                         : glGetUniformLocation(GLid, entry.name);
        this->*entry.pField = location;
    }
    return 1;
}

// Appends a blank shader of the group: a new shader of the prototype's class, or a plain one without a
// prototype. Returns it.
static Shader* appendShader(Shader* pPrototype, const std::string& shaderType) {
    Shader* pShader = (pPrototype == nullptr) ? new Shader() : pPrototype->newShader();
    shaders.push_back(pShader);
    copyText(pShader->shaderType, sizeof(pShader->shaderType), shaderType);
    return pShader;
}

// Builds the shader's program behind the header and looks up its names. Returns 1.
static int buildProgramOf(Shader* pShader, const std::string& headerText, const std::string& vertexSource,
                          const std::string& fragmentSource) {
    StartupWorkScope building(workBuildingPrograms);
    pShader->GLid = buildShaderObjectWithHeader(headerText, vertexSource, fragmentSource);
    pShader->fillLocations();
    return 1;
}

// Appends the variant's wide-line twin, its program left to be built when first asked for: most variants
// never draw a wide line, and every program built costs the start its compile. Returns 1.
static int appendPendingTwin(Shader* pPrototype, Shader* pBase, const std::string& definesText,
                             const std::string& vertexSource, const std::string& fragmentSource) {
    bool sameSources = !twinGroupSources.empty() && twinGroupSources.back().vertexSource == vertexSource &&
                       twinGroupSources.back().fragmentSource == fragmentSource;
    if (!sameSources)
        twinGroupSources.push_back({vertexSource, fragmentSource});
    pBase->wideLinesShaderN = static_cast<int>(shaders.size());
    Shader* pTwin = appendShader(pPrototype, pBase->shaderType);
    pTwin->drawsWideLines = 1;
    pTwin->fillLocations();
    pendingTwins.push_back({pBase->wideLinesShaderN, headerForDefines(definesText + "#define WIDE_LINES\n"),
                            twinGroupSources.size() - 1});
    return 1;
}

Shader* wideLinesTwinOf(const Shader* pShader) {
    int twinN = pShader == nullptr ? -1 : pShader->wideLinesShaderN;
    if (twinN < 0 || twinN >= static_cast<int>(shaders.size()))
        return nullptr;
    Shader* pTwin = shaders[twinN];
    auto pending = std::find_if(pendingTwins.begin(), pendingTwins.end(),
                                [twinN](const PendingTwin& twin) { return twin.twinShaderN == twinN; });
    if (pending != pendingTwins.end()) {
        PendingTwin twin = *pending;
        pendingTwins.erase(pending);
        const GroupSources& sources = twinGroupSources[twin.sourcesN];
        buildProgramOf(pTwin, twin.headerText, sources.vertexSource, sources.fragmentSource);
    }
    return pTwin->GLid < 0 ? nullptr : pTwin;
}

int Shader::loadShadersGroup(Shader* pPrototype, const std::string& shaderType, const std::string& optionsString,
                             const std::string& vertexSource, const std::string& fragmentSource,
                             ProgressBar* pProgressBar, int wideLineTwins) {
    std::vector<std::vector<std::string>> slots;
    for (const std::string& slot : splitString(optionsString, ";"))
        slots.push_back(splitString(slot, "|"));
    std::vector<size_t> choices(slots.size(), 0);
    while (true) {
        std::string definesText;
        for (size_t slotN = 0; slotN < slots.size(); slotN++) {
            const std::string& alternative = slots[slotN][choices[slotN]];
            if (alternative != "NONE")
                definesText += "#define " + alternative + "\n";
        }
        Shader* pShader = appendShader(pPrototype, shaderType);
        buildProgramOf(pShader, headerForDefines(definesText), vertexSource, fragmentSource);
        if (wideLineTwins && wideLinesAsQuads)
            appendPendingTwin(pPrototype, pShader, definesText, vertexSource, fragmentSource);
        ProgressBar::nextStep(pProgressBar, "");
        // The odometer: the last slot turns fastest; the group ends when the first slot wraps.
        int slotN = static_cast<int>(slots.size()) - 1;
        for (; slotN >= 0; slotN--) {
            if (choices[slotN] + 1 < slots[slotN].size()) {
                choices[slotN]++;
                break;
            }
            choices[slotN] = 0;
        }
        if (slotN < 0)
            break;
    }
    logMessage("Shader::loadShadersGroup('%s', '%s', ..);\n", shaderType.c_str(), optionsString.c_str());
    return 1;
}

int Shader::buildShaderObjectWithDefines(const std::string& definesText, const std::string& vertexSource,
                                         const std::string& fragmentSource) {
    return buildShaderObjectWithHeader(headerForDefines(definesText), vertexSource, fragmentSource);
}

std::string headerForDefines(const std::string& definesText) {
    bool hasPhong = definesText.find(" PHONG\n") != std::string::npos;
    bool hasTexture = definesText.find(" TEXTURE\n") != std::string::npos;
    bool hasMirror = definesText.find(" MIRROR\n") != std::string::npos;
    bool hasOvermask = definesText.find(" OVERMASK\n") != std::string::npos;
    std::string headerText = shaderHeader(definesText);
    if (hasPhong || hasMirror)
        headerText += "#define USE_NORMALS\n";
    if (hasTexture || hasMirror)
        headerText += "#define USE_TEX0\n";
    if (hasTexture || hasOvermask)
        headerText += "#define USE_TUV0\n";
    return headerText;
}

int buildShaderObjectWithHeader(const std::string& headerText, const std::string& vertexSource,
                                const std::string& fragmentSource) {
    int vertexShaderId = compileShader(headerText, vertexSource, GL_VERTEX_SHADER);
    int fragmentShaderId = compileShader(headerText, fragmentSource, GL_FRAGMENT_SHADER);
    return linkProgram(vertexShaderId, fragmentShaderId);
}

std::string shaderHeader(const std::string& definesText) {
    // every program that reads or writes the depth map must agree on how it holds the depth
    std::string packing = depthMapPacksDepth() ? "#define PACKED_DEPTH_MAP\n" : "";
    return shaderVersionLine + "\n" + packing + definesText;
}

int compileShader(const std::string& headerText, const std::string& sourceText, GLenum shaderKind) {
    // An unreadable source arrives empty: there is nothing to hand to GL.
    if (sourceText.empty()) {
        logMessage("ERROR in compileShader,\n%s\n%s\n", headerText.c_str(), sourceText.c_str());
        return -1;
    }
    GLuint shaderId = glCreateShader(shaderKind);
    const char* sourceStrings[2] = {headerText.c_str(), sourceText.c_str()};
    if (headerText.empty())
        glShaderSource(shaderId, 1, &sourceStrings[1], nullptr);
    else
        glShaderSource(shaderId, 2, sourceStrings, nullptr);
    glCompileShader(shaderId);
    if (!shaderChecksAtLinkOnly && Shader::checkShaderInfoLog(shaderId, "glCompileShader") < 0) {
        logMessage("ERROR in compileShader,\n%s\n%s\n", headerText.c_str(), sourceText.c_str());
        glDeleteShader(shaderId);
        return -1;
    }
    return static_cast<int>(shaderId);
}

int Shader::buildShaderObjectFromFiles(const std::string& shaderType, const std::string& vertexPath,
                                       const std::string& fragmentPath) {
    StartupWorkScope building(workBuildingPrograms);
    Shader* pShader = new Shader();
    shaders.push_back(pShader);
    copyText(pShader->shaderType, sizeof(pShader->shaderType), shaderType);
    int vertexShaderId = loadShader(appRootPath + vertexPath, GL_VERTEX_SHADER);
    int fragmentShaderId = loadShader(appRootPath + fragmentPath, GL_FRAGMENT_SHADER);
    pShader->GLid = linkProgram(vertexShaderId, fragmentShaderId);
    pShader->fillLocations();
    return static_cast<int>(shaders.size()) - 1;
}

int Shader::loadShader(const std::string& fullPath, GLenum shaderKind) {
    FileLoader sourceFile(fullPath, "rt");
    if (sourceFile.pData == nullptr)
        return -1;
    return compileShader(shaderHeader(""), sourceFile.pData, shaderKind);
}

// Logs the info log of a shader or program, read with the GL pair of its kind, and tells whether the status
// asked for (compiled, linked) holds. 0 it holds, -1 it does not.
static int checkInfoLog(GLuint objectId, GLenum statusName, PFNGLGETSHADERIVPROC getStatus,
                        PFNGLGETSHADERINFOLOGPROC getInfoLog, const char* objectKind, const std::string& callSite) {
    checkGLerrors(callSite.c_str());
    GLint statusHolds = GL_FALSE;
    getStatus(objectId, statusName, &statusHolds);
    char infoLog[1024];
    GLsizei logLength = 0;
    getInfoLog(objectId, sizeof(infoLog), &logLength, infoLog);
    if (logLength > 0)
        logMessage("%s %s infoLog:\n%s\n", callSite.c_str(), objectKind, infoLog);
    return statusHolds == GL_TRUE ? 0 : -1;
}

int Shader::checkShaderInfoLog(int shaderId, const std::string& callSite) {
    return checkInfoLog(shaderId, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "shader", callSite);
}

int Shader::checkProgramInfoLog(int programId, const std::string& callSite) {
    return checkInfoLog(programId, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "program", callSite);
}

int Shader::pickShaderNumber(Material* pMt) {
    return pickShader(pMt, 0);
}

int Shader::pickShaderNumberForDrawJob(Material* pMt) {
    return pickShader(pMt, 1);
}

int Material::setShaderType(Material* pMt, const std::string& shaderType) {
    copyText(pMt->shaderType, sizeof(pMt->shaderType), shaderType);
    return Shader::pickShaderNumber(pMt);
}

int loadFlatShaders() {
    return loadGroupsFromFiles("/dt/shaders/phong_v.txt", "/dt/shaders/phong_f.txt", flatGroups, nullptr);
}

int loadSceneShaders(ProgressBar* pProgressBar) {
    loadGroupsFromFiles("/dt/shaders/phong_v.txt", "/dt/shaders/phong_f.txt", phongGroups, pProgressBar);
    loadGroupsFromFiles("/dt/shaders/nm_v.txt", "/dt/shaders/nm_f.txt", normalMapGroups, pProgressBar);
    loadGroupsFromFiles("/dt/shaders/depthmap_v.txt", "/dt/shaders/depthmap_f.txt", depthMapGroups, pProgressBar);
    return 1;
}

int cleanUpShaders() {
    unbuiltShaderSources.clear();
    pendingTwins.clear();
    twinGroupSources.clear();
    if (shaders.empty())
        return 1;
    glUseProgram(0);
    for (Shader* pShader : shaders) {
        if (pShader->GLid >= 0)
            glDeleteProgram(pShader->GLid);
        delete pShader;
    }
    shaders.clear();
    return 1;
}
