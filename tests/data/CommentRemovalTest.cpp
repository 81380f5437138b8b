// CommentRemovalTest: the comments cut out of a model file's text as the parser reads it, the line each
// character left keeps, and a cut compared with cutting one comment at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/XMLparser.h"
#include "tests/support/ParsedText.h"
#include "tests/support/TempAppRoot.h"

struct CommentCase {
    std::string text;
    std::string remains;
};

TEST(CommentRemovalTest, commentsAreCutOutOfTheText) {
    const CommentCase cases[] = {
        // the three kinds
        {"<a/>// <b/>\n<c/>", "<a/><c/>"},
        {"/* <x/> */<y/>", "<y/>"},
        {"<!-- <x/> --><y/>", "<y/>"},
        {"/* a\n b */<y/>\n<!--\n<z/>\n-->", "<y/>\n"},
        // nested block comments go whole, inner first
        {"a/* 1 /* 2 */ 3 */b", "ab"},
        {"<!-- a <!-- b --> c --><y/>", "<y/>"},
        // an inner cut can join the closer of the outer comment
        {"/* a */* b *// c", " c"},
        // an opener does not close itself
        {"/*/ x */y", "y"},
        {"<!--> x --><y/>", "<y/>"},
        // block comments go before line comments, line comments before XML comments
        {"/* a // b\n */<c/>", "<c/>"},
        {"<!-- x // y -->\n<b/>", ""},
        {"<!-- x -->// y\n<b/>", "<b/>"},
        // markers count inside tags and quoted values as well
        {"<a p='http://x'/>\n<b/>", "<a p='http:<b/>"},
        {"<a v='/*'/><b/>*/<c/>", "<a v='<c/>"},
        // a missing closer cuts to the end of the text
        {"<a/>/* <b/>", "<a/>"},
        {"<a/><!-- <b/>", "<a/>"},
        {"<a/>// <b/>", "<a/>"},
        {"<a/>/* x */ y /* z", "<a/> y "},
        // nothing to cut
        {"<a x=1/>\n", "<a x=1/>\n"},
    };
    for (const CommentCase& testCase : cases) {
        ParsedText parsed(testCase.text);
        EXPECT_EQ(parsed.text(), testCase.remains) << "text [" << testCase.text << "]";
        EXPECT_EQ(std::strlen(parsed.parser.pData), static_cast<size_t>(parsed.parser.dataSize));
    }
}

TEST(CommentRemovalTest, lineCommentHidesOneTagAndBlockCommentsHideTheirTags) {
    EXPECT_EQ(ParsedText("<a/> // <b/>\n<c/>").tags(), (std::vector<std::string>{"<a/>", "<c/>"}));
    EXPECT_EQ(ParsedText("/* <x/> */ <y/>").tags(), std::vector<std::string>{"<y/>"});
    EXPECT_EQ(ParsedText("<!-- <x/> --> <y/>").tags(), std::vector<std::string>{"<y/>"});
}

// Cuts the comments the slow way, one cut at a time in place, in the order the parser promises. The origins
// get each kept character's position in the text as given.
static std::string cutOneByOne(std::string text, std::vector<int>* pOrigins) {
    pOrigins->resize(text.size());
    for (size_t charN = 0; charN < text.size(); charN++)
        (*pOrigins)[charN] = static_cast<int>(charN);
    auto cut = [&](size_t at, size_t end) {
        text.erase(at, end - at);
        pOrigins->erase(pOrigins->begin() + static_cast<long>(at), pOrigins->begin() + static_cast<long>(end));
    };
    const std::pair<std::string, std::string> enclosedKinds[] = {{"/*", "*/"}, {"<!--", "-->"}};
    for (int kindN = 0; kindN < 3; kindN++) {
        if (kindN == 1) {
            for (size_t at = text.find("//"); at != std::string::npos; at = text.find("//", at)) {
                size_t lineEnd = text.find('\n', at + 2);
                cut(at, lineEnd == std::string::npos ? text.size() : lineEnd + 1);
            }
            continue;
        }
        const std::string& opener = enclosedKinds[kindN / 2].first;
        const std::string& closer = enclosedKinds[kindN / 2].second;
        std::vector<size_t> openers;
        for (size_t at = text.find(opener); at != std::string::npos; at = text.find(opener, at + opener.size()))
            openers.push_back(at);
        for (size_t openerN = openers.size(); openerN-- > 0;) {
            size_t closerAt = text.find(closer, openers[openerN] + opener.size());
            cut(openers[openerN], (closerAt == std::string::npos) ? text.size() : closerAt + closer.size());
        }
    }
    return text;
}

// Random texts of comment markers, line ends and a little else.
static std::vector<std::string> commentedTexts(int textsN) {
    const char* const fragments[] = {"/*", "*/", "//", "\n", "<!--", "-->", "<", ">", "*", "/", "-", "!", "a", " "};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pickFragment(0, 13);
    std::uniform_int_distribution<int> pickLength(0, 40);
    std::vector<std::string> texts;
    for (int textN = 0; textN < textsN; textN++) {
        std::string text;
        for (int fragmentN = pickLength(random); fragmentN > 0; fragmentN--)
            text += fragments[pickFragment(random)];
        texts.push_back(text);
    }
    return texts;
}

TEST(CommentRemovalTest, commentRemovalMatchesCuttingOneByOne) {
    TempAppRoot root;
    for (const std::string& text : commentedTexts(1500)) {
        root.writeFile(MODEL_PATH, text);
        XMLparser parser(MODEL_PATH);
        std::vector<int> origins;
        ASSERT_EQ(std::string(parser.pData, static_cast<size_t>(parser.dataSize)), cutOneByOne(text, &origins))
            << "text [" << text << "]";
    }
}

TEST(CommentRemovalTest, everyCharacterLeftByCommentRemovalKeepsTheLineItHadInTheFile) {
    TempAppRoot root;
    for (const std::string& text : commentedTexts(1500)) {
        SCOPED_TRACE("text [" + text + "]");
        root.writeFile(MODEL_PATH, text);
        XMLparser parser(MODEL_PATH);
        std::vector<int> origins;
        cutOneByOne(text, &origins);
        ASSERT_EQ(static_cast<int>(origins.size()), parser.dataSize);
        std::vector<int> lines;
        for (int origin : origins)
            lines.push_back(1 + static_cast<int>(std::count(text.begin(), text.begin() + origin, '\n')));
        // forwards, as the tags come, then backwards, where each position is counted afresh
        for (int textN = 0; textN < parser.dataSize; textN++)
            ASSERT_EQ(parser.lineOf(textN), lines[textN]) << "position " << textN;
        for (int textN = parser.dataSize; textN-- > 0;)
            ASSERT_EQ(parser.lineOf(textN), lines[textN]) << "position " << textN;
    }
}

TEST(CommentRemovalTest, largeFileWithThousandsOfCommentsKeepsEveryTag) {
    std::string text;
    const int partsN = 8000;
    for (int partN = 0; partN < partsN; partN++)
        text += "<a x=1/> /* block " + std::to_string(partN) + " */\n<b/> // line comment\n<!-- xml comment -->\n";
    ASSERT_GT(text.size(), 400000u);
    ParsedText parsed(text);
    int tagsN = 0;
    while (parsed.parser.nextTag())
        tagsN++;
    EXPECT_EQ(tagsN, 2 * partsN);
}
