// modelcheck's exports run as its own process: the files it writes for small fixtures and for every shipped
// model pass the Khronos glTF validator (node, from .tools/), "assimp info" reads them with the counts the
// summary line gives, tinygltf reads back the colours, images and node tree, and nothing is written
// anywhere but beside the output file.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

// The counts a summary line gives.
struct Summary {
    long long nodesN = -1, meshesN = -1, primitivesN = -1, verticesN = -1, facesN = -1, materialsN = -1, texturesN = -1;
};

// The counts of the line of the output that begins "  glTF written to", all -1 when there is none: the
// numbers of its text after the file name, in order.
Summary gltfSummary(const std::string& out) {
    Summary s;
    size_t at = out.find("  glTF written to ");
    if (at == std::string::npos)
        return s;
    std::istringstream words(out.substr(out.find(": ", at) + 2, out.find('\n', at) - out.find(": ", at) - 2));
    long long* counts[] = {&s.nodesN, &s.meshesN, &s.primitivesN, &s.verticesN, &s.facesN, &s.materialsN, &s.texturesN};
    int countN = 0;
    for (std::string word; countN < 7 && words >> word;)
        if (word.find_first_not_of("0123456789") == std::string::npos)
            *counts[countN++] = std::stoll(word);
    return s;
}

// The number "assimp info" prints after the label ("Meshes:"), -1 when it prints none.
long long assimpCount(const std::string& info, const std::string& label) {
    size_t at = info.find("\n" + label);
    return at == std::string::npos ? -1 : std::stoll(info.substr(at + 1 + label.size()));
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
    // assimp reads both files with the summary's counts. It adds a default material to each, reads one
    // mesh per primitive, and an OBJ face's corners as vertices of their own, under a node for the file.
    void expectAssimpAgrees(const Summary& s, const std::string& glbPath, const std::string& objPath) {
        std::string gltf = assimpInfo(glbPath);
        EXPECT_EQ(assimpCount(gltf, "Nodes:"), s.nodesN);
        EXPECT_EQ(assimpCount(gltf, "Meshes:"), s.primitivesN);
        EXPECT_EQ(assimpCount(gltf, "Vertices:"), s.verticesN);
        EXPECT_EQ(assimpCount(gltf, "Faces:"), s.facesN);
        EXPECT_EQ(assimpCount(gltf, "Materials:"), s.materialsN + 1);
        EXPECT_EQ(assimpCount(gltf, "Textures (embed.):"), s.texturesN);
        std::string obj = assimpInfo(objPath);
        EXPECT_EQ(assimpCount(obj, "Nodes:"), s.meshesN + 1);
        EXPECT_EQ(assimpCount(obj, "Meshes:"), s.primitivesN);
        EXPECT_EQ(assimpCount(obj, "Vertices:"), s.facesN * 3);
        EXPECT_EQ(assimpCount(obj, "Faces:"), s.facesN);
        EXPECT_EQ(assimpCount(obj, "Materials:"), s.materialsN + 1);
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
    const std::string counts = "24 vertices, 12 faces, 1 material, 0 textures; left out 0 line and 0 point draw jobs\n";
    EXPECT_NE(run.out.find("  glTF written to " + outFolder + "/box.glb: 1 node, 1 mesh, 1 primitive, " + counts),
              std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find("  OBJ written to " + outFolder + "/box.obj with " + outFolder + "/box.mtl: 1 object, " + counts),
        std::string::npos)
        << run.out;
    EXPECT_EQ(filesIn(outFolder), (std::set<std::string>{"box.glb", "box.obj", "box.mtl"}));
    ToolRun report = validate({outFolder + "/box.glb"});
    EXPECT_EQ(report.exitCode, 0) << report.out << report.err;
    EXPECT_NE(report.out.find(": 0 errors, 0 warnings"), std::string::npos) << report.out;
    expectAssimpAgrees(gltfSummary(run.out), outFolder + "/box.glb", outFolder + "/box.obj");

    tinygltf::Model gltf = readGltf(outFolder + "/box.glb");
    ASSERT_EQ(gltf.materials.size(), 1u);
    const std::vector<double>& color = gltf.materials[0].pbrMetallicRoughness.baseColorFactor;
    ASSERT_EQ(color.size(), 4u);
    EXPECT_DOUBLE_EQ(color[0], 1);
    EXPECT_NEAR(color[1], 128 / 255.0, 1e-7);
    EXPECT_DOUBLE_EQ(color[2], 0);
    EXPECT_DOUBLE_EQ(color[3], 1);
    EXPECT_EQ(gltf.materials[0].alphaMode, "OPAQUE");
    ASSERT_EQ(gltf.meshes.size(), 1u);
    const tinygltf::Accessor& indices = gltf.accessors[gltf.meshes[0].primitives[0].indices];
    EXPECT_EQ(indices.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    EXPECT_EQ(indices.count, 36u);
    EXPECT_NE(readText(outFolder + "/box.mtl").find("newmtl material0\nKd 1 0.501961 0\nd 1\n"), std::string::npos);
}

TEST_F(ModelExport, everyShippedModelPassesTheValidatorAndReadsBackWithItsCounts) {
    std::string dataFolder = testBinaryFolder();
    std::vector<std::string> gltfPaths;
    int modelN = 0;
    // The models the two programs load are the root files under dt/models.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder + "/dt/models")) {
        std::string fileName = entry.path().filename().string();
        if (!entry.is_regular_file() || fileName.rfind("root", 0) != 0 || entry.path().extension() != ".txt")
            continue;
        std::string dataPath = entry.path().string().substr(dataFolder.size());
        SCOPED_TRACE(dataPath);
        std::string base = outFolder + "/model" + std::to_string(modelN++);
        ToolRun run = modelcheck({"--gltf", base + ".glb", "--obj", base + ".obj", dataPath});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        Summary summary = gltfSummary(run.out);
        EXPECT_GT(summary.facesN, 0);
        expectAssimpAgrees(summary, base + ".glb", base + ".obj");
        gltfPaths.push_back(base + ".glb");
    }
    ASSERT_GE(gltfPaths.size(), 3u);  // the car of kestrova_tolvan, and the pack and two cars of kestrova_brennick
    ToolRun report = validate(gltfPaths);
    EXPECT_EQ(report.exitCode, 0) << report.out << report.err;
}

TEST_F(ModelExport, aTexturedModelEmbedsItsImageAndCopiesItBesideTheObjFile) {
    writePicture("/dt/models/tex/pic.png");
    ToolRun run =
        exportFixture("<mt_type=phong uTex0_src=\"../tex/pic.png\"/>\n<vs=box whl=1,1,1/>\n<a=front/>\n", "pic");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(filesIn(outFolder), (std::set<std::string>{"pic.glb", "pic.obj", "pic.mtl", "pic.png"}));
    EXPECT_EQ(filesIn(root.rootPath + "/dt/models/tex"), std::set<std::string>{"pic.png"});
    EXPECT_EQ(validate({outFolder + "/pic.glb"}).exitCode, 0);
    expectAssimpAgrees(gltfSummary(run.out), outFolder + "/pic.glb", outFolder + "/pic.obj");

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
    EXPECT_NE(run.out.find("4 vertices, 2 faces, 1 material, 0 textures;"), std::string::npos) << run.out;
    EXPECT_EQ(filesIn(outFolder), (std::set<std::string>{"m.glb", "m.obj", "m.mtl"}));
    EXPECT_EQ(readText(outFolder + "/m.mtl").find("map_Kd"), std::string::npos);
    EXPECT_EQ(validate({outFolder + "/m.glb"}).exitCode, 0);
}

TEST_F(ModelExport, elementsAreChildNodesWithTheirPlacementAndLinesAreLeftOut) {
    root.writeFile("/dt/models/x/w.txt", "<mt_type=phong uColor=#202020/>\n<vs=box whl=1,1,1/>\n<a=front/>\n");
    ToolRun run = exportFixture(std::string(oneBox) +
                                    "<element name=door px=2 ay=90>\n  <a=top/>\n</element>\n"
                                    "<element=\"w.txt\" class=CarWheel name=wheel attachTo=door pz=3/>\n"
                                    "<mt_type=wire uColor=#00ff00/>\n<short p0=0,0,0 p1=1,0,0/>\n",
                                "e");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("3 nodes, 3 meshes, 3 primitives, 32 vertices, 16 faces, 2 materials, 0 textures; left "
                           "out 1 line and 0 point draw jobs\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(validate({outFolder + "/e.glb"}).exitCode, 0);
    expectAssimpAgrees(gltfSummary(run.out), outFolder + "/e.glb", outFolder + "/e.obj");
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
    std::string wheel = obj.substr(obj.find("o node2\n"));
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(wheel.c_str(), "o node2\nv %f %f %f", &x, &y, &z), 3);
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
