// modelcheck's exports run as its own process: the files it writes for a table of small fixtures and for
// every shipped model and example pass the Khronos glTF validator (node, from .tools/) without a warning,
// "assimp info" reads them with the counts the summary lines give, tinygltf reads back the linear colours,
// line primitives, shared meshes, images and node tree, and nothing is written anywhere but beside the
// output file.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempAppRoot.h"
#include "tests/support/ToolRun.h"

namespace {

const int runMillis = 60000;
const char* const modelPath = "/dt/models/x/a.txt";
const char* const oneBox =
    "<mt_type=phong uColor=#ff8000/>\n<vs=box whl=2,1,4/>\n<a=front,back,left,right,top,bottom/>\n";
// A 2 x 2 image: red, green / blue, and a see-through white.
const unsigned char picture[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};

// The counts a summary line gives (-1 where it gives none): the glTF line's from nodes to textures, the
// OBJ line's objects and then the same from vertices on.
struct Summary {
    long long nodesN = -1, meshesN = -1, primitivesN = -1, objectsN = -1, verticesN = -1, facesN = -1, linesN = -1,
              materialsN = -1, texturesN = -1;
};

// The numbers of the text after the file name on the line of the output that begins with the prefix, in
// order; none when there is no such line.
std::vector<long long> summaryNumbers(const std::string& out, const std::string& prefix) {
    std::vector<long long> numbers;
    size_t at = out.find(prefix);
    if (at == std::string::npos)
        return numbers;
    size_t colonN = out.find(": ", at);
    std::istringstream words(out.substr(colonN + 2, out.find('\n', at) - colonN - 2));
    for (std::string word; words >> word;)
        if (word.find_first_not_of("0123456789") == std::string::npos)
            numbers.push_back(std::stoll(word));
    return numbers;
}

// The counts of the line "  glTF written to ...".
Summary gltfSummary(const std::string& out) {
    Summary s;
    std::vector<long long> n = summaryNumbers(out, "  glTF written to ");
    long long* counts[] = {&s.nodesN, &s.meshesN, &s.primitivesN, &s.verticesN,
                           &s.facesN, &s.linesN,  &s.materialsN,  &s.texturesN};
    for (size_t i = 0; i < n.size() && i < 8; i++)
        *counts[i] = n[i];
    return s;
}

// The counts of the line "  OBJ written to ... with ...".
Summary objSummary(const std::string& out) {
    Summary s;
    std::vector<long long> n = summaryNumbers(out, "  OBJ written to ");
    long long* counts[] = {&s.objectsN, &s.verticesN, &s.facesN, &s.linesN, &s.materialsN, &s.texturesN};
    for (size_t i = 0; i < n.size() && i < 6; i++)
        *counts[i] = n[i];
    return s;
}

// The number "assimp info" prints after the label ("Meshes:"), -1 when it prints none.
long long assimpCount(const std::string& info, const std::string& label) {
    size_t at = info.find("\n" + label);
    return at == std::string::npos ? -1 : std::stoll(info.substr(at + 1 + label.size()));
}

// The faces of the meshes "assimp info" lists as of the one primitive type ("triangle", "line"), summed.
long long assimpFacesOfType(const std::string& info, const std::string& type) {
    static const std::regex meshLine("\\[(\\d+) / \\d+ / (\\d+) \\| ([a-z ]+)\\]");
    long long facesN = 0;
    for (std::sregex_iterator it(info.begin(), info.end(), meshLine), end; it != end; ++it)
        if ((*it)[3] == type)
            facesN += std::stoll((*it)[2]);
    return facesN;
}

// How many lines of the text begin with the prefix.
long long linesStartingWith(const std::string& text, const std::string& prefix) {
    long long n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

// The numbers modelcheck's report gives after "after merging": the model's draw jobs' vertices and indices.
std::pair<long long, long long> afterMerging(const std::string& out) {
    std::smatch match;
    if (!std::regex_search(out, match, std::regex("after merging: (\\d+) vertices, (\\d+) indices")))
        return {-1, -1};
    return {std::stoll(match[1]), std::stoll(match[2])};
}

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The names of the files in the folder.
std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A data root of the test's own with the shipped shaders, and a folder out/ in it for the exports.
class ModelExport : public ::testing::Test {
protected:
    void SetUp() override {
        root.linkFolder("/dt/shaders", testBinaryFolder() + "/dt/shaders");
        outFolder = root.rootPath + "/out";
        std::filesystem::create_directories(outFolder);
    }

    ToolRun modelcheck(const std::vector<std::string>& args) {
        std::vector<std::string> command = {testBinaryFolder() + "/modelcheck"};
        command.insert(command.end(), args.begin(), args.end());
        return runTool(command, root.rootPath, runMillis);
    }
    // Writes the model file and exports it to out/NAME.glb and out/NAME.obj.
    ToolRun exportFixture(const std::string& text, const std::string& name) {
        root.writeFile(modelPath, text);
        return modelcheck({"--root", root.rootPath, "--gltf", outFolder + "/" + name + ".glb", "--obj",
                           outFolder + "/" + name + ".obj", modelPath});
    }
    // The validator's report of the files (exit 0: no errors in any).
    ToolRun validate(const std::vector<std::string>& gltfPaths) {
        std::vector<std::string> command = {"/usr/bin/env", "node",
                                            std::string(KESTROVA_SOURCE_DIR) + "/tests/tools/validate_gltf.js",
                                            std::string(KESTROVA_SOURCE_DIR) + "/.tools/gltf-validator"};
        command.insert(command.end(), gltfPaths.begin(), gltfPaths.end());
        return runTool(command, root.rootPath, runMillis);
    }
    // What "assimp info" prints of the file, read as it stands (no merging or clean-up of its own).
    std::string assimpInfo(const std::string& path) {
        ToolRun run = runTool({"/usr/bin/env", "assimp", "info", path, "-r"}, root.rootPath, runMillis);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        return run.out;
    }
    // assimp reads both files with the summary lines' counts (the output's). It adds a default material to
    // each and counts a line segment as a face of its own. Of glTF it reads one mesh per primitive, a
    // shared one once; of OBJ a node an object under a node for the file, and a face's or a segment's
    // corners as vertices of their own (an OBJ file's own vertices are its "v" records).
    void expectAssimpAgrees(const std::string& out, const std::string& glbPath, const std::string& objPath) {
        Summary s = gltfSummary(out);
        std::string gltf = assimpInfo(glbPath);
        EXPECT_EQ(assimpCount(gltf, "Nodes:"), s.nodesN);
        EXPECT_EQ(assimpCount(gltf, "Meshes:"), s.primitivesN);
        EXPECT_EQ(assimpCount(gltf, "Vertices:"), s.verticesN);
        EXPECT_EQ(assimpCount(gltf, "Faces:"), s.facesN + s.linesN);
        EXPECT_EQ(assimpFacesOfType(gltf, "triangle"), s.facesN);
        EXPECT_EQ(assimpFacesOfType(gltf, "line"), s.linesN);
        EXPECT_EQ(assimpCount(gltf, "Materials:"), s.materialsN + 1);
        EXPECT_EQ(assimpCount(gltf, "Textures (embed.):"), s.texturesN);
        Summary o = objSummary(out);
        std::string obj = assimpInfo(objPath);
        EXPECT_EQ(assimpCount(obj, "Nodes:"), o.objectsN + 1);
        EXPECT_EQ(linesStartingWith(readText(objPath), "v "), o.verticesN);
        EXPECT_EQ(assimpCount(obj, "Vertices:"), o.facesN * 3 + o.linesN * 2);
        EXPECT_EQ(assimpCount(obj, "Faces:"), o.facesN + o.linesN);
        EXPECT_EQ(assimpFacesOfType(obj, "triangle"), o.facesN);
        EXPECT_EQ(assimpFacesOfType(obj, "line"), o.linesN);
        EXPECT_EQ(assimpCount(obj, "Materials:"), o.materialsN + 1);
    }
    // The validator finds neither errors nor warnings in any of the files.
    void expectValid(const std::vector<std::string>& gltfPaths) {
        ToolRun report = validate(gltfPaths);
        EXPECT_EQ(report.exitCode, 0) << report.out << report.err;
        for (const std::string& path : gltfPaths)
            EXPECT_NE(report.out.find(path + ": 0 errors, 0 warnings\n"), std::string::npos) << report.out;
    }
    static tinygltf::Model readGltf(const std::string& path) {
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string err, warn;
        EXPECT_TRUE(loader.LoadBinaryFromFile(&model, &err, &warn, path)) << err;
        return model;
    }
    void writePicture(const std::string& dataPath) {
        std::string fullPath = root.writeFile(dataPath, "");
        ASSERT_NE(stbi_write_png(fullPath.c_str(), 2, 2, 4, picture, 8), 0);
    }

    TempAppRoot root;
    std::string outFolder;
};

TEST_F(ModelExport, oneBoxGivesTheSameCountsAndColourInEveryReader) {
    ToolRun run = exportFixture(oneBox, "box");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string counts = "24 vertices, 12 faces, 0 lines, 1 material, 0 textures; left out 0 point draw jobs\n";
    EXPECT_NE(run.out.find("  glTF written to " + outFolder + "/box.glb: 1 node, 1 mesh, 1 primitive, " + counts),
              std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find("  OBJ written to " + outFolder + "/box.obj with " + outFolder + "/box.mtl: 1 object, " + counts),
        std::string::npos)
        << run.out;
    EXPECT_EQ(filesIn(outFolder), (std::set<std::string>{"box.glb", "box.obj", "box.mtl"}));
    expectValid({outFolder + "/box.glb"});
    expectAssimpAgrees(run.out, outFolder + "/box.glb", outFolder + "/box.obj");

    tinygltf::Model gltf = readGltf(outFolder + "/box.glb");
    ASSERT_EQ(gltf.materials.size(), 1u);
    const std::vector<double>& color = gltf.materials[0].pbrMetallicRoughness.baseColorFactor;
    ASSERT_EQ(color.size(), 4u);
    EXPECT_DOUBLE_EQ(color[0], 1);
    EXPECT_NEAR(color[1], 0.2158605, 1e-6);  // #80 in sRGB, made linear
    EXPECT_DOUBLE_EQ(color[2], 0);
    EXPECT_DOUBLE_EQ(color[3], 1);
    EXPECT_EQ(gltf.materials[0].alphaMode, "OPAQUE");
    ASSERT_EQ(gltf.meshes.size(), 1u);
    const tinygltf::Accessor& indices = gltf.accessors[gltf.meshes[0].primitives[0].indices];
    EXPECT_EQ(indices.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    EXPECT_EQ(indices.count, 36u);
    EXPECT_NE(readText(outFolder + "/box.mtl").find("newmtl material0\nKd 1 0.501961 0\nd 1\n"), std::string::npos);
}

// The files loaded on their own: the programs' root files, the viewer's floor, and the examples' models
// (everything under dt/models/examples but their variant scripts, *_deploy.txt).
bool isModelLoadedOnItsOwn(const std::filesystem::path& path, const std::string& dataPath) {
    std::string fileName = path.filename().string();
    const std::string scriptEnding = "_deploy.txt";
    bool script = fileName.size() > scriptEnding.size() &&
                  fileName.compare(fileName.size() - scriptEnding.size(), scriptEnding.size(), scriptEnding) == 0;
    return path.extension() == ".txt" &&
           (fileName.rfind("root", 0) == 0 || dataPath.rfind("/dt/models/viewer/", 0) == 0 ||
            (dataPath.rfind("/dt/models/examples/", 0) == 0 && !script));
}

TEST_F(ModelExport, everyShippedModelAndExamplePassesTheValidatorAndReadsBackWithItsCounts) {
    std::string dataFolder = testBinaryFolder();
    std::vector<std::string> gltfPaths;
    int modelN = 0;
    int withLinesN = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder + "/dt/models")) {
        std::string dataPath = entry.path().string().substr(dataFolder.size());
        if (!entry.is_regular_file() || !isModelLoadedOnItsOwn(entry.path(), dataPath))
            continue;
        SCOPED_TRACE(dataPath);
        std::string base = outFolder + "/model" + std::to_string(modelN++);
        ToolRun run = modelcheck({"--gltf", base + ".glb", "--obj", base + ".obj", dataPath});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        Summary summary = gltfSummary(run.out);
        EXPECT_GT(summary.facesN, 0);
        withLinesN += summary.linesN > 0 ? 1 : 0;
        // every draw job is written, each once: the file holds what the report counts of the jobs
        EXPECT_NE(run.out.find("; left out 0 point draw jobs\n"), std::string::npos) << run.out;
        EXPECT_EQ(afterMerging(run.out), std::make_pair(summary.verticesN, summary.facesN * 3));
        expectAssimpAgrees(run.out, base + ".glb", base + ".obj");
        gltfPaths.push_back(base + ".glb");
    }
    // the car of kestrova_tolvan, the pack and two cars of kestrova_brennick, the floor, the examples
    ASSERT_GE(gltfPaths.size(), 15u);
    EXPECT_GE(withLinesN, 4);  // the cars' wheels and trim, the examples of lines and projections
    expectValid(gltfPaths);
}

// What one fixture's export left: the tool's output, the glTF file read back, the OBJ and MTL texts.
struct Exported {
    std::string out;
    tinygltf::Model gltf;
    std::string obj;
    std::string mtl;
};

// A fixture of the export table: a few lines of model file (beside the shared files the table writes),
// the counts of its two summary lines, and what else its export must show.
struct ExportFixture {
    const char* name;  // of the case and of its output files
    const char* model;
    const char* gltfCounts;  // the glTF line after the file name, up to "; left out"
    const char* objCounts;   // the OBJ line after the MTL file's name
    void (*check)(const Exported& e);
};

// The box's colour #6e0a2880 in sRGB is linear (0.155926, 0.003035, 0.021219) (the last under the curve's
// straight foot); alpha stays as it is. The MTL file keeps the model file's values.
void checkLinearColour(const Exported& e) {
    ASSERT_EQ(e.gltf.materials.size(), 1u);
    const std::vector<double>& color = e.gltf.materials[0].pbrMetallicRoughness.baseColorFactor;
    const double linear[4] = {0.1559265, 0.0030353, 0.0212190, 128 / 255.0};
    ASSERT_EQ(color.size(), 4u);
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(color[i], linear[i], 1e-4) << i;
    EXPECT_EQ(e.gltf.materials[0].alphaMode, "BLEND");
    EXPECT_NE(e.mtl.find("\nKd 0.431373 0.0392157 0.156863\nd 0.501961\nillum 2\n"), std::string::npos) << e.mtl;
    // the engine's axes are glTF's: the box 2 wide (X), 1 high (Y), 4 long (Z), centred
    const tinygltf::Accessor& positions = e.gltf.accessors[e.gltf.meshes[0].primitives[0].attributes.at("POSITION")];
    EXPECT_EQ(positions.maxValues, (std::vector<double>{1, 0.5, 2}));
    EXPECT_EQ(positions.minValues, (std::vector<double>{-1, -0.5, -2}));
    // in metres: the root scales 10 cm units, and the asset says so
    ASSERT_EQ(e.gltf.nodes.size(), 1u);
    EXPECT_EQ(e.gltf.nodes[0].scale, (std::vector<double>{0.1, 0.1, 0.1}));
    ASSERT_TRUE(e.gltf.asset.extras.Has("modelUnitInMetres"));
    EXPECT_DOUBLE_EQ(e.gltf.asset.extras.Get("modelUnitInMetres").GetNumberAsDouble(), 0.1);
    EXPECT_NE(e.obj.find("\no subject0\n"), std::string::npos);  // an unnamed subject's object
}

// A segment, a three-point strip and a loop of a ring's five points (the last on the first): glTF's LINES,
// LINE_STRIP and LINE_LOOP, unlit in their colour; "l" records in OBJ, the loop's back to its start.
void checkLines(const Exported& e) {
    ASSERT_EQ(e.gltf.meshes.size(), 1u);
    const std::vector<tinygltf::Primitive>& primitives = e.gltf.meshes[0].primitives;
    ASSERT_EQ(primitives.size(), 3u);
    const int modes[3] = {TINYGLTF_MODE_LINE, TINYGLTF_MODE_LINE_STRIP, TINYGLTF_MODE_LINE_LOOP};
    const size_t indicesN[3] = {2, 3, 5};
    for (int primitiveN = 0; primitiveN < 3; primitiveN++) {
        SCOPED_TRACE(primitiveN);
        const tinygltf::Primitive& primitive = primitives[primitiveN];
        EXPECT_EQ(primitive.mode, modes[primitiveN]);
        EXPECT_EQ(e.gltf.accessors[primitive.indices].count, indicesN[primitiveN]);
        EXPECT_EQ(primitive.attributes.count("NORMAL"), 0u);
        ASSERT_GE(primitive.material, 0);
        const tinygltf::Material& material = e.gltf.materials[primitive.material];
        EXPECT_EQ(material.extensions.count("KHR_materials_unlit"), 1u);
        EXPECT_EQ(material.pbrMetallicRoughness.baseColorFactor, (std::vector<double>{0, 1, 0, 1}));
    }
    EXPECT_EQ(e.gltf.extensionsUsed, std::vector<std::string>{"KHR_materials_unlit"});
    EXPECT_NE(e.obj.find("\nl 1 2\n"), std::string::npos) << e.obj;
    EXPECT_NE(e.obj.find("\nl 3 4 5\n"), std::string::npos) << e.obj;
    EXPECT_NE(e.obj.find("\nl 6 7 8 9 10 6\n"), std::string::npos) << e.obj;
    EXPECT_EQ(linesStartingWith(e.obj, "f "), 0);
    EXPECT_EQ(linesStartingWith(e.mtl, "illum 0"), 3);  // unshaded, as they are drawn
}

// Four wheels of one file: one mesh, named after the first, placed by four nodes (children: not scaled);
// four named objects in OBJ.
void checkSharedWheels(const Exported& e) {
    ASSERT_EQ(e.gltf.meshes.size(), 1u);
    EXPECT_EQ(e.gltf.meshes[0].name, "wheelFL");
    ASSERT_EQ(e.gltf.nodes.size(), 5u);
    EXPECT_EQ(e.gltf.nodes[0].mesh, -1);
    EXPECT_EQ(e.gltf.nodes[0].children, (std::vector<int>{1, 2, 3, 4}));
    for (int nodeN = 1; nodeN < 5; nodeN++) {
        EXPECT_EQ(e.gltf.nodes[nodeN].mesh, 0) << nodeN;
        EXPECT_TRUE(e.gltf.nodes[nodeN].scale.empty()) << nodeN;
    }
    EXPECT_EQ(e.gltf.nodes[1].translation, (std::vector<double>{8, 0, 19}));
    size_t at = 0;
    for (const char* name : {"wheelFL", "wheelFR", "wheelRL", "wheelRR"}) {
        at = e.obj.find("\no " + std::string(name) + "\n", at);
        EXPECT_NE(at, std::string::npos) << name;
    }
    EXPECT_EQ(linesStartingWith(e.obj, "o "), 4);
    EXPECT_EQ(linesStartingWith(e.obj, "l "), 4);
}

// A textured face: the embedded image is the base colour texture (which glTF reads as sRGB, as the
// engine does) and no other texture of the material; the colour factor leaves it as it is.
void checkBaseColourTexture(const Exported& e) {
    ASSERT_EQ(e.gltf.images.size(), 1u);
    EXPECT_GE(e.gltf.images[0].bufferView, 0);
    EXPECT_EQ(e.gltf.images[0].image, std::vector<unsigned char>(picture, picture + 16));
    ASSERT_EQ(e.gltf.textures.size(), 1u);
    EXPECT_EQ(e.gltf.textures[0].source, 0);
    ASSERT_EQ(e.gltf.materials.size(), 1u);
    const tinygltf::Material& material = e.gltf.materials[0];
    EXPECT_EQ(material.pbrMetallicRoughness.baseColorTexture.index, 0);
    EXPECT_EQ(material.pbrMetallicRoughness.baseColorTexture.texCoord, 0);
    EXPECT_EQ(material.pbrMetallicRoughness.metallicRoughnessTexture.index, -1);
    EXPECT_EQ(material.emissiveTexture.index, -1);
    EXPECT_EQ(material.normalTexture.index, -1);
    EXPECT_EQ(material.occlusionTexture.index, -1);
    EXPECT_EQ(material.pbrMetallicRoughness.baseColorFactor, (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(e.gltf.meshes[0].primitives[0].attributes.count("TEXCOORD_0"), 1u);
    EXPECT_NE(e.mtl.find("\nmap_Kd pic.png\n"), std::string::npos);
}

TEST_F(ModelExport, eachFixtureExportsFaithfullyAndPassesEveryReader) {
    const ExportFixture fixtures[] = {
        {"colour",
         "<mt_type=phong uColor=#6e0a2880 uAlphaBlending/>\n<vs=box whl=2,1,4/>\n"
         "<a=front,back,left,right,top,bottom/>\n",
         "1 node, 1 mesh, 1 primitive, 24 vertices, 12 faces, 0 lines, 1 material, 0 textures",
         "1 object, 24 vertices, 12 faces, 0 lines, 1 material, 0 textures", checkLinearColour},
        {"lines",
         "<mt_type=wire uColor=#00ff00/>\n<short p0=0,0,0 p1=1,0,0/>\n"
         "<line>\n  <p pxyz=0,0,0/>\n  <p dx=2/>\n  <p dy=2/>\n</line>\n"
         "<mt_type=wire uColor=#00ff00 primitiveType=GL_LINE_LOOP/>\n<ring whl=2,2,0 sectR=4/>\n",
         "1 node, 1 mesh, 3 primitives, 10 vertices, 0 faces, 8 lines, 3 materials, 0 textures",
         "1 object, 10 vertices, 0 faces, 8 lines, 3 materials, 0 textures", checkLines},
        {"wheels",
         "<element=\"w.txt\" name=wheelFL px=8 pz=19/>\n<element=\"w.txt\" name=wheelFR px=-8 pz=19 ay=180/>\n"
         "<element=\"w.txt\" name=wheelRL px=8 pz=-18/>\n<element=\"w.txt\" name=wheelRR px=-8 pz=-18 ay=180/>\n",
         "5 nodes, 1 mesh, 2 primitives, 10 vertices, 4 faces, 1 line, 2 materials, 0 textures",
         "4 objects, 40 vertices, 16 faces, 4 lines, 2 materials, 0 textures", checkSharedWheels},
        {"texture", "<mt_type=phong uTex0_src=\"pic.png\"/>\n<vs=box whl=1,1,1/>\n<a=front/>\n",
         "1 node, 1 mesh, 1 primitive, 4 vertices, 2 faces, 0 lines, 1 material, 1 texture",
         "1 object, 4 vertices, 2 faces, 0 lines, 1 material, 1 texture", checkBaseColourTexture},
    };
    // a wheel: two faces of a box and a spoke
    root.writeFile("/dt/models/x/w.txt",
                   "<mt_type=phong uColor=#202020/>\n<vs=box whl=1,1,1/>\n<a=front,back/>\n"
                   "<mt_type=wire uColor=#d0d4dc/>\n<short p0=0,0,0 p1=0,1,0/>\n");
    writePicture("/dt/models/x/pic.png");
    std::vector<std::string> gltfPaths;
    for (const ExportFixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        std::string base = outFolder + "/" + fixture.name;
        ToolRun run = exportFixture(fixture.model, fixture.name);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string leftOut = "; left out 0 point draw jobs\n";
        std::string gltfLine = "  glTF written to " + base + ".glb: " + fixture.gltfCounts + leftOut;
        std::string objLine = "  OBJ written to " + base + ".obj with " + base + ".mtl: " + fixture.objCounts + leftOut;
        EXPECT_NE(run.out.find(gltfLine), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(objLine), std::string::npos) << run.out;
        expectAssimpAgrees(run.out, base + ".glb", base + ".obj");
        Exported exported{run.out, readGltf(base + ".glb"), readText(base + ".obj"), readText(base + ".mtl")};
        fixture.check(exported);
        gltfPaths.push_back(base + ".glb");
    }
    expectValid(gltfPaths);
}

TEST_F(ModelExport, aTexturedModelEmbedsItsImageAndCopiesItBesideTheObjFile) {
    writePicture("/dt/models/tex/pic.png");
    ToolRun run =
        exportFixture("<mt_type=phong uTex0_src=\"../tex/pic.png\"/>\n<vs=box whl=1,1,1/>\n<a=front/>\n", "pic");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(filesIn(outFolder), (std::set<std::string>{"pic.glb", "pic.obj", "pic.mtl", "pic.png"}));
    EXPECT_EQ(filesIn(root.rootPath + "/dt/models/tex"), std::set<std::string>{"pic.png"});
    expectValid({outFolder + "/pic.glb"});
    expectAssimpAgrees(run.out, outFolder + "/pic.glb", outFolder + "/pic.obj");

    tinygltf::Model gltf = readGltf(outFolder + "/pic.glb");
    ASSERT_EQ(gltf.images.size(), 1u);
    EXPECT_EQ(gltf.images[0].mimeType, "image/png");
    EXPECT_GE(gltf.images[0].bufferView, 0);  // embedded, not a file beside it
    EXPECT_EQ(gltf.images[0].image, std::vector<unsigned char>(picture, picture + 16));
    ASSERT_EQ(gltf.materials.size(), 1u);
    EXPECT_EQ(gltf.materials[0].pbrMetallicRoughness.baseColorTexture.index, 0);
    EXPECT_EQ(gltf.materials[0].alphaMode, "MASK");  // unblended, its see-through pixel cut out

    int width = 0, height = 0, channelsN = 0;
    unsigned char* pCopy = stbi_load((outFolder + "/pic.png").c_str(), &width, &height, &channelsN, 4);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(pCopy, pCopy + 16), std::vector<unsigned char>(picture, picture + 16));
    stbi_image_free(pCopy);
    EXPECT_NE(readText(outFolder + "/pic.mtl").find("\nmap_Kd pic.png\n"), std::string::npos);
}

TEST_F(ModelExport, aMissingTextureIsSaidAndTheModelExportsWithoutIt) {
    ToolRun run = exportFixture("<mt_type=phong uTex0_src=\"none.png\"/>\n<vs=box whl=1,1,1/>\n<a=front/>\n", "m");
    EXPECT_EQ(run.exitCode, 1);  // the load logged the unreadable image
    EXPECT_NE(run.out.find("  not exported: texture " + root.rootPath +
                           "/dt/models/x/none.png is missing: exported "
                           "without it\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("4 vertices, 2 faces, 0 lines, 1 material, 0 textures;"), std::string::npos) << run.out;
    EXPECT_EQ(filesIn(outFolder), (std::set<std::string>{"m.glb", "m.obj", "m.mtl"}));
    EXPECT_EQ(readText(outFolder + "/m.mtl").find("map_Kd"), std::string::npos);
    EXPECT_EQ(validate({outFolder + "/m.glb"}).exitCode, 0);
}

TEST_F(ModelExport, elementsAreChildNodesWithTheirPlacementAndLinesAreKept) {
    root.writeFile("/dt/models/x/w.txt", "<mt_type=phong uColor=#202020/>\n<vs=box whl=1,1,1/>\n<a=front/>\n");
    ToolRun run = exportFixture(std::string(oneBox) +
                                    "<element name=door px=2 ay=90>\n  <a=top/>\n</element>\n"
                                    "<element=\"w.txt\" class=CarWheel name=wheel attachTo=door pz=3/>\n"
                                    "<mt_type=wire uColor=#00ff00/>\n<short p0=0,0,0 p1=1,0,0/>\n",
                                "e");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("3 nodes, 3 meshes, 4 primitives, 34 vertices, 16 faces, 1 line, 3 materials, 0 textures; "
                           "left out 0 point draw jobs\n"),
              std::string::npos)
        << run.out;
    expectValid({outFolder + "/e.glb"});
    expectAssimpAgrees(run.out, outFolder + "/e.glb", outFolder + "/e.obj");
    tinygltf::Model gltf = readGltf(outFolder + "/e.glb");
    ASSERT_EQ(gltf.nodes.size(), 3u);
    ASSERT_EQ(gltf.scenes.size(), 1u);
    EXPECT_EQ(gltf.scenes[0].nodes, std::vector<int>{0});
    EXPECT_EQ(gltf.nodes[0].children, std::vector<int>{1});
    EXPECT_EQ(gltf.nodes[1].children, std::vector<int>{2});
    EXPECT_EQ(gltf.nodes[1].name, "door");
    EXPECT_EQ(gltf.nodes[1].translation, (std::vector<double>{2, 0, 0}));
    ASSERT_EQ(gltf.nodes[1].rotation.size(), 4u);
    EXPECT_NEAR(gltf.nodes[1].rotation[1], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(gltf.nodes[1].rotation[3], std::sqrt(0.5), 1e-6);
    EXPECT_EQ(gltf.nodes[2].name, "wheel");
    EXPECT_EQ(gltf.nodes[2].translation, (std::vector<double>{0, 0, 3}));
    // OBJ has no nodes: the wheel's face lands where the door's turn takes it, about x = 5
    std::string obj = readText(outFolder + "/e.obj");
    std::string wheel = obj.substr(obj.find("o wheel\n"));
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(wheel.c_str(), "o wheel\nv %f %f %f", &x, &y, &z), 3);
    EXPECT_NEAR(x, 5, 0.51f);
    EXPECT_NEAR(z, 0, 0.51f);
}

TEST_F(ModelExport, anOutputThatCannotBeWrittenExitsWithCodeFour) {
    root.writeFile(modelPath, oneBox);
    const std::string missingFolder = root.rootPath + "/missing";
    ToolRun run = modelcheck({"--root", root.rootPath, "--gltf", missingFolder + "/a.glb", modelPath});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "modelcheck: cannot open " + missingFolder + "/a.glb to write\n");
    run = modelcheck({"--root", root.rootPath, "--obj", missingFolder + "/a.obj", modelPath});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "modelcheck: cannot open " + missingFolder + "/a.obj to write\n");
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
}

}  // namespace
