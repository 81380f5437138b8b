// TextUtilsTest: splitString and trimString, each as one table of texts and expected results.
// The pieces count rule (n delimiters give n + 1 pieces) is what number lists and makeDirs lean on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/TextUtils.h"

struct SplitCase {
    std::string text;
    std::string delimiter;
    std::vector<std::string> pieces;
};

TEST(TextUtilsTest, splitStringKeepsEveryPieceTrimmed) {
    const SplitCase cases[] = {
        {"1, 2,,3 ", ",", {"1", "2", "", "3"}},
        {"", ",", {""}},
        {"a,", ",", {"a", ""}},
        {",a", ",", {"", "a"}},
        {"   ", ",", {""}},
        {"no delimiter", ",", {"no delimiter"}},
        {"/dt/cfg/", "/", {"", "dt", "cfg", ""}},
        {"a::b::", "::", {"a", "b", ""}},
        {"\ta ,b\n", ",", {"\ta", "b\n"}},
        {"a,b", "", {"a,b"}},
    };
    for (const SplitCase& testCase : cases)
        EXPECT_EQ(splitString(testCase.text, testCase.delimiter), testCase.pieces)
            << "text [" << testCase.text << "] at [" << testCase.delimiter << "]";
}

TEST(TextUtilsTest, trimStringRemovesSpacesOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"},
        {"   ", ""},
        {"", ""},
        {"x", "x"},
        {"\ta\n ", "\ta\n"},
        {" \t ", "\t"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(trimString(testCase.first), testCase.second) << "text [" << testCase.first << "]";
}
