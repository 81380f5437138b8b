// FuzzSupport: what the fuzz targets that load models share. A data folder of the target's own stands in
// for the one beside the programs, so that an input can be written where the model files it names are
// found. The shipped dt/ (copied beside the executables by the build) is mirrored into a temporary folder:
// folders are made anew and files are linked, and the input's own folder also links every shipped model
// file of another folder whose name is still free there, so relative names of any shipped model resolve
// from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the mirror (once per process), makes it appRootPath and removes it at exit.
// Returns the full path of the input file in the folder of the data path inputFolder.
std::string makeFuzzDataRoot(const std::string& inputFolder, const std::string& inputName);

// Writes the bytes to the file, replacing it. 1 done, -1 when it cannot be written.
int writeFuzzInput(const std::string& fullPath, const uint8_t* data, size_t size);

// With KESTROVA_FUZZ_LOG set, the engine's messages are printed: for reading what one input does.
void printLogWhenAsked();

// Prints "<target>: <what>" and aborts, so that libFuzzer saves the input, when failed is true.
void stopFuzzRunIf(bool failed, const char* targetName, const std::string& what);
