// VirtualShape: reading a shape's attributes from a tag ("vs", "a", "ring"), and the look-up of a
// named number that an integer attribute may give instead of a value ("sectR_use").
// Values are read with the tag parser's value readers (data/XMLparser.h), which log what they cannot read.
#include "builder/VirtualShape.h"

#include "app/Diagnostics.h"
#include "data/XMLparser.h"

// The six extensions: "ext" to all, then the pairs of an axis, then each on its own.
static void readExtensions(VirtualShape* pVS, const std::string& tag) {
    float ext = 0;
    if (XMLparser::setFloatValue(&ext, "ext", tag))
        pVS->extU = pVS->extD = pVS->extL = pVS->extR = pVS->extF = pVS->extB = ext;
    if (XMLparser::setFloatValue(&pVS->extL, "extX", tag))
        pVS->extR = pVS->extL;
    if (XMLparser::setFloatValue(&pVS->extU, "extY", tag))
        pVS->extD = pVS->extU;
    if (XMLparser::setFloatValue(&pVS->extF, "extZ", tag))
        pVS->extB = pVS->extF;
    XMLparser::setFloatValue(&pVS->extU, "extU", tag);
    XMLparser::setFloatValue(&pVS->extD, "extD", tag);
    XMLparser::setFloatValue(&pVS->extL, "extL", tag);
    XMLparser::setFloatValue(&pVS->extR, "extR", tag);
    XMLparser::setFloatValue(&pVS->extF, "extF", tag);
    XMLparser::setFloatValue(&pVS->extB, "extB", tag);
}

// Logs the first size the tag gives below 0 (the faces come out inside out) and each section count it
// gives below 1 (no faces). The values stay as read: what the shape then builds is the model's to mend.
static void logShapeValuesOutOfRange(const VirtualShape& vs, const std::string& tag) {
    bool whlGiven = XMLparser::varExists("whl", tag);
    const struct {
        const char* name;
        float value;
    } sizes[] = {{"width", vs.width}, {"height", vs.height}, {"length", vs.length}};
    for (const auto& size : sizes)
        if (size.value < 0 && (whlGiven || XMLparser::varExists(size.name, tag))) {
            logMessage("ERROR in readShapeProps: %s %g is below 0, the faces turn inside out, tag %s\n", size.name,
                       static_cast<double>(size.value), tag.c_str());
            break;
        }
    const struct {
        const char* name;
        int value;
        bool given;
    } counts[] = {
        {"sectR", vs.sectR, XMLparser::varExists("sectR", tag) || XMLparser::varExists("sectR_use", tag)},
        {"sectX", vs.sectX, XMLparser::varExists("sectX", tag)},
        {"sectY", vs.sectY, XMLparser::varExists("sectY", tag)},
        {"sectZ", vs.sectZ, XMLparser::varExists("sectZ", tag)},
    };
    for (const auto& count : counts)
        if (count.value < 1 && count.given)
            logMessage("ERROR in readShapeProps: %s %d is below 1 and gives no faces, tag %s\n", count.name,
                       count.value, tag.c_str());
}

int readShapeProps(VirtualShape* pVS, std::map<std::string, float>* pNumbersMap, const std::string& tag) {
    if (pVS == nullptr)
        return 0;
    static const char* const sizeNames[3] = {"width", "height", "length"};
    static const char* const angleNames[2] = {"angleFrom", "angleTo"};
    XMLparser::setCharsValue(pVS->type, sizeof(pVS->type), "vs", tag);
    float sizes[3] = {pVS->width, pVS->height, pVS->length};
    XMLparser::getFloatList(sizes, 3, "whl", sizeNames, tag);
    pVS->width = sizes[0];
    pVS->height = sizes[1];
    pVS->length = sizes[2];
    readExtensions(pVS, tag);
    XMLparser::setIntValue(&pVS->sectR, "sectR", tag);
    XMLparser::setIntValueFromNameMap(&pVS->sectR, pNumbersMap, "sectR_use", tag);
    XMLparser::setIntValue(&pVS->sectX, "sectX", tag);
    XMLparser::setIntValue(&pVS->sectY, "sectY", tag);
    XMLparser::setIntValue(&pVS->sectZ, "sectZ", tag);
    float angles[2] = {pVS->angleFrom, pVS->angleTo};
    XMLparser::getFloatList(angles, 2, "angleFromTo", angleNames, tag);
    pVS->angleFrom = angles[0];
    pVS->angleTo = angles[1];
    XMLparser::setCharsValue(pVS->side, sizeof(pVS->side), "side", tag);
    logShapeValuesOutOfRange(*pVS, tag);
    return 1;
}
