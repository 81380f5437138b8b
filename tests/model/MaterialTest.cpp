// Material records: equality through the shared material list, applying adjustments with their side
// effects, the searches by name with their fall-back to the program-wide lists, and fixed-text copies.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "data/TextUtils.h"
#include "model/Material.h"

// ---- equality through findOrAddMaterial ----

struct FieldChange {
    // Shown by SCOPED_TRACE, so a failure tells which field the comparison missed.
    const char* field;
    // The value set must differ from the default. If it did not, the changed record would be found
    // as entry 0 and the test would fail. A new field of Material that takes part in equality
    // needs a row of its own below.
    std::function<void(Material&)> change;
};

// Each case changes exactly one field of a default material.
static const FieldChange fieldChanges[] = {
    {"materialName", [](Material& mt) { copyText(mt.materialName, 32, "body"); }},
    {"shaderType", [](Material& mt) { copyText(mt.shaderType, 32, "phong"); }},
    {"shaderN", [](Material& mt) { mt.shaderN = 7; }},
    {"takesShadow", [](Material& mt) { mt.takesShadow = 0; }},
    {"dropsShadow", [](Material& mt) { mt.dropsShadow = 0; }},
    {"primitiveType", [](Material& mt) { mt.primitiveType = 1; }},
    {"uColor.colorName", [](Material& mt) { copyText(mt.uColor.colorName, 32, "paint"); }},
    {"uColor.rgba blue", [](Material& mt) { mt.uColor.rgba[2] = 0.5f; }},
    {"uColor.rgbaPacked one byte", [](Material& mt) { mt.uColor.rgbaPacked = 0x00000100; }},
    {"uColor1.rgba alpha", [](Material& mt) { mt.uColor1.rgba[3] = 1; }},
    {"uColor1.colorName", [](Material& mt) { copyText(mt.uColor1.colorName, 32, "trim"); }},
    {"uColor2.rgbaPacked", [](Material& mt) { mt.uColor2.rgbaPacked = 0xFF000000; }},
    {"uTex0", [](Material& mt) { mt.uTex0 = 0; }},
    {"uTex1mask", [](Material& mt) { mt.uTex1mask = 2; }},
    {"uTex2nm", [](Material& mt) { mt.uTex2nm = 3; }},
    {"uTex3", [](Material& mt) { mt.uTex3 = 4; }},
    {"uTex1alphaChannelN", [](Material& mt) { mt.uTex1alphaChannelN = 1; }},
    {"uTex1alphaNegative", [](Material& mt) { mt.uTex1alphaNegative = 1; }},
    {"uTex0translateChannelN", [](Material& mt) { mt.uTex0translateChannelN = 4; }},
    {"uTexMod last value", [](Material& mt) { mt.uTexMod[3] = 0.25f; }},
    {"uAlphaBlending", [](Material& mt) { mt.uAlphaBlending = 1; }},
    {"uAlphaFactor", [](Material& mt) { mt.uAlphaFactor = 0.5f; }},
    {"uAmbient", [](Material& mt) { mt.uAmbient = 0.3f; }},
    {"uSpecularIntencity", [](Material& mt) { mt.uSpecularIntencity = 0; }},
    {"uSpecularMinDot second value", [](Material& mt) { mt.uSpecularMinDot[1] = 1.0f; }},
    {"uSpecularPowerOf", [](Material& mt) { mt.uSpecularPowerOf = 5; }},
    {"uBleach", [](Material& mt) { mt.uBleach = 0.1f; }},
    {"uShadingK", [](Material& mt) { mt.uShadingK = 2; }},
    {"lineWidth", [](Material& mt) { mt.lineWidth = 1.5f; }},
    {"zBuffer", [](Material& mt) { mt.zBuffer = 0; }},
    {"zBufferUpdate", [](Material& mt) { mt.zBufferUpdate = 0; }},
    {"uDiscardNormalsOut", [](Material& mt) { mt.uDiscardNormalsOut = 1; }},
    {"uTranslucency", [](Material& mt) { mt.uTranslucency = 0.2f; }},
    {"dontRender", [](Material& mt) { mt.dontRender = 1; }},
    {"uFogLevel", [](Material& mt) { mt.uFogLevel = 0.7f; }},
    {"uFogColor last value", [](Material& mt) { mt.uFogColor[3] = 1; }},
    {"layer2as", [](Material& mt) { copyText(mt.layer2as, 32, "chrome"); }},
};

class MaterialsListTest : public ::testing::Test {
protected:
    // findOrAddMaterial stores its own heap copies and some tests push records directly; the list
    // owns both kinds, so they are deleted here.
    void TearDown() override {
        for (Material* pMt : materialsList)
            delete pMt;
    }
    std::vector<Material*> materialsList;
};

TEST_F(MaterialsListTest, materialsDifferingInOneFieldAreStoredApart) {
    // The default material takes number 0 first, so a change that equality overlooked would return
    // 0 instead of a new number.
    ASSERT_EQ(findOrAddMaterial(&materialsList, Material()), 0);
    for (const FieldChange& fieldChange : fieldChanges) {
        SCOPED_TRACE(fieldChange.field);
        Material changed;
        fieldChange.change(changed);
        // The next free index equals the size before the call: 1 in the first pass, 2 in the
        // second, and so on.
        int expectedN = static_cast<int>(materialsList.size());
        EXPECT_EQ(findOrAddMaterial(&materialsList, changed), expectedN);
        // The second call with the same record must find the entry just added. Together with the
        // size check this shows that the field is compared, and also that it is copied into the
        // list.
        EXPECT_EQ(findOrAddMaterial(&materialsList, changed), expectedN);
        EXPECT_EQ(materialsList.size(), static_cast<size_t>(expectedN + 1));
    }
    // After all the additions the default record is still found in its first place.
    EXPECT_EQ(findOrAddMaterial(&materialsList, Material()), 0);
}

// The records are pushed by hand because findOrAddMaterial would not store the same material
// twice. Entries 1 and 2 are equal; the search runs from the front and returns 1.
TEST_F(MaterialsListTest, equalMaterialGetsTheFirstEqualEntry) {
    Material red;
    red.uColor.rgbaPacked = 0xFF0000FF;
    materialsList.push_back(new Material());
    materialsList.push_back(new Material(red));
    materialsList.push_back(new Material(red));
    EXPECT_EQ(findOrAddMaterial(&materialsList, red), 1);
    EXPECT_EQ(materialsList.size(), 3u);
}

// The caller may go on using its record: a change made after the call does not reach the stored
// one.
TEST_F(MaterialsListTest, listKeepsItsOwnCopy) {
    Material mt;
    copyText(mt.materialName, 32, "body");
    findOrAddMaterial(&materialsList, mt);
    copyText(mt.materialName, 32, "glass");
    EXPECT_STREQ(materialsList[0]->materialName, "body");
}

TEST_F(MaterialsListTest, bytesAfterATextsEndDoNotCount) {
    // Index 4 holds the "w", so the field reads "body", a zero and then leftover letters. In
    // shortNamed copyText has filled the rest with zeros. Comparing the raw bytes would keep the
    // two apart; comparing texts up to the terminator finds them equal.
    Material longNamed;
    copyText(longNamed.materialName, 32, "bodywork");
    longNamed.materialName[4] = 0;  // "body", with "work" left behind the terminator
    Material shortNamed;
    copyText(shortNamed.materialName, 32, "body");
    findOrAddMaterial(&materialsList, longNamed);
    EXPECT_EQ(findOrAddMaterial(&materialsList, shortNamed), 0);
}

// ---- applyMaterialAdjust ----

// Gives the colour a name, a packed value and the matching floats.
static void setColor(NamedColor* pColor, const char* name, unsigned int packed) {
    copyText(pColor->colorName, 32, name);
    pColor->rgbaPacked = packed;
    // Channel n sits in bits 8n to 8n + 7, red first. For 0x0000FFFF the bytes are FF, FF, 0, 0,
    // which gives rgba 1, 1, 0, 0.
    for (int channelN = 0; channelN < 4; channelN++)
        pColor->rgba[channelN] = ((packed >> (channelN * 8)) & 0xFF) / 255.0f;
}

// A target with every texture, colour and channel set, so that clearing shows.
class MaterialAdjustTest : public ::testing::Test {
protected:
    void SetUp() override {
        copyText(target.materialName, 32, "body");
        copyText(target.shaderType, 32, "phong");
        setColor(&target.uColor, "paint", 0x0000FFFF);
        setColor(&target.uColor1, "trim", 0xFF00FF00);
        setColor(&target.uColor2, "stripe", 0xFFFF0000);
        target.uTex0 = 1;
        target.uTex1mask = 2;
        target.uTex2nm = 3;
        target.uTex3 = 4;
        target.uTex0translateChannelN = 1;
        // These differ from the values 0.8, 1 and 20 that the specular reset writes, so the reset
        // can be told from no change.
        target.uSpecularMinDot[0] = 0.5f;
        target.uSpecularMinDot[1] = 3;
        target.uSpecularPowerOf = 7;
        // The copy must come last, since the tests compare against it as the complete state before
        // an adjustment.
        before = target;
    }

    // Clearing a colour zeroes its packed number and its floats but leaves the name, so the name
    // is not checked here; the tests that care compare it themselves.
    static void expectNoColorValue(const NamedColor& color) {
        EXPECT_EQ(color.rgbaPacked, 0u);
        for (float channel : color.rgba)
            EXPECT_EQ(channel, 0);
    }

    Material target;
    Material before;
    MaterialAdjust adjust;
};

// The adjustment holds values that differ from the target but raises no flag. None of them may
// arrive, which the comparison of the whole record shows, and the call still returns 1.
TEST_F(MaterialAdjustTest, noFlagsChangeNothing) {
    copyText(adjust.materialName, 32, "other");
    adjust.uTex0 = 9;
    adjust.uAlphaFactor = 0.5f;
    adjust.lineWidth = 3;
    adjust.dropsShadow = 0;
    EXPECT_EQ(applyMaterialAdjust(&target, &adjust), 1);
    EXPECT_TRUE(target == before);
}

struct PlainFlag {
    const char* property;
    // Raises the one flag under test and leaves the others at 0.
    std::function<void(MaterialAdjustFlags&)> raise;
    // Takes a Material, which a MaterialAdjust also is. The same function can therefore fill the
    // adjustment and build the expected result.
    std::function<void(Material& adjustValue)> setAdjustValue;
};

// Properties whose flag copies the value and touches nothing else.
static const PlainFlag plainFlags[] = {
    {"materialName", [](MaterialAdjustFlags& f) { f.materialName = 1; },
     [](Material& mt) { copyText(mt.materialName, 32, "glass"); }},
    {"shaderType", [](MaterialAdjustFlags& f) { f.shaderType = 1; },
     [](Material& mt) { copyText(mt.shaderType, 32, "mirror"); }},
    {"primitiveType", [](MaterialAdjustFlags& f) { f.primitiveType = 1; }, [](Material& mt) { mt.primitiveType = 3; }},
    {"uColor1", [](MaterialAdjustFlags& f) { f.uColor1 = 1; },
     [](Material& mt) { setColor(&mt.uColor1, "chrome", 0x80808080); }},
    {"uColor2", [](MaterialAdjustFlags& f) { f.uColor2 = 1; },
     [](Material& mt) { setColor(&mt.uColor2, "rubber", 0xFF101010); }},
    {"uTex1mask", [](MaterialAdjustFlags& f) { f.uTex1mask = 1; }, [](Material& mt) { mt.uTex1mask = 12; }},
    {"uTex2nm", [](MaterialAdjustFlags& f) { f.uTex2nm = 1; }, [](Material& mt) { mt.uTex2nm = 13; }},
    {"uTex3", [](MaterialAdjustFlags& f) { f.uTex3 = 1; }, [](Material& mt) { mt.uTex3 = 14; }},
    {"uTex1alphaChannelN", [](MaterialAdjustFlags& f) { f.uTex1alphaChannelN = 1; },
     [](Material& mt) { mt.uTex1alphaChannelN = 0; }},
    {"uTex1alphaNegative", [](MaterialAdjustFlags& f) { f.uTex1alphaNegative = 1; },
     [](Material& mt) { mt.uTex1alphaNegative = 1; }},
    {"uTex0translateChannelN", [](MaterialAdjustFlags& f) { f.uTex0translateChannelN = 1; },
     [](Material& mt) { mt.uTex0translateChannelN = 4; }},
    {"uAmbient", [](MaterialAdjustFlags& f) { f.uAmbient = 1; }, [](Material& mt) { mt.uAmbient = 0.1f; }},
    {"uSpecularIntencity", [](MaterialAdjustFlags& f) { f.uSpecularIntencity = 1; },
     [](Material& mt) { mt.uSpecularIntencity = 0.3f; }},
    {"uSpecularMinDot", [](MaterialAdjustFlags& f) { f.uSpecularMinDot = 1; },
     [](Material& mt) {
         // One flag covers both elements of the array, so both are given new values.
         mt.uSpecularMinDot[0] = 0.9f;
         mt.uSpecularMinDot[1] = 4;
     }},
    {"uSpecularPowerOf", [](MaterialAdjustFlags& f) { f.uSpecularPowerOf = 1; },
     [](Material& mt) { mt.uSpecularPowerOf = 40; }},
    {"uTranslucency", [](MaterialAdjustFlags& f) { f.uTranslucency = 1; },
     [](Material& mt) { mt.uTranslucency = 0.6f; }},
    {"lineWidth", [](MaterialAdjustFlags& f) { f.lineWidth = 1; }, [](Material& mt) { mt.lineWidth = 2.5f; }},
    {"layer2as", [](MaterialAdjustFlags& f) { f.layer2as = 1; },
     [](Material& mt) { copyText(mt.layer2as, 32, "dirt"); }},
    {"dropsShadow", [](MaterialAdjustFlags& f) { f.dropsShadow = 1; }, [](Material& mt) { mt.dropsShadow = 0; }},
    {"uBleach", [](MaterialAdjustFlags& f) { f.uBleach = 1; }, [](Material& mt) { mt.uBleach = 0.4f; }},
    {"uShadingK", [](MaterialAdjustFlags& f) { f.uShadingK = 1; }, [](Material& mt) { mt.uShadingK = 0.5f; }},
};

// Each row starts from a fresh copy of the prepared target. The expected record is that copy with
// the one value set by hand, and comparing whole records also catches a flag that touches another
// property.
TEST_F(MaterialAdjustTest, plainFlagCopiesOnlyItsProperty) {
    for (const PlainFlag& plainFlag : plainFlags) {
        SCOPED_TRACE(plainFlag.property);
        Material mt = before;
        MaterialAdjust oneFlag;
        plainFlag.raise(oneFlag.adjustFlags);
        // Values with side effects are left out of the table: the specular intensity used there is
        // 0.3, because 0 would also reset the minimum dot values and the power.
        plainFlag.setAdjustValue(oneFlag);
        Material expected = before;
        plainFlag.setAdjustValue(expected);
        applyMaterialAdjust(&mt, &oneFlag);
        EXPECT_TRUE(mt == expected);
    }
}

// A main colour takes the place of uTex0, uTex3, the translate channel and the other two colours.
// Only the values of those colours go; their names stay. uTex1mask and uTex2nm are not affected.
TEST_F(MaterialAdjustTest, mainColorClearsTexturesTranslateChannelAndOtherColors) {
    setColor(&adjust.uColor, "red", 0xFF0000FF);
    adjust.adjustFlags.uColor = 1;
    applyMaterialAdjust(&target, &adjust);
    EXPECT_TRUE(target.uColor == adjust.uColor);
    EXPECT_EQ(target.uTex0, -1);
    EXPECT_EQ(target.uTex3, -1);
    EXPECT_EQ(target.uTex0translateChannelN, -1);
    expectNoColorValue(target.uColor1);
    expectNoColorValue(target.uColor2);
    EXPECT_STREQ(target.uColor1.colorName, "trim");
    EXPECT_STREQ(target.uColor2.colorName, "stripe");
    EXPECT_EQ(target.uTex1mask, 2);
    EXPECT_EQ(target.uTex2nm, 3);
}

// The reverse of the case before: a new uTex0 zeroes the main colour but keeps its name "paint",
// and it leaves uColor1 as it was.
TEST_F(MaterialAdjustTest, colorTextureClearsMainColorValue) {
    adjust.uTex0 = 8;
    adjust.adjustFlags.uTex0 = 1;
    applyMaterialAdjust(&target, &adjust);
    EXPECT_EQ(target.uTex0, 8);
    expectNoColorValue(target.uColor);
    EXPECT_STREQ(target.uColor.colorName, "paint");
    EXPECT_EQ(target.uColor1.rgbaPacked, before.uColor1.rgbaPacked);
}

// The main colour is applied first and clears the rest; the other flagged values are written after
// it and so survive. uColor2 has no flag and stays cleared. Moving the colour step behind the
// others in applyMaterialAdjust would wipe what they set.
TEST_F(MaterialAdjustTest, laterFlagsOverrideWhatTheMainColorCleared) {
    setColor(&adjust.uColor, "red", 0xFF0000FF);
    setColor(&adjust.uColor1, "gold", 0xFF00D0FF);
    adjust.uTex0 = 8;
    adjust.uTex3 = 6;
    adjust.uTex0translateChannelN = 4;
    adjust.adjustFlags.uColor = 1;
    adjust.adjustFlags.uTex0 = 1;
    adjust.adjustFlags.uColor1 = 1;
    adjust.adjustFlags.uTex3 = 1;
    adjust.adjustFlags.uTex0translateChannelN = 1;
    applyMaterialAdjust(&target, &adjust);
    // The name "red" proves that the colour was applied before uTex0 removed its value.
    EXPECT_STREQ(target.uColor.colorName, "red");
    expectNoColorValue(target.uColor);  // the colour texture comes after the colour
    EXPECT_EQ(target.uTex0, 8);
    EXPECT_TRUE(target.uColor1 == adjust.uColor1);
    expectNoColorValue(target.uColor2);
    EXPECT_EQ(target.uTex3, 6);
    EXPECT_EQ(target.uTex0translateChannelN, 4);
}

struct BlendingCase {
    const char* scenario;
    // The two flag fields say whether the value beside them takes part. With a flag at 0 its value
    // must be ignored, as the 0.5 in the first two rows is.
    int blendingFlag, blending;
    int factorFlag;
    float factor;
    int expectedBlending;
    float expectedFactor;
};

TEST_F(MaterialAdjustTest, blendingAndAlphaFactorFollowEachOther) {
    // The target starts with blending 0 and factor 1. In the last row blending 0 first sets the
    // factor to 1, then the factor 0.5 is written and turns blending on, so the result is 1 and
    // 0.5. In the opposite order it would end as 0 and 1.
    const BlendingCase cases[] = {
        {"blending off makes the factor opaque", 1, 0, 0, 0.5f, 0, 1.0f},
        {"blending on keeps the factor", 1, 1, 0, 0.5f, 1, 1.0f},
        {"factor below 1 turns blending on", 0, 0, 1, 0.5f, 1, 0.5f},
        {"factor above 1 turns blending on", 0, 0, 1, 1.5f, 1, 1.5f},
        {"factor 1 leaves blending", 0, 0, 1, 1.0f, 0, 1.0f},
        {"factor is applied after blending", 1, 0, 1, 0.5f, 1, 0.5f},
    };
    for (const BlendingCase& testCase : cases) {
        SCOPED_TRACE(testCase.scenario);
        Material mt = before;
        MaterialAdjust blend;
        blend.adjustFlags.uAlphaBlending = testCase.blendingFlag;
        blend.uAlphaBlending = testCase.blending;
        blend.adjustFlags.uAlphaFactor = testCase.factorFlag;
        blend.uAlphaFactor = testCase.factor;
        applyMaterialAdjust(&mt, &blend);
        EXPECT_EQ(mt.uAlphaBlending, testCase.expectedBlending);
        EXPECT_EQ(mt.uAlphaFactor, testCase.expectedFactor);
    }
}

// An intensity of 0 puts the other specular fields back to fixed values: the minimum dots go from
// 0.5 and 3 to 0.8 and 1, the power from 7 to 20. Materials without specular light then do not
// differ by leftovers in these fields.
TEST_F(MaterialAdjustTest, noSpecularLightResetsMinDotAndPower) {
    adjust.uSpecularIntencity = 0;
    adjust.adjustFlags.uSpecularIntencity = 1;
    applyMaterialAdjust(&target, &adjust);
    EXPECT_EQ(target.uSpecularIntencity, 0);
    EXPECT_EQ(target.uSpecularMinDot[0], 0.8f);
    EXPECT_EQ(target.uSpecularMinDot[1], 1.0f);
    EXPECT_EQ(target.uSpecularPowerOf, 20.0f);
}

// The reset happens when the intensity is applied, and the two flagged properties are written
// later, so their values stand.
TEST_F(MaterialAdjustTest, flaggedMinDotAndPowerWinOverTheSpecularReset) {
    adjust.uSpecularIntencity = 0;
    adjust.uSpecularMinDot[0] = 0.95f;
    adjust.uSpecularMinDot[1] = 5;
    adjust.uSpecularPowerOf = 60;
    adjust.adjustFlags.uSpecularIntencity = 1;
    adjust.adjustFlags.uSpecularMinDot = 1;
    adjust.adjustFlags.uSpecularPowerOf = 1;
    applyMaterialAdjust(&target, &adjust);
    EXPECT_EQ(target.uSpecularMinDot[0], 0.95f);
    EXPECT_EQ(target.uSpecularMinDot[1], 5.0f);
    EXPECT_EQ(target.uSpecularPowerOf, 60.0f);
}

// ---- findColor and findMaterialAdjust ----

struct ColorLists {
    // This struct and the next give the two kinds of record the same set of names, so that each
    // search test is written once and run for both.
    typedef NamedColor Record;
    // A reference to the real program-wide list, because the fixture swaps its content and the
    // tests add to it.
    static std::vector<Record*>& appList() { return appColorsList; }
    // Points into the record, so the caller can write the name through it.
    static char* nameOf(Record* pRecord) { return pRecord->colorName; }
    static Record* find(const std::string& name, std::vector<Record*>* pList) { return findColor(name, pList); }
};

// An adjustment is searched by the materialName it has as a material.
struct AdjustLists {
    typedef MaterialAdjust Record;
    static std::vector<Record*>& appList() { return appMaterialAdjustsList; }
    static char* nameOf(Record* pRecord) { return pRecord->materialName; }
    static Record* find(const std::string& name, std::vector<Record*>* pList) {
        return findMaterialAdjust(name, pList);
    }
};

// A model list and the program-wide list, emptied again after each case.
template <typename Lists>
class NamedSearchTest : public ::testing::Test {
protected:
    typedef typename Lists::Record Record;
    // Swapping sets the program's own entries aside and leaves that list empty, so the results do
    // not depend on what it held. TearDown swaps them back, and the test's pointers end up in
    // savedAppList.
    void SetUp() override { savedAppList.swap(Lists::appList()); }
    void TearDown() override { Lists::appList().swap(savedAppList); }

    // The record is owned by records, while the list gets a plain pointer. One record can thus
    // stand in the program-wide list without that list having to free it.
    Record* addTo(std::vector<Record*>* pList, const char* name) {
        records.emplace_back(new Record());
        copyText(Lists::nameOf(records.back().get()), 32, name);
        pList->push_back(records.back().get());
        return records.back().get();
    }

    std::vector<Record*> modelList;
    std::vector<Record*> savedAppList;
    std::vector<std::unique_ptr<Record>> records;
};

// Each TYPED_TEST below runs once for each type named here, with TypeParam standing for it.
typedef ::testing::Types<ColorLists, AdjustLists> SearchedLists;
TYPED_TEST_SUITE(NamedSearchTest, SearchedLists);

// The base class depends on the type parameter, so its members must be reached through "this->".
// "trim" is added last so that the right answer is the last entry with that name, not simply the
// last entry.
TYPED_TEST(NamedSearchTest, lastEntryOfTheModelListWins) {
    this->addTo(&this->modelList, "paint");
    auto* pLater = this->addTo(&this->modelList, "paint");
    this->addTo(&this->modelList, "trim");
    EXPECT_EQ(TypeParam::find("paint", &this->modelList), pLater);
}

// The program's entry is added later than the model's, so the result shows that the lists are
// searched in a fixed order and not by age.
TYPED_TEST(NamedSearchTest, modelListComesBeforeTheProgramList) {
    auto* pModel = this->addTo(&this->modelList, "paint");
    this->addTo(&TypeParam::appList(), "paint");
    EXPECT_EQ(TypeParam::find("paint", &this->modelList), pModel);
}

// The last of two equal names wins in the program list too. A null model list is allowed and
// leaves just the program list to search, and passing the program list itself gives the same
// record.
TYPED_TEST(NamedSearchTest, programListServesNamesTheModelLacks) {
    this->addTo(&this->modelList, "paint");
    this->addTo(&TypeParam::appList(), "chrome");
    auto* pLater = this->addTo(&TypeParam::appList(), "chrome");
    EXPECT_EQ(TypeParam::find("chrome", &this->modelList), pLater);
    EXPECT_EQ(TypeParam::find("chrome", nullptr), pLater);
    EXPECT_EQ(TypeParam::find("chrome", &TypeParam::appList()), pLater);
}

// Names must match as a whole: "pain" is the beginning of "paint" and finds nothing, and neither
// does an empty name.
TYPED_TEST(NamedSearchTest, unknownNameFindsNothing) {
    this->addTo(&this->modelList, "paint");
    this->addTo(&TypeParam::appList(), "chrome");
    EXPECT_EQ(TypeParam::find("pain", &this->modelList), nullptr);
    EXPECT_EQ(TypeParam::find("", &this->modelList), nullptr);
}

// ---- copyText ----

TEST(CopyTextTest, longTextIsCutAndTerminated) {
    char field[32];
    // The field starts without a zero byte, so a missing terminator would show as text running on
    // past the 31 letters.
    std::memset(field, 'x', sizeof(field));
    // The result 0 tells the caller that the text was cut: 31 letters fit beside the terminator, 9
    // of the 40 are lost.
    EXPECT_EQ(copyText(field, 32, std::string(40, 'a')), 0);
    EXPECT_EQ(std::string(field), std::string(31, 'a'));
}

TEST(CopyTextTest, shortTextClearsWhatWasThere) {
    char field[32];
    // Leaves 20 letters in the field, more than "glass" overwrites.
    copyText(field, 32, "a long material name");
    EXPECT_EQ(copyText(field, 32, "glass"), 1);
    EXPECT_STREQ(field, "glass");
    // "glass" takes bytes 0 to 4 and returned 1 for a complete copy. From byte 5 on the old name
    // must be gone, not just hidden behind a terminator.
    for (size_t i = 5; i < sizeof(field); i++)
        EXPECT_EQ(field[i], 0) << "at " << i;
}
