// ModelFileRun: runs a model file's tags against a builder the caller owns, as the loader of an included
// file does: the geometry stays in the builder, no subject is made and no draw job is built.
#pragma once

#include <string>

class ModelBuilder;

// Runs every tag of the file (a data path) against the builder, for subject number 0. Returns 1.
int runModelFile(ModelBuilder* pMB, const std::string& dataPath);
