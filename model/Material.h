// Material records: the look of a piece of geometry (shader type, colours, textures, lighting factors),
// adjustments that impose chosen properties on another material, named colours, and the searches
// over their lists. The lists of the scope "app" live here; each builder owns its own lists.
#pragma once

#include <string>
#include <vector>

// A colour with a name; also the form of the three colour fields of a material.
class NamedColor {
public:
    char colorName[32] = "";
    float rgba[4] = {0, 0, 0, 0};
    // Red in the lowest byte, then green, blue and alpha; 0 means no colour.
    unsigned int rgbaPacked = 0;
};

// Everything a draw job needs to pick a shader variant and feed its uniforms. Copied whole; two materials
// are equal when every field is. Texture numbers and shaderN are -1 for none.
class Material {
public:
    virtual ~Material() = default;

    // Copies the type into shaderType (truncated, zero-terminated) and picks the shader variant for the
    // material (stored in shaderN). Returns the shader number or -1. Defined in render/Shader.cpp.
    static int setShaderType(Material* pMt, const std::string& shaderType);

    char materialName[32] = "";
    char shaderType[32] = "";
    int shaderN = -1;
    int takesShadow = 1;
    int dropsShadow = 1;
    int primitiveType = 4;  // GL_TRIANGLES
    NamedColor uColor;
    NamedColor uColor1;
    NamedColor uColor2;
    int uTex0 = -1;
    int uTex1mask = -1;
    int uTex2nm = -1;
    int uTex3 = -1;
    int uTex1alphaChannelN = 3;
    int uTex1alphaNegative = 0;
    int uTex0translateChannelN = -1;
    float uTexMod[4] = {-1, 1, 0, 0};
    int uAlphaBlending = 0;
    float uAlphaFactor = 1.0f;
    float uAmbient = 0.4f;
    float uSpecularIntencity = 0.8f;  // spelled as the shader uniform
    float uSpecularMinDot[2] = {0.8f, 2.0f};
    float uSpecularPowerOf = 20.0f;
    float uBleach = 0;
    float uShadingK = 1.0f;
    float lineWidth = 1.0f;
    int zBuffer = 1;
    int zBufferUpdate = 1;
    int uDiscardNormalsOut = 0;
    float uTranslucency = 0;
    int dontRender = 0;
    float uFogLevel = 0;
    float uFogColor[4] = {0, 0, 0, 0};
    char layer2as[32] = "";
};

// Which properties an adjustment imposes: one byte each, 1 = imposed.
class MaterialAdjustFlags {
public:
    unsigned char materialName = 0;  // the word "name_too"
    unsigned char shaderType = 0;
    unsigned char primitiveType = 0;
    unsigned char uColor = 0;
    unsigned char uColor1 = 0;
    unsigned char uColor2 = 0;
    unsigned char uTex0 = 0;
    unsigned char uTex1mask = 0;
    unsigned char uTex2nm = 0;
    unsigned char uTex3 = 0;
    unsigned char uTex1alphaChannelN = 0;
    unsigned char uTex1alphaNegative = 0;
    unsigned char uTex0translateChannelN = 0;
    unsigned char uAlphaBlending = 0;
    unsigned char uAlphaFactor = 0;
    unsigned char uAmbient = 0;
    unsigned char uSpecularIntencity = 0;
    unsigned char uSpecularMinDot = 0;  // both values
    unsigned char uSpecularPowerOf = 0;
    unsigned char uTranslucency = 0;
    unsigned char lineWidth = 0;
    unsigned char layer2as = 0;
    unsigned char dropsShadow = 0;
    unsigned char uBleach = 0;
    unsigned char uShadingK = 0;
};

// A material together with the properties it imposes on another; its materialName is its own name.
class MaterialAdjust : public Material {
public:
    MaterialAdjustFlags adjustFlags;
};

// NOTE: both lists own their records and keep them until the program's clean-up.
extern std::vector<NamedColor*> appColorsList;
extern std::vector<MaterialAdjust*> appMaterialAdjustsList;

// True when every field is equal: texts compared up to their terminator, numbers exactly.
bool operator==(const NamedColor& a, const NamedColor& b);
bool operator==(const Material& a, const Material& b);

// Returns the index of the first material of the list equal to the given one; when none is, appends
// a copy (owned by the list) and returns its index.
int findOrAddMaterial(std::vector<Material*>* pMaterialsList, const Material& material);

// Returns the last colour of that name in the list (none = no list), then in appColorsList; nullptr if none.
NamedColor* findColor(const std::string& colorName, std::vector<NamedColor*>* pColorsList);

// Returns the last adjustment of that name in the list (none = no list), then in appMaterialAdjustsList;
// nullptr if none.
MaterialAdjust* findMaterialAdjust(const std::string& adjustName, std::vector<MaterialAdjust*>* pAdjustsList);

// Imposes the properties flagged in the adjustment on the material, with their side effects. Returns 1.
int applyMaterialAdjust(Material* pMt, const MaterialAdjust* pAdjust);
