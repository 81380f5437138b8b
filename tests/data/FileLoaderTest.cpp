// FileLoaderTest: data paths, whole-file loading and folder creation against a temporary app folder.
// Every case runs under its own TempAppRoot, so appRootPath is a fresh folder each time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>  // mkdtemp
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/FileLoader.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

// Returns true when a folder exists under the path.
static bool folderExists(const std::string& path) {
    struct stat info;
    // The order of the two tests matters: info is filled only when stat succeeds, so its mode must
    // not be read after a failure.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Applying getFullPath twice must equal applying it once, because callers pass both data paths and
// paths that are already full.
TEST(FileLoaderTest, fullPathPrefixesDataPathsOnceOnly) {
    TempAppRoot root;
    std::string dataPath = "/dt/shaders/phong_v.txt";
    std::string fullPath = root.rootPath + dataPath;
    EXPECT_EQ(getFullPath(dataPath), fullPath);
    EXPECT_EQ(getFullPath(fullPath), fullPath);
    EXPECT_EQ(getFullPath(getFullPath(dataPath)), fullPath);
    // appRootPath further in than position 0 does not count as a prefix
    EXPECT_EQ(getFullPath("/x" + fullPath), root.rootPath + "/x" + fullPath);
}

// The app root is taken off first; then a dot anywhere in the rest makes the path count as a file
// path, cut behind its last slash. The dot may sit in a folder name: "/dt/v1.2/models" loses
// "models". Without a dot the path comes back whole, and "file.txt", with a dot but no slash,
// leaves nothing.
TEST(FileLoaderTest, folderPathCutsAfterLastSlashWhenPathHoldsADot) {
    TempAppRoot root;
    const std::pair<std::string, std::string> cases[] = {
        {"/dt/cfg/progressbar00.bin", "/dt/cfg/"},
        {"/dt/models/cars", "/dt/models/cars"},
        {root.rootPath + "/dt/cfg/progressbar00.bin", "/dt/cfg/"},
        {root.rootPath + "/dt/shaders", "/dt/shaders"},
        {"/dt/v1.2/models", "/dt/v1.2/"},
        {"file.txt", ""},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(getFolderPath(testCase.first), testCase.second) << "path " << testCase.first;
}

TEST(FileLoaderTest, loadedFileKnowsItsPathsAndText) {
    TempAppRoot root;
    std::string fullPath = root.writeFile("/dt/models/cars/car.txt", "<box/>\n");
    // Both spellings of the path must give the same full path, folder and text. The size 7 is the
    // six characters of the tag and the line end.
    for (const std::string& path : {std::string("/dt/models/cars/car.txt"), fullPath}) {
        FileLoader loader(path, "rt");
        EXPECT_EQ(loader.fullPath, fullPath);
        EXPECT_EQ(loader.inAppFolder, "/dt/models/cars/");
        ASSERT_NE(loader.pData, nullptr);
        EXPECT_EQ(loader.dataSize, 7);
        EXPECT_STREQ(loader.pData, "<box/>\n");
    }
}

// No separator is put between the app root and a name without a leading slash, so "loose.txt" is
// glued straight onto the root's last folder name. The folder then is the whole part after the
// root, where getFolderPath gives an empty text for a bare name.
TEST(FileLoaderTest, fileNameWithoutFolderGivesThePartAfterAppRoot) {
    TempAppRoot root;
    FileLoader loader("/dt/none.txt", "rt");
    loader.setFileName("loose.txt");
    EXPECT_EQ(loader.fullPath, root.rootPath + "loose.txt");
    EXPECT_EQ(loader.inAppFolder, "loose.txt");
    loader.setFileName("/top.txt");
    EXPECT_EQ(loader.inAppFolder, "/");
}

// The text has 5 + 8 = 13 bytes, and the terminator sits at index 13, just behind the counted
// data. dataSize therefore does not include it.
TEST(FileLoaderTest, lastLineWithoutLineEndIsReadWhole) {
    TempAppRoot root;
    root.writeFile("/dt/a.txt", "<a/>\n<b x=1/>");
    FileLoader loader("/dt/a.txt", "rt");
    ASSERT_EQ(loader.dataSize, 13);
    EXPECT_EQ(std::string(loader.pData, 13), "<a/>\n<b x=1/>");
    EXPECT_EQ(loader.pData[13], '\0');
}

// A pair of carriage return and line feed becomes one line feed, while a carriage return standing
// alone at the end is kept. The 17 bytes shrink by the two pairs to 15 in text mode; binary mode
// returns them unchanged.
TEST(FileLoaderTest, textModeReadsWindowsLineEndsAsOne) {
    TempAppRoot root;
    root.writeFile("/dt/crlf.txt", "<group\r\n px=1>\r\n\r");
    FileLoader text("/dt/crlf.txt", "rt");
    EXPECT_EQ(std::string(text.pData, text.dataSize), "<group\n px=1>\n\r");
    EXPECT_EQ(text.pData[text.dataSize], '\0');
    FileLoader binary("/dt/crlf.txt", "rb");
    EXPECT_EQ(binary.dataSize, 17);
}

// An empty file is a successful load: the pointer is set and leads to a terminator, whereas a
// missing file leaves it null.
TEST(FileLoaderTest, emptyFileGivesEmptyText) {
    TempAppRoot root;
    root.writeFile("/dt/empty.txt", "");
    FileLoader loader("/dt/empty.txt", "rt");
    ASSERT_NE(loader.pData, nullptr);
    EXPECT_EQ(loader.dataSize, 0);
    EXPECT_EQ(loader.pData[0], '\0');
}

// The folder is known even though loading failed, since it comes from the path and not from the
// file.
TEST(FileLoaderTest, missingFileIsLoggedOnceAndHoldsNoText) {
    TempAppRoot root;
    LogCapture capture;
    FileLoader loader("/dt/models/missing.txt", "rt");
    EXPECT_EQ(capture.messages, std::vector<std::string>{"ERROR loading " + root.rootPath + "/dt/models/missing.txt\n"});
    EXPECT_EQ(loader.pData, nullptr);
    EXPECT_EQ(loader.dataSize, 0);
    EXPECT_EQ(loader.inAppFolder, "/dt/models/");
}

// On Linux a folder can be opened for reading like a file, so a successful open alone does not
// prove there is text to load. Writing a.txt is what brings the folder into being.
TEST(FileLoaderTest, folderOpenedAsFileIsNotLoaded) {
    TempAppRoot root;
    root.writeFile("/dt/models/a.txt", "x");
    LogCapture capture;
    FileLoader loader("/dt/models", "rt");
    EXPECT_EQ(capture.text(), "ERROR loading " + root.rootPath + "/dt/models\n");
    EXPECT_EQ(loader.pData, nullptr);
    EXPECT_EQ(loader.dataSize, 0);
}

// One loader can be used again, and its folder follows the latest path. A failed load drops the
// text held before, so a caller cannot take "second" for the content of gone.txt.
TEST(FileLoaderTest, loadingAgainReplacesTheText) {
    TempAppRoot root;
    root.writeFile("/dt/a.txt", "first text");
    root.writeFile("/dt/sub/b.txt", "second");
    FileLoader loader("/dt/a.txt", "rt");
    EXPECT_EQ(loader.loadFile("/dt/sub/b.txt", "rt"), 1);
    EXPECT_STREQ(loader.pData, "second");
    EXPECT_EQ(loader.dataSize, 6);
    EXPECT_EQ(loader.inAppFolder, "/dt/sub/");
    LogCapture capture;
    EXPECT_EQ(loader.loadFile("/dt/gone.txt", "rt"), -1);
    EXPECT_EQ(loader.pData, nullptr);
    EXPECT_EQ(loader.dataSize, 0);
}

// The last part holds a dot and is taken as the file name, so three folders are made and
// progressbar00.bin is not. The doubled slash behind the root belongs to the logged text; the file
// system reads it as one.
TEST(FileLoaderTest, makeDirsCreatesNestedFoldersOnce) {
    TempAppRoot root;
    const std::string& r = root.rootPath;
    {
        LogCapture capture;
        EXPECT_EQ(makeDirs("/dt/cfg/sub/progressbar00.bin"), 1);
        EXPECT_EQ(capture.messages, (std::vector<std::string>{
                                        "Folder 1: " + r + "//dt created.\n",
                                        "Folder 2: " + r + "//dt/cfg created.\n",
                                        "Folder 3: " + r + "//dt/cfg/sub created.\n",
                                    }));
    }
    EXPECT_TRUE(folderExists(r + "/dt/cfg/sub"));
    LogCapture capture;
    // A second call, now with the full path, finds the folders in place: it still reports success
    // and logs nothing.
    EXPECT_EQ(makeDirs(r + "/dt/cfg/sub/progressbar00.bin"), 1);
    EXPECT_TRUE(capture.messages.empty());
}

// The dot decides here as it does in getFolderPath. Without one the last part becomes a folder
// too, so a path to a file whose name has no dot would end up as a folder of that name.
TEST(FileLoaderTest, makeDirsTakesAPathWithoutDotAsAFolder) {
    TempAppRoot root;
    LogCapture capture;
    EXPECT_EQ(makeDirs("/dt/shaders"), 1);
    EXPECT_EQ(capture.text(), "Folder 1: " + root.rootPath + "//dt created.\n" +
                                  "Folder 2: " + root.rootPath + "//dt/shaders created.\n");
    EXPECT_TRUE(folderExists(root.rootPath + "/dt/shaders"));
}

// The folder dt exists already and is passed over silently. The regular file "block" then stops
// the walk with -1, and the message ends in the folder that could not be made.
TEST(FileLoaderTest, makeDirsReportsAFileInTheWay) {
    TempAppRoot root;
    root.writeFile("/dt/block", "a file where a folder should be");
    LogCapture capture;
    EXPECT_EQ(makeDirs("/dt/block/progressbar00.bin"), -1);
    EXPECT_EQ(capture.text(), "ERROR in makeDirs: can't create folder " + root.rootPath + "//dt/block/\n");
}

TEST(FileLoaderTest, everyFileAskedForIsListedOnceReadableOrNot) {
    TempAppRoot root;
    LogCapture log;
    // The list is a global that outlives a loader, so it is emptied before the test and again
    // after it to keep cases apart.
    filesReadList.clear();
    std::string carPath = root.writeFile("/dt/models/cars/car.txt", "<box/>\n");
    FileLoader first("/dt/models/cars/car.txt", "rt");
    FileLoader missing("/dt/models/cars/wheel.txt", "rt");
    // The third loader names the first file by its full path. The list holds full paths, so this
    // is recognised as the same entry, and the order stays that of the first request.
    FileLoader again(carPath, "rt");
    std::vector<std::string> expected = {carPath, root.rootPath + "/dt/models/cars/wheel.txt"};
    EXPECT_EQ(filesReadList, expected);
    filesReadList.clear();
}

// A folder of the test's own outside the app folder, standing for an author's folder elsewhere on disk.
class OutsideFolder {
public:
    OutsideFolder() {
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/kestrova-outside-XXXXXX";
        // A failure shows as an empty path, because a constructor cannot use ASSERT; a test can
        // check it before going on.
        path = (mkdtemp(pattern) != nullptr) ? pattern : "";
    }
    ~OutsideFolder() {
        std::error_code ignored;
        // The overload with an error code does not report a file system failure by throwing, which
        // matters in a destructor.
        std::filesystem::remove_all(path, ignored);
    }
    std::string write(const std::string& name, const std::string& text) const {
        std::string filePath = path + "/" + name;
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned. Binary mode keeps the line ends as given.
        std::ofstream(filePath, std::ios::binary) << text;
        return filePath;
    }
    std::string path;
};

// A file elsewhere on disk gets a data path that begins with a slash like the others, so it passes
// through FileLoader by the ordinary route, and includes relative to its folder work as well.
TEST(FileLoaderTest, diskPathOutsideTheAppFolderLoadsThatFile) {
    TempAppRoot root;
    OutsideFolder outside;
    ASSERT_FALSE(outside.path.empty());
    std::string diskPath = outside.write("car.txt", "<box/>\n");
    std::string dataPath = dataPathOfDiskPath(diskPath);
    ASSERT_FALSE(dataPath.empty());
    EXPECT_EQ(dataPath[0], '/');
    FileLoader loader(dataPath, "rt");
    ASSERT_NE(loader.pData, nullptr);
    EXPECT_STREQ(loader.pData, "<box/>\n");
    // a file written beside it is found through the loader's folder, as an include finds it
    outside.write("wheel.txt", "<ring/>\n");
    FileLoader beside(loader.inAppFolder + "wheel.txt", "rt");
    ASSERT_NE(beside.pData, nullptr);
    EXPECT_STREQ(beside.pData, "<ring/>\n");
    // the data paths of the app folder are untouched by it
    root.writeFile("/dt/shaders/phong_v.txt", "void main() {}\n");
    FileLoader shader("/dt/shaders/phong_v.txt", "rt");
    EXPECT_STREQ(shader.pData, "void main() {}\n");
}

// Several spellings of one file must lead to its text: a path with dot steps, one relative to the
// working directory, and one through a link. The link lies inside the app folder but points
// outside, so comparing the beginning of the path would not tell where the file is.
TEST(FileLoaderTest, diskPathsAreResolvedBeforeTheyAreNamed) {
    TempAppRoot root;
    OutsideFolder outside;
    std::string inside = root.writeFile("/dt/models/a.txt", "inside");
    std::string outsideFile = outside.write("b.txt", "outside");
    std::filesystem::create_directory_symlink(outside.path, root.rootPath + "/link");
    // This is relative to the directory the test process runs in, not to the app folder.
    std::string relativeToHere = std::filesystem::relative(outsideFile).string();
    const struct {
        std::string diskPath;
        std::string text;
    } cases[] = {
        {inside, "inside"},
        {root.rootPath + "/dt/models/../models/./a.txt", "inside"},
        {outsideFile, "outside"},
        {relativeToHere, "outside"},
        {root.rootPath + "/link/b.txt", "outside"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.diskPath);
        FileLoader loader(dataPathOfDiskPath(testCase.diskPath), "rt");
        ASSERT_NE(loader.pData, nullptr);
        EXPECT_STREQ(loader.pData, testCase.text.c_str());
    }
    // a file inside the app folder gets its plain data path
    EXPECT_EQ(dataPathOfDiskPath(inside), "/dt/models/a.txt");
}

// Only the folder has to exist when the path is named. The file is written after that and then
// loads through the path obtained earlier.
TEST(FileLoaderTest, missingDiskFileIsNamedWhenItsFolderExists) {
    TempAppRoot root;
    OutsideFolder outside;
    std::string dataPath = dataPathOfDiskPath(outside.path + "/later.txt");
    ASSERT_FALSE(dataPath.empty());
    outside.write("later.txt", "written later");
    FileLoader loader(dataPath, "rt");
    EXPECT_STREQ(loader.pData, "written later");
}

// When the folder itself is missing there is nothing to resolve against, so the result is an empty
// text and the message names both the path and the app folder.
TEST(FileLoaderTest, diskPathInNoFolderIsLoggedAndGivesNothing) {
    TempAppRoot root;
    LogCapture capture;
    EXPECT_EQ(dataPathOfDiskPath("/no/such/folder/car.txt"), "");
    EXPECT_EQ(capture.text(), "ERROR in dataPathOfDiskPath: can't resolve /no/such/folder/car.txt against the app folder " +
                                  root.rootPath + "\n");
}
