// ModelcheckPeak: how much memory modelcheck takes loading a model file, read from its peak resident size,
// for the benchmarks that count a load's memory.
#pragma once

#include <string>

// The peak resident size, in kilobytes, of modelcheck loading the data path in the root folder; -1 when it
// could not be run.
long modelcheckPeakKilobytes(const std::string& rootPath, const std::string& dataPath);
