// ModelLoaderCmd: the command table (commandHandlers, below the helpers), the colour and adjustment
// lookups, then one handler per command. Lists are searched from their first entry; the records the
// commands store are copies, so nothing a script stores points into another list.
#include "model/ModelLoaderCmd.h"

#include <algorithm>

#include "app/Diagnostics.h"
#include "app/Random.h"
#include "app/SceneSubj.h"
#include "data/ListUtils.h"
#include "data/TextUtils.h"
#include "model/Material.h"

static const float byteToUnit = 0.003921569f;  // 1 / 255
// The name fields of colours and adjustments hold this many characters before their terminator.
static const int maxNameLength = 31;

typedef int (ModelLoaderCmd::*CommandHandler)();

struct CommandEntry {
    const char* tagName;
    CommandHandler handler;
};

// Every command of the script language, in the order they are compared.
static const CommandEntry commandHandlers[] = {
    {"setMaterial", &ModelLoaderCmd::processTag_setMaterial},
    {"element", &ModelLoaderCmd::processTag_element},
    {"proceedTo", &ModelLoaderCmd::processTag_proceedTo},
    {"label", &ModelLoaderCmd::processTag_nothing},
    {"/if", &ModelLoaderCmd::processTag_nothing},
    {"if", &ModelLoaderCmd::processTag_if},
    {"setVar", &ModelLoaderCmd::processTag_setVar},
    {"setColor", &ModelLoaderCmd::processTag_setColor},
};

// ---- helpers ----

// The first record of the list whose name field holds the name, or null (no list, or none so named).
// An empty name names nothing: the colours made from "#" values and "random" have no name.
template <typename Record, typename Owner>
static Record* firstNamed(const std::vector<Record*>* pList, const std::string& name, char (Owner::*nameField)[32]) {
    if (pList == nullptr || name.empty())
        return nullptr;
    for (Record* pRecord : *pList)
        if (pRecord != nullptr && fieldText(pRecord->*nameField, sizeof(pRecord->*nameField)) == name)
            return pRecord;
    return nullptr;
}

// Removes the first record of the list whose name field holds the name, and deletes it.
template <typename Record, typename Owner>
static void deleteFirstNamed(std::vector<Record*>* pList, const std::string& name, char (Owner::*nameField)[32]) {
    for (auto it = pList->begin(); it != pList->end(); ++it) {
        if (*it != nullptr && fieldText((*it)->*nameField, sizeof((*it)->*nameField)) == name) {
            delete *it;
            pList->erase(it);
            return;
        }
    }
}

// Deletes every record of the list, then the list.
template <typename Record>
static void deleteList(std::vector<Record*>* pList) {
    if (pList == nullptr)
        return;
    deleteRecords(pList);
    delete pList;
}

// ---- construction and dispatch ----

ModelLoaderCmd::ModelLoaderCmd(const std::string& filePath, SceneSubj* pSubj)
    : XMLparser(filePath), pSubj(pSubj), pSubjs(pSubj->pSubjs) {}

ModelLoaderCmd::~ModelLoaderCmd() {
    deleteList(pTempColors);
    deleteList(pTempMaterialAdjusts);
}

int ModelLoaderCmd::processTag() {
    for (const CommandEntry& entry : commandHandlers)
        if (tagName == entry.tagName)
            return (this->*entry.handler)();
    logMessage("ERROR in ModelLoaderCmd::processTag, unhandled tag %s, file %s\n", currentTag.c_str(),
               shownPath().c_str());
    return -1;
}

std::string ModelLoaderCmd::readSource(const char* what) const {
    std::string source;
    if (varExists("pickOneOf", currentTag))
        source = pickOneOf(getStringValue("pickOneOf", currentTag));
    else
        source = getStringValue("valueOf", currentTag);
    if (source.empty())
        logMessage("ERROR in ModelLoaderCmd::processTag: can't set %s %s\n", what, currentTag.c_str());
    return source;
}

int ModelLoaderCmd::logNotFound(const char* what, const std::string& name) const {
    logMessage("ERROR in ModelLoaderCmd::processTag: can't find %s '%s' %s\n", what, name.c_str(), currentTag.c_str());
    return -1;
}

void ModelLoaderCmd::copyTargetName(char* field, const std::string& targetName) {
    if (copyText(field, maxNameLength + 1, targetName) == 0)
        logMessage("ERROR in ModelLoaderCmd::processTag: name '%s' cut to %d characters %s\n", targetName.c_str(),
                   maxNameLength, currentTag.c_str());
}

template <typename Record, typename Owner>
void ModelLoaderCmd::storeCopy(std::vector<Record*>* pList, const Record& source, const std::string& targetName,
                               char (Owner::*nameField)[32]) {
    // Copied before anything is removed: the source may be the very entry the copy replaces.
    Record* pCopy = new Record(source);
    copyTargetName(pCopy->*nameField, targetName);
    deleteFirstNamed(pList, pCopy->*nameField, nameField);
    pList->push_back(pCopy);
}

// ---- lookups ----

std::string ModelLoaderCmd::pickOneOf(const std::string& choices) {
    std::vector<std::string> pieces = splitString(choices, ",");
    return pieces[static_cast<size_t>(getRandom()) % pieces.size()];
}

NamedColor* ModelLoaderCmd::addTempColor(const unsigned int* bytes) {
    NamedColor* pColor = new NamedColor();
    for (int channelN = 0; channelN < 4; channelN++) {
        pColor->rgbaPacked |= (bytes[channelN] & 0xFF) << (8 * channelN);
        pColor->rgba[channelN] = static_cast<float>(bytes[channelN] & 0xFF) * byteToUnit;
    }
    if (pTempColors == nullptr)
        pTempColors = new std::vector<NamedColor*>();
    pTempColors->push_back(pColor);
    return pColor;
}

NamedColor* ModelLoaderCmd::getColor(const std::string& colorName) {
    if (!colorName.empty() && colorName[0] == '#') {
        // read as an attribute's colour is read, so that a colour means the same in a script and a model file
        unsigned int packed = 0;
        if (XMLparser::readHexColor(&packed, colorName) < 0) {
            logMessage("ERROR in ModelLoaderCmd::getColor: unhandled color format '%s', file %s\n", colorName.c_str(),
                       shownPath().c_str());
            return nullptr;
        }
        unsigned int bytes[4];
        for (int channelN = 0; channelN < 4; channelN++)
            bytes[channelN] = (packed >> (8 * channelN)) & 0xFF;
        return addTempColor(bytes);
    }
    if (colorName == "random") {
        unsigned int bytes[4] = {0, 0, 0, 255};
        for (int channelN = 0; channelN < 3; channelN++)
            bytes[channelN] = static_cast<unsigned int>(getRandom()) & 0xFF;
        return addTempColor(bytes);
    }
    NamedColor* pColor = firstNamed(pTempColors, colorName, &NamedColor::colorName);
    if (pColor == nullptr)
        pColor = firstNamed(pSubj->customColors, colorName, &NamedColor::colorName);
    if (pColor == nullptr)
        pColor = firstNamed(&appColorsList, colorName, &NamedColor::colorName);
    return pColor;
}

MaterialAdjust* ModelLoaderCmd::findCmdMaterialAdjust(const std::string& adjustName) {
    MaterialAdjust* pAdjust = firstNamed(pSubj->customMaterials, adjustName, &Material::materialName);
    if (pAdjust == nullptr)
        pAdjust = firstNamed(pTempMaterialAdjusts, adjustName, &Material::materialName);
    if (pAdjust == nullptr)
        pAdjust = firstNamed(&appMaterialAdjustsList, adjustName, &Material::materialName);
    return pAdjust;
}

// ---- commands ----

// <setMaterial=body pickOneOf="red,blue" | valueOf=trim scope=temp />  stores a copy of the adjustment under the
// name: on the subject, or with scope=temp only as a source for later commands of this run
int ModelLoaderCmd::processTag_setMaterial() {
    std::string source = readSource("material");
    if (source.empty())
        return -1;
    MaterialAdjust* pSource = findCmdMaterialAdjust(source);
    if (pSource == nullptr)
        return logNotFound("material", source);
    if (pSubj->customMaterials == nullptr)
        pSubj->customMaterials = new std::vector<MaterialAdjust*>();
    if (pTempMaterialAdjusts == nullptr)
        pTempMaterialAdjusts = new std::vector<MaterialAdjust*>();
    bool tempScope = getStringValue("scope", currentTag) == "temp";
    storeCopy(tempScope ? pTempMaterialAdjusts : pSubj->customMaterials, *pSource,
              getStringValue("setMaterial", currentTag), &Material::materialName);
    return 1;
}

// <element=hood action=hide|unhide />  hides or shows every subject of the target's model with that name
int ModelLoaderCmd::processTag_element() {
    std::string elementName = getStringValue("element", currentTag);
    std::string action = getStringValue("action", currentTag);
    if (action != "hide" && action != "unhide")
        return 1;
    // The model's subjects follow its root; a count that reaches past the list looks at what is there.
    int listSize = (pSubjs == nullptr) ? 0 : static_cast<int>(pSubjs->size());
    int endN = std::min(listSize, pSubj->nInSubjs + pSubj->totalElements);
    for (int subjN = std::max(pSubj->nInSubjs, 0); subjN < endN; subjN++) {
        SceneSubj* pElement = (*pSubjs)[subjN];
        if (pElement != nullptr && pElement->rootN == pSubj->rootN &&
            fieldText(pElement->name, sizeof(pElement->name)) == elementName)
            pElement->hidden = (action == "hide") ? 1 : 0;
    }
    return 1;
}

// <proceedTo=done />  ... <label=done />  skips every tag up to and including the label; to the end when none
int ModelLoaderCmd::processTag_proceedTo() {
    std::string labelName = getStringValue("proceedTo", currentTag);
    while (nextTag())
        if (tagName == "label" && getStringValue("label", currentTag) == labelName)
            return 1;
    return 1;
}

// <label=done />  and  </if>  mark places in the script; nothing to do
int ModelLoaderCmd::processTag_nothing() {
    return 1;
}

std::string ModelLoaderCmd::readOperand(const std::string& n, std::string* pName) {
    pName->clear();
    if (varExists("val" + n, currentTag))
        return getStringValue("val" + n, currentTag);
    if (!varExists("var" + n, currentTag))
        return "";
    *pName = getStringValue("var" + n, currentTag);
    return variables[*pName];
}

int ModelLoaderCmd::sameColor(const std::string& name1, const std::string& name2) {
    const std::string names[2] = {name1, name2};
    NamedColor* pColors[2] = {nullptr, nullptr};
    for (int colorN = 0; colorN < 2; colorN++) {
        pColors[colorN] = getColor(names[colorN]);
        if (pColors[colorN] == nullptr)
            logNotFound("color", names[colorN]);
    }
    if (pColors[0] == nullptr || pColors[1] == nullptr)
        return -1;
    return pColors[0]->rgbaPacked == pColors[1]->rgbaPacked ? 1 : 0;
}

void ModelLoaderCmd::skipBlock() {
    int depth = 0;
    while (nextTag()) {
        if (tagName == "if")
            depth++;
        else if (tagName == "/if" && --depth < 0)
            return;
    }
}

// <if="==" var1=v val2=a> ... </if>  runs the block only when the condition holds ("==", "!=", "sameColor" of
// the colours named by var1 and var2; any other operator holds)
int ModelLoaderCmd::processTag_if() {
    std::string op = getStringValue("if", currentTag);
    std::string name1;
    std::string name2;
    std::string value1 = readOperand("1", &name1);
    std::string value2 = readOperand("2", &name2);
    int result = 1;
    bool holds = true;
    if (op == "==") {
        holds = value1 == value2;
    } else if (op == "!=") {
        holds = value1 != value2;
    } else if (op == "sameColor") {
        int same = sameColor(name1, name2);
        holds = same > 0;
        result = (same < 0) ? -1 : 1;
    }
    if (!holds)
        skipBlock();
    return result;
}

// <setVar=v pickOneOf="a,b" | value=a />  sets the variable
int ModelLoaderCmd::processTag_setVar() {
    std::string name = getStringValue("setVar", currentTag);
    if (varExists("pickOneOf", currentTag))
        variables[name] = pickOneOf(getStringValue("pickOneOf", currentTag));
    else
        variables[name] = getStringValue("value", currentTag);
    return 1;
}

// <setColor=body pickOneOf="#ff0000,random" | valueOf=paint />  stores a copy of the colour under the name
int ModelLoaderCmd::processTag_setColor() {
    std::string source = readSource("color");
    if (source.empty())
        return -1;
    NamedColor* pSource = getColor(source);
    if (pSource == nullptr)
        return logNotFound("color", source);
    if (pSubj->customColors == nullptr)
        pSubj->customColors = new std::vector<NamedColor*>();
    storeCopy(pSubj->customColors, *pSource, getStringValue("setColor", currentTag), &NamedColor::colorName);
    return 1;
}
