// GltfExport: writes a BuiltModel as one binary glTF 2.0 file through tinygltf's saver: its geometry, the
// colour images as embedded PNG and everything else in the file's one binary chunk.
#pragma once

#include <string>

struct BuiltModel;

// Writes the model to the file. 1 written; -1 when it could not be (*pFault says why).
int writeGltfBinary(const BuiltModel& model, const std::string& filePath, std::string* pFault);
