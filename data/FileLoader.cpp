// FileLoader: data paths are appended to appRootPath; files are read whole with stdio,
// folders are tested with stat and made with mkdir (POSIX).
#include "data/FileLoader.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>  // realpath

#include "app/Diagnostics.h"
#include "data/TextUtils.h"

std::string appRootPath;
std::vector<std::string> filesReadList;

// Returns 1 when the text begins with appRootPath (an empty appRootPath never counts), else 0.
static int startsWithAppRoot(const std::string& path) {
    return !appRootPath.empty() && path.compare(0, appRootPath.size(), appRootPath) == 0;
}

// Returns 1 when a file or folder exists under the path, else 0.
static int pathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Returns the size of an open file and rewinds it; -1 when it cannot be measured or does not fit
// a 32-bit count (a folder opened as a file reports an enormous size).
static long measureFile(FILE* pFile) {
    if (std::fseek(pFile, 0, SEEK_END) != 0)
        return -1;
    long fileSize = std::ftell(pFile);
    std::rewind(pFile);
    if (fileSize < 0 || fileSize >= INT_MAX)
        return -1;
    return fileSize;
}

// Turns each "\r\n" into "\n" in place, as text mode does on platforms that write line ends so,
// so that files saved there read the same here. Returns the new length.
static int collapseLineEnds(char* text, int length) {
    int kept = 0;
    for (int i = 0; i < length; i++)
        if (!(text[i] == '\r' && i + 1 < length && text[i + 1] == '\n'))
            text[kept++] = text[i];
    return kept;
}

void noteFileRead(const std::string& fullPath) {
    for (const std::string& path : filesReadList)
        if (path == fullPath)
            return;
    filesReadList.push_back(fullPath);
}

std::string getFullPath(const std::string& filePath) {
    if (startsWithAppRoot(filePath))
        return filePath;
    return appRootPath + filePath;
}

// The path with links, "." and ".." resolved; empty when it names nothing that exists.
static std::string resolvedPath(const std::string& path) {
    char* pResolved = realpath(path.c_str(), nullptr);
    if (pResolved == nullptr)
        return "";
    std::string resolved = pResolved;
    std::free(pResolved);
    return resolved;
}

// The disk path resolved; a file that does not exist (yet) is resolved through its folder.
static std::string resolvedFilePath(const std::string& diskPath) {
    std::string resolved = resolvedPath(diskPath);
    if (!resolved.empty())
        return resolved;
    size_t lastSlash = diskPath.rfind('/');
    std::string folder = (lastSlash == std::string::npos) ? "." : diskPath.substr(0, lastSlash + 1);
    std::string name = (lastSlash == std::string::npos) ? diskPath : diskPath.substr(lastSlash + 1);
    std::string resolvedFolder = resolvedPath(folder);
    if (resolvedFolder.empty() || name.empty())
        return "";
    return (resolvedFolder == "/" ? "" : resolvedFolder) + "/" + name;
}

std::string shownDiskPath(const std::string& fullPath) {
    std::string resolved = resolvedFilePath(fullPath);
    return resolved.empty() ? fullPath : resolved;
}

std::string dataPathOfDiskPath(const std::string& diskPath) {
    std::string file = resolvedFilePath(diskPath);
    std::string root = resolvedPath(appRootPath);
    if (file.empty() || root.empty()) {
        logMessage("ERROR in dataPathOfDiskPath: can't resolve %s against the app folder %s\n", diskPath.c_str(),
                   appRootPath.c_str());
        return "";
    }
    if (root == "/")
        return file;
    if (file.compare(0, root.size() + 1, root + "/") == 0)
        return file.substr(root.size());
    // The system steps up from the resolved app folder, so its own folders are counted, links and all.
    std::string upToSystemRoot;
    for (const std::string& piece : splitString(root.substr(1), "/"))
        if (!piece.empty())
            upToSystemRoot += "/..";
    return upToSystemRoot + file;
}

std::string dataPathOfGivenPath(const std::string& givenPath) {
    if (givenPath.empty() || givenPath[0] != '/')
        return dataPathOfDiskPath(givenPath);
    struct stat info;
    bool inDataFolder = stat(getFullPath(givenPath).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    // "/dt/..." naming nothing anywhere is a data path that is missing: its load says so.
    std::string diskFolder = givenPath.substr(0, givenPath.rfind('/') + 1);
    if (inDataFolder || pathExists(diskFolder) == 0)
        return givenPath;
    return dataPathOfDiskPath(givenPath);
}

std::string getFolderPath(const std::string& filePath) {
    std::string path = startsWithAppRoot(filePath) ? filePath.substr(appRootPath.size()) : filePath;
    if (path.find('.') == std::string::npos)
        return path;
    size_t lastSlash = path.rfind('/');
    if (lastSlash == std::string::npos)
        return "";
    return path.substr(0, lastSlash + 1);
}

int makeDirs(const std::string& filePath) {
    std::string folder = getFolderPath(getFullPath(filePath));
    std::vector<std::string> pieces = splitString(folder, "/");
    std::string currentPath = appRootPath;
    for (size_t pieceN = 0; pieceN < pieces.size(); pieceN++) {
        currentPath += "/" + pieces[pieceN];
        if (pathExists(currentPath))
            continue;
        if (mkdir(currentPath.c_str(), 0755) != 0) {
            logMessage("ERROR in makeDirs: can't create folder %s\n", currentPath.c_str());
            return -1;
        }
        logMessage("Folder %d: %s created.\n", static_cast<int>(pieceN), currentPath.c_str());
    }
    return 1;
}

FileLoader::FileLoader(const std::string& filePath, const std::string& openMode)
    : pData(nullptr), dataSize(0) {
    loadFile(filePath, openMode);
}

FileLoader::~FileLoader() {
    delete[] pData;
    pData = nullptr;
}

void FileLoader::setFileName(const std::string& filePath) {
    fullPath = getFullPath(filePath);
    size_t folderStart = appRootPath.size();
    size_t lastSlash = fullPath.rfind('/');
    if (lastSlash == std::string::npos || lastSlash < folderStart)
        inAppFolder = fullPath.substr(folderStart);
    else
        inAppFolder = fullPath.substr(folderStart, lastSlash + 1 - folderStart);
}

std::string shownFullPath(const std::string& fullPath) {
    return fullPath.find("/../") != std::string::npos ? shownDiskPath(fullPath) : fullPath;
}

std::string FileLoader::shownPath() const {
    return shownFullPath(fullPath);
}

int FileLoader::loadFile(const std::string& filePath, const std::string& openMode) {
    delete[] pData;
    pData = nullptr;
    dataSize = 0;
    setFileName(filePath);
    noteFileRead(fullPath);
    FILE* pFile = std::fopen(fullPath.c_str(), openMode.c_str());
    long fileSize = (pFile == nullptr) ? -1 : measureFile(pFile);
    if (fileSize < 0) {
        if (pFile != nullptr)
            std::fclose(pFile);
        logMessage("ERROR loading %s\n", shownPath().c_str());
        return -1;
    }
    pData = new char[fileSize + 1];
    dataSize = static_cast<int>(std::fread(pData, 1, static_cast<size_t>(fileSize), pFile));
    if (openMode.find('t') != std::string::npos)
        dataSize = collapseLineEnds(pData, dataSize);
    pData[dataSize] = 0;
    std::fclose(pFile);
    return 1;
}
