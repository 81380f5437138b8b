// The names an exported image is given: plain file names beside the output, whatever the model named.
#include <gtest/gtest.h>

#include <string>

#include "tools/BuiltModel.h"

namespace {

TEST(BuiltModel, imageNamesAreReducedToPlainFileNames) {
    struct Case {
        const char* path;
        const char* fileName;
    };
    // Each unsafe character becomes its own underscore, so in "a b;c\n$(d)" the line end, $ and (
    // after c give three in a row.
    const Case cases[] = {
        {"/root/dt/models/x/pic.png", "pic.png"},
        {"/root/dt/models/x/pic.jpeg", "pic.png"},
        {"pic", "pic.png"},
        {"/root/../../etc/passwd", "passwd.png"},
        {"/root/dt/..", "image3.png"},
        {"/root/dt/...png", "image3.png"},
        {"/root/dt/", "image3.png"},
        {"", "image3.png"},
        {"C:\\textures\\back\\slash.png", "slash.png"},
        {"/x/a b;c\n$(d).png", "a_b_c___d_.png"},
        {"/x/\x1b[31mred.png", "__31mred.png"},
    };
    // The 3 shows up only where no usable name is left: "...png" without its extension is just
    // dots, so image3.png is expected.
    for (const Case& c : cases)
        EXPECT_EQ(plainImageFileName(c.path, 3), c.fileName) << c.path;
}

TEST(BuiltModel, folderOfFileKeepsItsSlash) {
    EXPECT_EQ(folderOfFile("/tmp/out/model.obj"), "/tmp/out/");
    // Without a slash the result is empty, so folder plus file name still gives a relative path.
    EXPECT_EQ(folderOfFile("model.obj"), "");
    EXPECT_EQ(folderOfFile("/model.obj"), "/");
}

}  // namespace
