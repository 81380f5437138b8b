// CommentRemoval: cuts the block ("/* */"), line ("//") and XML ("<!-- -->") comments out of a tag file's
// text, in that order, and tells where line ends of the text as read went missing, so that messages can
// still name the line of the file a tag stands on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A place of the text where comment removal took line ends out: from the position textN of the text on,
// lineEndsCutN line ends of the file as read lie before it that the text no longer holds.
struct LineEndsCut {
    int textN;
    int lineEndsCutN;
};

// What cutComments made of a text.
struct CommentsCut {
    std::string text;                     // the text without its comments
    std::vector<LineEndsCut> lineEndsCut;  // in text order; empty when nothing was cut
    bool blockLeftOpen = false;           // a "/*" without "*/" cut the rest of the text
    bool xmlLeftOpen = false;             // a "<!--" without "-->" cut the rest of the text
};

// Cuts the comments out of the size characters at pText into *pCut; a nested comment goes whole, and a
// comment left open cuts to the end. 1 when something was cut, else 0.
int cutComments(const char* pText, size_t size, CommentsCut* pCut);
