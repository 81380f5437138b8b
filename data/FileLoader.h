// FileLoader: data paths relative to the executable's folder, whole-file loading and folder creation.
// Every reader of a data file (the tag parser, shader sources) starts from a FileLoader.
#pragma once

#include <string>
#include <vector>

// The folder of the running executable, without a trailing separator; set once at start-up.
extern std::string appRootPath;

// Every file the program has asked to read since the list was last emptied, each once, as full paths in
// the order first asked for, whether it could be read or not: a viewer watches them for changes, a missing
// one included (it may be written later).
extern std::vector<std::string> filesReadList;

// Adds the full path to filesReadList unless it is there already.
void noteFileRead(const std::string& fullPath);

// Returns the path unchanged when it already begins with appRootPath, else appRootPath + path.
std::string getFullPath(const std::string& filePath);

// The data path that names a file given by its path on disk (absolute, or relative to the working folder),
// so that appRootPath + the result opens that very file: its folder and appRootPath are resolved (links,
// "." and ".."), then a file inside the app folder gets its plain data path ("/dt/..."), any other one a
// "/.." per folder of appRootPath followed by its resolved path. A missing file in an existing folder is
// named all the same. Empty (logged) when its folder or appRootPath cannot be resolved.
std::string dataPathOfDiskPath(const std::string& diskPath);

// The data path to load for a model file as an author names it on a command line: a path that names a file
// under the data folder ("/dt/models/..."), or whose folder is not on disk, stays as it is; any other one is
// a path on disk, relative ones from the working folder (dataPathOfDiskPath).
std::string dataPathOfGivenPath(const std::string& givenPath);

// The file a full path names as a reader would look for it: resolved (links, "." and ".."), through its
// folder when the file itself is missing; the path as it stands when even the folder cannot be resolved.
std::string shownDiskPath(const std::string& fullPath);

// A full path as a message shows it: as it stands, unless it climbs out of a folder and back ("/../"), which
// is shown resolved (shownDiskPath).
std::string shownFullPath(const std::string& fullPath);

// Returns the folder part of a path, without appRootPath: cut after its last "/" when it holds a "."
// anywhere, else the path itself (taken to name a folder already).
std::string getFolderPath(const std::string& filePath);

// Creates every missing folder on the way to the file or folder named by the data path.
// 1 done, -1 when a folder could not be created.
int makeDirs(const std::string& filePath);

class FileLoader {
public:
    // Zeroes the fields and loads the file at once (see loadFile).
    FileLoader(const std::string& filePath, const std::string& openMode);
    virtual ~FileLoader();
    // NOTE: the loader owns pData, so it is never copied.
    FileLoader(const FileLoader&) = delete;
    FileLoader& operator=(const FileLoader&) = delete;

    // Sets fullPath from the file path and inAppFolder from fullPath.
    void setFileName(const std::string& filePath);
    // Reads the whole file into pData, zero-terminated. 1 done, -1 when it cannot be read
    // (logged; pData stays null and dataSize 0).
    int loadFile(const std::string& filePath, const std::string& openMode);
    // fullPath as messages show it: where the file lies when its path climbs out of the data folder and back.
    std::string shownPath() const;

    std::string fullPath;
    std::string inAppFolder;
    char* pData;
    int dataSize;
};
