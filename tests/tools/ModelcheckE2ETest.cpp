// modelcheck run as its own process: the shipped model files load without a message, bad usage and a
// missing display have their exit codes, a file it cannot read and hostile files (garbage, broken syntax,
// include cycles, floods of messages, numbers out of range) exit 1 after a clear first message that names the
// file and line it comes from, and small fixtures (written into a temporary data root beside links to the
// shipped shaders) report exact counts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempAppRoot.h"
#include "tests/support/ToolRun.h"

namespace {

// Generous: a sanitizer build on a loaded machine starts slowly.
const int runMillis = 60000;
const char* const usageLine =
    "usage: modelcheck [--root FOLDER] [--no-warnings] [--seed N] [--gltf OUT.glb] [--obj OUT.obj] MODEL...  "
    "(e.g. /dt/models/cars/x/root01.txt)\n";
// Run before modelcheck so that it cannot open a window: the display variables unset.
const std::vector<std::string> withoutDisplay = {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};

// Runs modelcheck of this build with the arguments, its output caught in files of the folder, through the
// command words of the prefix when there are some.
ToolRun runModelcheck(const std::vector<std::string>& args, const std::string& outFolder,
                      const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> command = prefix;
    command.push_back(testBinaryFolder() + "/modelcheck");
    command.insert(command.end(), args.begin(), args.end());
    return runTool(command, outFolder, runMillis);
}

// A data root of the test's own: the shipped shaders linked in, model files written by the test.
class Modelcheck : public ::testing::Test {
protected:
    void SetUp() override { root.linkFolder("/dt/shaders", testBinaryFolder() + "/dt/shaders"); }

    // Writes the file into the root and checks it with modelcheck.
    ToolRun check(const std::string& dataPath, const std::string& text) {
        root.writeFile(dataPath, text);
        return runModelcheck({"--root", root.rootPath, dataPath}, root.rootPath);
    }
    // The last line of the output: the counts of the last file checked.
    static std::string lastLine(const std::string& out) {
        std::string text = out.substr(0, out.find_last_not_of('\n') + 1);
        return text.substr(text.rfind('\n') + 1);  // the whole text when it is one line (npos + 1 is 0)
    }

    TempAppRoot root;
};

// The data paths of the shipped models' root files, found under the tool's own dt/models.
std::vector<std::string> shippedRootModels() {
    std::string dataFolder = testBinaryFolder();
    std::vector<std::string> dataPaths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder + "/dt/models")) {
        std::string fileName = entry.path().filename().string();
        if (entry.is_regular_file() && fileName.rfind("root", 0) == 0 && entry.path().extension() == ".txt")
            dataPaths.push_back(entry.path().string().substr(dataFolder.size()));
    }
    return dataPaths;
}

TEST_F(Modelcheck, everyShippedModelLoadsWithoutAMessage) {
    std::vector<std::string> models = shippedRootModels();
    ASSERT_FALSE(models.empty()) << "no root*.txt under " << testBinaryFolder() << "/dt/models";
    for (const std::string& dataPath : models) {
        SCOPED_TRACE(dataPath);
        ToolRun run = runModelcheck({dataPath}, root.rootPath);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(run.out.rfind(dataPath + ": ", 0), 0u) << run.out;
        EXPECT_TRUE(onlyReportLines(run.out)) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(Modelcheck, fileOnDiskIsCheckedWithTheToolsOwnShaders) {
    TempAppRoot elsewhere;  // a folder with no dt/ of its own
    std::string diskPath =
        elsewhere.writeFile("/box.txt", "<mt_type=phong uColor=#00ff00/>\n<vs=box whl=1/>\n<a=top/>\n");
    ToolRun run = runModelcheck({diskPath}, root.rootPath);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;  // nothing logged: the shaders were found
    EXPECT_EQ(run.out.rfind(diskPath + ": 1 subjects, 1 draw jobs", 0), 0u) << run.out;
    // its messages name it where it lies, never by the path that climbs out of the tool's folder to it
    std::string broken = elsewhere.writeFile("/broken.txt", "<model>\n<wheel/>\n");
    std::string lies = std::filesystem::canonical(broken).string();
    ToolRun told = runModelcheck({broken}, root.rootPath);
    EXPECT_EQ(told.exitCode, 1);
    EXPECT_EQ(told.out.rfind("ERROR in ModelLoader::processTag, unhandled tag <wheel/>, file " + lies + "\n   at " +
                                 lies + ":2\n",
                             0),
              0u)
        << told.out;
}

// Every exit code of the tool in one table, each with the one thing that decides it.
TEST_F(Modelcheck, exitCodeTellsWhatHappened) {
    root.writeFile("/dt/models/x/clean.txt", "<mt_type=phong uColor=#ff0000/>\n<vs=box whl=1/>\n<a=front/>\n");
    root.writeFile("/dt/models/x/message.txt", "<model>\n<wheel/>\n");
    root.writeFile("/dt/models/x/warning.txt",
                   "<mt_type=phong uColor=#ff0000/>\n<vs=box whl=1/>\n<a=front pzz=3/>\n");
    const std::string unwritable = root.rootPath + "/missing/a.glb";
    const std::vector<std::string> noDisplay = {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> prefix;
        int exitCode;
    } cases[] = {
        {"clean", {"/dt/models/x/clean.txt"}, {}, 0},
        {"a message", {"/dt/models/x/message.txt"}, {}, 1},
        {"a warning", {"/dt/models/x/warning.txt"}, {}, 1},
        {"a warning left out", {"--no-warnings", "/dt/models/x/warning.txt"}, {}, 0},
        {"bad usage", {"--verbose", "/dt/models/x/clean.txt"}, {}, 2},
        {"no display", {"/dt/models/x/clean.txt"}, noDisplay, 3},
        {"an export that cannot be written", {"--gltf", unwritable, "/dt/models/x/clean.txt"}, {}, 4},
        {"a missing file", {"/dt/models/x/missing.txt"}, {}, 5},
        {"help", {"--help"}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--root", root.rootPath};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun run = runModelcheck(args, root.rootPath, c.prefix);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    }
}

TEST_F(Modelcheck, warningsCountAsMessagesUnlessLeftOut) {
    const std::string dataPath = "/dt/models/x/typo.txt";
    root.writeFile(dataPath, "<mt_type=phong uColor=#ff0000/>\n<vs=box whl=1/>\n<a=front pzz=3/>\n");
    const std::string warning =
        "WARNING: unknown attribute 'pzz' in <a>, did you mean 'pz'?\n   at " + dataPath + ":3\n";
    ToolRun warned = runModelcheck({"--root", root.rootPath, dataPath}, root.rootPath);
    EXPECT_EQ(warned.exitCode, 1) << warned.out;
    EXPECT_EQ(warned.out.rfind(warning + dataPath + ": 1 subjects", 0), 0u) << warned.out;
    ToolRun quiet = runModelcheck({"--no-warnings", "--root", root.rootPath, dataPath}, root.rootPath);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.out;
    EXPECT_TRUE(onlyReportLines(quiet.out)) << quiet.out;
    // what was built is the same either way
    EXPECT_EQ(warned.out.substr(warning.size()), quiet.out);
}

TEST_F(Modelcheck, badUsageExitsWithCodeTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* fault;
    };
    const std::string noShaders = root.rootPath + "/plain";
    std::filesystem::create_directories(noShaders);
    const Case cases[] = {
        {{}, "no data path"},
        {{"--root"}, "--root needs a folder"},
        {{"--verbose", "/dt/models/x/a.txt"}, "unknown option"},
        {{"--root", noShaders, "/dt/models/x/a.txt"}, "the data root holds no dt/shaders folder"},
        {{"--root", root.rootPath + "/missing", "/dt/models/x/a.txt"}, "the data root holds no dt/shaders folder"},
        {{"--gltf", "a.glb", "/dt/models/x/a.txt", "/dt/models/x/b.txt"}, "--gltf and --obj export exactly one data path"},
        {{"--obj", "a.obj"}, "no data path"},
        {{"/dt/models/x/a.txt", "--obj"}, "--gltf and --obj need an output file"},
        {{"--gltf", "", "/dt/models/x/a.txt"}, "--gltf and --obj need an output file"},
        {{"/dt/models/x/a.txt", "--seed"}, "--seed needs a number from 0 to 4294967295"},
        {{"--seed", "-1", "/dt/models/x/a.txt"}, "--seed needs a number from 0 to 4294967295"},
        {{"--seed", "4294967296", "/dt/models/x/a.txt"}, "--seed needs a number from 0 to 4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ToolRun run = runModelcheck(c.args, root.rootPath);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, std::string("modelcheck: ") + c.fault + "\n" + usageLine);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(Modelcheck, withoutDisplayExitsWithCodeThree) {
    ToolRun run = runModelcheck({"/dt/models/x/a.txt"}, root.rootPath, withoutDisplay);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "modelcheck: no display for a GL context (try scripts/with_display.sh)\n");
}

// Puts something other than a readable model file at the full path.
typedef void (*PrepareFile)(const std::string& fullPath);

// The command words under which modelcheck cannot read a file of mode 000: none for a user, setpriv
// without the capabilities that let root read any file for root. False, with the reason, when there are none.
bool prefixThatBarsReading(std::vector<std::string>* pPrefix, std::string* pWhyNot, const std::string& outFolder) {
    pPrefix->clear();
    if (geteuid() != 0)
        return true;
    std::vector<std::string> setpriv = {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"};
    std::vector<std::string> probe = setpriv;
    probe.push_back("/bin/true");
    if (access(setpriv[0].c_str(), X_OK) != 0 || runTool(probe, outFolder, runMillis).exitCode != 0) {
        *pWhyNot = "run as root, and setpriv cannot take away root's right to read any file here";
        return false;
    }
    *pPrefix = setpriv;
    return true;
}

TEST_F(Modelcheck, fileItCannotReadExitsWithCodeFiveAfterItsMessageAndNoReport) {
    struct Case {
        const char* name;
        const char* dataPath;
        const char* text;        // null: the file is not written
        PrepareFile prepare;     // or null
        bool modeBarsReading;    // the file is of mode 000
        std::string message;     // with its location line, where it has one
        int exitCode;            // 1 for a file with a message, 5 for one that cannot be read (no report)
    };
    // No file is being read yet when the one asked for cannot be: there is no place to name.
    const std::string missingMessage = "ERROR loading " + root.rootPath + "/dt/models/x/missing.txt\n";
    const Case cases[] = {
        {"unknown tag", "/dt/models/x/broken.txt", "<model>\n<wheel r=1/>\n</model>\n", nullptr, false,
         "ERROR in ModelLoader::processTag, unhandled tag <wheel r=1/>, file " + root.rootPath +
             "/dt/models/x/broken.txt\n   at /dt/models/x/broken.txt:2\n",
         1},
        {"missing file", "/dt/models/x/missing.txt", nullptr, nullptr, false, missingMessage, 5},
        {"folder given as the file", "/dt/models/x/missing.txt", nullptr,
         [](const std::string& path) { std::filesystem::create_directories(path); }, false, missingMessage, 5},
        {"link that leads to itself", "/dt/models/x/missing.txt", nullptr,
         [](const std::string& path) { std::filesystem::create_symlink(path, path); }, false, missingMessage, 5},
        {"file nobody may read", "/dt/models/x/missing.txt", "<mt_type=phong uColor=#ff0000/>\n",
         [](const std::string& path) { std::filesystem::permissions(path, std::filesystem::perms::none); }, true,
         missingMessage, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string fullPath = root.rootPath + c.dataPath;
        std::filesystem::remove_all(fullPath);
        if (c.text != nullptr)
            root.writeFile(c.dataPath, c.text);
        if (c.prepare != nullptr)
            c.prepare(fullPath);
        std::vector<std::string> prefix;
        std::string whyNot;
        if (c.modeBarsReading && !prefixThatBarsReading(&prefix, &whyNot, root.rootPath)) {
            std::printf("[  SKIPPED ] the case \"%s\": %s\n", c.name, whyNot.c_str());
            continue;
        }
        ToolRun run = runModelcheck({"--root", root.rootPath, c.dataPath}, root.rootPath, prefix);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out.substr(0, c.message.size()), c.message);
        // a file that could not be read built nothing worth a report
        std::string report = run.out.substr(c.message.size());
        if (c.exitCode == 5)
            EXPECT_EQ(report, "");
        else
            EXPECT_EQ(report.rfind(std::string(c.dataPath) + ": 1 subjects, 0 draw jobs", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// True when the text holds a control character other than line end and tab: a byte a terminal acts on.
bool holdsRawControls(const std::string& text) {
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
            return true;
    return false;
}

// A model file a.txt that a hostile hand wrote, the files beside it, and the first message modelcheck must
// print for it ("%R" standing for the data root), with a later line it must print too ("" none).
struct HostileCase {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> filesBeside;  // data path, text
    std::string firstMessage;
    std::string laterLine;
};

// Replaces every "%R" of the text with the root folder.
std::string withRoot(std::string text, const std::string& rootPath) {
    for (size_t at = text.find("%R"); at != std::string::npos; at = text.find("%R", at + rootPath.size()))
        text.replace(at, 2, rootPath);
    return text;
}

// Checks each case with modelcheck: it ends with code 1 after the first message and the report of the file,
// and prints no control character raw.
void checkHostileCases(const std::vector<HostileCase>& cases, const TempAppRoot& root) {
    const std::string dataPath = "/dt/models/x/a.txt";
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        root.writeFile(dataPath, c.text);
        for (const auto& [besidePath, besideText] : c.filesBeside)
            root.writeFile(besidePath, besideText);
        ToolRun run = runModelcheck({"--root", root.rootPath, dataPath}, root.rootPath);
        std::string firstMessage = withRoot(c.firstMessage, root.rootPath);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out.substr(0, firstMessage.size()), firstMessage) << run.out.substr(0, 2000);
        if (!c.laterLine.empty())
            EXPECT_NE(run.out.find("\n" + withRoot(c.laterLine, root.rootPath) + "\n"), std::string::npos)
                << run.out.substr(0, 2000);
        EXPECT_NE(run.out.find("\n" + dataPath + ": 1 subjects, "), std::string::npos) << run.out.substr(0, 2000);
        EXPECT_FALSE(holdsRawControls(run.out));
        EXPECT_EQ(run.err, "");
    }
}

// Bytes of a fixed pseudo-random sequence: the same garbage at every run.
std::string garbage(size_t n) {
    std::mt19937 random(1234567);
    std::string bytes(n, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The text repeated n times.
std::string repeated(const std::string& text, int n) {
    std::string all;
    all.reserve(text.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        all += text;
    return all;
}

// The location line of a message logged at the place ("FILE" or "FILE:LINE", then the chain that led there).
std::string at(const std::string& place) {
    return "   at " + place + "\n";
}

// The chain of an include in c<lastN>.txt of includeChain: through each file back to a.txt.
std::string includeChainPlace(int lastN) {
    std::string place = "/dt/models/x/c" + std::to_string(lastN) + ".txt:1";
    for (int n = lastN - 1; n >= 1; n--)
        place += ", included from /dt/models/x/c" + std::to_string(n) + ".txt:1";
    return place + ", included from /dt/models/x/a.txt:1";
}

// Files c1.txt to c<lastN>.txt beside a.txt, each including the next one.
std::vector<std::pair<std::string, std::string>> includeChain(int lastN) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int n = 1; n <= lastN; n++)
        files.emplace_back("/dt/models/x/c" + std::to_string(n) + ".txt",
                           n < lastN ? "<include=\"c" + std::to_string(n + 1) + ".txt\"/>\n" : "<ring whl=2/>\n");
    return files;
}

TEST_F(Modelcheck, hostileFileExitsWithCodeOneAfterAClearMessage) {
    const std::string fileA = "\n   file %R/dt/models/x/a.txt\n";
    const std::string a = "/dt/models/x/a.txt";
    const std::string unhandled = "ERROR in ModelLoader::processTag, unhandled tag ";
    const std::string noGroup = "<mt_type=phong uColor=#ff0000/>\n<vs=box whl=1/>\n";
    const std::string someGarbage = garbage(100000);
    const std::string nulsInGarbage = std::to_string(std::count(someGarbage.begin(), someGarbage.end(), '\0'));
    // rings that fill the room for vertices to the last one, then points the model has no room for
    const std::string fullModel = repeated("<ring sectR=10000 whl=2/>\n", 99) + "<ring sectR=9900 whl=2/>\n" +
                                  "<line mt_type=phong uColor=#ff0000>\n" + repeated("<p dx=1/>\n", 1000) + "</line>\n";
    const std::string roomMessage =
        "ERROR in ModelLoader::processTag_p: no room for 1 more vertex (1000000 at most in a model), tag <p dx=1/>";
    const std::vector<HostileCase> cases = {
        // a message where no tag is at hand names the file alone
        {"empty file", "", {}, "ERROR in ModelLoader: no tags in file %R/dt/models/x/a.txt\n" + at(a), ""},
        {"binary garbage", someGarbage, {},
         "ERROR in XMLparser: " + nulsInGarbage + " NUL bytes in file %R/dt/models/x/a.txt, read as spaces\n" + at(a),
         ""},
        {"NUL bytes between and inside tags", std::string("<mt_type=phong\0uColor=#ff0000/>\0<wheel/>", 40), {},
         "ERROR in XMLparser: 2 NUL bytes in file %R/dt/models/x/a.txt, read as spaces\n" + at(a) + unhandled +
             "<wheel/>, file %R/dt/models/x/a.txt\n" + at(a + ":1"), ""},
        {"terminal escape codes in a tag", "<wheel \x1b]0;owned\x07 \x1b[2J\x9b" "2J/>\n", {},
         unhandled + "<wheel \\x1b]0;owned\\x07 \\x1b[2J\\x9b2J/>, file %R/dt/models/x/a.txt\n" + at(a + ":1"), ""},
        {"a 10 MB line of a million unknown tags", repeated("<wheel_01/>", 1000000) + "\n", {},
         unhandled + "<wheel_01/>, file %R/dt/models/x/a.txt\n" + at(a + ":1"),
         "999999 more messages like: " + unhandled + "<wheel_01/>, file %R/dt/models/x/a.txt"},
        {"100 000 tags that each log a message", repeated("</group px=1>\n", 100000), {},
         "ERROR in ModelLoader::processTag_groupClose: no group open in this file, tag </group px=1>" + fileA +
             at(a + ":1"),
         "99999 more messages like: ERROR in ModelLoader::processTag_groupClose: no group open in this file, tag "
         "</group px=1>"},
        {"points past the room for vertices", fullModel, {}, roomMessage + fileA + at(a + ":102"),
         "999 more messages like: " + roomMessage},
        {"tag without >", noGroup + "<a=front", {},
         "ERROR in XMLparser::nextTag: no > closes the tag <a=front" + fileA + at(a + ":3"), ""},
        {"quote not closed", "<vs=box whl=\"1,2,3 />\n<a=front/>\n", {},
         "ERROR in XMLparser::nextTag: quote not closed in tag <vs=box whl=\"1,2,3 />" + fileA + at(a + ":1"), ""},
        {"block comment not closed", noGroup + "/* <a=front/>\n", {},
         "ERROR in XMLparser::removeComments: /* without */, the rest of file %R/dt/models/x/a.txt is cut\n" + at(a),
         ""},
        {"XML comment not closed", noGroup + "<!-- <a=front/>\n", {},
         "ERROR in XMLparser::removeComments: <!-- without -->, the rest of file %R/dt/models/x/a.txt is cut\n" +
             at(a),
         ""},
        {"two files include each other", "<include=\"b.txt\"/>\n", {{"/dt/models/x/b.txt", "<include=\"a.txt\"/>\n"}},
         "ERROR in ModelLoader::processTag_include: include cycle: the file is being read already, tag "
         "<include=\"a.txt\"/>\n   file %R/dt/models/x/b.txt\n" + at("/dt/models/x/b.txt:1, included from " + a + ":1"),
         ""},
        {"file includes itself twice", "<include=\"a.txt\"/>\n<include=\"a.txt\"/>\n", {},
         "ERROR in ModelLoader::processTag_include: include cycle: the file is being read already, tag "
         "<include=\"a.txt\"/>" + fileA + at(a + ":1"),
         "1 more messages like: ERROR in ModelLoader::processTag_include: include cycle: the file is being read "
         "already, tag <include=\"a.txt\"/>"},
        {"includes 1000 deep", "<include=\"c1.txt\"/>\n", includeChain(1000),
         "ERROR in ModelLoader::processTag_include: includes nested deeper than 32, tag <include=\"c33.txt\"/>\n"
         "   file %R/dt/models/x/c32.txt\n" + at(includeChainPlace(32)), ""},
        // the file that cannot be read is the include tag's fault
        {"included file missing", "<include=\"gone.txt\"/>\n", {},
         "ERROR loading %R/dt/models/x/gone.txt\n" + at(a + ":1"), ""},
    };
    checkHostileCases(cases, root);
}

// Tags with a hostile number, after a material: the first message without its "ERROR in " and line end,
// and the line of a.txt it is located at. The number reader's messages name the attribute, its value and
// why, then quote the tag.
struct NumberCase {
    const char* name;
    const char* tags;
    const char* message;
    int lineN;
};

TEST_F(Modelcheck, hostileNumbersAreRefusedOrToldWithCodeOne) {
    const NumberCase numberCases[] = {
        {"huge size", "<vs=box whl=1e30/>\n<a=front/>",
         "XMLparser::getFloatArray, whl=1e30 is out of range in <vs=box whl=1e30/>", 2},
        {"size past the float range", "<vs=box whl=1e39/>\n<a=front/>",
         "XMLparser::getFloatArray, whl=1e39 is out of range in <vs=box whl=1e39/>", 2},
        {"negative size", "<vs=box whl=-5/>\n<a=front/>",
         "readShapeProps: width -5 is below 0, the faces turn inside out, tag <vs=box whl=-5/>", 2},
        {"NaN size", "<vs=box whl=nan/>\n<a=front/>",
         "XMLparser::getFloatArray, whl=nan is not a valid number in <vs=box whl=nan/>", 2},
        {"infinite size", "<vs=box whl=-inf/>\n<a=front/>",
         "XMLparser::getFloatArray, whl=-inf is not a valid number in <vs=box whl=-inf/>", 2},
        {"a billion sections around", "<vs=cylinder whl=1 sectR=1000000000/>\n<a=wrap/>",
         "ModelBuilder::buildCylinderWall: no room for 2000000002 more vertices (1000000 at most in a model)", 3},
        {"a billion by a billion sections", "<vs=box whl=1 sectX=1000000000 sectY=1000000000/>\n<a=front/>",
         "ModelBuilder::buildFlatFace: no room for 1000000002000000001 more vertices (1000000 at most in a model)", 3},
        {"a ring of a billion sections", "<ring sectR=1000000000 whl=1/>",
         "ModelLoader::processTag_ring: sectR above 10000, tag <ring sectR=1000000000 whl=1/>\n"
         "   file %R/dt/models/x/a.txt", 2},
        {"negative sections", "<vs=cylinder whl=1 sectR=-1000000000/>\n<a=wrap/>",
         "readShapeProps: sectR -1000000000 is below 1 and gives no faces, tag <vs=cylinder whl=1 sectR=-1000000000/>",
         2},
        {"sections past the integer range", "<vs=cylinder whl=1 sectR=99999999999/>\n<a=wrap/>",
         "XMLparser::setIntValue, sectR=99999999999 is out of range in <vs=cylinder whl=1 sectR=99999999999/>", 2},
        {"huge place", "<vs=box whl=1/>\n<a=front pxyz=1e30/>",
         "XMLparser::getFloatArray, pxyz=1e30 is out of range in <a=front pxyz=1e30/>", 3},
        {"huge negative scale", "<vs=box whl=1/>\n<a=front scale=-1e30/>",
         "XMLparser::getFloatArray, scale=-1e30 is out of range in <a=front scale=-1e30/>", 3},
        {"NaN scale", "<vs=box whl=1/>\n<a=front scale=nan/>",
         "XMLparser::getFloatArray, scale=nan is not a valid number in <a=front scale=nan/>", 3},
        {"huge turn", "<vs=box whl=1/>\n<a=front ax=1e300/>",
         "XMLparser::setFloatValue, ax=1e300 is out of range in <a=front ax=1e300/>", 3},
        {"infinite line width", "<line lineWidth=inf>\n<p pxyz=0/>\n<p dx=1/>\n</line>",
         "XMLparser::setFloatValue, lineWidth=inf is not a valid number in <line lineWidth=inf>", 2},
    };
    std::vector<HostileCase> cases;
    for (const NumberCase& c : numberCases) {
        std::string location = at("/dt/models/x/a.txt:" + std::to_string(c.lineN));
        cases.push_back({c.name, std::string("<mt_type=phong uColor=#ff0000/>\n") + c.tags + "\n", {},
                         "ERROR in " + std::string(c.message) + "\n" + location, ""});
    }
    checkHostileCases(cases, root);
}

TEST_F(Modelcheck, countsOfTheMeshBeforeAndAfterMerging) {
    struct Case {
        const char* name;
        const char* model;
        const char* subModel;  // w.txt beside the model, or null
        const char* counts;
    };
    const Case cases[] = {
        {"a ring in a line", "<mt_type=phong uColor=#ff0000/>\n<line><ring sectR=4 whl=2,2,0/></line>\n", nullptr,
         "  before merging: 5 vertices, 0 triangles; after merging: 5 vertices, 0 indices"},
        {"points of no material are built but not drawn", "<ring sectR=3 whl=2/>\n", nullptr,
         "  before merging: 4 vertices, 0 triangles; after merging: 0 vertices, 0 indices"},
        {"two segments and a sub-model loaded twice, built once",
         "<mt_type=phong uColor=#ff0000/>\n<short p0=0,0,0 p1=1,0,0/>\n<short dy=1/>\n"
         "<element=\"w.txt\"/>\n<element=\"w.txt\"/>\n",
         "<mt_type=phong uColor=#00ff00/>\n<line><ring sectR=2 whl=2,2,0/></line>\n",
         "  before merging: 7 vertices, 0 triangles; after merging: 7 vertices, 0 indices"},
        {"a box: four corners a face, none shared, since each face has its own normal",
         "<mt_type=phong uColor=#ff0000/>\n<vs=box whl=2,1,4/>\n<a=front,back,left,right,top,bottom/>\n", nullptr,
         "  before merging: 24 vertices, 12 triangles; after merging: 24 vertices, 36 indices"},
        {"a cylinder wall without texture: its seam's two columns merge",
         "<mt_type=phong uColor=#ff0000/>\n<vs=cylinder whl=2,2,3 sectR=4/>\n<a=wrap/>\n", nullptr,
         "  before merging: 10 vertices, 8 triangles; after merging: 8 vertices, 24 indices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.subModel != nullptr)
            root.writeFile("/dt/models/x/w.txt", c.subModel);
        ToolRun run = check("/dt/models/x/a.txt", c.model);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(lastLine(run.out), c.counts) << run.out;
    }
}

TEST_F(Modelcheck, reportListsTheSubjectsAndTheirDrawJobs) {
    root.writeFile("/dt/models/x/w.txt", "<mt_type=wire uColor=#00ff00/>\n<short p0=0,0,0 p1=1,0,0/>\n");
    ToolRun run = check("/dt/models/x/a.txt", "<mt_type=phong uColor=#ff0000/>\n"
                                              "<line><ring sectR=4 whl=2,2,0/></line>\n"
                                              "<element name=door px=2 ay=90>\n"
                                              "  <short p0=0,0,0 p1=0,1,0/>\n"
                                              "</element>\n"
                                              "<element name=lamp attachTo=nothing/>\n"
                                              "<element=\"w.txt\" name=wheel attachTo=door scale=2/>\n"
                                              "<element=\"w.txt\" name=spare pz=-1/>\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "/dt/models/x/a.txt: 5 subjects, 3 draw jobs; box from (-1.00, -1.00, 0.00) to (1.00, 1.00, 0.00)\n"
              "  subject 0 \"\": class \"\", root, at (0.00, 0.00, 0.00), angles (0.00, 0.00, 0.00), scale 1.00, "
              "draw job 1\n"
              "  subject 1 \"door\": class \"\", parent 0, at (2.00, 0.00, 0.00), angles (0.00, 90.00, 0.00), "
              "scale 1.00, draw job 2\n"
              "  subject 2 \"lamp\": class \"\", no parent, at (0.00, 0.00, 0.00), angles (0.00, 0.00, 0.00), "
              "scale 1.00, no draw jobs\n"
              "  subject 3 \"wheel\": class \"\", parent 1, at (0.00, 0.00, 0.00), angles (0.00, 0.00, 0.00), "
              "scale 2.00, draw job 0\n"
              "  subject 4 \"spare\": class \"\", parent 0, at (0.00, 0.00, -1.00), angles (0.00, 0.00, 0.00), "
              "scale 1.00, draw job 0\n"
              "  draw job 0 of subject 3: wire lines, 2 vertices, 0 indices\n"
              "  draw job 1 of subject 0: phong line strip, 5 vertices, 0 indices\n"
              "  draw job 2 of subject 1: phong lines, 2 vertices, 0 indices\n"
              "  before merging: 9 vertices, 0 triangles; after merging: 9 vertices, 0 indices\n");
    EXPECT_EQ(run.err, "");
}

// The root's variant script runs as when a program shows the model: what it chose is reported with the seed it
// came from, the same seed gives the same choices in every run and for every model, and its messages count.
TEST_F(Modelcheck, variantScriptRunsAndASeedMakesItsChoicesAgain) {
    const std::string model = "<elementProps onDeploy=\"paint.txt\"/>\n<color_as=body uColor=#ff0000/>\n"
                              "<mt_type=phong uColor_use=body/>\n"
                              "<vs=box whl=1/>\n<a=front/>\n";
    root.writeFile("/dt/models/x/paint.txt", "<setColor=body pickOneOf=\"random\"/>\n<setColor=trim valueOf=#10203040/>\n");
    root.writeFile("/dt/models/x/a.txt", model);
    root.writeFile("/dt/models/x/b.txt", model);
    // the variant script's line of a report: "  variant script paint.txt, seed 42: colours body #..., trim ..."
    auto choices = [](const ToolRun& run) {
        std::vector<std::string> lines;
        for (size_t at = run.out.find("  variant script "); at != std::string::npos;
             at = run.out.find("  variant script ", at + 1))
            lines.push_back(run.out.substr(at, run.out.find('\n', at) - at));
        return lines;
    };
    const std::vector<std::string> args = {"--root", root.rootPath, "--seed", "42", "/dt/models/x/a.txt",
                                           "/dt/models/x/b.txt"};
    ToolRun first = runModelcheck(args, root.rootPath);
    ToolRun second = runModelcheck(args, root.rootPath);
    EXPECT_EQ(first.exitCode, 0) << first.out;
    EXPECT_TRUE(onlyReportLines(first.out)) << first.out;
    ASSERT_EQ(choices(first).size(), 2u) << first.out;
    EXPECT_EQ(choices(first)[0].rfind("  variant script paint.txt, seed 42: colours body #", 0), 0u) << first.out;
    EXPECT_NE(choices(first)[0].find(", trim #10203040; no materials"), std::string::npos) << first.out;
    EXPECT_EQ(choices(first)[1], choices(first)[0]) << "every model starts from the seed";
    EXPECT_EQ(second.out, first.out);
    // another seed, another random colour (but for one chance in sixteen million)
    ToolRun other = runModelcheck({"--root", root.rootPath, "--seed", "43", "/dt/models/x/a.txt"}, root.rootPath);
    ASSERT_EQ(choices(other).size(), 1u) << other.out;
    EXPECT_NE(choices(other)[0].substr(choices(other)[0].find(": ")), choices(first)[0].substr(choices(first)[0].find(": ")));
    // a script's mistake is a message of the model's check
    root.writeFile("/dt/models/x/paint.txt", "<setColor=body valueOf=noSuchColour/>\n");
    ToolRun told = runModelcheck({"--root", root.rootPath, "/dt/models/x/a.txt"}, root.rootPath);
    EXPECT_EQ(told.exitCode, 1) << told.out;
    EXPECT_NE(told.out.find("paint.txt:1"), std::string::npos) << told.out;
}

TEST_F(Modelcheck, messagesNameTheirPlaceThroughIncludesAndElements) {
    root.writeFile("/dt/models/x/b.txt", "\n<wheel/>\n");
    root.writeFile("/dt/models/x/w.txt", "<mt_type=phong uColor=#ff0000/>\n/* the group\n   is not open */</group>\n");
    ToolRun run = check("/dt/models/x/a.txt", "<model>\n<include=\"b.txt\"/>\n<element=\"w.txt\" name=w/>\n</model>\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "ERROR in ModelLoader::processTag, unhandled tag <wheel/>, file " + root.rootPath +
                  "/dt/models/x/b.txt\n"
                  "   at /dt/models/x/b.txt:2, included from /dt/models/x/a.txt:2\n"
                  "ERROR in ModelLoader::processTag_groupClose: no group open in this file, tag </group>\n"
                  "   file " + root.rootPath + "/dt/models/x/w.txt\n"
                  "   at /dt/models/x/w.txt:3, loaded by element at /dt/models/x/a.txt:3\n"
                  "/dt/models/x/a.txt: 2 subjects, 0 draw jobs; box from (0.00, 0.00, 0.00) to (0.00, 0.00, 0.00)\n"
                  "  subject 0 \"\": class \"\", root, at (0.00, 0.00, 0.00), angles (0.00, 0.00, 0.00), scale 1.00, "
                  "no draw jobs\n"
                  "  subject 1 \"w\": class \"\", parent 0, at (0.00, 0.00, 0.00), angles (0.00, 0.00, 0.00), "
                  "scale 1.00, no draw jobs\n"
                  "  before merging: 0 vertices, 0 triangles; after merging: 0 vertices, 0 indices\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace
