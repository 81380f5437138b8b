// ObjExport: writes a BuiltModel's triangles as a Wavefront OBJ file with its MTL file and the colour images
// beside it, for tools that read no glTF. OBJ has no hierarchy, so each subject's mesh is placed in the
// model's space.
#pragma once

#include <string>

struct BuiltModel;

// The MTL file's path for the OBJ file's: ".obj" replaced (or ".mtl" appended when it has another ending).
std::string mtlPathFor(const std::string& objPath);

// Writes OBJ_PATH, its MTL file and the images, all in the OBJ file's folder. 1 written; -1 when a file
// could not be (*pFault says which).
int writeObj(const BuiltModel& model, const std::string& objPath, std::string* pFault);
