// Material tags that load textures, on the shared GL context: "texture_as" names a texture once,
// "<uniform>_src" loads one relative to the model file with its own colour key and wrap modes, and
// every loaded texture advances the progress bar.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>  // writing the test images

#include <string>
#include <vector>

#include "builder/ModelBuilder.h"
#include "model/ModelLoader.h"
#include "render/ProgressBar.h"
#include "render/Texture.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

namespace {

// Texture sources resolve against the folder of this path, so "../tex/a.png" in a tag means
// /dt/models/tex/a.png.
const char* const modelPath = "/dt/models/x/a.txt";
// Packed colours keep red in the lowest byte and alpha in the highest, so #ff0000 in a tag is
// expected as 0xFF0000FF.
const unsigned int red = 0xFF0000FF;
const unsigned int green = 0xFF00FF00;

class MaterialTagsGL : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (!hasContext())
            return;
        // The tests expect their first texture at index 0, so textures left by an earlier test on
        // the shared context must go first.
        Texture::cleanUp();
        builder.lockGroup();
    }
    void TearDown() override {
        if (hasContext())
            Texture::cleanUp();
    }

    // Writes a 2 x 1 image, red then green, under the data path.
    void writeRedGreenPng(const std::string& dataPath) {
        // stb opens the path itself and creates no folders, so an empty file is put in place first
        // and then overwritten.
        std::string fullPath = root.writeFile(dataPath, "");
        // Four bytes a pixel give a row stride of 8. Both pixels have alpha 255 in the file, so a
        // zero alpha read back later comes from the colour key.
        const unsigned char bytes[8] = {255, 0, 0, 255, 0, 255, 0, 255};
        ASSERT_NE(stbi_write_png(fullPath.c_str(), 2, 1, 4, bytes, 8), 0);
    }
    // Writes the model file and runs all its tags against the builder, with the progress bar.
    void load(const std::string& text, ProgressBar* pProgressBar) {
        root.writeFile(modelPath, text);
        ModelLoader loader(nullptr, nullptr, nullptr, 0, nullptr, &builder, modelPath, pProgressBar);
        while (loader.nextTag())
            loader.processTag();
    }
    // With no current material usingMaterialN is -1; the cast turns that into a huge index, and
    // at() throws instead of reading outside the list.
    const Material& current() const { return *builder.materialsList.at(static_cast<size_t>(builder.usingMaterialN)); }

    static GLint textureParameter(int textureN, GLenum name) {
        GLint value = 0;
        // Parameters are read from the bound texture, so the call needs a current context, and it
        // leaves this texture bound.
        glBindTexture(GL_TEXTURE_2D, textures.at(static_cast<size_t>(textureN))->GLid);
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }
    // The alpha of the second pixel of the texture, read back through a framebuffer.
    static unsigned int secondPixelAlpha(int textureN) {
        GLuint frameBufferId = 0;
        glGenFramebuffers(1, &frameBufferId);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBufferId);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               textures.at(static_cast<size_t>(textureN))->GLid, 0);
        // Each pixel fills one unsigned int in the byte order R, G, B, A, which puts alpha in the
        // top byte on a little-endian machine; hence the shift by 24 below.
        unsigned int pixels[2] = {0, 0};
        glReadPixels(0, 0, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &frameBufferId);
        return pixels[1] >> 24;
    }

    TempAppRoot root;
    ModelBuilder builder;
};

TEST_F(MaterialTagsGL, textureAsLoadsOnceAndNamesTheTexture) {
    writeRedGreenPng("/dt/models/x/tex/body.png");
    writeRedGreenPng("/dt/models/x/tex/other.png");
    ProgressBar bar("");
    LogCapture log;
    // The second tag reuses the name "body" with another source. It is dropped without a message:
    // one texture, the first source and one progress step remain.
    load("<texture_as=body src=\"tex/body.png\" ckey=#00ff00 glRepeatH=GL_REPEAT glRepeatV=GL_CLAMP_TO_EDGE/>\n"
         "<texture_as=body src=\"tex/other.png\"/>\n"
         "<mt_type=phong uTex0_use=body/>\n",
         &bar);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0]->source, root.rootPath + "/dt/models/x/tex/body.png");
    EXPECT_EQ(builder.numbersMap["body"], 0);
    EXPECT_EQ(current().uTex0, 0);
    EXPECT_EQ(textureParameter(0, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(0, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    // The key #00ff00 equals the second pixel, so its alpha drops from 255 to 0.
    EXPECT_EQ(secondPixelAlpha(0), 0u);
    EXPECT_EQ(bar.stepN, 1);
    EXPECT_EQ(log.text(), "");
}

TEST_F(MaterialTagsGL, textureSourceLoadsRelativeToTheFileAndReplacesTheColours) {
    writeRedGreenPng("/dt/models/tex/a.png");
    ProgressBar bar("");
    // The first tag sets a colour and a translate channel, so that the copy made by mt_use has
    // something for uTex0_src to reset.
    load("<mt_type=phong mt_name=green uColor=#00ff00 uTex0translateChannelN=2/>\n"
         "<mt_use=green uTex0_src=\"../tex/a.png\" uTex0_ckey=#00ff00 uTex0_glRepeatV=GL_REPEAT/>\n",
         &bar);
    const Material& mt = current();
    ASSERT_EQ(mt.uTex0, 0);
    EXPECT_EQ(textures[0]->source, root.rootPath + "/dt/models/tex/a.png");
    EXPECT_EQ(mt.uColor.rgbaPacked, 0u);
    EXPECT_EQ(mt.uTex0translateChannelN, -1);
    // No uTex0_glRepeatH is given, so this is the wrap mode a texture gets by default.
    EXPECT_EQ(textureParameter(0, GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
    EXPECT_EQ(textureParameter(0, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(secondPixelAlpha(0), 0u);
    EXPECT_EQ(bar.stepN, 1);
}

TEST_F(MaterialTagsGL, everyTextureUniformLoadsFromItsSource) {
    for (const char* name : {"m", "n", "t"})
        writeRedGreenPng(std::string("/dt/models/x/") + name + ".png");
    ProgressBar bar("");
    load("<mt_type=phong uColor=#ff0000 uTex1mask_src=\"m.png\" uTex2nm_src=\"n.png\" uTex3_src=\"t.png\"/>\n", &bar);
    const Material& mt = current();
    // Indexes follow the order of loading: m.png is 0, n.png is 1, t.png is 2.
    EXPECT_EQ(mt.uTex1mask, 0);
    EXPECT_EQ(mt.uTex2nm, 1);
    EXPECT_EQ(mt.uTex3, 2);
    // Unlike uTex0_src, these three sources leave the main colour alone.
    EXPECT_EQ(mt.uColor.rgbaPacked, red);
    EXPECT_EQ(bar.stepN, 3);
}

}  // namespace
