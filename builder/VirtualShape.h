// VirtualShape: the shape a "vs" tag describes (type, sizes, sections, extensions, angle range),
// whose faces the shape tag then asks for one by one. A fresh record holds the defaults below.
#pragma once

#include <map>
#include <string>

// A shape to build faces of; its type's beginning picks the generator ("box", "cylinder", "cap", "cone").
class VirtualShape {
public:
    char type[32] = "box";        // a box whose type contains "tank" gets rounded faces
    float width = 0;              // size along X
    float height = 0;             // size along Y
    float length = 0;             // size along Z
    int sectX = 1;                // sections along X
    int sectY = 1;                // sections along Y
    int sectZ = 1;                // sections along Z
    int sectR = 1;                // sections around
    float extU = 0;               // extension upwards (+Y)
    float extD = 0;               // extension downwards (-Y)
    float extL = 0;               // extension to the left (-X)
    float extR = 0;               // extension to the right (+X)
    float extF = 0;               // extension to the front (+Z)
    float extB = 0;               // extension to the back (-Z)
    float angleFrom = -180;       // start of the angle range, degrees
    float angleTo = 180;          // end of the angle range, degrees
    char side[16] = "";           // comma list of inner side copies the shape tag makes
};

// Overwrites the fields whose attributes the tag has, in a fixed order (a later attribute wins over an
// earlier one, "extX" over "ext"); "sectR_use" names a number of the map. Returns 1, 0 when no record.
int readShapeProps(VirtualShape* pVS, std::map<std::string, float>* pNumbersMap, const std::string& tag);

