// TempAppRoot: a fresh temporary folder standing in for the executable's folder during one test.
// It sets appRootPath on construction and restores it, removing the folder, on destruction.
#pragma once

#include <string>

class TempAppRoot {
public:
    // Creates the folder with mkdtemp and makes it appRootPath.
    TempAppRoot();
    // Restores the previous appRootPath and removes the folder with everything in it.
    ~TempAppRoot();
    TempAppRoot(const TempAppRoot&) = delete;
    TempAppRoot& operator=(const TempAppRoot&) = delete;

    // Writes the text byte for byte to the file named by the data path, creating its folders.
    // Returns the file's full path.
    std::string writeFile(const std::string& dataPath, const std::string& text) const;

    // Makes the data path (a folder) stand for an existing folder, through a symbolic link, so a test can
    // use shipped data without writing beside it.
    void linkFolder(const std::string& dataPath, const std::string& existingFolder) const;

    std::string rootPath;

private:
    std::string previousAppRootPath;
};
