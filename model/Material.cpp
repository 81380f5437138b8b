// Material records: equality, the shared material list search, the searches by name and the application
// of an adjustment. Texts are compared up to their terminator, so bytes left behind it never count.
// Material::setShaderType lives beside the shader pick (render/Shader.cpp).
#include "model/Material.h"

#include <cstring>

#include "data/TextUtils.h"

std::vector<NamedColor*> appColorsList;
std::vector<MaterialAdjust*> appMaterialAdjustsList;

// Returns true when the two fixed fields hold the same text (at most 32 characters are looked at).
static bool sameText(const char* a, const char* b) {
    return std::strncmp(a, b, 32) == 0;
}

// Returns true when the n floats are equal one by one.
static bool sameFloats(const float* a, const float* b, int n) {
    for (int i = 0; i < n; i++)
        if (a[i] != b[i])
            return false;
    return true;
}

bool operator==(const NamedColor& a, const NamedColor& b) {
    return sameText(a.colorName, b.colorName) && sameFloats(a.rgba, b.rgba, 4) && a.rgbaPacked == b.rgbaPacked;
}

// Returns true when the names, shader choice and colours are equal.
static bool sameLookAndColors(const Material& a, const Material& b) {
    return sameText(a.materialName, b.materialName) && sameText(a.shaderType, b.shaderType) &&
           a.shaderN == b.shaderN && a.takesShadow == b.takesShadow && a.dropsShadow == b.dropsShadow &&
           a.primitiveType == b.primitiveType && a.uColor == b.uColor && a.uColor1 == b.uColor1 &&
           a.uColor2 == b.uColor2 && sameText(a.layer2as, b.layer2as);
}

// Returns true when the texture numbers and their channel settings are equal.
static bool sameTextures(const Material& a, const Material& b) {
    return a.uTex0 == b.uTex0 && a.uTex1mask == b.uTex1mask && a.uTex2nm == b.uTex2nm && a.uTex3 == b.uTex3 &&
           a.uTex1alphaChannelN == b.uTex1alphaChannelN && a.uTex1alphaNegative == b.uTex1alphaNegative &&
           a.uTex0translateChannelN == b.uTex0translateChannelN && sameFloats(a.uTexMod, b.uTexMod, 4);
}

// Returns true when the lighting, blending and depth settings are equal.
static bool sameShading(const Material& a, const Material& b) {
    return a.uAlphaBlending == b.uAlphaBlending && a.uAlphaFactor == b.uAlphaFactor && a.uAmbient == b.uAmbient &&
           a.uSpecularIntencity == b.uSpecularIntencity && sameFloats(a.uSpecularMinDot, b.uSpecularMinDot, 2) &&
           a.uSpecularPowerOf == b.uSpecularPowerOf && a.uBleach == b.uBleach && a.uShadingK == b.uShadingK &&
           a.lineWidth == b.lineWidth && a.zBuffer == b.zBuffer && a.zBufferUpdate == b.zBufferUpdate &&
           a.uDiscardNormalsOut == b.uDiscardNormalsOut && a.uTranslucency == b.uTranslucency &&
           a.dontRender == b.dontRender && a.uFogLevel == b.uFogLevel && sameFloats(a.uFogColor, b.uFogColor, 4);
}

bool operator==(const Material& a, const Material& b) {
    return sameLookAndColors(a, b) && sameTextures(a, b) && sameShading(a, b);
}

int findOrAddMaterial(std::vector<Material*>* pMaterialsList, const Material& material) {
    int totalN = static_cast<int>(pMaterialsList->size());
    for (int mtN = 0; mtN < totalN; mtN++)
        if (*pMaterialsList->at(mtN) == material)
            return mtN;
    pMaterialsList->push_back(new Material(material));
    return totalN;
}

// The last record of that name in the list, null when none.
template <typename Record, typename NameOf>
static Record* lastNamed(const std::string& name, const std::vector<Record*>& list, NameOf nameOf) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (name == nameOf(*it))
            return *it;
    return nullptr;
}

// The last record of that name in the list given, else in the program-wide list; null when neither holds one.
template <typename Record, typename NameOf>
static Record* findNamed(const std::string& name, const std::vector<Record*>* pList,
                         const std::vector<Record*>& programWideList, NameOf nameOf) {
    Record* pFound = (pList != nullptr && pList != &programWideList) ? lastNamed(name, *pList, nameOf) : nullptr;
    return pFound != nullptr ? pFound : lastNamed(name, programWideList, nameOf);
}

NamedColor* findColor(const std::string& colorName, std::vector<NamedColor*>* pColorsList) {
    return findNamed(colorName, pColorsList, appColorsList, [](const NamedColor* pColor) { return pColor->colorName; });
}

MaterialAdjust* findMaterialAdjust(const std::string& adjustName, std::vector<MaterialAdjust*>* pAdjustsList) {
    return findNamed(adjustName, pAdjustsList, appMaterialAdjustsList,
                     [](const MaterialAdjust* pAdjust) { return pAdjust->materialName; });
}

// Sets the colour's floats and packed value to 0; its name stays.
static void clearColorValue(NamedColor* pColor) {
    for (float& channel : pColor->rgba)
        channel = 0;
    pColor->rgbaPacked = 0;
}

// Imposes the names, primitive, colours and textures; a main colour drops the textures it replaces,
// and a colour texture drops the main colour.
static void applyLookAndTextures(Material* pMt, const MaterialAdjust* pAdjust) {
    const MaterialAdjustFlags& flags = pAdjust->adjustFlags;
    if (flags.materialName)
        copyText(pMt->materialName, sizeof(pMt->materialName), pAdjust->materialName);
    if (flags.shaderType)
        copyText(pMt->shaderType, sizeof(pMt->shaderType), pAdjust->shaderType);
    if (flags.primitiveType)
        pMt->primitiveType = pAdjust->primitiveType;
    if (flags.uColor) {
        pMt->uColor = pAdjust->uColor;
        pMt->uTex0 = -1;
        pMt->uTex0translateChannelN = -1;
        pMt->uTex3 = -1;
        clearColorValue(&pMt->uColor1);
        clearColorValue(&pMt->uColor2);
    }
    if (flags.uTex0) {
        pMt->uTex0 = pAdjust->uTex0;
        clearColorValue(&pMt->uColor);
    }
    if (flags.uColor1)
        pMt->uColor1 = pAdjust->uColor1;
    if (flags.uColor2)
        pMt->uColor2 = pAdjust->uColor2;
    if (flags.uTex1mask)
        pMt->uTex1mask = pAdjust->uTex1mask;
    if (flags.uTex2nm)
        pMt->uTex2nm = pAdjust->uTex2nm;
    if (flags.uTex3)
        pMt->uTex3 = pAdjust->uTex3;
    if (flags.uTex1alphaChannelN)
        pMt->uTex1alphaChannelN = pAdjust->uTex1alphaChannelN;
    if (flags.uTex1alphaNegative)
        pMt->uTex1alphaNegative = pAdjust->uTex1alphaNegative;
    if (flags.uTex0translateChannelN)
        pMt->uTex0translateChannelN = pAdjust->uTex0translateChannelN;
}

// Imposes blending and lighting; blending off makes the alpha factor opaque (a factor of 0 would
// blend the geometry away), a factor other than 1 turns blending on, and no specular light resets
// its minimal dot and power.
static void applyShading(Material* pMt, const MaterialAdjust* pAdjust) {
    const MaterialAdjustFlags& flags = pAdjust->adjustFlags;
    if (flags.uAlphaBlending) {
        pMt->uAlphaBlending = pAdjust->uAlphaBlending;
        if (pMt->uAlphaBlending == 0)
            pMt->uAlphaFactor = 1;
    }
    if (flags.uAlphaFactor) {
        pMt->uAlphaFactor = pAdjust->uAlphaFactor;
        if (pMt->uAlphaFactor != 1)
            pMt->uAlphaBlending = 1;
    }
    if (flags.uAmbient)
        pMt->uAmbient = pAdjust->uAmbient;
    if (flags.uSpecularIntencity) {
        pMt->uSpecularIntencity = pAdjust->uSpecularIntencity;
        if (pMt->uSpecularIntencity == 0) {
            pMt->uSpecularMinDot[0] = 0.8f;
            pMt->uSpecularMinDot[1] = 1.0f;
            pMt->uSpecularPowerOf = 20.0f;
        }
    }
    if (flags.uSpecularMinDot) {
        pMt->uSpecularMinDot[0] = pAdjust->uSpecularMinDot[0];
        pMt->uSpecularMinDot[1] = pAdjust->uSpecularMinDot[1];
    }
}

// Imposes the remaining factors, the second layer, the line width and the shadow switch.
static void applyRest(Material* pMt, const MaterialAdjust* pAdjust) {
    const MaterialAdjustFlags& flags = pAdjust->adjustFlags;
    if (flags.uTranslucency)
        pMt->uTranslucency = pAdjust->uTranslucency;
    if (flags.uSpecularPowerOf)
        pMt->uSpecularPowerOf = pAdjust->uSpecularPowerOf;
    if (flags.uBleach)
        pMt->uBleach = pAdjust->uBleach;
    if (flags.uShadingK)
        pMt->uShadingK = pAdjust->uShadingK;
    if (flags.layer2as)
        copyText(pMt->layer2as, sizeof(pMt->layer2as), pAdjust->layer2as);
    if (flags.lineWidth)
        pMt->lineWidth = pAdjust->lineWidth;
    if (flags.dropsShadow)
        pMt->dropsShadow = pAdjust->dropsShadow;
}

int applyMaterialAdjust(Material* pMt, const MaterialAdjust* pAdjust) {
    applyLookAndTextures(pMt, pAdjust);
    applyShading(pMt, pAdjust);
    applyRest(pMt, pAdjust);
    return 1;
}
