// ModelLoaderCmdTest: variant command scripts of a few lines run against a car's root subject: variables and
// "if" blocks, colours (named, "#", "random") and material adjustments with their lookup orders, jumps,
// hiding elements, and the messages of commands that cannot be carried out.
// Every random choice is fixed: the draw counter is set where no reseed happens, then the generator seeded.
#include "model/ModelLoaderCmd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Random.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "builder/ModelBuilder.h"
#include "data/TextUtils.h"
#include "model/Material.h"
#include "model/ModelLoader.h"
#include "tests/support/AppListsGuard.h"
#include "tests/support/FixedRandom.h"
#include "tests/support/HexColorCases.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModelFileRun.h"
#include "tests/support/TempAppRoot.h"

namespace {

// Path inside the temporary data root. run() writes the script here and hands the reader this
// short form, which log locations show too. Messages that give a file's full path need the root in
// front, which full() adds.
const char* const scriptPath = "/dt/models/x/paint.txt";

// The names of the records of the list in list order (none without a list).
template <typename Record, typename Owner>
std::vector<std::string> namesIn(const std::vector<Record*>* pList, char (Owner::*nameField)[32]) {
    // Owner is deduced apart from Record because &Material::materialName points to a member of the
    // base class Material while the list holds MaterialAdjust records. With one shared template
    // parameter the two deductions would conflict.
    std::vector<std::string> names;
    if (pList != nullptr)
        for (const Record* pRecord : *pList)
            names.push_back(pRecord->*nameField);
    return names;
}

// The first record of the list with the name, nullptr when there is none (or no list).
template <typename Record, typename Owner>
const Record* namedIn(const std::vector<Record*>* pList, const std::string& name, char (Owner::*nameField)[32]) {
    // The first match wins, so a duplicate further down the list would go unnoticed here. Tests
    // that care about duplicates compare the whole name list or its size as well.
    if (pList != nullptr)
        for (const Record* pRecord : *pList)
            if (name == pRecord->*nameField)
                return pRecord;
    return nullptr;
}

// A car's root subject, scripts written into a temporary data folder, and the program's colour and
// adjustment lists restored after each test.
class ModelLoaderCmdTest : public ::testing::Test {
protected:
    // The car is the first subject in the list, and a totalElements of 1 counts the car itself.
    // fixPicks({}) asks for no particular pick but still puts the draw counter in its known state,
    // so a script that does draw gives the same result on each run.
    void SetUp() override {
        pCar = TheProject::newSceneSubj("", "", &subjs, nullptr);
        pCar->totalElements = 1;
        fixedRandom.fixPicks({});
    }
    // The reader works on the car through a raw pointer, so it goes first, before the subjects are
    // deleted. Deleting a null entry would do nothing.
    void TearDown() override {
        pScript.reset();
        for (SceneSubj* pSubj : subjs)
            delete pSubj;
    }

    // Defines colours and adjustments with the model tags (scope=app keeps them for the scripts).
    void define(const std::string& modelText) {
        // The builder lives only for this call, so a definition has to be scope=app to be found by
        // a later script. New definitions land at the back of the program's lists, which is why
        // tests can fetch the last one with back(). appLists restores those lists after the test.
        root.writeFile("/dt/models/x/defs.txt", modelText);
        ModelBuilder builder;
        builder.lockGroup();
        runModelFile(&builder, "/dt/models/x/defs.txt");
    }
    // Writes the script and runs all its tags against the car; the reader stays for the test to look into.
    // Returns what each command returned.
    std::vector<int> run(const std::string& text) {
        root.writeFile(scriptPath, text);
        // Each run gets a new reader, so variables and temporary colours or adjustments from an
        // earlier run are gone. What the car was given stays until clearCar(), and several tests
        // build on that difference.
        pScript.reset(new ModelLoaderCmd(scriptPath, pCar));
        std::vector<int> results;
        // A command may read further tags itself: a jump reads up to its label and a false
        // condition up to its end. The results therefore hold one entry per command carried out,
        // not one per tag in the script.
        while (pScript->nextTag())
            results.push_back(pScript->processTag());
        return results;
    }
    // Frees the colours and adjustments the car was given, as if it had never run a script.
    void clearCar() {
        // The swap gives the car the empty state of a new subject and hands the old lists to the
        // local one, whose destructor frees them. Pointers and references from customColor() or
        // customMaterial() are dangling after this.
        SceneSubj fresh;
        std::swap(fresh.customColors, pCar->customColors);
        std::swap(fresh.customMaterials, pCar->customMaterials);
    }
    // Appends an element of the car's model (same root) with the name.
    SceneSubj* addElement(const std::string& name) {
        // The model's elements are the totalElements entries of the list starting at the root, so
        // appending and counting go together. Call this before adding any subject that should lie
        // outside the car's range, or the count will cover the wrong entries.
        SceneSubj* pSubj = TheProject::newSceneSubj("", "", &subjs, nullptr);
        copyText(pSubj->name, sizeof(pSubj->name), name);
        pCar->totalElements++;
        return pSubj;
    }

    // The car's colour of the name, nullptr when it has none.
    const NamedColor* customColor(const std::string& name) const {
        return namedIn(pCar->customColors, name, &NamedColor::colorName);
    }
    // The car's adjustment of the name; fails the test when it has none.
    const MaterialAdjust& customMaterial(const std::string& name) const {
        // A reference cannot be null, so a missing name records a failure and returns a default
        // adjustment, letting the test go on to its other checks. A found entry belongs to the car
        // and is valid only until a script replaces it or clearCar() runs.
        const MaterialAdjust* pAdjust = namedIn(pCar->customMaterials, name, &Material::materialName);
        static const MaterialAdjust none;
        if (pAdjust == nullptr)
            ADD_FAILURE() << "no custom material " << name;
        return (pAdjust != nullptr) ? *pAdjust : none;
    }
    std::vector<std::string> customColorNames() const { return namesIn(pCar->customColors, &NamedColor::colorName); }
    std::vector<std::string> customMaterialNames() const {
        return namesIn(pCar->customMaterials, &Material::materialName);
    }
    std::string full() const { return root.rootPath + scriptPath; }

    TempAppRoot root;
    LogCapture log;
    std::vector<SceneSubj*> subjs;
    // Owned by subjs, like the other subjects; TearDown deletes it through that list.
    SceneSubj* pCar = nullptr;
    // Kept as a member so that a test can look at the variables and temporary lists after run()
    // returns. The next run() replaces it, and pointers into those lists end with it.
    std::unique_ptr<ModelLoaderCmd> pScript;
    AppListsGuard appLists;
    FixedRandom fixedRandom;
};

// ---- variables and conditions ----

TEST_F(ModelLoaderCmdTest, variablePickedAtRandomDecidesTheBlockAndNestedBlocksAreSkippedWhole) {
    // With v=b the outer condition is false, and the skip has to count the nested block. If it
    // stopped at the first closing tag, afterInner would be set too. The second choice is written
    // with a space before it, yet v must hold "b".
    const char* script = "<setVar=v pickOneOf=\"a, b\"/>\n"
                         "<if=\"==\" var1=v val2=a>\n"
                         "  <setColor=outer valueOf=#ff0000/>\n"
                         "  <if=\"!=\" var1=v val2=z>\n"
                         "    <setColor=inner valueOf=#ff0000/>\n"
                         "  </if>\n"
                         "  <setColor=afterInner valueOf=#ff0000/>\n"
                         "</if>\n"
                         "<setColor=end valueOf=#ff0000/>\n";
    struct Case {
        int pick;
        const char* value;
        std::vector<std::string> colors;
    };
    const Case cases[] = {{0, "a", {"outer", "inner", "afterInner", "end"}}, {1, "b", {"end"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        clearCar();
        // The pair is the wanted index and the number of choices: {1, 2} makes the next pick take
        // the second of two.
        fixedRandom.fixPicks({{c.pick, 2}});
        run(script);
        EXPECT_EQ(pScript->variables["v"], c.value);
        EXPECT_EQ(customColorNames(), c.colors);
        // The counter starts at 1 and picking the variable is the only draw, so 2 shows that
        // neither conditions nor fixed colours draw.
        EXPECT_EQ(randomCounter, 2);
    }
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderCmdTest, conditionsCompareTextsOrTheColoursNamedByTheVariablesNotTheirValues) {
    // Colours called a and b exist beside the variables a and b, which both get the value red.
    // This separates the two readings: "==" compares the values, red with red, and holds, while
    // sameColor looks up the colours a (#00ff00) and b (#0000ff) and does not.
    define("<color_as=paint scope=app uColor=#ff0000/>\n<color_as=red scope=app uColor=#ff0000/>\n"
           "<color_as=blue scope=app uColor=#0000ff/>\n<color_as=a scope=app uColor=#00ff00/>\n"
           "<color_as=b scope=app uColor=#0000ff/>\n");
    struct Case {
        const char* condition;
        bool runs;
    };
    const Case cases[] = {
        {"<if=\"==\" val1=x val2=x>", true},
        {"<if=\"==\" val1=x val2=y>", false},
        {"<if=\"!=\" val1=x val2=y>", true},
        {"<if=\"!=\" var1=a val2=red>", false},
        {"<if=\"==\" var1=a var2=b>", true},
        {"<if=\"==\" var1=unset val2=\"\">", true},  // a variable never set is empty
        {"<if=\"<\" val1=y val2=x>", true},           // an operator the language does not know holds
        {"<if=sameColor var1=paint var2=red>", true},
        {"<if=sameColor var1=paint var2=\"#ff0000\">", true},
        {"<if=sameColor var1=a var2=b>", false},  // both variables hold red
        {"<if=sameColor var1=b var2=blue>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        clearCar();
        run(std::string("<setVar=a value=red/>\n<setVar=b value=red/>\n") + c.condition +
            "\n<setColor=ran valueOf=red/>\n</if>\n<setColor=end valueOf=red/>\n");
        // "ran" lies inside the block and "end" after it. Checking both tells a skipped block
        // apart from a script that stopped early.
        EXPECT_EQ(customColor("ran") != nullptr, c.runs);
        EXPECT_NE(customColor("end"), nullptr);
    }
    EXPECT_EQ(log.text(), "");
}

// ---- colours ----

TEST_F(ModelLoaderCmdTest, colourNamedInTheProgramIsCopiedUnderTheTargetAndASecondSetReplacesIt) {
    define("<color_as=cream scope=app uColor=#f0e0c0/>\n");
    run("<setColor=body valueOf=cream/>\n");
    ASSERT_NE(customColor("body"), nullptr);
    // Packed colours hold red in the lowest byte and alpha in the highest: f0, e0, c0 become
    // 0xFFC0E0F0, with alpha FF filled in when the text has only six digits.
    EXPECT_EQ(customColor("body")->rgbaPacked, 0xFFC0E0F0u);
    EXPECT_EQ(appColorsList.back()->colorName, std::string("cream")) << "the program's colour keeps its name";

    run("<setColor=body valueOf=\"#00ff0080\"/>\n");
    EXPECT_EQ(customColorNames(), std::vector<std::string>{"body"});
    const NamedColor* pBody = customColor("body");
    // Eight digits carry their own alpha as the last pair: 00 ff 00 80 packs to 0x8000FF00, and
    // 0x80 is 128, so the float alpha is 128/255, about 0.502.
    EXPECT_EQ(pBody->rgbaPacked, 0x8000FF00u);
    EXPECT_FLOAT_EQ(pBody->rgba[0], 0);
    EXPECT_FLOAT_EQ(pBody->rgba[1], 1);
    EXPECT_FLOAT_EQ(pBody->rgba[2], 0);
    EXPECT_NEAR(pBody->rgba[3], 128 / 255.0f, 1e-6f);
    ASSERT_NE(pScript->pTempColors, nullptr);
    EXPECT_EQ(pScript->pTempColors->size(), 1u) << "the colour read from the text is a temporary one";
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderCmdTest, randomColourTakesTheLowBytesOfThreeDrawsAndIsOpaque) {
    // Counter and seed are set directly here, not through fixPicks(), because the test has to know
    // the raw draws and not just the index they lead to.
    randomCounter = 1;
    std::srand(7);
    run("<setColor=body pickOneOf=random/>\n");
    ASSERT_NE(customColor("body"), nullptr);
    // the pick among the one choice is the first draw; the three channels are the next ones
    std::vector<int> channels = FixedRandom::drawsOfSeed(7, 4);
    // Draw 0 is spent on the pick, then draws 1, 2 and 3 give red, green and blue. Each keeps its
    // low byte, so a draw of 0x1234 would give 0x34. The four draws take the counter from 1 to 5.
    unsigned int expected = 0xFF000000u | (channels[1] & 0xFF) | ((channels[2] & 0xFF) << 8) |
                            ((channels[3] & 0xFF) << 16);
    EXPECT_EQ(customColor("body")->rgbaPacked, expected);
    EXPECT_FLOAT_EQ(customColor("body")->rgba[3], 1);
    EXPECT_EQ(randomCounter, 5);
}

TEST_F(ModelLoaderCmdTest, subjectsOwnColourComesBeforeTheProgramsOfTheSameName) {
    define("<color_as=paint scope=app uColor=#ff0000/>\n");
    run("<setColor=paint valueOf=\"#0000ff\"/>\n");
    run("<setColor=body valueOf=paint/>\n");
    ASSERT_NE(customColor("body"), nullptr);
    // Blue sits in the third byte, so this is #0000ff, the car's own paint. The program's red
    // paint would have given 0xFF0000FF.
    EXPECT_EQ(customColor("body")->rgbaPacked, 0xFFFF0000u);
}

// ---- material adjustments ----

TEST_F(ModelLoaderCmdTest, temporaryAdjustmentStaysOffTheSubjectButServesALaterCommand) {
    define("<mt_adjust_as=polished scope=app uColor=#c0c0c0 uSpecularPowerOf=80 layer2as=gloss/>\n");
    run("<setMaterial=shine valueOf=polished scope=temp/>\n");
    EXPECT_EQ(customMaterialNames(), std::vector<std::string>{});
    ASSERT_NE(pScript->pTempMaterialAdjusts, nullptr);
    ASSERT_EQ(pScript->pTempMaterialAdjusts->size(), 1u);
    EXPECT_STREQ(pScript->pTempMaterialAdjusts->at(0)->materialName, "shine");

    // shine is set again because the first run's temporary list went away with its reader. Copying
    // it to trim without scope=temp is what puts an adjustment on the car.
    run("<setMaterial=shine valueOf=polished scope=temp/>\n<setMaterial=trim pickOneOf=shine/>\n");
    EXPECT_EQ(customMaterialNames(), std::vector<std::string>{"trim"});
    const MaterialAdjust& trim = customMaterial("trim");
    const MaterialAdjust* pPolished = appMaterialAdjustsList.back();
    EXPECT_EQ(trim.uColor.rgbaPacked, 0xFFC0C0C0u);
    EXPECT_FLOAT_EQ(trim.uSpecularPowerOf, 80);
    EXPECT_STREQ(trim.layer2as, "gloss");
    // The flags tell which fields an adjustment sets. They have to travel with the values, and
    // uAmbient, which polished does not name, must stay unflagged.
    EXPECT_EQ(trim.adjustFlags.uColor, 1);
    EXPECT_EQ(trim.adjustFlags.uSpecularPowerOf, 1);
    EXPECT_EQ(trim.adjustFlags.layer2as, 1);
    EXPECT_EQ(trim.adjustFlags.uAmbient, 0);
    // The name is the one field meant to differ, so the source is copied and renamed before the
    // comparison. The cast limits that comparison to the Material part; the flags are checked
    // above.
    MaterialAdjust renamed = *pPolished;
    copyText(renamed.materialName, sizeof(renamed.materialName), "trim");
    EXPECT_TRUE(static_cast<const Material&>(trim) == renamed) << "every material field is copied";
    EXPECT_STREQ(pPolished->materialName, "polished");
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderCmdTest, adjustmentsAreLookedUpInTheSubjectsThenTheTemporaryThenTheProgramsLists) {
    define("<mt_adjust_as=chrome scope=app uAmbient=0.1/>\n<mt_adjust_as=polished scope=app uAmbient=0.2/>\n"
           "<mt_adjust_as=matte scope=app uAmbient=0.3/>\n");
    // The name chrome is looked up three times while its meaning changes. At first just the
    // program has it (0.1), then a temporary copy of polished hides that one (0.2), then the car's
    // own copy of matte hides both (0.3). Results already copied keep their values.
    run("<setMaterial=fromApp valueOf=chrome/>\n"
        "<setMaterial=chrome valueOf=polished scope=temp/>\n"
        "<setMaterial=fromTemp valueOf=chrome/>\n"
        "<setMaterial=chrome valueOf=matte/>\n"
        "<setMaterial=fromSubject valueOf=chrome/>\n");
    EXPECT_FLOAT_EQ(customMaterial("fromApp").uAmbient, 0.1f);
    EXPECT_FLOAT_EQ(customMaterial("fromTemp").uAmbient, 0.2f);
    EXPECT_FLOAT_EQ(customMaterial("fromSubject").uAmbient, 0.3f);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderCmdTest, settingATargetAgainReplacesItsEntryInPlaceOfTheFirst) {
    define("<mt_adjust_as=dark scope=app uAmbient=0.1/>\n<mt_adjust_as=light scope=app uAmbient=0.9/>\n");
    run("<setMaterial=trim valueOf=dark/>\n<setMaterial=seat valueOf=dark/>\n<setMaterial=trim valueOf=light/>\n");
    // Replacing removes the old entry and appends the new one, so trim moves behind seat and the
    // list still holds one entry per name.
    EXPECT_EQ(customMaterialNames(), (std::vector<std::string>{"seat", "trim"}));
    EXPECT_FLOAT_EQ(customMaterial("trim").uAmbient, 0.9f);
}

// ---- jumps ----

TEST_F(ModelLoaderCmdTest, proceedToSkipsEveryCommandUpToAndIncludingItsLabel) {
    // While the jump looks for label paint, nothing it passes may take effect: neither the other
    // label, nor the false condition, nor the second jump, whose missing label would use up the
    // rest of the script.
    run("<setColor=before valueOf=#ff0000/>\n"
        "<proceedTo=paint/>\n"
        "<label=other/>\n"
        "<if=\"==\" val1=x val2=y>\n"  // a false condition without its end: carried out, it would end the script
        "<setColor=skipped valueOf=#ff0000/>\n"
        "<proceedTo=nowhere/>\n"
        "<label=paint/>\n"
        "<setColor=after valueOf=#ff0000/>\n");
    EXPECT_EQ(customColorNames(), (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(log.text(), "");
}

TEST_F(ModelLoaderCmdTest, jumpOrFalseBlockWithoutItsEndConsumesTheRestSilently) {
    const char* const starts[] = {"<proceedTo=nowhere/>", "<if=\"==\" val1=x val2=y>", "<if=\"!=\" val1=x val2=x>"};
    for (const char* start : starts) {
        SCOPED_TRACE(start);
        clearCar();
        // The unknown tag at the end would log an error if it were carried out, so the empty log
        // below shows that it was read past.
        run(std::string("<setColor=before valueOf=#ff0000/>\n") + start +
            "\n<setColor=after valueOf=#ff0000/>\n<label=elsewhere/>\n<paint=red/>\n");
        EXPECT_EQ(customColorNames(), std::vector<std::string>{"before"});
    }
    EXPECT_EQ(log.text(), "");
}

// ---- elements ----

TEST_F(ModelLoaderCmdTest, elementCommandHidesOrShowsTheElementsOfTheModelWithTheName) {
    SceneSubj* pTopA = addElement("top");
    SceneSubj* pDoor = addElement("door");
    SceneSubj* pTopB = addElement("top");
    SceneSubj* pOtherTop = addElement("top");
    // This one lies inside the car's range of entries, so only the comparison of roots keeps it
    // out. The next car's top is the opposite case: its root is left as created, and the element
    // count keeps it out.
    pOtherTop->rootN = 9;  // a subject of the list that belongs to another model
    SceneSubj* pNextCarsTop = TheProject::newSceneSubj("", "", &subjs, nullptr);  // past the car's elements
    copyText(pNextCarsTop->name, sizeof(pNextCarsTop->name), "top");
    struct Case {
        const char* action;
        int hiddenBefore;
        int hiddenAfter;
    };
    // An action other than hide or unhide changes nothing, so fold is tried from both states.
    const Case cases[] = {{"hide", 0, 1}, {"unhide", 1, 0}, {"fold", 0, 0}, {"fold", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.hiddenBefore));
        for (SceneSubj* pSubj : {pTopA, pDoor, pTopB, pOtherTop, pNextCarsTop})
            pSubj->hidden = c.hiddenBefore;
        run(std::string("<element=top action=") + c.action + "/>\n");
        EXPECT_EQ(pTopA->hidden, c.hiddenAfter);
        EXPECT_EQ(pTopB->hidden, c.hiddenAfter);
        EXPECT_EQ(pDoor->hidden, c.hiddenBefore);
        EXPECT_EQ(pOtherTop->hidden, c.hiddenBefore);
        EXPECT_EQ(pNextCarsTop->hidden, c.hiddenBefore);
    }
    // a count that reaches past the list's end, over a missing entry, looks at what is there
    subjs.push_back(nullptr);
    // The list now has seven entries: the car, its four elements, the next car's top and the null.
    // A count of 9 therefore reaches two places past the end.
    pCar->totalElements = 9;
    run("<element=top action=hide/>\n");
    EXPECT_EQ(pNextCarsTop->hidden, 1);
    subjs.pop_back();
    EXPECT_EQ(log.text(), "");
}

// ---- choices ----

TEST_F(ModelLoaderCmdTest, pickOneOfTakesTheTrimmedPieceAtTheDrawModuloTheirCount) {
    struct Case {
        const char* choices;
        int pick;
        int choicesN;
        const char* picked;
    };
    // Spaces around a piece are dropped, and an empty piece still counts as a choice: index 1 of
    // "red,,green" is the empty text, not green.
    const Case cases[] = {{" red , blue ,green", 1, 3, "blue"}, {"red,,green", 1, 3, ""}, {"red", 0, 1, "red"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices);
        fixedRandom.fixPicks({{c.pick, c.choicesN}});
        EXPECT_EQ(ModelLoaderCmd::pickOneOf(c.choices), c.picked);
        EXPECT_EQ(randomCounter, 2) << "even one choice is a draw";
    }
}

// ---- commands that cannot be carried out ----

TEST_F(ModelLoaderCmdTest, commandThatCannotBeCarriedOutIsLoggedAndTheScriptGoesOn) {
    define("<color_as=paint scope=app uColor=#ff0000/>\n<mt_adjust_as=dark scope=app uAmbient=0.1/>\n");
    struct Case {
        const char* command;
        const char* messages;  // %s stands for the script's full path
    };
    const Case cases[] = {
        {"<paint=red/>", "ERROR in ModelLoaderCmd::processTag, unhandled tag <paint=red/>, file %s\n"},
        {"</setColor>", "ERROR in ModelLoaderCmd::processTag, unhandled tag </setColor>, file %s\n"},
        {"<setColor=body/>", "ERROR in ModelLoaderCmd::processTag: can't set color <setColor=body/>\n"},
        {"<setColor=body pickOneOf=\"\"/>",
         "ERROR in ModelLoaderCmd::processTag: can't set color <setColor=body pickOneOf=\"\"/>\n"},
        {"<setColor=body valueOf=mauve/>",
         "ERROR in ModelLoaderCmd::processTag: can't find color 'mauve' <setColor=body valueOf=mauve/>\n"},
        {"<setMaterial=trim/>", "ERROR in ModelLoaderCmd::processTag: can't set material <setMaterial=trim/>\n"},
        {"<setMaterial=trim valueOf=gold scope=temp/>",
         "ERROR in ModelLoaderCmd::processTag: can't find material 'gold' <setMaterial=trim valueOf=gold scope=temp/>\n"},
        {"<setMaterial=trim valueOf=paint/>",  // a colour is no adjustment
         "ERROR in ModelLoaderCmd::processTag: can't find material 'paint' <setMaterial=trim valueOf=paint/>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        clearCar();
        log.clear();
        // The failing command returns -1 and the next one 1, so an error neither ends the script
        // nor disturbs what follows.
        EXPECT_EQ(run(std::string(c.command) + "\n<setColor=after valueOf=paint/>\n"), (std::vector<int>{-1, 1}));
        EXPECT_EQ(customColorNames(), std::vector<std::string>{"after"});
        EXPECT_EQ(customMaterialNames(), std::vector<std::string>{});
        std::string expected = c.messages;
        // Just the unhandled-tag messages name the file, so the other expected texts hold no
        // placeholder and are compared as they stand.
        size_t pathAt = expected.find("%s");
        if (pathAt != std::string::npos)
            expected.replace(pathAt, 2, full());
        EXPECT_EQ(log.text(), expected);
    }
}

TEST_F(ModelLoaderCmdTest, messageOfACommandNamesTheScriptAndTheCommandsLine) {
    // the jump reads tags of its own: the place is that of the command that logs, past the label
    run("<proceedTo=paint/>\n/* a comment\n   of two lines */\n<label=paint/>\n\n<paint=red/>\n");
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.locations[0], std::string("   at ") + scriptPath + ":6\n");
}

// The "#" colours a model file's attributes read too: a script reads each as an attribute does, and one
// that is no colour makes none and leaves the colour it was to set as it was.
TEST_F(ModelLoaderCmdTest, hexColoursReadAsTheModelFilesReadThem) {
    run("<setColor=body valueOf=\"#123456\"/>\n");
    for (const HexColorCase& testCase : hexColorCases) {
        SCOPED_TRACE(testCase.text);
        // Taken as a value before the run, since the run may free the entry. The car is not
        // cleared between cases, so this is the colour left by the last accepted case.
        unsigned int before = customColor("body")->rgbaPacked;
        log.clear();
        std::string command = std::string("<setColor=body valueOf=\"") + testCase.text + "\"/>";
        EXPECT_EQ(run(command + "\n"), std::vector<int>{testCase.isColor ? 1 : -1});
        EXPECT_EQ(customColorNames(), std::vector<std::string>{"body"});
        if (testCase.isColor) {
            EXPECT_EQ(customColor("body")->rgbaPacked, testCase.packed);
            EXPECT_EQ(log.text(), "");
            continue;
        }
        EXPECT_EQ(customColor("body")->rgbaPacked, before);
        // Two messages are expected, in this order: getColor rejects the format, then processTag
        // reports that the command found no colour.
        EXPECT_EQ(log.text(), std::string("ERROR in ModelLoaderCmd::getColor: unhandled color format '") +
                                  testCase.text + "', file " + full() + "\n" +
                                  "ERROR in ModelLoaderCmd::processTag: can't find color '" + testCase.text + "' " +
                                  command + "\n");
        // The reader is new for each run, so a null list means that the rejected text added no
        // temporary colour.
        EXPECT_EQ(pScript->pTempColors, nullptr);
    }
}

TEST_F(ModelLoaderCmdTest, sameColorOfAColourNotFoundIsFalseAndSaysWhichIsMissing) {
    define("<color_as=paint scope=app uColor=#ff0000/>\n");
    struct Case {
        const char* condition;
        std::vector<std::string> missing;
    };
    // The first command of each script reads a "#" text and so leaves a nameless temporary colour.
    // A lookup with an empty name must not match it, which is why operands given as val1 and val2
    // are both reported missing under an empty name.
    const Case cases[] = {
        {"<if=sameColor var1=paint var2=mauve>", {"mauve"}},
        {"<if=sameColor var1=mauve var2=paint>", {"mauve"}},
        // operands given as texts name no colour, not even the nameless ones made from "#" values
        {"<if=sameColor val1=#ff0000 val2=#ff0000>", {"", ""}},
        {"<if=sameColor var1=paint>", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        clearCar();
        log.clear();
        std::vector<int> results =
            run(std::string("<setColor=seen valueOf=#ff0000/>\n") + c.condition +
                "\n<setColor=ran valueOf=paint/>\n</if>\n<setColor=end valueOf=paint/>\n");
        // The three results belong to seen, the condition and end. The failed comparison returns
        // -1 and its block is skipped like that of a false condition, so ran gives no result.
        EXPECT_EQ(results, (std::vector<int>{1, -1, 1}));
        EXPECT_EQ(customColorNames(), (std::vector<std::string>{"seen", "end"}));
        std::string expected;
        for (const std::string& name : c.missing)
            expected += "ERROR in ModelLoaderCmd::processTag: can't find color '" + name + "' " + c.condition + "\n";
        EXPECT_EQ(log.text(), expected);
    }
}

TEST_F(ModelLoaderCmdTest, targetNameLongerThanItsFieldIsCutAndStillReplacedByName) {
    define("<mt_adjust_as=dark scope=app uAmbient=0.1/>\n");
    const std::string longName = "body_panel_of_the_left_rear_door_lower";  // 38 characters
    // The name fields are 32 characters wide, which leaves 31 for the text and one for the
    // terminator.
    const std::string cut = longName.substr(0, 31);
    const std::string commands[] = {"<setColor=" + longName + " valueOf=#ff0000/>",
                                    "<setMaterial=" + longName + " valueOf=dark/>"};
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        clearCar();
        log.clear();
        // Cutting a name is logged but is no failure, so both commands return 1. The second has to
        // look for the cut name; searching for the full one would miss the first entry and leave
        // two of them.
        EXPECT_EQ(run(command + "\n" + command + "\n"), (std::vector<int>{1, 1}));
        // Index 4 is the letter after "<set": C for setColor, M for setMaterial.
        std::vector<std::string> names = (command[4] == 'C') ? customColorNames() : customMaterialNames();
        EXPECT_EQ(names, std::vector<std::string>{cut});
        std::string message =
            "ERROR in ModelLoaderCmd::processTag: name '" + longName + "' cut to 31 characters " + command + "\n";
        EXPECT_EQ(log.text(), message + message);
    }
}

TEST_F(ModelLoaderCmdTest, entrySetFromItselfKeepsItsValueAndTheReplacedOneIsFreed) {
    define("<mt_adjust_as=dark scope=app uAmbient=0.1/>\n");
    // the source found first is the very entry the command replaces
    run("<setColor=body valueOf=\"#123456\"/>\n<setColor=body valueOf=body/>\n"
        "<setMaterial=trim valueOf=dark/>\n<setMaterial=trim valueOf=trim/>\n"
        "<setMaterial=shine valueOf=dark scope=temp/>\n<setMaterial=shine valueOf=shine scope=temp/>\n");
    EXPECT_EQ(customColorNames(), std::vector<std::string>{"body"});
    EXPECT_EQ(customColor("body")->rgbaPacked, 0xFF563412u);
    EXPECT_EQ(customMaterialNames(), std::vector<std::string>{"trim"});
    EXPECT_FLOAT_EQ(customMaterial("trim").uAmbient, 0.1f);
    ASSERT_EQ(pScript->pTempMaterialAdjusts->size(), 1u);
    EXPECT_FLOAT_EQ(pScript->pTempMaterialAdjusts->at(0)->uAmbient, 0.1f);
    EXPECT_EQ(log.text(), "");
}

}  // namespace
