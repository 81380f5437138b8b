// MaterialTags: the material tags of model files ("mt_type"/"mt_use", "mt_adjust", "mt_adjust_as",
// "color_as" and their closing tags) and the readers they share with the line tags: fillProps_mt,
// setTexture, setAdjustFlags. The records, their lists and searches are in model/Material.h.
#include <algorithm>

#include "app/Diagnostics.h"
#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "render/ProgressBar.h"
#include "render/Texture.h"

static const float byteToUnit = 0.003921569f;  // 1 / 255
static const int GL_TRIANGLES_CODE = 4;
static const int GL_MIRRORED_REPEAT_CODE = 33648;

// The names "primitiveType" knows, with their GL numbers; any other name is GL_TRIANGLES.
static const struct {
    const char* name;
    int code;
} primitiveTypes[] = {
    {"GL_POINTS", 0},      {"GL_LINES", 1},          {"GL_LINE_LOOP", 2},
    {"GL_LINE_STRIP", 3},  {"GL_TRIANGLE_STRIP", 5}, {"GL_TRIANGLE_FAN", 6},
};

// The words setAdjustFlags looks for, in the order tested, with the flag each sets.
static const struct {
    const char* word;
    unsigned char MaterialAdjustFlags::*flag;
} adjustWords[] = {
    {"name_too", &MaterialAdjustFlags::materialName},
    {"uTex0", &MaterialAdjustFlags::uTex0},
    {"uTex1mask", &MaterialAdjustFlags::uTex1mask},
    {"uTex2nm", &MaterialAdjustFlags::uTex2nm},
    {"uTex3", &MaterialAdjustFlags::uTex3},
    {"mt_type", &MaterialAdjustFlags::shaderType},
    {"uColor", &MaterialAdjustFlags::uColor},
    {"uColor1", &MaterialAdjustFlags::uColor1},
    {"uColor2", &MaterialAdjustFlags::uColor2},
    {"primitiveType", &MaterialAdjustFlags::primitiveType},
    {"uTex1alphaChannelN", &MaterialAdjustFlags::uTex1alphaChannelN},
    {"uTex0translateChannelN", &MaterialAdjustFlags::uTex0translateChannelN},
    {"uAlphaBlending", &MaterialAdjustFlags::uAlphaBlending},
    {"uAlphaFactor", &MaterialAdjustFlags::uAlphaFactor},
    {"uAmbient", &MaterialAdjustFlags::uAmbient},
    {"uSpecularIntencity", &MaterialAdjustFlags::uSpecularIntencity},
    {"uSpecularMinDot", &MaterialAdjustFlags::uSpecularMinDot},
    {"uTranslucency", &MaterialAdjustFlags::uTranslucency},
    {"uSpecularPowerOf", &MaterialAdjustFlags::uSpecularPowerOf},
    {"uBleach", &MaterialAdjustFlags::uBleach},
    {"uShadingK", &MaterialAdjustFlags::uShadingK},
    {"layer2as", &MaterialAdjustFlags::layer2as},
    {"lineWidth", &MaterialAdjustFlags::lineWidth},
    {"noShadow", &MaterialAdjustFlags::dropsShadow},
};

// Reads a packed colour from the attribute (0 when unreadable) and its four components as 0 to 1.
static void readPackedColor(NamedColor* pColor, const std::string& attrName, const std::string& tagStr) {
    pColor->rgbaPacked = 0;
    XMLparser::setUintColorValue(&pColor->rgbaPacked, attrName, tagStr);
    for (int i = 0; i < 4; i++)
        pColor->rgba[i] = ((pColor->rgbaPacked >> (8 * i)) & 0xFF) * byteToUnit;
}

// Zeroes the colour, keeping its name.
static void clearColor(NamedColor* pColor) {
    std::fill(pColor->rgba, pColor->rgba + 4, 0.0f);
    pColor->rgbaPacked = 0;
}

// Reads the colour attribute, or else its "_use" form naming a colour of the model or the program.
// 1 read, 0 absent, -1 no colour of that name (logged).
static int readColorAttr(NamedColor* pColor, const std::string& attrName, const std::string& tagStr,
                         ModelLoader* pML) {
    if (XMLparser::varExists(attrName, tagStr)) {
        readPackedColor(pColor, attrName, tagStr);
        return 1;
    }
    std::string useAttr = attrName + "_use";
    if (!XMLparser::varExists(useAttr, tagStr))
        return 0;
    std::string colorName = XMLparser::getStringValue(useAttr, tagStr);
    NamedColor* pFound = findColor(colorName, &pML->pRootModelBuilder->colorsList);
    if (pFound == nullptr) {
        logMessage("ERROR in ModelLoader::fillProps_mt: can't find color %s %s\n   file %s\n", colorName.c_str(),
                   tagStr.c_str(), pML->shownPath().c_str());
        return -1;
    }
    *pColor = *pFound;
    return 1;
}

// "mt_use": a material of the builder copied whole, else a program-wide adjustment applied.
// 1 done, 0 absent, -1 found in neither (logged).
static int readMtUse(Material* pMt, const std::string& tagStr, ModelLoader* pML) {
    if (!XMLparser::varExists("mt_use", tagStr))
        return 0;
    std::string mtName = XMLparser::getStringValue("mt_use", tagStr);
    for (const Material* pListed : pML->pModelBuilder->materialsList)
        if (mtName == pListed->materialName) {
            *pMt = *pListed;
            return 1;
        }
    MaterialAdjust* pAdjust = findMaterialAdjust(mtName, nullptr);
    if (pAdjust != nullptr)
        return applyMaterialAdjust(pMt, pAdjust);
    logMessage("ERROR in ModelLoader::fillProps_mt: mt_use not found, tag %s\n   file %s\n", tagStr.c_str(),
               pML->shownPath().c_str());
    return -1;
}

// The four texture uniforms; a colour texture replaces the colours.
static void readTextures(Material* pMt, ModelLoader* pML) {
    if (ModelLoader::setTexture(pML, &pMt->uTex0, "uTex0") > 0) {
        clearColor(&pMt->uColor);
        clearColor(&pMt->uColor1);
        clearColor(&pMt->uColor2);
        pMt->uTex0translateChannelN = -1;
    }
    ModelLoader::setTexture(pML, &pMt->uTex1mask, "uTex1mask");
    ModelLoader::setTexture(pML, &pMt->uTex2nm, "uTex2nm");
    ModelLoader::setTexture(pML, &pMt->uTex3, "uTex3");
}

// The main colour replaces the colour texture and the other colours; colours 1 and 2 replace the main one.
// 1 done, -1 a colour name not found (logged).
static int readColors(Material* pMt, const std::string& tagStr, ModelLoader* pML) {
    int result = readColorAttr(&pMt->uColor, "uColor", tagStr, pML);
    if (result < 0)
        return -1;
    if (result > 0) {
        pMt->uTex0 = -1;
        clearColor(&pMt->uColor1);
        clearColor(&pMt->uColor2);
        pMt->uTex0translateChannelN = -1;
    }
    const struct {
        NamedColor* pColor;
        const char* attrName;
    } otherColors[] = {{&pMt->uColor1, "uColor1"}, {&pMt->uColor2, "uColor2"}};
    for (const auto& other : otherColors) {
        result = readColorAttr(other.pColor, other.attrName, tagStr, pML);
        if (result < 0)
            return -1;
        if (result > 0)
            clearColor(&pMt->uColor);
    }
    return 1;
}

// Texture numbers written as numbers, the primitive type and the channel numbers.
static void readTextureNumbers(Material* pMt, const std::string& tagStr) {
    XMLparser::setIntValue(&pMt->uTex1mask, "uTex1mask", tagStr);
    XMLparser::setIntValue(&pMt->uTex2nm, "uTex2nm", tagStr);
    if (XMLparser::varExists("primitiveType", tagStr)) {
        std::string typeName = XMLparser::getStringValue("primitiveType", tagStr);
        pMt->primitiveType = GL_TRIANGLES_CODE;
        for (const auto& known : primitiveTypes)
            if (typeName == known.name)
                pMt->primitiveType = known.code;
    }
    XMLparser::setIntValue(&pMt->uTex1alphaChannelN, "uTex1alphaChannelN", tagStr);
    XMLparser::setIntValue(&pMt->uTex0translateChannelN, "uTex0translateChannelN", tagStr);
}

// Blending and the depth buffer: a faded or blended material does not write depth.
static void readBlending(Material* pMt, const std::string& tagStr) {
    XMLparser::setFloatValue(&pMt->uAlphaFactor, "uAlphaFactor", tagStr);
    if (pMt->uAlphaFactor < 1)
        pMt->uAlphaBlending = 1;
    XMLparser::setIntBoolValue(&pMt->uAlphaBlending, "uAlphaBlending", tagStr);
    if (pMt->uAlphaBlending > 0)
        pMt->zBufferUpdate = 0;
    XMLparser::setIntBoolValue(&pMt->zBuffer, "zBuffer", tagStr);
    if (pMt->zBuffer < 1)
        pMt->zBufferUpdate = 0;
    XMLparser::setIntBoolValue(&pMt->zBufferUpdate, "zBufferUpdate", tagStr);
}

// Lighting factors, line width, translucency, the second layer and the shadow.
static void readLighting(Material* pMt, const std::string& tagStr) {
    XMLparser::setFloatValue(&pMt->uAmbient, "uAmbient", tagStr);
    XMLparser::setFloatValue(&pMt->uSpecularIntencity, "uSpecularIntencity", tagStr);
    XMLparser::setFloatValue(&pMt->uSpecularMinDot[0], "uSpecularMinDot", tagStr);
    XMLparser::setFloatValue(&pMt->uSpecularMinDot[1], "uSpecularMinDot2", tagStr);
    XMLparser::setFloatValue(&pMt->uSpecularPowerOf, "uSpecularPowerOf", tagStr);
    XMLparser::setFloatValue(&pMt->uBleach, "uBleach", tagStr);
    XMLparser::setFloatValue(&pMt->uShadingK, "uShadingK", tagStr);
    XMLparser::setFloatValue(&pMt->lineWidth, "lineWidth", tagStr);
    XMLparser::setFloatValue(&pMt->uTranslucency, "uTranslucency", tagStr);
    XMLparser::setIntBoolValue(&pMt->dontRender, "dontRender", tagStr);
    XMLparser::setCharsValue(pMt->layer2as, sizeof(pMt->layer2as), "layer2as", tagStr);
    if (XMLparser::varExists("noShadow", tagStr))
        pMt->dropsShadow = 0;
}

int ModelLoader::fillProps_mt(Material* pMt, const std::string& tagStr, ModelLoader* pML) {
    if (readMtUse(pMt, tagStr, pML) < 0)
        return -1;
    setCharsValue(pMt->shaderType, sizeof(pMt->shaderType), "mt_type", tagStr);
    setCharsValue(pMt->materialName, sizeof(pMt->materialName), "mt_name", tagStr);
    readTextures(pMt, pML);
    if (readColors(pMt, tagStr, pML) < 0)
        return -1;
    readTextureNumbers(pMt, tagStr);
    readBlending(pMt, tagStr);
    readLighting(pMt, tagStr);
    if (pML->tagName.compare(0, 9, "mt_adjust") == 0)
        return 1;
    if (pMt->uTex0 < 0 && pMt->uColor.rgbaPacked == 0)
        logMessage("ERROR in ModelLoader::fillProps_mt: no tex no color,tag %s\n   file %s\n", tagStr.c_str(),
                   pML->shownPath().c_str());
    if (pMt->shaderType[0] == 0)
        logMessage("ERROR in ModelLoader::fillProps_mt: no shaderType,tag %s\n   file %s\n", tagStr.c_str(),
                   pML->shownPath().c_str());
    if (pMt->lineWidth < 0)
        logMessage("ERROR in ModelLoader::fillProps_mt: lineWidth %g is below 0, its lines are not drawn,tag %s\n"
                   "   file %s\n",
                   pMt->lineWidth, tagStr.c_str(), pML->shownPath().c_str());
    return 1;
}

int ModelLoader::setTexture(ModelLoader* pML, int* pInt, const std::string& txName) {
    const std::string& tagStr = pML->currentTag;
    std::string useAttr = txName + "_use";
    if (varExists(useAttr, tagStr)) {
        if (ModelLoader::setIntValueFromHashMap(pInt, &pML->pModelBuilder->numbersMap, useAttr, tagStr) > 0)
            return 1;
        logMessage("ERROR in ModelLoader::setTexture: texture not in hashMap: %s\n", tagStr.c_str());
        return -1;
    }
    std::string srcAttr = txName + "_src";
    if (!varExists(srcAttr, tagStr))
        return 0;
    std::string src = getStringValue(srcAttr, tagStr);
    if (src.empty()) {
        *pInt = -1;
        return 0;
    }
    *pInt = pML->loadTextureOfTag(resolvePath(pML, src), txName + "_");
    return 1;
}

int ModelLoader::loadTextureOfTag(const std::string& filePath, const std::string& attrPrefix) {
    unsigned int ckey = 0;
    setUintColorValue(&ckey, attrPrefix + "ckey", currentTag);
    int glRepeatH = GL_MIRRORED_REPEAT_CODE;
    int glRepeatV = GL_MIRRORED_REPEAT_CODE;
    setGLrepeatValue(&glRepeatH, attrPrefix + "glRepeatH", currentTag);
    setGLrepeatValue(&glRepeatV, attrPrefix + "glRepeatV", currentTag);
    int textureN = Texture::loadTexture(filePath, ckey, glRepeatH, glRepeatV);
    ProgressBar::nextStep(pProgressBar, "loadTexture");
    return textureN;
}

int ModelLoader::setAdjustFlags(MaterialAdjust* pMA, const std::string& tagStr) {
    for (const auto& entry : adjustWords)
        if (tagStr.find(entry.word) != std::string::npos)
            pMA->adjustFlags.*entry.flag = 1;
    return 1;
}

// <mt_type=phong uColor=.. ... >  or <mt_use=body .. >  the current material; an open tag lasts to its closing tag
// NOTE: an open tag saves the current number even when it is -1, so the closing tag restores "no material"
// and a closing tag with nothing saved is known to be unbalanced.
int ModelLoader::processTag_mt_type() {
    if (!closedTag)
        pModelBuilder->materialsStack.push_back(pModelBuilder->usingMaterialN);
    Material mt;
    fillProps_mt(&mt, currentTag, this);
    pModelBuilder->usingMaterialN = pModelBuilder->numberOfMaterial(mt);
    return 1;
}

int ModelLoader::restoreSavedMaterial(const char* handlerName) {
    std::vector<int>& saved = pModelBuilder->materialsStack;
    if (saved.empty())
        return logTagError(handlerName, "no material to restore");
    pModelBuilder->usingMaterialN = saved.back();
    saved.pop_back();
    return 1;
}

// </mt_type>  or </mt_use>  restores the material the open tag saved
int ModelLoader::processTag_mt_typeClose() {
    return restoreSavedMaterial(__func__);
}

// <mt_adjust uColor=.. uAlphaFactor=.. name_too ... >  the current material adjusted; open, until </mt_adjust>
int ModelLoader::processTag_mt_adjust() {
    Material* pCurrent = currentMaterial();
    if (pCurrent == nullptr)
        return logTagError(__func__, "no current material to adjust");
    if (pMaterialAdjust != nullptr) {
        logMessage("ERROR in ModelLoader::processTag %s, pMaterialAdjust is still busy. File: %s\n",
                   currentTag.c_str(), shownPath().c_str());
        delete pMaterialAdjust;
    }
    pMaterialAdjust = new MaterialAdjust();
    fillProps_mt(pMaterialAdjust, currentTag, this);
    setAdjustFlags(pMaterialAdjust, currentTag);
    Material mt = *pCurrent;
    applyMaterialAdjust(&mt, pMaterialAdjust);
    std::vector<int>& saved = pModelBuilder->materialsStack;
    saved.push_back(pModelBuilder->usingMaterialN);
    pModelBuilder->usingMaterialN = pModelBuilder->numberOfMaterial(mt);
    if (closedTag) {
        saved.pop_back();
        delete pMaterialAdjust;
        pMaterialAdjust = nullptr;
    }
    return 1;
}

// </mt_adjust>  restores the material the innermost open "mt_adjust" saved and drops the adjustment
// NOTE: it restores even when no adjustment is held any more: an inner "mt_adjust" (self-closing, or
// closed already) drops the outer one, yet the outer block's material must still come back here.
int ModelLoader::processTag_mt_adjustClose() {
    delete pMaterialAdjust;
    pMaterialAdjust = nullptr;
    if (pModelBuilder->materialsStack.empty())
        return logTagError(__func__, "no open mt_adjust");
    return restoreSavedMaterial(__func__);
}

// <mt_adjust_as=dark scope=app uColor=.. ... />  names an adjustment, for the model or (scope=app) the program
int ModelLoader::processTag_mt_adjust_as() {
    std::string name = getStringValue("mt_adjust_as", currentTag);
    bool appScope = getStringValue("scope", currentTag) == "app";
    std::vector<MaterialAdjust*>* pList = appScope ? &appMaterialAdjustsList : &pRootModelBuilder->materialAdjustsList;
    for (const MaterialAdjust* pListed : *pList)
        if (name == pListed->materialName)
            return 0;
    MaterialAdjust* pAdjust = new MaterialAdjust();
    copyText(pAdjust->materialName, sizeof(pAdjust->materialName), name);
    fillProps_mt(pAdjust, currentTag, this);
    setAdjustFlags(pAdjust, currentTag);
    pList->push_back(pAdjust);
    return 1;
}

// <color_as=paint scope=app uColor=#rrggbb | uColor_use=other />  names a colour, for the model or the program
int ModelLoader::processTag_color_as() {
    std::string name = getStringValue("color_as", currentTag);
    bool appScope = getStringValue("scope", currentTag) == "app";
    std::vector<NamedColor*>* pList = appScope ? &appColorsList : &pRootModelBuilder->colorsList;
    if (findColor(name, pList) != nullptr)
        return 0;
    NamedColor* pColor = new NamedColor();
    if (varExists("uColor_use", currentTag)) {
        NamedColor* pFound = findColor(getStringValue("uColor_use", currentTag), pList);
        if (pFound != nullptr)
            *pColor = *pFound;
        else
            logTagError(__func__, "uColor_use names no colour");
    } else if (varExists("uColor", currentTag)) {
        readPackedColor(pColor, "uColor", currentTag);
    }
    copyText(pColor->colorName, sizeof(pColor->colorName), name);
    pList->push_back(pColor);
    return 1;
}
