// TempAppRoot: mkdtemp for the folder, std::filesystem for the folders of written files and the clean-up,
// so the helper never leans on the folder code it is used to test.
#include "tests/support/TempAppRoot.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "data/FileLoader.h"

TempAppRoot::TempAppRoot() : previousAppRootPath(appRootPath) {
    char pattern[] = "/tmp/kestrova-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("TempAppRoot: mkdtemp failed");
    rootPath = pattern;
    appRootPath = rootPath;
}

TempAppRoot::~TempAppRoot() {
    appRootPath = previousAppRootPath;
    std::error_code ignored;
    std::filesystem::remove_all(rootPath, ignored);
}

std::string TempAppRoot::writeFile(const std::string& dataPath, const std::string& text) const {
    std::filesystem::path fullPath = rootPath + dataPath;
    std::filesystem::create_directories(fullPath.parent_path());
    FILE* pFile = std::fopen(fullPath.c_str(), "wb");
    if (pFile == nullptr)
        throw std::runtime_error("TempAppRoot: can't write " + fullPath.string());
    std::fwrite(text.data(), 1, text.size(), pFile);
    std::fclose(pFile);
    return fullPath.string();
}

void TempAppRoot::linkFolder(const std::string& dataPath, const std::string& existingFolder) const {
    std::filesystem::path linkPath = rootPath + dataPath;
    std::filesystem::create_directories(linkPath.parent_path());
    std::filesystem::create_directory_symlink(existingFolder, linkPath);
}
