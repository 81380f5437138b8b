// BenchmarkFiles: the files the model benchmarks read and the data folders they build of links to the
// shipped data, so that their own model files stand beside the shipped ones.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/TempAppRoot.h"

// The file's text, read whole; "" when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Links the file at the link's path, making its folders, unless something is there already.
void linkFileOnce(const std::filesystem::path& target, const std::filesystem::path& link);

// Links the shipped shaders' folder into the root, and every shipped model file file by file, so that the
// root's folders can take files of the benchmark's own beside them.
void linkShippedData(const TempAppRoot& root, const std::string& shippedData);
