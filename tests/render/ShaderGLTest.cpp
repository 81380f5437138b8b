// Shader programs: the shipped groups build in order with exactly the names their switches imply, the
// pick chooses variants by those names, group building follows the options string, failures keep their
// index, the shaders draw what they promise (light, shadow, depth, with the depth map float or packed),
// and the sources build under each version line. On the shared hidden window.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "data/FileLoader.h"
#include "model/Material.h"
#include "render/DepthMap.h"
#include "render/Shader.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

namespace {

// Every location field with its GLSL name, in field order.
struct LocationField {
    int Shader::*pField;
    const char* name;
    bool isAttribute;
};
const LocationField locationFields[] = {
    {&Shader::l_aPos, "aPos", true},
    {&Shader::l_aTuv, "aTuv", true},
    {&Shader::l_aTuv2, "aTuv2", true},
    {&Shader::l_aNormal, "aNormal", true},
    {&Shader::l_aTangent, "aTangent", true},
    {&Shader::l_aBinormal, "aBinormal", true},
    {&Shader::l_uHaveBinormal, "uHaveBinormal", false},
    {&Shader::l_aJoints, "aJoints", true},
    {&Shader::l_aWeights, "aWeights", true},
    {&Shader::l_uMVP, "uMVP", false},
    {&Shader::l_uMV3x3, "uMV3x3", false},
    {&Shader::l_uMM, "uMM", false},
    {&Shader::l_uVectorToLight, "uVectorToLight", false},
    {&Shader::l_uTranslucency, "uTranslucency", false},
    {&Shader::l_uVectorToTranslucent, "uVectorToTranslucent", false},
    {&Shader::l_uCameraPosition, "uCameraPosition", false},
    {&Shader::l_uColor, "uColor", false},
    {&Shader::l_uColor1, "uColor1", false},
    {&Shader::l_uColor2, "uColor2", false},
    {&Shader::l_uTex0, "uTex0", false},
    {&Shader::l_uTex1mask, "uTex1mask", false},
    {&Shader::l_uTex2nm, "uTex2nm", false},
    {&Shader::l_uTex3, "uTex3", false},
    {&Shader::l_uTexMod, "uTexMod", false},
    {&Shader::l_uTex4dm, "uTex4dm", false},
    {&Shader::l_uShadow, "uShadow", false},
    {&Shader::l_uMVP4dm, "uMVP4dm", false},
    {&Shader::l_uTex1alphaChannelN, "uTex1alphaChannelN", false},
    {&Shader::l_uTex1alphaNegative, "uTex1alphaNegative", false},
    {&Shader::l_uTex0translateChannelN, "uTex0translateChannelN", false},
    {&Shader::l_uAlphaFactor, "uAlphaFactor", false},
    {&Shader::l_uAlphaBlending, "uAlphaBlending", false},
    {&Shader::l_uAmbient, "uAmbient", false},
    {&Shader::l_uSpecularIntencity, "uSpecularIntencity", false},
    {&Shader::l_uSpecularMinDot, "uSpecularMinDot", false},
    {&Shader::l_uSpecularPowerOf, "uSpecularPowerOf", false},
    {&Shader::l_uBleach, "uBleach", false},
    {&Shader::l_uShadingK, "uShadingK", false},
    {&Shader::l_uFogLevel, "uFogLevel", false},
    {&Shader::l_uFogColor, "uFogColor", false},
    {&Shader::l_uDiscardNormalsOut, "uDiscardNormalsOut", false},
    {&Shader::l_uDepthBias, "uDepthBias", false},
    {&Shader::l_uPointSize, "uPointSize", false},
};

// The names the pick looks at, in a fixed order.
const std::vector<std::string> pickNames = {"aNormal", "uColor", "uTex0", "uTex1mask", "uTex2nm", "uTex4dm",
                                            "uTexMod"};

// The location a shader holds for a name of the table.
int locationOf(const Shader& shader, const std::string& name) {
    for (const LocationField& field : locationFields)
        if (name == field.name)
            return shader.*field.pField;
    ADD_FAILURE() << "no field for " << name;
    return -1;
}

// The names of the list the shader has, space-separated ("" when none).
std::string activeNames(const Shader& shader, const std::vector<std::string>& names) {
    std::string active;
    for (const std::string& name : names)
        if (locationOf(shader, name) >= 0)
            active += (active.empty() ? "" : " ") + name;
    return active;
}

// Frees the shaders of the list with their programs and empties it.
void freeShaders(std::vector<Shader*>& list) {
    for (Shader* pShader : list) {
        if (pShader->GLid > 0)
            glDeleteProgram(pShader->GLid);
        delete pShader;
    }
    list.clear();
}

// A source pair in which every switch makes its own names active, so a variant's names tell which
// defines it got. BROKEN does not compile, LINK_MISMATCH does not link, WARN compiles with a warning.
const char* const probeVertexSource = R"(#if defined(WARN)
#extension GL_KESTROVA_nothing : warn
#endif
precision highp float;
uniform mat4 uMVP;
layout(location = 0) in vec3 aPos;
#if defined(USE_NORMALS)
layout(location = 3) in vec3 aNormal;
#endif
#if defined(USE_TUV0)
layout(location = 1) in vec2 aTuv;
#endif
#if defined(LINK_MISMATCH)
out vec3 vMismatch;
#endif
out vec4 vProbe;
void main() {
    vProbe = vec4(0.0);
#if defined(USE_NORMALS)
    vProbe.xyz += aNormal;
#endif
#if defined(USE_TUV0)
    vProbe.xy += aTuv;
#endif
#if defined(LINK_MISMATCH)
    vMismatch = aPos;
#endif
    gl_Position = uMVP * vec4(aPos, 1.0);
}
)";
const char* const probeFragmentSource = R"(precision highp float;
in vec4 vProbe;
out vec4 FragColor;
#if defined(COLOR)
uniform vec4 uColor;
#endif
#if defined(USE_TEX0)
uniform sampler2D uTex0;
#endif
#if defined(OVERMASK)
uniform sampler2D uTex1mask;
#endif
#if defined(USE_TEXMOD)
uniform vec4 uTexMod;
#endif
#if defined(WITHSHADOWS)
uniform sampler2D uTex4dm;
#endif
#if defined(LINK_MISMATCH)
in vec2 vMismatch;
#endif
void main() {
    vec4 color = vProbe;
#if defined(COLOR)
    color += uColor;
#endif
#if defined(USE_TEX0)
    color += texture(uTex0, vProbe.xy);
#endif
#if defined(OVERMASK)
    color += texture(uTex1mask, vProbe.xy);
#endif
#if defined(USE_TEXMOD)
    color += uTexMod;
#endif
#if defined(WITHSHADOWS)
    color += texture(uTex4dm, vProbe.xy);
#endif
#if defined(LINK_MISMATCH)
    color.xy += vMismatch;
#endif
#if defined(BROKEN)
    this line is not GLSL;
#endif
#if defined(WIDE_LINES) && defined(TWIN_BROKEN)
    nor is this one;
#endif
    FragColor = color;
}
)";

// The names the probe's switches make active.
const std::vector<std::string> probeNames = {"aNormal", "aTuv", "uColor", "uTex0", "uTex1mask", "uTexMod", "uTex4dm"};

// Builds a group of the probe sources.
int loadProbeGroup(const std::string& shaderType, const std::string& optionsString) {
    return Shader::loadShadersGroup(nullptr, shaderType, optionsString, probeVertexSource, probeFragmentSource, nullptr);
}

// Index of the first message that begins with the text, or -1.
int findMessageStart(const LogCapture& capture, const std::string& start) {
    for (size_t messageN = 0; messageN < capture.messages.size(); messageN++)
        if (capture.messages[messageN].compare(0, start.size(), start) == 0)
            return static_cast<int>(messageN);
    return -1;
}

// How many messages equal the text.
int countMessages(const LogCapture& capture, const std::string& text) {
    int count = 0;
    for (const std::string& message : capture.messages)
        count += (message == text);
    return count;
}

// A material of the type using what the arguments say (packed colour 0 = none, texture -1 = none).
Material makeMaterial(const char* shaderType, unsigned int colorPacked, int tex0, int mask, int normalMap,
                      int takesShadow, float texMod0) {
    Material material;
    std::strcpy(material.shaderType, shaderType);
    material.uColor.rgbaPacked = colorPacked;
    material.uTex0 = tex0;
    material.uTex1mask = mask;
    material.uTex2nm = normalMap;
    material.takesShadow = takesShadow;
    material.uTexMod[0] = texMod0;
    return material;
}

}  // namespace

// Each test starts with an empty shader list of its own; the list it made is freed afterwards.
class ShaderGL : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (!hasContext())
            return;
        savedShaders.swap(shaders);
        savedRootPath = appRootPath;
        savedChecksAtLinkOnly = shaderChecksAtLinkOnly;
        savedAsQuads = wideLinesAsQuads;
    }
    void TearDown() override {
        if (!hasContext())
            return;
        freeShaders(shaders);
        shaders.swap(savedShaders);
        appRootPath = savedRootPath;
        shaderChecksAtLinkOnly = savedChecksAtLinkOnly;
        wideLinesAsQuads = savedAsQuads;
    }
    std::vector<Shader*> savedShaders;
    std::string savedRootPath;
    bool savedChecksAtLinkOnly = false;
    bool savedAsQuads = false;
};

// ---- building groups from the options string

struct GroupCase {
    const char* optionsString;
    std::vector<std::string> variantNames;  // active probe names of each variant, in build order
};

TEST_F(ShaderGL, groupsFollowTheOptionsStringLastSlotFastest) {
    const GroupCase cases[] = {
        {"COLOR", {"uColor"}},
        {"NONE | COLOR", {"", "uColor"}},
        {"  COLOR ;  NONE|OVERMASK  ", {"uColor", "aTuv uColor uTex1mask"}},
        {"COLOR | OVERMASK; NONE | USE_TEXMOD | WITHSHADOWS",
         {"uColor", "uColor uTexMod", "uColor uTex4dm", "aTuv uTex1mask", "aTuv uTex1mask uTexMod",
          "aTuv uTex1mask uTex4dm"}},
        {"NONE | PHONG; NONE | TEXTURE; COLOR",
         {"uColor", "aTuv uColor uTex0", "aNormal uColor", "aNormal aTuv uColor uTex0"}},
    };
    for (const GroupCase& groupCase : cases) {
        SCOPED_TRACE(groupCase.optionsString);
        freeShaders(shaders);
        EXPECT_EQ(loadProbeGroup("probe", groupCase.optionsString), 1);
        ASSERT_EQ(shaders.size(), groupCase.variantNames.size());
        for (size_t shaderN = 0; shaderN < shaders.size(); shaderN++) {
            EXPECT_STREQ(shaders[shaderN]->shaderType, "probe");
            EXPECT_GE(shaders[shaderN]->GLid, 0);
            EXPECT_EQ(activeNames(*shaders[shaderN], probeNames), groupCase.variantNames[shaderN])
                << "variant " << shaderN;
        }
    }
}

TEST_F(ShaderGL, groupAppendsAfterExistingShadersAndLogsTypeAndOptions) {
    loadProbeGroup("first", "COLOR");
    LogCapture capture;
    loadProbeGroup("second", "NONE | OVERMASK");
    ASSERT_EQ(shaders.size(), 3u);
    EXPECT_STREQ(shaders[0]->shaderType, "first");
    EXPECT_STREQ(shaders[2]->shaderType, "second");
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "Shader::loadShadersGroup('second', 'NONE | OVERMASK', ..);\n");
}

TEST_F(ShaderGL, typeLongerThanItsFieldIsCut) {
    loadProbeGroup("a-shader-type-name-of-forty-characters!", "COLOR");
    ASSERT_EQ(shaders.size(), 1u);
    EXPECT_STREQ(shaders[0]->shaderType, "a-shader-type-name-of-forty-cha");
}

TEST_F(ShaderGL, headerAddsTheSwitchesWholeDefineNamesImply) {
    struct DefinesCase {
        const char* definesText;
        const char* names;
    };
    const DefinesCase cases[] = {
        {"", ""},
        {"#define PHONG\n", "aNormal"},
        {"#define MIRROR\n", "aNormal uTex0"},
        {"#define TEXTURE\n", "aTuv uTex0"},
        {"#define OVERMASK\n", "aTuv uTex1mask"},
        {"#define XPHONG\n#define TEXTUREX\n#define MIRROR2\n", ""},
    };
    for (const DefinesCase& definesCase : cases) {
        SCOPED_TRACE(definesCase.definesText);
        Shader shader;
        shader.GLid = Shader::buildShaderObjectWithDefines(definesCase.definesText, probeVertexSource,
                                                           probeFragmentSource);
        ASSERT_GE(shader.GLid, 0);
        shader.fillLocations();
        EXPECT_EQ(activeNames(shader, probeNames), definesCase.names);
        glDeleteProgram(shader.GLid);
    }
}

class CountingShader : public Shader {
public:
    Shader* newShader() override { return new CountingShader(); }
    int fillLocations() override {
        fillCount++;
        return Shader::fillLocations();
    }
    int fillCount = 0;
};

TEST_F(ShaderGL, prototypeMakesEveryVariantAndFillsIt) {
    CountingShader prototype;
    Shader::loadShadersGroup(&prototype, "probe", "NONE | COLOR", probeVertexSource, probeFragmentSource, nullptr);
    ASSERT_EQ(shaders.size(), 2u);
    for (Shader*& pShader : shaders) {
        CountingShader* pCounting = dynamic_cast<CountingShader*>(pShader);
        ASSERT_NE(pCounting, nullptr);
        EXPECT_EQ(pCounting->fillCount, 1);
        glDeleteProgram(pCounting->GLid);
        delete pCounting;
        pShader = nullptr;
    }
    shaders.clear();
    EXPECT_EQ(prototype.fillCount, 0);
}

TEST_F(ShaderGL, newShaderIsBlank) {
    Shader prototype;
    prototype.GLid = 7;
    std::strcpy(prototype.shaderType, "phong");
    prototype.fillLocations();  // all -1 on a program that is not there
    Shader* pBlank = prototype.newShader();
    EXPECT_EQ(pBlank->GLid, -1);
    EXPECT_STREQ(pBlank->shaderType, "");
    for (const LocationField& field : locationFields)
        EXPECT_EQ(pBlank->*field.pField, 0) << field.name;
    delete pBlank;
}

// ---- failures keep the index

TEST_F(ShaderGL, variantThatFailsToCompileKeepsItsIndexWithNoProgram) {
    LogCapture capture;
    loadProbeGroup("probe", "COLOR; BROKEN | NONE");
    ASSERT_EQ(shaders.size(), 2u);
    EXPECT_EQ(shaders[0]->GLid, -1);
    for (const LocationField& field : locationFields)
        EXPECT_EQ(shaders[0]->*field.pField, -1) << field.name;
    EXPECT_GE(shaders[1]->GLid, 0);
    EXPECT_GE(findMessageStart(capture, "glCompileShader shader infoLog:\n"), 0);
    std::string header = "#version 320 es\n#define COLOR\n#define BROKEN\n";
    EXPECT_EQ(countMessages(capture, "ERROR in compileShader,\n" + header + "\n" + probeFragmentSource + "\n"), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderGL, variantThatFailsToLinkKeepsItsIndexWithNoProgram) {
    LogCapture capture;
    loadProbeGroup("probe", "COLOR; NONE | LINK_MISMATCH");
    ASSERT_EQ(shaders.size(), 2u);
    EXPECT_GE(shaders[0]->GLid, 0);
    EXPECT_EQ(shaders[1]->GLid, -1);
    EXPECT_EQ(shaders[1]->l_uColor, -1);
    EXPECT_GE(findMessageStart(capture, "glLinkProgram program infoLog:\n"), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderGL, warningInTheInfoLogIsReportedButDoesNotFail) {
    // a define of its own each run: the driver's cache of compiled shaders keeps no info log
    std::string uniqueDefine = "RUN_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    LogCapture capture;
    loadProbeGroup("probe", "WARN; COLOR; " + uniqueDefine);
    ASSERT_EQ(shaders.size(), 1u);
    EXPECT_GE(shaders[0]->GLid, 0);
    EXPECT_GE(shaders[0]->l_uColor, 0);
    int warningN = findMessageStart(capture, "glCompileShader shader infoLog:\n");
    ASSERT_GE(warningN, 0);
    EXPECT_NE(capture.messages[warningN].find("GL_KESTROVA_nothing"), std::string::npos);
    EXPECT_LT(findMessageStart(capture, "ERROR"), 0);
}

// In a page every status or log read waits for the browser's GPU process: there a build is judged by its
// link alone, and the logs are read only when the link fails.
struct LinkOnlyCase {
    const char* optionsString;
    bool builds;
    std::vector<std::string> messageStarts;  // the messages the build reports, in order
};

TEST_F(ShaderGL, checksAtLinkOnlyJudgeByTheLinkAndReadTheLogsOnlyOfFailures) {
    // a define of its own each run: the driver's cache of compiled shaders keeps no info log
    std::string uniqueDefine = "RUN_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const LinkOnlyCase cases[] = {
        {"COLOR", true, {}},
        {"WARN; COLOR", true, {}},
        {"COLOR; BROKEN", false, {"glCompileShader shader infoLog:\n", "glLinkProgram program infoLog:\n"}},
        {"COLOR; LINK_MISMATCH", false, {"glLinkProgram program infoLog:\n"}},
    };
    shaderChecksAtLinkOnly = true;
    for (const LinkOnlyCase& linkCase : cases) {
        SCOPED_TRACE(linkCase.optionsString);
        LogCapture capture;
        loadProbeGroup("probe", std::string(linkCase.optionsString) + "; " + uniqueDefine);
        ASSERT_EQ(shaders.size(), 1u);
        EXPECT_EQ(shaders[0]->GLid >= 0, linkCase.builds);
        EXPECT_EQ(shaders[0]->l_uColor >= 0, linkCase.builds);
        std::vector<std::string> reports;
        for (const std::string& message : capture.messages)
            if (message.find("infoLog:") != std::string::npos)
                reports.push_back(message.substr(0, message.find(':') + 2));
        EXPECT_EQ(reports, linkCase.messageStarts);
        EXPECT_LT(findMessageStart(capture, "ERROR in compileShader"), 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        freeShaders(shaders);
    }
}

TEST_F(ShaderGL, unreadableGroupSourcesAreReadOncePerPairAndGiveNoPrograms) {
    appRootPath = "/nonexistent-kestrova-root";
    LogCapture capture;
    EXPECT_EQ(loadFlatShaders(), 1);
    EXPECT_EQ(loadSceneShaders(nullptr), 1);
    ASSERT_EQ(shaders.size(), 30u);
    for (Shader* pShader : shaders) {
        EXPECT_EQ(pShader->GLid, -1);
        EXPECT_EQ(pShader->l_aPos, -1);
    }
    EXPECT_STREQ(shaders[0]->shaderType, "flat");
    EXPECT_STREQ(shaders[29]->shaderType, "depthmap");
    for (const char* file : {"phong_v", "phong_f", "nm_v", "nm_f", "depthmap_v", "depthmap_f"}) {
        std::string message = "ERROR loading /nonexistent-kestrova-root/dt/shaders/" + std::string(file) + ".txt\n";
        // the phong pair is read by each of the two loads, every other pair once
        EXPECT_EQ(countMessages(capture, message), std::strncmp(file, "phong", 5) == 0 ? 2 : 1) << file;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderGL, programFromAMissingFileKeepsItsIndexWithNoProgram) {
    loadProbeGroup("probe", "COLOR");
    LogCapture capture;
    int shaderN = Shader::buildShaderObjectFromFiles("z-buffer", "/dt/shaders/flat_utex_v.txt",
                                                     "/dt/shaders/no_such_file_f.txt");
    EXPECT_EQ(shaderN, 1);
    ASSERT_EQ(shaders.size(), 2u);
    EXPECT_STREQ(shaders[1]->shaderType, "z-buffer");
    EXPECT_EQ(shaders[1]->GLid, -1);
    EXPECT_EQ(shaders[1]->l_uTex0, -1);
    EXPECT_EQ(countMessages(capture, "ERROR loading " + appRootPath + "/dt/shaders/no_such_file_f.txt\n"), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- the version line chosen at build

// A pair whose fragment stage makes uColor active only under GL ES 3.0's version line.
const char* const versionProbeVertexSource = R"(precision highp float;
uniform mat4 uMVP;
layout(location = 0) in vec3 aPos;
void main() {
    gl_Position = uMVP * vec4(aPos, 1.0);
}
)";
const char* const versionProbeFragmentSource = R"(precision highp float;
out vec4 FragColor;
#if __VERSION__ == 300
uniform vec4 uColor;
#endif
void main() {
    FragColor = vec4(1.0);
#if __VERSION__ == 300
    FragColor = uColor;
#endif
}
)";

// Both ways of building, from texts and from files, compile behind the version line of the moment.
TEST_F(ShaderGL, everyBuildCompilesBehindTheVersionLineOfTheMoment) {
    const std::string savedLine = shaderVersionLine;
    TempAppRoot root;
    root.writeFile("/dt/shaders/probe_v.txt", versionProbeVertexSource);
    root.writeFile("/dt/shaders/probe_f.txt", versionProbeFragmentSource);
    struct VersionCase {
        const char* versionLine;
        bool colorActive;
    };
    const VersionCase cases[] = {{"#version 320 es", false}, {"#version 300 es", true}};
    for (const VersionCase& versionCase : cases) {
        SCOPED_TRACE(versionCase.versionLine);
        freeShaders(shaders);
        shaderVersionLine = versionCase.versionLine;
        Shader::loadShadersGroup(nullptr, "probe", "NONE", versionProbeVertexSource, versionProbeFragmentSource,
                                 nullptr);
        Shader::buildShaderObjectFromFiles("probe", "/dt/shaders/probe_v.txt", "/dt/shaders/probe_f.txt");
        ASSERT_EQ(shaders.size(), 2u);
        for (const Shader* pShader : shaders) {
            EXPECT_GE(pShader->GLid, 0);
            EXPECT_EQ(pShader->l_uColor >= 0, versionCase.colorActive);
        }
    }
    shaderVersionLine = savedLine;
}

// ---- wide-line twins

// A twin is appended unbuilt after its variant and built the first time it is asked for, behind the header
// of its group's moment: most variants never draw a wide line, and each program costs the start its compile.
TEST_F(ShaderGL, wideLineTwinIsBuiltWhenFirstAskedForBehindItsGroupsHeader) {
    const std::string savedLine = shaderVersionLine;
    wideLinesAsQuads = true;
    shaderVersionLine = "#version 300 es";
    Shader::loadShadersGroup(nullptr, "probe", "NONE", versionProbeVertexSource, versionProbeFragmentSource,
                             nullptr, 1);
    wideLinesAsQuads = false;
    shaderVersionLine = savedLine;
    ASSERT_EQ(shaders.size(), 2u);
    ASSERT_EQ(shaders[0]->wideLinesShaderN, 1);
    Shader* pTwin = shaders[1];
    EXPECT_EQ(pTwin->drawsWideLines, 1);
    EXPECT_STREQ(pTwin->shaderType, "probe");
    EXPECT_EQ(pTwin->GLid, -1);
    EXPECT_EQ(pTwin->l_uColor, -1);
    EXPECT_EQ(wideLinesTwinOf(shaders[0]), pTwin);
    EXPECT_GE(pTwin->GLid, 0);
    EXPECT_GE(pTwin->l_uColor, 0) << "built behind the version line of its group's moment";
    int builtId = pTwin->GLid;
    EXPECT_EQ(wideLinesTwinOf(shaders[0]), pTwin);
    EXPECT_EQ(pTwin->GLid, builtId) << "built once";
    EXPECT_EQ(wideLinesTwinOf(pTwin), nullptr) << "a twin has no twin";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderGL, wideLineTwinThatDoesNotBuildIsReportedOnceAndNotGiven) {
    wideLinesAsQuads = true;
    Shader::loadShadersGroup(nullptr, "probe", "COLOR; NONE | TWIN_BROKEN", probeVertexSource, probeFragmentSource,
                             nullptr, 1);
    wideLinesAsQuads = false;
    ASSERT_EQ(shaders.size(), 4u);
    EXPECT_GE(shaders[2]->GLid, 0) << "the variant itself builds";
    LogCapture capture;
    EXPECT_NE(wideLinesTwinOf(shaders[0]), nullptr);
    EXPECT_EQ(wideLinesTwinOf(shaders[2]), nullptr);
    EXPECT_EQ(wideLinesTwinOf(shaders[2]), nullptr);
    int reportsN = 0;
    for (const std::string& message : capture.messages)
        reportsN += message.compare(0, 31, "glCompileShader shader infoLog:") == 0;
    EXPECT_EQ(reportsN, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// WebGL 2 is GL ES 3.0: the browser's build puts "#version 300 es" in front of the same sources, and
// every program the programs build must build there too, without a word in the log.
TEST_F(ShaderGL, shippedProgramsBuildUnderGLES30sVersionLine) {
    const std::string savedLine = shaderVersionLine;
    shaderVersionLine = "#version 300 es";
    LogCapture capture;
    loadFlatShaders();
    Shader::buildShaderObjectFromFiles("z-buffer", "/dt/shaders/flat_utex_v.txt", "/dt/shaders/flat_depthmap_f.txt");
    loadSceneShaders(nullptr);
    shaderVersionLine = savedLine;
    ASSERT_EQ(shaders.size(), 31u);
    for (size_t shaderN = 0; shaderN < shaders.size(); shaderN++)
        EXPECT_GE(shaders[shaderN]->GLid, 0) << "shader " << shaderN << " " << shaders[shaderN]->shaderType;
    for (const std::string& message : capture.messages)
        EXPECT_EQ(message.rfind("Shader::loadShadersGroup(", 0), 0u) << message;
}

// ---- the pick on small groups of the test's own

TEST_F(ShaderGL, drawJobPickCountsOnlyTheExactTypeFlatAsFlat) {
    loadProbeGroup("flatbed", "COLOR");                     // 0: no normals, no shadow
    loadProbeGroup("flatbed", "PHONG; WITHSHADOWS; COLOR");  // 1: normals and shadow
    loadProbeGroup("flat", "COLOR");                        // 2
    Material flatbed = makeMaterial("flatbed", 0xff0000ff, -1, -1, -1, 1, -1);
    Material flatbedForJob = flatbed;
    EXPECT_EQ(Shader::pickShaderNumber(&flatbed), 0);
    EXPECT_EQ(flatbed.takesShadow, 0);
    EXPECT_EQ(Shader::pickShaderNumberForDrawJob(&flatbedForJob), 1);
    EXPECT_EQ(flatbedForJob.shaderN, 1);
    EXPECT_EQ(flatbedForJob.takesShadow, 1);
    Material flat = makeMaterial("flat", 0xff0000ff, -1, -1, -1, 1, -1);
    EXPECT_EQ(Shader::pickShaderNumberForDrawJob(&flat), 2);
    EXPECT_EQ(flat.takesShadow, 0);
}

TEST_F(ShaderGL, variantWithoutProgramIsNeverPicked) {
    loadProbeGroup("flat", "BROKEN");  // all its locations -1: it would fit a material that uses nothing
    Material bare = makeMaterial("flat", 0, -1, -1, -1, 1, -1);
    LogCapture capture;
    EXPECT_EQ(Shader::pickShaderNumber(&bare), -1);
    EXPECT_EQ(bare.shaderN, -1);
}

// ---- the shipped sources: built once, shared by the tests below

class ShippedShadersGL : public GLTest {
protected:
    static void TearDownTestSuite() {
        if (hasContext())
            freeShaders(shipped);
    }
    void SetUp() override {
        GLTest::SetUp();
        if (!hasContext())
            return;
        savedShaders.swap(shaders);
        if (shipped.empty())
            buildShipped();
        shaders = shipped;
    }
    void TearDown() override {
        if (!hasContext())
            return;
        shaders.swap(savedShaders);
        savedShaders.clear();
    }
    // The programs as the entry, the UI set-up and the scene set-up build them, in that order.
    static void buildShipped() {
        LogCapture capture;
        loadFlatShaders();
        Shader::buildShaderObjectFromFiles("z-buffer", "/dt/shaders/flat_utex_v.txt",
                                           "/dt/shaders/flat_depthmap_f.txt");
        loadSceneShaders(nullptr);
        shipped = shaders;
        buildMessages = capture.messages;
    }
    static std::vector<Shader*> shipped;
    static std::vector<std::string> buildMessages;
    std::vector<Shader*> savedShaders;
};
std::vector<Shader*> ShippedShadersGL::shipped;
std::vector<std::string> ShippedShadersGL::buildMessages;

TEST_F(ShippedShadersGL, allProgramsBuildInOrderWithExactlyTheirSwitchesNames) {
    struct Expected {
        const char* shaderType;
        const char* names;
    };
    const Expected expected[] = {
        // the entry's "flat" group: FLAT; COLOR | TEXTURE; NONE | OVERMASK
        {"flat", "uColor"},
        {"flat", "uColor uTex1mask"},
        {"flat", "uTex0"},
        {"flat", "uTex0 uTex1mask"},
        // the UI's depth-map view
        {"z-buffer", "uTex0"},
        // PHONG; WITHSHADOWS; COLOR | TEXTURE; NONE | OVERMASK
        {"phong", "aNormal uColor uTex4dm"},
        {"phong", "aNormal uColor uTex1mask uTex4dm"},
        {"phong", "aNormal uTex0 uTex4dm"},
        {"phong", "aNormal uTex0 uTex1mask uTex4dm"},
        // PHONG; MIRROR; WITHSHADOWS; NONE | OVERMASK
        {"mirror", "aNormal uTex0 uTex4dm"},
        {"mirror", "aNormal uTex0 uTex1mask uTex4dm"},
        // WIRE; PHONG; WITHSHADOWS; COLOR | TEXTURE
        {"wire", "aNormal uColor uTex4dm"},
        {"wire", "aNormal uTex0 uTex4dm"},
        // USE_TEXMOD; PHONG; MIRROR; WITHSHADOWS
        {"mirror", "aNormal uTex0 uTex4dm uTexMod"},
        // normal maps: WITHSHADOWS; COLOR | TEXTURE; NONE | OVERMASK
        {"phong", "aNormal uColor uTex2nm uTex4dm"},
        {"phong", "aNormal uColor uTex1mask uTex2nm uTex4dm"},
        {"phong", "aNormal uTex0 uTex2nm uTex4dm"},
        {"phong", "aNormal uTex0 uTex1mask uTex2nm uTex4dm"},
        // MIRROR; WITHSHADOWS; NONE | OVERMASK
        {"mirror", "aNormal uTex0 uTex2nm uTex4dm"},
        {"mirror", "aNormal uTex0 uTex1mask uTex2nm uTex4dm"},
        // USE_TEXMOD; WITHSHADOWS; COLOR
        {"phong", "aNormal uColor uTex2nm uTex4dm uTexMod"},
        // depth map: PHONG; COLOR | TEXTURE; NONE | OVERMASK; NONE | USE_NORMALMAP
        {"depthmap", "aNormal uColor"},
        {"depthmap", "aNormal uColor uTex2nm"},
        {"depthmap", "aNormal uColor uTex1mask"},
        {"depthmap", "aNormal uColor uTex1mask uTex2nm"},
        {"depthmap", "aNormal uTex0"},
        {"depthmap", "aNormal uTex0 uTex2nm"},
        {"depthmap", "aNormal uTex0 uTex1mask"},
        {"depthmap", "aNormal uTex0 uTex1mask uTex2nm"},
        // USE_TEXMOD; PHONG; TEXTURE and USE_TEXMOD; PHONG; COLOR; USE_NORMALMAP
        {"depthmap", "aNormal uTex0 uTexMod"},
        {"depthmap", "aNormal uColor uTex2nm uTexMod"},
    };
    ASSERT_EQ(shaders.size(), std::size(expected));
    for (size_t shaderN = 0; shaderN < shaders.size(); shaderN++) {
        SCOPED_TRACE("shader " + std::to_string(shaderN));
        EXPECT_STREQ(shaders[shaderN]->shaderType, expected[shaderN].shaderType);
        EXPECT_GE(shaders[shaderN]->GLid, 0);
        EXPECT_GE(shaders[shaderN]->l_aPos, 0);
        EXPECT_GE(shaders[shaderN]->l_uMVP, 0);
        EXPECT_EQ(activeNames(*shaders[shaderN], pickNames), expected[shaderN].names);
    }
}

// NOTE: a compile the driver finds in its cache reports no log; the first build after an edit does.
TEST_F(ShippedShadersGL, sourcesBuildWithoutAnyInfoLog) {
    for (const std::string& message : buildMessages)
        EXPECT_EQ(message.rfind("Shader::loadShadersGroup(", 0), 0u) << message;
}

TEST_F(ShippedShadersGL, everyLocationFieldHoldsItsOwnName) {
    for (size_t shaderN = 0; shaderN < shaders.size(); shaderN++) {
        const Shader& shader = *shaders[shaderN];
        for (const LocationField& field : locationFields) {
            int location = field.isAttribute ? glGetAttribLocation(shader.GLid, field.name)
                                             : glGetUniformLocation(shader.GLid, field.name);
            EXPECT_EQ(shader.*field.pField, location) << "shader " << shaderN << " " << field.name;
        }
    }
}

// NOTE: a draw job's vertex array is built for its base shader and drawn with its shadow shader too.
TEST_F(ShippedShadersGL, eachAttributeSitsAtOneLocationInEveryProgram) {
    for (const LocationField& field : locationFields) {
        if (!field.isAttribute)
            continue;
        int firstLocation = -1;
        for (size_t shaderN = 0; shaderN < shaders.size(); shaderN++) {
            int location = shaders[shaderN]->*field.pField;
            if (location < 0)
                continue;
            if (firstLocation < 0)
                firstLocation = location;
            EXPECT_EQ(location, firstLocation) << field.name << " in shader " << shaderN;
        }
    }
}

TEST_F(ShippedShadersGL, pickChoosesTheFirstVariantUsingExactlyWhatTheMaterialUses) {
    struct PickCase {
        const char* shaderType;
        unsigned int colorPacked;
        int tex0, mask, normalMap, takesShadow;
        float texMod0;
        int expectedN;
    };
    const PickCase cases[] = {
        {"flat", 0xff0000ff, -1, -1, -1, 1, -1, 0},
        {"flat", 0xff0000ff, -1, 2, -1, 1, -1, 1},
        {"flat", 0, 1, -1, -1, 0, -1, 2},
        {"flat", 0, 1, 2, -1, 0, -1, 3},
        {"z-buffer", 0, 0, -1, -1, 0, -1, 4},
        {"phong", 0xff0000ff, -1, -1, -1, 1, -1, 5},  // group 2, never the normal-mapped group 6
        {"phong", 0xff0000ff, -1, 2, -1, 1, -1, 6},
        {"phong", 0, 1, -1, -1, 1, -1, 7},
        {"phong", 0, 1, 2, -1, 1, -1, 8},
        {"mirror", 0, 1, -1, -1, 1, -1, 9},
        {"mirror", 0, 1, 2, -1, 1, -1, 10},
        {"wire", 0xff00ff00, -1, -1, -1, 1, -1, 11},
        {"wire", 0, 1, -1, -1, 1, -1, 12},
        {"mirror", 0, 1, -1, -1, 1, 0, 13},  // a modifier of 0 is on
        {"phong", 0xff0000ff, -1, -1, 3, 1, -1, 14},
        {"phong", 0xff0000ff, -1, 2, 3, 1, -1, 15},
        {"phong", 0, 1, -1, 3, 1, -1, 16},
        {"phong", 0, 1, 2, 3, 1, -1, 17},
        {"mirror", 0, 1, -1, 3, 1, -1, 18},
        {"mirror", 0, 1, 2, 3, 1, -1, 19},
        {"phong", 0xff0000ff, -1, -1, 3, 1, 1, 20},
        {"depthmap", 0xff0000ff, -1, -1, -1, 0, -1, 21},
        {"depthmap", 0xff0000ff, -1, -1, 3, 0, -1, 22},
        {"depthmap", 0xff0000ff, -1, 2, -1, 0, -1, 23},
        {"depthmap", 0xff0000ff, -1, 2, 3, 0, -1, 24},
        {"depthmap", 0, 1, -1, -1, 0, -1, 25},
        {"depthmap", 0, 1, -1, 3, 0, -1, 26},
        {"depthmap", 0, 1, 2, -1, 0, -1, 27},
        {"depthmap", 0, 1, 2, 3, 0, -1, 28},
        {"depthmap", 0, 1, -1, -1, 0, 0, 29},
        {"depthmap", 0xff0000ff, -1, -1, 3, 0, 0, 30},
        // nothing fits: a lit material that takes no shadow, a shadow material that takes one,
        // a colour together with a texture
        {"phong", 0xff0000ff, -1, -1, -1, 0, -1, -1},
        {"depthmap", 0xff0000ff, -1, -1, -1, 1, -1, -1},
        {"phong", 0xff0000ff, 1, -1, -1, 1, -1, -1},
    };
    for (const PickCase& pickCase : cases) {
        Material material = makeMaterial(pickCase.shaderType, pickCase.colorPacked, pickCase.tex0, pickCase.mask,
                                         pickCase.normalMap, pickCase.takesShadow, pickCase.texMod0);
        material.shaderN = 99;
        LogCapture capture;
        EXPECT_EQ(Shader::pickShaderNumber(&material), pickCase.expectedN) << "case for " << pickCase.expectedN;
        EXPECT_EQ(material.shaderN, pickCase.expectedN);
        EXPECT_EQ(capture.messages.size(), pickCase.expectedN < 0 ? 1u : 0u);
    }
}

TEST_F(ShippedShadersGL, flatMaterialLosesItsShadowFlagAndGetsAFlatVariant) {
    for (int pick = 0; pick < 2; pick++) {
        Material material = makeMaterial("flat", 0xff0000ff, -1, -1, -1, 1, -1);
        int shaderN = pick == 0 ? Shader::pickShaderNumber(&material) : Shader::pickShaderNumberForDrawJob(&material);
        EXPECT_EQ(shaderN, 0);
        EXPECT_EQ(material.takesShadow, 0);
        EXPECT_EQ(shaders[0]->l_uTex4dm, -1);
        EXPECT_EQ(shaders[0]->l_aNormal, -1);
    }
}

TEST_F(ShippedShadersGL, unknownTypeLogsCantFindOncePerPick) {
    Material material = makeMaterial("phnog", 0xff0000ff, -1, -1, -1, 1, -1);
    LogCapture capture;
    EXPECT_EQ(Shader::pickShaderNumber(&material), -1);
    EXPECT_EQ(Shader::pickShaderNumber(&material), -1);
    EXPECT_EQ(material.shaderN, -1);
    std::string message =
        "Can't find 'phnog' shader for uColor=ff0000ff uTex0=-1 uTex1mask=-1 uTex2nm=-1 takesShadow=1 uTexMod[0]=-1\n";
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(capture.messages[0], message);
    EXPECT_EQ(capture.messages[1], message);
}

TEST_F(ShippedShadersGL, setShaderTypeCopiesTheTypeAndPicks) {
    Material material = makeMaterial("", 0xff0000ff, -1, -1, -1, 1, -1);
    EXPECT_EQ(Material::setShaderType(&material, "phong"), 5);
    EXPECT_STREQ(material.shaderType, "phong");
    EXPECT_EQ(material.shaderN, 5);
    LogCapture capture;
    EXPECT_EQ(Material::setShaderType(&material, "phong-type-with-a-name-that-is-too-long"), -1);
    EXPECT_STREQ(material.shaderType, "phong-type-with-a-name-that-is-");
    EXPECT_EQ(material.shaderN, -1);
}

// ---- what the shaders draw: one quad over a small target, read back in its middle

namespace {

const int targetSize = 6;

// A square of targetSize pixels to draw into: colour of the given format with a depth buffer.
class PixelTarget {
public:
    explicit PixelTarget(GLenum colorFormat) {
        glGenTextures(1, &colorTexture);
        glBindTexture(GL_TEXTURE_2D, colorTexture);
        glTexStorage2D(GL_TEXTURE_2D, 1, colorFormat, targetSize, targetSize);
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, targetSize, targetSize);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        glViewport(0, 0, targetSize, targetSize);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ~PixelTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &frameBuffer);
        glDeleteRenderbuffers(1, &depthBuffer);
        glDeleteTextures(1, &colorTexture);
    }
    // The red, green, blue and alpha of the middle pixel, 0..1.
    std::vector<float> middlePixel() const {
        std::vector<float> rgba(4);
        glReadPixels(targetSize / 2, targetSize / 2, 1, 1, GL_RGBA, GL_FLOAT, rgba.data());
        return rgba;
    }
    GLuint colorTexture = 0, depthBuffer = 0, frameBuffer = 0;
};

// A texture of one value in every texel: format GL_R16F (red only) or GL_RGBA8.
GLuint makeFilledTexture(GLenum format, const std::vector<float>& rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, format, 4, 4);
    std::vector<float> texels;
    for (int texelN = 0; texelN < 16; texelN++)
        texels.insert(texels.end(), rgba.begin(), rgba.end());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, format == GL_R16F ? GL_RED : GL_RGBA, GL_FLOAT, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// Binds the texture to the unit and names the unit in the uniform, when the shader has it.
void bindTexture(int location, int unitN, GLuint texture) {
    if (location < 0)
        return;
    glActiveTexture(GL_TEXTURE0 + unitN);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(location, unitN);
    glActiveTexture(GL_TEXTURE0);
}

// Draws a quad over the whole target at depth z (-1..1), facing +z, with the shader; the uniforms
// must be set already.
void drawQuad(const Shader& shader, float z) {
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    std::vector<float> vertices;  // position, normal, texture coordinates
    for (const auto& corner : corners)
        vertices.insert(vertices.end(),
                        {corner[0], corner[1], z, 0, 0, 1, corner[0] * 0.5f + 0.5f, corner[1] * 0.5f + 0.5f});
    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data(), GL_STATIC_DRAW);
    const int locations[3] = {shader.l_aPos, shader.l_aNormal, shader.l_aTuv};
    const int sizes[3] = {3, 3, 2};
    for (int attributeN = 0, offset = 0; attributeN < 3; offset += sizes[attributeN++]) {
        if (locations[attributeN] < 0)
            continue;
        glEnableVertexAttribArray(locations[attributeN]);
        glVertexAttribPointer(locations[attributeN], sizes[attributeN], GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<void*>(offset * sizeof(float)));
    }
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
}

const float identity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Makes the shader current with the material values every variant reads: opaque, no fog, no bleach.
void useWithPlainMaterial(const Shader& shader) {
    glUseProgram(shader.GLid);
    glUniformMatrix4fv(shader.l_uMVP, 1, GL_FALSE, identity4);
    if (shader.l_uMV3x3 >= 0)
        glUniformMatrix3fv(shader.l_uMV3x3, 1, GL_FALSE, identity3);
    glUniform1f(shader.l_uAlphaFactor, 1.0f);
    glUniform1i(shader.l_uAlphaBlending, 0);
    const int zeroFloats[] = {shader.l_uBleach, shader.l_uFogLevel, shader.l_uTranslucency};
    for (int location : zeroFloats)
        if (location >= 0)
            glUniform1f(location, 0);
    if (shader.l_uDiscardNormalsOut >= 0)
        glUniform1i(shader.l_uDiscardNormalsOut, 0);
}

// Makes a lit shader current for a grey surface (0.5) facing the eye at (0, 0, 5): the light falls at
// cosine 0.8, ambient 0.4, full diffuse shading, and a full shadow takes half the direct light. The
// highlight is left to the test.
void useLitGrey(const Shader& shader, const float* toShadowMap) {
    useWithPlainMaterial(shader);
    float depthBias[16] = {};
    glUniformMatrix4fv(shader.l_uMM, 1, GL_FALSE, identity4);
    glUniformMatrix4fv(shader.l_uMVP4dm, 1, GL_FALSE, toShadowMap);
    glUniformMatrix4fv(shader.l_uDepthBias, 1, GL_FALSE, depthBias);
    glUniform3f(shader.l_uVectorToLight, 0, 0.6f, 0.8f);
    glUniform3f(shader.l_uCameraPosition, 0, 0, 5);
    glUniform4f(shader.l_uColor, 0.5f, 0.5f, 0.5f, 1);
    glUniform1f(shader.l_uAmbient, 0.4f);
    glUniform1f(shader.l_uShadingK, 1);
    glUniform1f(shader.l_uShadow, 0.5f);
}

}  // namespace

class ShippedShadersDrawGL : public ShippedShadersGL {
protected:
    void SetUp() override {
        ShippedShadersGL::SetUp();
        if (!hasContext())
            return;
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
    }
    void TearDown() override {
        if (!hasContext())
            return;
        glUseProgram(0);
        for (GLuint texture : madeTextures)
            glDeleteTextures(1, &texture);
        ShippedShadersGL::TearDown();
    }
    GLuint keep(GLuint texture) {
        madeTextures.push_back(texture);
        return texture;
    }
    // The depth pass of each case: a quad at window depth 0.6 drawn into a target of the format by the
    // case's program, through a colour texture of the case's alpha. The middle pixel of each.
    struct DepthCase {
        const char* situation;
        int shaderN;
        float textureAlpha;
        double expectedDepth;
    };
    static constexpr DepthCase depthCases[] = {
        {"coloured surface", 21, 1.0f, 0.6},
        {"opaque texel", 25, 1.0f, 0.6},
        {"transparent texel", 25, 0.0f, 1.0},
    };
    // The middle pixel of the "z-buffer" program's view of the depth texture, drawn over the whole target.
    std::vector<float> zBufferPixelOf(GLuint depthTexture) {
        const Shader& shader = *shaders[4];
        PixelTarget target(GL_RGBA8);
        glUseProgram(shader.GLid);
        glUniformMatrix4fv(shader.l_uMVP, 1, GL_FALSE, identity4);
        bindTexture(shader.l_uTex0, 0, depthTexture);
        drawQuad(shader, 0);
        return target.middlePixel();
    }
    std::vector<std::vector<float>> depthPassPixels(GLenum format) {
        std::vector<std::vector<float>> pixels;
        for (const DepthCase& depthCase : depthCases) {
            const Shader& shader = *shaders[depthCase.shaderN];
            PixelTarget target(format);
            useWithPlainMaterial(shader);
            if (shader.l_uColor >= 0)
                glUniform4f(shader.l_uColor, 1, 0, 0, 1);
            bindTexture(shader.l_uTex0, 0, keep(makeFilledTexture(GL_RGBA8, {1, 1, 1, depthCase.textureAlpha})));
            drawQuad(shader, 0.2f);  // window depth 0.6
            pixels.push_back(target.middlePixel());
        }
        return pixels;
    }
    std::vector<GLuint> madeTextures;
};

// Grey surface facing the eye, light at cosine 0.8, no highlight: ambient 0.4 + 0.6 x diffuse, and
// a full shadow takes uShadow (0.5) of the direct light away.
TEST_F(ShippedShadersDrawGL, phongLightsByAmbientAndDiffuseAndShadowTakesItsShare) {
    struct ShadowCase {
        const char* situation;
        float depthInMap;     // what the depth map holds
        float mapShiftX;      // moves the point out of the map when large
        float expectedGrey;
    };
    const ShadowCase cases[] = {
        {"outside the map", 0.0f, 10.0f, 0.5f * (0.4f + 0.6f * 0.8f)},
        {"in the open", 1.0f, 0.0f, 0.5f * (0.4f + 0.6f * 0.8f)},
        {"in full shadow", 0.0f, 0.0f, 0.5f * (0.4f + 0.6f * 0.8f * 0.5f)},
    };
    const Shader& shader = *shaders[5];
    for (const ShadowCase& shadowCase : cases) {
        SCOPED_TRACE(shadowCase.situation);
        PixelTarget target(GL_RGBA8);
        float toShadowMap[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, shadowCase.mapShiftX, 0, 0, 1};
        useLitGrey(shader, toShadowMap);
        glUniform1f(shader.l_uSpecularIntencity, 0);
        glUniform2f(shader.l_uSpecularMinDot, 0.8f, 2.0f);
        glUniform1f(shader.l_uSpecularPowerOf, 20);
        bindTexture(shader.l_uTex4dm, 4, keep(makeFilledTexture(GL_R16F, {shadowCase.depthInMap})));
        drawQuad(shader, 0);
        std::vector<float> pixel = target.middlePixel();
        EXPECT_NEAR(pixel[0], shadowCase.expectedGrey, 0.01f);
        EXPECT_NEAR(pixel[2], shadowCase.expectedGrey, 0.01f);
        EXPECT_NEAR(pixel[3], 1.0f, 0.01f);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The depth map holds the fragment depth (0..1) in red; a texel the colour texture leaves
// transparent casts nothing, so the cleared 1.0 stays.
TEST_F(ShippedShadersDrawGL, depthMapWritesFragmentDepthWhereTheSurfaceCovers) {
    std::vector<std::vector<float>> pixels = depthPassPixels(GL_R16F);
    for (size_t caseN = 0; caseN < pixels.size(); caseN++)
        EXPECT_NEAR(pixels[caseN][0], depthCases[caseN].expectedDepth, 0.001) << depthCases[caseN].situation;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Only textures cut holes in an unblended surface: a colour of low alpha is drawn whole, in the visible
// pass and in the depth map, while a texel of low alpha is still cut out.
TEST_F(ShippedShadersDrawGL, unblendedSurfaceIsCutOutByItsTexturesNotByItsColour) {
    struct CoverCase {
        const char* situation;
        int shaderN;
        GLenum targetFormat;
        float colorAlpha;
        float textureAlpha;
        bool drawn;
    };
    const CoverCase cases[] = {
        {"phong colour of alpha 0.2", 5, GL_RGBA8, 0.2f, 1, true},
        {"normal-mapped colour of alpha 0.2", 14, GL_RGBA8, 0.2f, 1, true},
        {"phong texel of alpha 0.2", 7, GL_RGBA8, 1, 0.2f, false},
        {"depth map, colour of alpha 0.2", 21, GL_R16F, 0.2f, 1, true},
        {"depth map, texel of alpha 0.2", 25, GL_R16F, 1, 0.2f, false},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.situation);
        const Shader& shader = *shaders[c.shaderN];
        PixelTarget target(c.targetFormat);
        useWithPlainMaterial(shader);
        if (shader.l_uMM >= 0)
            glUniformMatrix4fv(shader.l_uMM, 1, GL_FALSE, identity4);
        if (shader.l_uColor >= 0)
            glUniform4f(shader.l_uColor, 0.5f, 0.5f, 0.5f, c.colorAlpha);
        // made first: making a texture binds it to the active unit
        GLuint colourTexture = keep(makeFilledTexture(GL_RGBA8, {0.5f, 0.5f, 0.5f, c.textureAlpha}));
        GLuint flatNormalMap = keep(makeFilledTexture(GL_RGBA8, {0.5f, 0.5f, 1, 1}));
        GLuint openDepthMap = keep(makeFilledTexture(GL_R16F, {1}));
        bindTexture(shader.l_uTex2nm, 2, flatNormalMap);
        bindTexture(shader.l_uTex4dm, 4, openDepthMap);
        bindTexture(shader.l_uTex0, 0, colourTexture);
        drawQuad(shader, 0.2f);
        float red = target.middlePixel()[0];
        if (c.drawn)
            EXPECT_LT(red, 0.9f) << "the surface is missing";
        else
            EXPECT_NEAR(red, 1.0f, 0.001f) << "the texel was not cut out";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A highlight of power 0 where the cosine lies below the highlight's start: pow(0, 0) is undefined, and
// the surface must show no highlight there, as with any other power.
TEST_F(ShippedShadersDrawGL, highlightOfPowerZeroIsNoneBelowItsStart) {
    const Shader& shader = *shaders[5];
    PixelTarget target(GL_RGBA8);
    useLitGrey(shader, identity4);
    glUniform1f(shader.l_uSpecularIntencity, 1);
    glUniform2f(shader.l_uSpecularMinDot, 0.999f, 2.0f);
    glUniform1f(shader.l_uSpecularPowerOf, 0);
    bindTexture(shader.l_uTex4dm, 4, keep(makeFilledTexture(GL_R16F, {1})));
    drawQuad(shader, 0);
    std::vector<float> pixel = target.middlePixel();
    EXPECT_NEAR(pixel[0], 0.5f * (0.4f + 0.6f * 0.8f), 0.01f);
    EXPECT_NEAR(pixel[3], 1.0f, 0.01f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShippedShadersDrawGL, zBufferProgramShowsDepthAsGrey) {
    std::vector<float> pixel = zBufferPixelOf(keep(makeFilledTexture(GL_R16F, {0.25f})));
    EXPECT_NEAR(pixel[0], 0.25f, 0.01f);
    EXPECT_NEAR(pixel[1], 0.25f, 0.01f);
    EXPECT_NEAR(pixel[2], 0.25f, 0.01f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- the depth map packed into RGBA8, where float colour does not render

namespace {

// The depth 0..1 as the packed map holds it: 24 bits, red the high byte, blue the low; alpha 255.
std::vector<unsigned char> packedDepthBytes(float depth) {
    unsigned int bits = static_cast<unsigned int>(std::lround(depth * 16777215.0));
    return {static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>((bits >> 8) & 255),
            static_cast<unsigned char>(bits & 255), 255};
}

// The depth the packed pixel (red, green, blue 0..1) holds.
double unpackedDepth(const std::vector<float>& rgba) {
    double bits = 0;
    for (int channelN = 0; channelN < 3; channelN++)
        bits = bits * 256 + std::lround(rgba[channelN] * 255);
    return bits / 16777215.0;
}

// A 4 x 4 RGBA8 texture holding the packed depth in every texel.
GLuint makePackedDepthTexture(float depth) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 4, 4);
    std::vector<unsigned char> texels;
    for (int texelN = 0; texelN < 16; texelN++) {
        std::vector<unsigned char> bytes = packedDepthBytes(depth);
        texels.insert(texels.end(), bytes.begin(), bytes.end());
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

}  // namespace

// The shipped programs built as they are where the depth map is packed, in place of the float ones.
class PackedDepthDrawGL : public ShippedShadersDrawGL {
protected:
    void SetUp() override {
        ShippedShadersDrawGL::SetUp();
        if (!hasContext())
            return;
        shaders.clear();
        forcePackedDepthMap = 1;
        {
            LogCapture quiet;
            loadFlatShaders();
            Shader::buildShaderObjectFromFiles("z-buffer", "/dt/shaders/flat_utex_v.txt",
                                               "/dt/shaders/flat_depthmap_f.txt");
            loadSceneShaders(nullptr);
        }
        forcePackedDepthMap = 0;
        packedShaders = shaders;
    }
    void TearDown() override {
        if (hasContext())
            freeShaders(packedShaders);
        ShippedShadersDrawGL::TearDown();
    }
    std::vector<Shader*> packedShaders;
};

// The depth map's programs write 24 bits of depth where the surface covers and leave the cleared
// bytes (all 255, depth 1) where it does not.
TEST_F(PackedDepthDrawGL, depthMapPacksTheFragmentDepthWhereTheSurfaceCovers) {
    std::vector<std::vector<float>> pixels = depthPassPixels(GL_RGBA8);
    for (size_t caseN = 0; caseN < pixels.size(); caseN++) {
        SCOPED_TRACE(depthCases[caseN].situation);
        EXPECT_NEAR(unpackedDepth(pixels[caseN]), depthCases[caseN].expectedDepth, 0.0001);
        EXPECT_EQ(pixels[caseN][3], 1.0f);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The lit programs read all 24 bits: a map a thousandth deeper than the surface leaves it open, a
// thousandth nearer shadows it (the red byte alone, 25 / 255, would read both as nearer than 0.1), and
// the cleared map (every byte 255) is open light.
TEST_F(PackedDepthDrawGL, litProgramsUnpackTheDepthMap) {
    struct ShadowCase {
        const char* situation;
        float depthInMap;     // the surface lies at depth 0.1 in the map
        float expectedGrey;
    };
    const float litGrey = 0.5f * (0.4f + 0.6f * 0.8f);
    const float shadedGrey = 0.5f * (0.4f + 0.6f * 0.8f * 0.5f);
    const ShadowCase cases[] = {
        {"map a little deeper", 0.101f, litGrey},
        {"map a little nearer", 0.099f, shadedGrey},
        {"cleared map", 1.0f, litGrey},
    };
    const float toShadowMap[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -0.8f, 1};  // depth 0.1 at z = 0
    for (int shaderN : {5, 14}) {  // phong_f and nm_f
        for (const ShadowCase& shadowCase : cases) {
            SCOPED_TRACE(std::string(shadowCase.situation) + " in shader " + std::to_string(shaderN));
            const Shader& shader = *shaders[shaderN];
            PixelTarget target(GL_RGBA8);
            useLitGrey(shader, toShadowMap);
            glUniform1f(shader.l_uSpecularIntencity, 0);
            glUniform2f(shader.l_uSpecularMinDot, 0.8f, 2.0f);
            glUniform1f(shader.l_uSpecularPowerOf, 20);
            // the normal-mapped program bends the normal in the frame of tangent and binormal
            if (shader.l_aTangent >= 0) {
                glVertexAttrib3f(shader.l_aTangent, 1, 0, 0);
                glVertexAttrib3f(shader.l_aBinormal, 0, 1, 0);
                glUniform1i(shader.l_uHaveBinormal, 1);
            }
            GLuint depthMap = keep(makePackedDepthTexture(shadowCase.depthInMap));
            GLuint flatNormalMap = keep(makeFilledTexture(GL_RGBA8, {0.5f, 0.5f, 1, 1}));
            bindTexture(shader.l_uTex2nm, 2, flatNormalMap);
            bindTexture(shader.l_uTex4dm, 4, depthMap);
            drawQuad(shader, 0);
            EXPECT_NEAR(target.middlePixel()[0], shadowCase.expectedGrey, 0.01f);
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PackedDepthDrawGL, zBufferProgramShowsPackedDepthAsGrey) {
    std::vector<float> pixel = zBufferPixelOf(keep(makePackedDepthTexture(0.25f)));
    EXPECT_NEAR(pixel[0], 0.25f, 0.01f);
    EXPECT_NEAR(pixel[2], 0.25f, 0.01f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
