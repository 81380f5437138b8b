// The material tags on model files of a few lines: current materials and their blocks, the attributes
// fillProps_mt reads with their side effects, names that no list holds, adjustments (open, closed, named)
// with the substring rule of their flags, named colours in both scopes, and texture names of the name map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModelFileRun.h"
#include "tests/support/TempAppRoot.h"

namespace {

const char* const modelPath = "/dt/models/x/a.txt";

// A builder that is its own root builder, as for a top-level model file; the program-wide lists get back
// to what they held before each test.
class MaterialTagsTest : public ::testing::Test {
protected:
    // The sizes of the two program-wide lists are noted before a test adds to them; TearDown cuts
    // the lists back to these sizes.
    void SetUp() override {
        builder.lockGroup();
        appColorsN = appColorsList.size();
        appAdjustsN = appMaterialAdjustsList.size();
    }
    // The lists hold raw pointers, so each added record is deleted before its pointer is popped.
    // Working from the back leaves the entries that were there before the test untouched.
    void TearDown() override {
        while (appColorsList.size() > appColorsN) {
            delete appColorsList.back();
            appColorsList.pop_back();
        }
        while (appMaterialAdjustsList.size() > appAdjustsN) {
            delete appMaterialAdjustsList.back();
            appMaterialAdjustsList.pop_back();
        }
    }

    // Writes the file and runs all its tags against the builder.
    void load(const std::string& text) {
        // A test may call this several times. The file is replaced, but the builder keeps its
        // materials, its stack and its current material, so a block opened by one call can be
        // closed by the next.
        root.writeFile(modelPath, text);
        runModelFile(&builder, modelPath);
    }
    // The material the last tag made current.
    const Material& current() const { return *builder.materialsList.at(static_cast<size_t>(builder.usingMaterialN)); }
    // The second line of most messages expected here: three spaces, the word "file" and the full
    // path on disk.
    std::string fileLine() const { return "   file " + root.rootPath + modelPath + "\n"; }

    TempAppRoot root;
    LogCapture log;
    ModelBuilder builder;
    size_t appColorsN = 0;
    size_t appAdjustsN = 0;
};

// ---- current material ----

TEST_F(MaterialTagsTest, selfClosingMtTypeIsStoredOnce) {
    // Three equal tags must share one entry: the first adds material 0, the others find it again,
    // so the list does not grow with repeated tags.
    load("<mt_type=phong uColor=#ff0000/>\n<mt_type=phong uColor=#ff0000/>\n<mt_type=phong uColor=#ff0000/>\n");
    ASSERT_EQ(builder.materialsList.size(), 1u);
    EXPECT_EQ(builder.usingMaterialN, 0);
    const Material& mt = current();
    EXPECT_STREQ(mt.shaderType, "phong");
    // The tag gives no alpha, and the colour comes out opaque: the top byte is FF and rgba[3] is
    // 1.
    EXPECT_EQ(mt.uColor.rgbaPacked, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(mt.uColor.rgba[0], 1);
    EXPECT_FLOAT_EQ(mt.uColor.rgba[1], 0);
    EXPECT_FLOAT_EQ(mt.uColor.rgba[3], 1);
    EXPECT_EQ(mt.uTex0, -1);
    // A self-closing tag has no closer to restore anything, so it must not push the material
    // before it.
    EXPECT_TRUE(builder.materialsStack.empty());
    EXPECT_EQ(log.text(), "");
}

TEST_F(MaterialTagsTest, openMtTypeAndMtUseLastUntilTheirClosingTags) {
    // "red" is stored as 0 and becomes current. The open mt_type pushes 0 and makes 1 current; the
    // open mt_use pushes 1 and makes 2 current, a copy of red with another ambient value. Each
    // closer then pops one number, 1 and then 0.
    load("<mt_type=phong uColor=#ff0000 mt_name=red/>\n"
         "<mt_type=flat uColor=#00ff00>\n<mt_use=red uAmbient=0.1>\n");
    EXPECT_EQ(builder.usingMaterialN, 2);
    EXPECT_EQ(builder.materialsStack, (std::vector<int>{0, 1}));
    // The closer comes from a second file run, which works because the stack lives in the builder
    // and not in the loader.
    load("</mt_use>\n");
    EXPECT_EQ(builder.usingMaterialN, 1);
    load("</mt_type>\n");
    EXPECT_EQ(builder.usingMaterialN, 0);
    EXPECT_EQ(log.text(), "");
}

TEST_F(MaterialTagsTest, openMtTypeWithoutMaterialBeforeRestoresNone) {
    // With no material before the block, -1 is what gets saved and restored. The flat material
    // stays in the list but is no longer current.
    load("<mt_type=flat uColor=#00ff00>\n</mt_type>\n");
    EXPECT_EQ(builder.usingMaterialN, -1);
    EXPECT_EQ(log.text(), "");
}

TEST_F(MaterialTagsTest, unbalancedCloseMtTypeIsSkipped) {
    // Both closers are handled by the same method, so the message names processTag_mt_typeClose
    // for "</mt_use>" too.
    for (const char* closingTag : {"</mt_type>", "</mt_use>"}) {
        SCOPED_TRACE(closingTag);
        // A capture for each pass keeps the message of the first closer out of the text compared
        // for the second.
        LogCapture tagLog;
        // The self-closing tag pushed nothing, so the closer finds an empty stack. Material 0 must
        // stay current, and the second pass finds the same material again instead of adding one.
        load(std::string("<mt_type=phong uColor=#ff0000/>\n") + closingTag + "\n");
        EXPECT_EQ(tagLog.text(),
                  std::string("ERROR in ModelLoader::processTag_mt_typeClose: no material to restore, tag ") +
                      closingTag + "\n" + fileLine());
        EXPECT_EQ(builder.usingMaterialN, 0);
    }
}

// ---- attributes ----

TEST_F(MaterialTagsTest, attributesSetTheirFieldsWithTheirSideEffects) {
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    struct Case {
        const char* attributes;
        void (*check)(const Material&);
    };
    // Each row gives attributes and the fields they must set, including fields the tag does not
    // name. The primitive types are read by their OpenGL names and stored as the OpenGL values:
    // GL_POINTS is 0, GL_LINE_STRIP is 3, GL_TRIANGLE_FAN is 6.
    const Case cases[] = {
        {"uAlphaFactor=0.5",
         [](const Material& mt) {
             // A factor other than 1 makes the material see-through: blending goes on and writing
             // to the depth buffer goes off, although the tag names neither.
             EXPECT_EQ(mt.uAlphaFactor, 0.5f);
             EXPECT_EQ(mt.uAlphaBlending, 1);
             EXPECT_EQ(mt.zBufferUpdate, 0);
         }},
        {"uAlphaBlending", [](const Material& mt) { EXPECT_EQ(mt.zBufferUpdate, 0); }},
        {"zBuffer=0",
         [](const Material& mt) {
             // Turning the depth test off also turns depth writing off. The next row shows that an
             // explicit zBufferUpdate=1 in the same tag wins over this side effect.
             EXPECT_EQ(mt.zBuffer, 0);
             EXPECT_EQ(mt.zBufferUpdate, 0);
         }},
        {"zBuffer=0 zBufferUpdate=1", [](const Material& mt) { EXPECT_EQ(mt.zBufferUpdate, 1); }},
        {"primitiveType=GL_POINTS", [](const Material& mt) { EXPECT_EQ(mt.primitiveType, 0); }},
        {"primitiveType=GL_LINE_STRIP", [](const Material& mt) { EXPECT_EQ(mt.primitiveType, 3); }},
        {"primitiveType=GL_TRIANGLE_FAN", [](const Material& mt) { EXPECT_EQ(mt.primitiveType, 6); }},
        {"uSpecularMinDot=0.5 uSpecularMinDot2=3",
         [](const Material& mt) {
             // The two attributes fill the two elements of one array: the plain name sets element
             // 0, the name ending in 2 sets element 1.
             EXPECT_EQ(mt.uSpecularMinDot[0], 0.5f);
             EXPECT_EQ(mt.uSpecularMinDot[1], 3);
         }},
        {"uTex1mask=3 uTex2nm=4 uTex1alphaChannelN=1 uTex0translateChannelN=2",
         [](const Material& mt) {
             // Without "_src" or "_use" the number is stored as it stands; no texture with that
             // index has been loaded here.
             EXPECT_EQ(mt.uTex1mask, 3);
             EXPECT_EQ(mt.uTex2nm, 4);
             EXPECT_EQ(mt.uTex1alphaChannelN, 1);
             EXPECT_EQ(mt.uTex0translateChannelN, 2);
         }},
        {"uAmbient=0.1 uSpecularIntencity=0.2 uSpecularPowerOf=5 uBleach=0.3 uShadingK=2 lineWidth=3",
         [](const Material& mt) {
             // The comparison is exact, so the text "0.1" must be read to the same float as the
             // literal 0.1f.
             EXPECT_EQ(mt.uAmbient, 0.1f);
             EXPECT_EQ(mt.uSpecularIntencity, 0.2f);
             EXPECT_EQ(mt.uSpecularPowerOf, 5);
             EXPECT_EQ(mt.uBleach, 0.3f);
             EXPECT_EQ(mt.uShadingK, 2);
             EXPECT_EQ(mt.lineWidth, 3);
         }},
        {"uTranslucency=0.4 dontRender layer2as=chrome noShadow mt_name=body",
         [](const Material& mt) {
             // dontRender and noShadow are bare words without a value. The first sets its field to
             // 1, the second sets dropsShadow to 0.
             EXPECT_EQ(mt.uTranslucency, 0.4f);
             EXPECT_EQ(mt.dontRender, 1);
             EXPECT_STREQ(mt.layer2as, "chrome");
             EXPECT_EQ(mt.dropsShadow, 0);
             EXPECT_STREQ(mt.materialName, "body");
         }},
    };
    // Each tag carries a main colour because a material with neither main colour nor texture is
    // logged as an error, which would spoil the empty log expected after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        load(std::string("<mt_type=phong uColor=#ff0000 ") + c.attributes + "/>\n");
        c.check(current());
    }
    EXPECT_EQ(log.text(), "");
}

TEST_F(MaterialTagsTest, secondColourClearsTheMainOne) {
    // Reading uColor1 clears the value of uColor, both the packed number and the floats. The check
    // at the end of the tag looks for a main colour or a texture, finds neither and logs, even
    // though uColor1 is set.
    const std::string tag = "<mt_type=phong uColor=#ff0000 uColor1=#00ff00/>";
    load(tag + "\n");
    const Material& mt = current();
    EXPECT_EQ(mt.uColor.rgbaPacked, 0u);
    EXPECT_EQ(mt.uColor.rgba[0], 0);
    EXPECT_EQ(mt.uColor1.rgbaPacked, 0xFF00FF00u);
    EXPECT_EQ(log.text(), "ERROR in ModelLoader::fillProps_mt: no tex no color,tag " + tag + "\n" + fileLine());
}

TEST_F(MaterialTagsTest, materialWithoutShaderTypeIsLoggedAndUsed) {
    // The tag name stands without "=value", so the shader type stays empty. That is reported, but
    // the material is still stored as number 0 and made current.
    load("<mt_type uColor=#ff0000/>\n");
    EXPECT_EQ(log.text(),
              "ERROR in ModelLoader::fillProps_mt: no shaderType,tag <mt_type uColor=#ff0000/>\n" + fileLine());
    EXPECT_EQ(builder.usingMaterialN, 0);
}

// A line of negative width is never drawn: the material says why, and is used all the same.
TEST_F(MaterialTagsTest, negativeLineWidthIsLoggedAndUsed) {
    load("<line mt_type=wire uColor=#ffffff lineWidth=-2>\n<p pxyz=0,0,0/>\n<p dx=1/>\n</line>\n");
    EXPECT_EQ(log.text(), "ERROR in ModelLoader::fillProps_mt: lineWidth -2 is below 0, its lines are not drawn,tag "
                          "<line mt_type=wire uColor=#ffffff lineWidth=-2>\n" +
                              fileLine());
    // The width is kept as given, neither clamped to 0 nor replaced by the default of 1.
    EXPECT_EQ(builder.materialsList.back()->lineWidth, -2);
}

// ---- names in lists ----

TEST_F(MaterialTagsTest, mtUseCopiesAModelMaterialOrAppliesAProgramAdjustment) {
    // The program-wide list takes over this record: the test never deletes it, TearDown does.
    MaterialAdjust* pGlossy = new MaterialAdjust();
    copyText(pGlossy->materialName, 32, "glossy");
    pGlossy->uAmbient = 0.9f;
    // The value counts only with its flag raised; without it applyMaterialAdjust would pass over
    // the 0.9.
    pGlossy->adjustFlags.uAmbient = 1;
    appMaterialAdjustsList.push_back(pGlossy);
    // The flat material is current when mt_use is read, so "phong" and the width 3 show that the
    // copy was taken from the named material and then changed by the rest of the tag.
    load("<mt_type=phong uColor=#ff0000 mt_name=red/>\n<mt_type=flat uColor=#00ff00/>\n<mt_use=red lineWidth=3/>\n");
    EXPECT_STREQ(current().shaderType, "phong");
    EXPECT_STREQ(current().materialName, "red");
    EXPECT_EQ(current().lineWidth, 3);
    // No material of the model is called "glossy", so the name leads to the program's adjustment.
    // An adjustment carries no whole material, which is why the tag gives its own shader type and
    // colour.
    load("<mt_use=glossy mt_type=phong uColor=#ff0000/>\n");
    EXPECT_EQ(current().uAmbient, 0.9f);
    EXPECT_EQ(log.text(), "");
}

TEST_F(MaterialTagsTest, mtUseOfUnknownNameStopsReadingTheTag) {
    // Reading ends at the unknown name, so the shader type and colour that the tag also gives are
    // never taken. A blank material becomes current all the same, or current() would throw.
    const std::string tag = "<mt_use=nothing mt_type=phong uColor=#ff0000/>";
    load(tag + "\n");
    EXPECT_EQ(log.text(), "ERROR in ModelLoader::fillProps_mt: mt_use not found, tag " + tag + "\n" + fileLine());
    EXPECT_STREQ(current().shaderType, "");
    EXPECT_EQ(current().uColor.rgbaPacked, 0u);
}

TEST_F(MaterialTagsTest, colourUseTakesTheNamedColourWhole) {
    // The name is copied along with the value. Blue sits in the third byte, so #0000ff packs to
    // 0xFFFF0000, and rgba[2] holds the same channel as 1.
    load("<color_as=paint uColor=#0000ff/>\n<mt_type=phong uColor_use=paint/>\n");
    EXPECT_STREQ(current().uColor.colorName, "paint");
    EXPECT_EQ(current().uColor.rgbaPacked, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(current().uColor.rgba[2], 1);
    EXPECT_EQ(log.text(), "");
}

TEST_F(MaterialTagsTest, colourUseOfUnknownNameStopsReadingTheTag) {
    // The three colour attributes must fail in the same way: one message, and nothing after the
    // attribute is applied.
    for (const char* attribute : {"uColor_use", "uColor1_use", "uColor2_use"}) {
        SCOPED_TRACE(attribute);
        LogCapture tagLog;
        const std::string tag = std::string("<mt_type=phong ") + attribute + "=nopaint lineWidth=3/>";
        load(tag + "\n");
        EXPECT_EQ(tagLog.text(),
                  "ERROR in ModelLoader::fillProps_mt: can't find color nopaint " + tag + "\n" + fileLine());
        // Comparing the joined text cannot tell one message of two lines from two messages, so the
        // count is checked as well.
        EXPECT_EQ(tagLog.messages.size(), 1u) << "one message, its file line in it";
        // The tag asks for 3; the default 1 shows that lineWidth was no longer read.
        EXPECT_EQ(current().lineWidth, 1);
    }
}

// ---- textures by name ----

TEST_F(MaterialTagsTest, textureUseTakesTheNameMapEntryAndReplacesTheColours) {
    // number_as stores a plain 5 under the name, and uTex0_use takes it from there without loading
    // an image, so this test needs no GL context. Setting the texture clears the red copied from
    // the named material.
    load("<number_as=bodyTex val=5/>\n<mt_type=phong uColor=#ff0000 mt_name=red/>\n<mt_use=red uTex0_use=bodyTex/>\n");
    EXPECT_EQ(current().uTex0, 5);
    EXPECT_EQ(current().uColor.rgbaPacked, 0u);
    EXPECT_EQ(current().uTex0translateChannelN, -1);
}

TEST_F(MaterialTagsTest, textureUseOfUnknownNameLeavesTheField) {
    // The failed lookup is reported twice, once by the search in the name map and once by
    // setTexture. Neither message has the file line, and reading goes on with the field still at
    // -1.
    const std::string tag = "<mt_type=phong uColor=#ff0000 uTex2nm_use=none/>";
    load(tag + "\n");
    EXPECT_EQ(current().uTex2nm, -1);
    EXPECT_EQ(log.text(), "ERROR in ModelLoader::setIntValueFromHashMap, uTex2nm_use not found, " + tag + "\n" +
                              "ERROR in ModelLoader::setTexture: texture not in hashMap: " + tag + "\n");
}

TEST_F(MaterialTagsTest, emptyTextureSourceClearsTheTextureAndKeepsTheColours) {
    // The first tag gives uTex0 the value 5. An empty source sets it back to -1, meaning no
    // texture, and skips the clearing of colours that a real texture brings, so uColor1 survives
    // the copy.
    load("<number_as=bodyTex val=5/>\n<mt_type=phong uTex0_use=bodyTex uColor1=#00ff00 mt_name=tex/>\n"
         "<mt_use=tex uTex0_src=\"\"/>\n");
    EXPECT_EQ(current().uTex0, -1);
    EXPECT_EQ(current().uColor1.rgbaPacked, 0xFF00FF00u);
}

// ---- adjustments ----

TEST_F(MaterialTagsTest, openMtAdjustRestoresTheMaterialBeforeIt) {
    // The open adjustment pushes 0 and makes an adjusted copy current as material 1. The line
    // drawn inside records that number in its vertices, and the closer brings back 0.
    load("<mt_type=phong uColor=#ff0000/>\n<mt_adjust uAlphaFactor=0.5>\n<short p0=0 p1=1/>\n</mt_adjust>\n");
    EXPECT_EQ(builder.usingMaterialN, 0);
    EXPECT_TRUE(builder.materialsStack.empty());
    // The adjusted material is no longer current here, so it is reached through a vertex made
    // inside the block.
    const Material* pInside = builder.materialsList[builder.vertices[0]->materialN];
    EXPECT_EQ(pInside->uAlphaFactor, 0.5f);
    // Blending was switched on by the factor 0.5, while the red of the material before it was
    // carried over.
    EXPECT_EQ(pInside->uAlphaBlending, 1);
    EXPECT_EQ(pInside->uColor.rgbaPacked, 0xFF0000FFu);
    EXPECT_EQ(log.text(), "");
}

TEST_F(MaterialTagsTest, selfClosingMtAdjustLeavesTheAdjustedMaterialCurrent) {
    // Without a closer nothing is pushed, and the adjusted copy, number 1, stays current for the
    // tags that follow.
    load("<mt_type=phong uColor=#ff0000/>\n<mt_adjust uColor=#00ff00/>\n");
    EXPECT_EQ(builder.usingMaterialN, 1);
    EXPECT_EQ(current().uColor.rgbaPacked, 0xFF00FF00u);
    EXPECT_STREQ(current().shaderType, "phong");
    EXPECT_TRUE(builder.materialsStack.empty());
    EXPECT_EQ(log.text(), "");
}

TEST_F(MaterialTagsTest, secondMtAdjustReplacesTheOpenOne) {
    // Numbers in order: 0 is current, the first adjustment pushes 0 and makes 1, the second is
    // logged, pushes 1 and makes 2. The single closer pops back to 1, so the factor 0.5 of the
    // outer block is still in force at the end.
    load("<mt_type=phong uColor=#ff0000/>\n<mt_adjust uAlphaFactor=0.5>\n<mt_adjust uAmbient=0.1>\n</mt_adjust>\n");
    EXPECT_EQ(log.text(), "ERROR in ModelLoader::processTag <mt_adjust uAmbient=0.1>, pMaterialAdjust is still busy. "
                          "File: " +
                              root.rootPath + modelPath + "\n");
    EXPECT_EQ(builder.usingMaterialN, 1);
    EXPECT_EQ(current().uAlphaFactor, 0.5f);
}

// An inner "mt_adjust" drops the outer adjustment, but the outer closer must still bring back the
// material from before the outer block. Each ring records the material current where it stands.
TEST_F(MaterialTagsTest, outerMtAdjustCloserRestoresTheMaterialBeforeItsBlock) {
    // innerMaterialN is the material expected after the inner tags, while the outer block is still
    // open.
    struct Case {
        const char* innerTags;
        const char* innerTag;
        int innerMaterialN;
    };
    // A self-closing inner adjustment leaves its own material, 2, current. An inner block with a
    // closer returns to 1, the material of the outer block. In both rows the outer closer must end
    // at 0.
    const Case cases[] = {
        {"<mt_adjust uAmbient=0.1/>\n", "<mt_adjust uAmbient=0.1/>", 2},
        {"<mt_adjust uAmbient=0.1>\n</mt_adjust>\n", "<mt_adjust uAmbient=0.1>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.innerTags);
        // A builder of its own starts each row with empty lists, so the material and vertex
        // numbers are the same for both.
        ModelBuilder caseBuilder;
        caseBuilder.lockGroup();
        LogCapture caseLog;
        root.writeFile(modelPath, std::string("<mt_type=phong uColor=#ff0000/>\n<mt_adjust uAlphaFactor=0.5>\n") +
                                      c.innerTags + "<ring whl=2/>\n</mt_adjust>\n<ring whl=2/>\n");
        runModelFile(&caseBuilder, modelPath);
        EXPECT_EQ(caseLog.text(), std::string("ERROR in ModelLoader::processTag ") + c.innerTag +
                                      ", pMaterialAdjust is still busy. File: " + root.rootPath + modelPath + "\n");
        // Each of the two rings adds two vertices. Vertex 0 therefore belongs to the ring inside
        // the outer block and vertex 2 to the ring after it; the size is asserted first because
        // both are indexed.
        ASSERT_EQ(caseBuilder.vertices.size(), 4u);
        EXPECT_EQ(caseBuilder.vertices[0]->materialN, c.innerMaterialN);
        EXPECT_EQ(caseBuilder.vertices[2]->materialN, 0);
        EXPECT_EQ(caseBuilder.usingMaterialN, 0);
        EXPECT_TRUE(caseBuilder.materialsStack.empty());
    }
}

TEST_F(MaterialTagsTest, mtAdjustMisusesAreSkipped) {
    struct Case {
        const char* text;
        const char* handler;
        const char* what;
        const char* tag;
    };
    // A closer without an open block, and an adjustment with no material to copy from. Both are
    // logged and skipped.
    const Case cases[] = {
        {"</mt_adjust>\n", "processTag_mt_adjustClose", "no open mt_adjust", "</mt_adjust>"},
        {"<mt_adjust uAlphaFactor=0.5/>\n", "processTag_mt_adjust", "no current material to adjust",
         "<mt_adjust uAlphaFactor=0.5/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture caseLog;
        load(c.text);
        EXPECT_EQ(caseLog.text(), std::string("ERROR in ModelLoader::") + c.handler + ": " + c.what + ", tag " + c.tag +
                                      "\n" + fileLine());
        // The builder is shared by both rows, so this also shows that the first misuse left
        // nothing behind for the second.
        EXPECT_EQ(builder.usingMaterialN, -1);
        EXPECT_TRUE(builder.materialsList.empty());
    }
}

TEST_F(MaterialTagsTest, namedAdjustmentFlagsByWordAndClearsTexturesWithColour) {
    // The flags are found by searching the tag for words. "uColor" is part of "uColor1", so the
    // tag raises both flags although it gives only the second colour.
    load("<mt_adjust_as=trim uColor1=#00ff00/>\n");
    ASSERT_EQ(builder.materialAdjustsList.size(), 1u);
    const MaterialAdjust* pTrim = builder.materialAdjustsList[0];
    EXPECT_STREQ(pTrim->materialName, "trim");
    EXPECT_EQ(pTrim->adjustFlags.uColor, 1);
    EXPECT_EQ(pTrim->adjustFlags.uColor1, 1);
    // Both fields get a value other than the default -1, so that the clearing can be seen. It
    // follows from the raised uColor flag: a main colour replaces the textures uTex0 and uTex3.
    Material textured;
    textured.uTex0 = 2;
    textured.uTex3 = 4;
    applyMaterialAdjust(&textured, pTrim);
    EXPECT_EQ(textured.uTex0, -1);
    EXPECT_EQ(textured.uTex3, -1);
    EXPECT_EQ(log.text(), "");
}

TEST_F(MaterialTagsTest, namedAdjustmentKeepsItsFirstDefinitionInItsScope) {
    // Of the two "dark" entries for the model, 0.1 is kept; of the two with scope=app, 0.3. The
    // model's entry does not keep the name out of the program list. The last tag gives both a name
    // in mt_adjust_as and an mt_name, and is stored under the latter.
    load("<mt_adjust_as=dark uAmbient=0.1/>\n<mt_adjust_as=dark uAmbient=0.2/>\n"
         "<mt_adjust_as=dark scope=app uAmbient=0.3/>\n<mt_adjust_as=dark scope=app uAmbient=0.4/>\n"
         "<mt_adjust_as=shade mt_name=other/>\n");
    ASSERT_EQ(builder.materialAdjustsList.size(), 2u);
    EXPECT_EQ(builder.materialAdjustsList[0]->uAmbient, 0.1f);
    EXPECT_STREQ(builder.materialAdjustsList[1]->materialName, "other");
    ASSERT_EQ(appMaterialAdjustsList.size(), appAdjustsN + 1);
    EXPECT_EQ(appMaterialAdjustsList.back()->uAmbient, 0.3f);
}

TEST_F(MaterialTagsTest, adjustFlagsFollowEveryWordAsSubstring) {
    // A pointer to member lets one loop read each flag by its label instead of testing the fields
    // one by one.
    struct Flag {
        const char* name;
        unsigned char MaterialAdjustFlags::*field;
    };
    // The order matters: the names of raised flags are joined in this order and compared as one
    // text with flagsSet.
    const Flag flags[] = {
        {"materialName", &MaterialAdjustFlags::materialName},
        {"shaderType", &MaterialAdjustFlags::shaderType},
        {"primitiveType", &MaterialAdjustFlags::primitiveType},
        {"uColor", &MaterialAdjustFlags::uColor},
        {"uColor1", &MaterialAdjustFlags::uColor1},
        {"uColor2", &MaterialAdjustFlags::uColor2},
        {"uTex0", &MaterialAdjustFlags::uTex0},
        {"uTex1mask", &MaterialAdjustFlags::uTex1mask},
        {"uTex2nm", &MaterialAdjustFlags::uTex2nm},
        {"uTex3", &MaterialAdjustFlags::uTex3},
        {"uTex1alphaChannelN", &MaterialAdjustFlags::uTex1alphaChannelN},
        {"uTex1alphaNegative", &MaterialAdjustFlags::uTex1alphaNegative},
        {"uTex0translateChannelN", &MaterialAdjustFlags::uTex0translateChannelN},
        {"uAlphaBlending", &MaterialAdjustFlags::uAlphaBlending},
        {"uAlphaFactor", &MaterialAdjustFlags::uAlphaFactor},
        {"uAmbient", &MaterialAdjustFlags::uAmbient},
        {"uSpecularIntencity", &MaterialAdjustFlags::uSpecularIntencity},
        {"uSpecularMinDot", &MaterialAdjustFlags::uSpecularMinDot},
        {"uSpecularPowerOf", &MaterialAdjustFlags::uSpecularPowerOf},
        {"uTranslucency", &MaterialAdjustFlags::uTranslucency},
        {"lineWidth", &MaterialAdjustFlags::lineWidth},
        {"layer2as", &MaterialAdjustFlags::layer2as},
        {"dropsShadow", &MaterialAdjustFlags::dropsShadow},
        {"uBleach", &MaterialAdjustFlags::uBleach},
        {"uShadingK", &MaterialAdjustFlags::uShadingK},
    };
    struct Case {
        const char* tag;
        const char* flagsSet;  // the flags expected, in the order of the record
    };
    // Several rows raise more than they seem to ask for. "uTex0translateChannelN" contains
    // "uTex0", "uSpecularMinDot2" contains "uSpecularMinDot", and "name_too", which is no
    // attribute at all, still raises materialName. The values after the equals signs play no part.
    const Case cases[] = {
        {"<mt_adjust_as=a uColor_use=paint/>", "uColor"},
        {"<mt_adjust_as=a uColor2=#ffffff/>", "uColor uColor2"},
        {"<mt_adjust_as=a uTex0_src=\"a.png\"/>", "uTex0"},
        {"<mt_adjust_as=a uTex0translateChannelN=1/>", "uTex0 uTex0translateChannelN"},
        {"<mt_adjust_as=a uSpecularMinDot2=3/>", "uSpecularMinDot"},
        {"<mt_adjust_as=a name_too mt_type=flat primitiveType=GL_LINES/>", "materialName shaderType primitiveType"},
        {"<mt_adjust_as=a uTex1mask_use=m uTex2nm=1 uTex3_src=\"\" uTex1alphaChannelN=0/>",
         "uTex1mask uTex2nm uTex3 uTex1alphaChannelN"},
        {"<mt_adjust_as=a uAlphaBlending uAlphaFactor=1 uAmbient=1 uSpecularIntencity=1/>",
         "uAlphaBlending uAlphaFactor uAmbient uSpecularIntencity"},
        {"<mt_adjust_as=a uSpecularPowerOf=1 uTranslucency=1 lineWidth=1 layer2as=b noShadow uBleach=1 uShadingK=1/>",
         "uSpecularPowerOf uTranslucency lineWidth layer2as dropsShadow uBleach uShadingK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        MaterialAdjust adjust;
        // The method is static and works on the tag text alone, so no loader or model file is
        // needed.
        EXPECT_EQ(ModelLoader::setAdjustFlags(&adjust, c.tag), 1);
        std::string flagsSet;
        // ".*" binds more loosely than ".", so the condition reads the member from
        // adjust.adjustFlags. A space goes in front of each name but the first.
        for (const Flag& flag : flags)
            if (adjust.adjustFlags.*flag.field != 0)
                flagsSet += (flagsSet.empty() ? "" : " ") + std::string(flag.name);
        EXPECT_EQ(flagsSet, c.flagsSet);
    }
}

// ---- named colours ----

TEST_F(MaterialTagsTest, namedColourKeepsItsFirstDefinitionInItsScope) {
    // The second "paint" is ignored, so blue stays. "glow" goes to the program list as yellow,
    // packed 0xFF00FFFF. The "glow" without a scope adds nothing to the model's list, because the
    // program already has that name, and the last one does not replace the yellow.
    load("<color_as=paint uColor=#0000ff/>\n<color_as=paint uColor=#ff0000/>\n"
         "<color_as=glow scope=app uColor=#ffff00/>\n<color_as=glow uColor=#ff0000/>\n"
         "<color_as=glow scope=app uColor=#ff0000/>\n");
    ASSERT_EQ(builder.colorsList.size(), 1u);
    EXPECT_EQ(builder.colorsList[0]->rgbaPacked, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(builder.colorsList[0]->rgba[2], 1);
    ASSERT_EQ(appColorsList.size(), appColorsN + 1);
    EXPECT_EQ(appColorsList.back()->rgbaPacked, 0xFF00FFFFu);
    EXPECT_EQ(log.text(), "");
}

TEST_F(MaterialTagsTest, namedColourCanCopyAnotherAndCutsALongName) {
    // A name field holds 32 bytes with the terminator, so 31 of the 40 letters remain.
    const std::string longName(40, 'n');
    load("<color_as=paint uColor=#0000ff/>\n<color_as=" + longName + " uColor_use=paint/>\n");
    ASSERT_EQ(builder.colorsList.size(), 2u);
    EXPECT_EQ(std::string(builder.colorsList[1]->colorName), longName.substr(0, 31));
    EXPECT_EQ(builder.colorsList[1]->rgbaPacked, 0xFFFF0000u);
}

TEST_F(MaterialTagsTest, namedColourOfUnknownColourIsLoggedAndBlank) {
    // The failure is logged, yet the colour is stored under its name with the value 0.
    load("<color_as=sky uColor_use=nopaint/>\n");
    EXPECT_EQ(log.text(), "ERROR in ModelLoader::processTag_color_as: uColor_use names no colour, tag "
                          "<color_as=sky uColor_use=nopaint/>\n" +
                              fileLine());
    ASSERT_EQ(builder.colorsList.size(), 1u);
    EXPECT_STREQ(builder.colorsList[0]->colorName, "sky");
    EXPECT_EQ(builder.colorsList[0]->rgbaPacked, 0u);
}

}  // namespace
