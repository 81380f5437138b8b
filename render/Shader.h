// Shader: one linked GL program of a shader group, with the locations of every name the renderer sets.
// Groups are built from the sources under /dt/shaders/ once per combination of their #define switches;
// materials pick the first variant whose active names match what they use.
#pragma once

#include <string>
#include <vector>

#include "app/GLplatform.h"

class Material;
class ProgressBar;

class Shader {
public:
    // Virtual so that shaders made by a prototype's newShader are freed whole.
    virtual ~Shader() = default;
    // Returns a new blank shader of the same class (GLid -1, empty shaderType, all locations 0).
    virtual Shader* newShader();
    // Looks up all 48 names on GLid (all -1 when GLid < 0). Returns 1.
    virtual int fillLocations();

    // Builds one shader per combination of the options string's alternatives, the last slot changing
    // fastest, each appended to shaders with the given type; the bar (if any) advances once a variant.
    // With wideLineTwins, while wideLinesAsQuads is on, each variant is followed by its twin, compiled with
    // WIDE_LINES as well when it is first asked for (wideLinesTwinOf). Returns 1.
    static int loadShadersGroup(Shader* pPrototype, const std::string& shaderType, const std::string& optionsString,
                                const std::string& vertexSource, const std::string& fragmentSource,
                                ProgressBar* pProgressBar, int wideLineTwins = 0);
    // Compiles both sources behind a header of the version line, the defines and the switches they imply,
    // and links them. Returns the GL program id or -1.
    static int buildShaderObjectWithDefines(const std::string& definesText, const std::string& vertexSource,
                                            const std::string& fragmentSource);
    // Appends a shader of the type built from two source files (data paths, each compiled behind the
    // version line). Returns its index in shaders.
    static int buildShaderObjectFromFiles(const std::string& shaderType, const std::string& vertexPath,
                                          const std::string& fragmentPath);
    // Compiles the file at the full path, behind the version line, as a shader of the kind.
    // Returns the GL shader id or -1.
    static int loadShader(const std::string& fullPath, GLenum shaderKind);
    // Logs a non-empty compile log. 0 when the shader compiled, -1 when it did not.
    static int checkShaderInfoLog(int shaderId, const std::string& callSite);
    // Logs a non-empty link log. 0 when the program linked, -1 when it did not.
    static int checkProgramInfoLog(int programId, const std::string& callSite);
    // Picks the first built shader of the material's type with exactly the names the material uses (a type
    // holding "flat" counts as flat and loses takesShadow). Stores the index in shaderN and returns it;
    // -1 after logging "Can't find ..." when none fits.
    static int pickShaderNumber(Material* pMt);
    // The draw-job assembly's pick: as pickShaderNumber, but only the type "flat" itself counts as flat.
    static int pickShaderNumberForDrawJob(Material* pMt);

    int GLid = -1;
    char shaderType[32] = {};
    int l_aPos = 0;
    int l_aTuv = 0;
    int l_aTuv2 = 0;
    int l_aNormal = 0;
    int l_aTangent = 0;
    int l_aBinormal = 0;
    int l_uHaveBinormal = 0;
    int l_aJoints = 0;
    int l_aWeights = 0;
    int l_uMVP = 0;
    int l_uMV3x3 = 0;
    int l_uMM = 0;
    int l_uVectorToLight = 0;
    int l_uTranslucency = 0;
    int l_uVectorToTranslucent = 0;
    int l_uCameraPosition = 0;
    int l_uColor = 0;
    int l_uColor1 = 0;
    int l_uColor2 = 0;
    int l_uTex0 = 0;
    int l_uTex1mask = 0;
    int l_uTex2nm = 0;
    int l_uTex3 = 0;
    int l_uTexMod = 0;
    int l_uTex4dm = 0;
    int l_uShadow = 0;
    int l_uMVP4dm = 0;
    int l_uTex1alphaChannelN = 0;
    int l_uTex1alphaNegative = 0;
    int l_uTex0translateChannelN = 0;
    int l_uAlphaFactor = 0;
    int l_uAlphaBlending = 0;
    int l_uAmbient = 0;
    int l_uSpecularIntencity = 0;
    int l_uSpecularMinDot = 0;
    int l_uSpecularPowerOf = 0;
    int l_uBleach = 0;
    int l_uShadingK = 0;
    int l_uFogLevel = 0;
    int l_uFogColor = 0;
    int l_uDiscardNormalsOut = 0;
    int l_uDepthBias = 0;
    int l_uPointSize = 0;             // size of points in pixels: GL ES leaves it undefined unless set
    int l_aPosB = 0;                  // a wide-line twin's second segment end, with the three below
    int l_aTuvB = 0;
    int l_aNormalB = 0;
    int l_aTuv2B = 0;
    int l_uLineWidth = 0;
    int l_uScreenSize = 0;
    int wideLinesShaderN = -1;  // the twin drawing this variant's wide lines as quads (wideLinesTwinOf), -1 none
    int drawsWideLines = 0;     // 1 in such a twin: reached through its base only, never picked for a material
};

// Lines wider than a pixel are drawn as quads, by the wide-line twins of the shaders: GL ES under WebGL
// draws every line one pixel wide. On by default in the browser build only; the twins are set up with their
// groups while it is on, so a program that turns it on does so before loading its shaders.
extern bool wideLinesAsQuads;

// A build is judged by its program's link status alone, the logs read only when the link fails: on by
// default in the browser build only, where every status, log or error read waits for the browser's GPU
// process (about a third of a millisecond each, a hundred milliseconds over the start's programs). A
// stage's failure then shows as its info log, without the dump of its header and source, and warnings
// in the logs of programs that built are not read.
extern bool shaderChecksAtLinkOnly;

// Every shader variant in creation order; a shader's index here is its shaderN. Owns the shaders.
// NOTE: Shader has no virtual destructor: free entries with plain delete, after glDeleteProgram.
extern std::vector<Shader*> shaders;

// The source files of the scene's shader groups of which a variant did not build, "vertex and fragment"
// data paths, each pair once in the order built: a scene drawn without them is not the scene loaded.
// Emptied with shaders.
extern std::vector<std::string> unbuiltShaderSources;

// The first line of every shader the engine compiles, chosen when the engine is built: "#version 320 es"
// on the desktop, "#version 300 es" in the browser (WebGL 2 is GL ES 3.0). The sources carry none.
// NOTE: changing it affects only programs built afterwards.
extern std::string shaderVersionLine;

// The header every shader is compiled behind: the version line, PACKED_DEPTH_MAP when the depth map packs
// its depth (see depthMapPacksDepth), then the defines.
std::string shaderHeader(const std::string& definesText);

// The header a group's variant is compiled behind: shaderHeader's, then the switches the defines imply
// (USE_NORMALS for PHONG or MIRROR, USE_TEX0 for TEXTURE or MIRROR, USE_TUV0 for TEXTURE or OVERMASK).
std::string headerForDefines(const std::string& definesText);

// Compiles both sources behind the header and links them. Returns the GL program id or -1.
int buildShaderObjectWithHeader(const std::string& headerText, const std::string& vertexSource,
                                const std::string& fragmentSource);

// The wide-line twin of the variant, its program built (behind the header of its group's moment) the
// first time it is asked for; null when the variant has none or its twin did not build, whose log is then
// reported once and whose lines are drawn natively.
Shader* wideLinesTwinOf(const Shader* pShader);

// Compiles the source behind the header (the source alone when the header is empty) as a shader of the
// kind. Returns the GL shader id, or -1 after logging header and source (while shaderChecksAtLinkOnly is
// on, the id unchecked: the program's link judges it).
int compileShader(const std::string& headerText, const std::string& sourceText, GLenum shaderKind);

// Loads the "flat" group, the one the program entry needs before anything is drawn. Returns 1.
int loadFlatShaders();

// Loads the scene's groups ("phong", "mirror", "wire", "depthmap"); they follow the "z-buffer" program
// in shaders. The bar (if any) advances once a variant. Returns 1.
int loadSceneShaders(ProgressBar* pProgressBar);

// Makes no program current, deletes every program and shader, empties shaders. Returns 1.
int cleanUpShaders();
