// FuzzSupport: the mirror is made with std::filesystem; the executable's folder comes from the engine.
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/Diagnostics.h"
#include "app/ProgramEntry.h"
#include "data/FileLoader.h"

namespace fs = std::filesystem;

// Empty until the temporary folder exists; after that it marks the mirror as made, prefixes every
// returned path and tells removeMirror what to delete.
static std::string mirrorPath;

static void removeMirror() {
    std::error_code ignored;
    // remove_all deletes a symbolic link itself, not its target, so the shipped files survive; the
    // error_code overload keeps a failed removal from throwing during exit.
    if (!mirrorPath.empty())
        fs::remove_all(mirrorPath, ignored);
}

// Folders are made, files are linked, so nothing shipped can be overwritten through the mirror.
static void mirrorTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        fs::path target = to / entry.path().filename();
        if (entry.is_directory())
            mirrorTree(entry.path(), target);
        else
            fs::create_symlink(entry.path(), target);
    }
}

// Links every shipped model file whose name the folder does not hold yet.
static void linkFreeNames(const fs::path& modelsFolder, const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(modelsFolder)) {
        fs::path target = folder / entry.path().filename();
        // symlink_status looks at the link itself, so even a dangling link counts as a taken name;
        // create_symlink would throw on one. Of two shipped files with the same name, the first
        // one walked gets the link.
        if (entry.is_regular_file() && !fs::exists(fs::symlink_status(target)))
            fs::create_symlink(entry.path(), target);
    }
}

std::string makeFuzzDataRoot(const std::string& inputFolder, const std::string& inputName) {
    if (mirrorPath.empty()) {
        char folderTemplate[] = "/tmp/kestrova_fuzz_XXXXXX";
        if (mkdtemp(folderTemplate) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        mirrorPath = folderTemplate;
        std::atexit(removeMirror);
        fs::path shipped = fs::path(executableFolder()) / "dt";
        mirrorTree(shipped, fs::path(mirrorPath) / "dt");
        fs::create_directories(fs::path(mirrorPath) / "dt" / "cfg");
        // Joined as strings because inputFolder starts with a slash: the path operator / would
        // drop mirrorPath before an absolute path.
        fs::create_directories(mirrorPath + inputFolder);
        // Runs after mirrorTree, so the folder's own files keep their names.
        linkFreeNames(shipped / "models", mirrorPath + inputFolder);
    }
    appRootPath = mirrorPath;
    return mirrorPath + inputFolder + "/" + inputName;
}

int writeFuzzInput(const std::string& fullPath, const uint8_t* data, size_t size) {
    FILE* pFile = std::fopen(fullPath.c_str(), "wb");
    if (pFile == nullptr)
        return -1;
    // An empty input skips fwrite, since data may be null then; 0 equals 0, so the emptied file
    // counts as done.
    size_t writtenN = size == 0 ? 0 : std::fwrite(data, 1, size, pFile);
    std::fclose(pFile);
    return writtenN == size ? 1 : -1;
}

static void printMessage(const char* text) {
    std::fputs(text, stderr);
}

void printLogWhenAsked() {
    // Only presence counts: a value of "0" also turns the log on.
    if (std::getenv("KESTROVA_FUZZ_LOG") != nullptr)
        setLogSink(printMessage);
}

void stopFuzzRunIf(bool failed, const char* targetName, const std::string& what) {
    if (!failed)
        return;
    std::fprintf(stderr, "%s: %s\n", targetName, what.c_str());
    std::abort();
}
