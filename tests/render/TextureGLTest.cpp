// Textures on the shared GL context: loading PNG files written into a temporary data folder, the
// once-per-path rule, the placeholder of an unreadable file, GL parameters, render targets and clean-up.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>  // writing the test images

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/FileLoader.h"
#include "render/Texture.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAppRoot.h"

// Packs a pixel the way keys are written: red in the lowest byte.
static unsigned int rgba(unsigned int r, unsigned int g, unsigned int b, unsigned int a) {
    // Nothing masks the arguments, so each must stay within 0 to 255. For example, rgba(200, 0, 0,
    // 255) gives 0xFF0000C8.
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Every test starts and ends with an empty texture list and a data folder of its own.
class TextureGL : public GLTest {
protected:
    // Tests compare list indexes such as 0 and 1, which hold only if the list starts empty. The
    // clean-up makes GL calls, so it has to follow the base SetUp and is skipped without a
    // context.
    void SetUp() override {
        GLTest::SetUp();
        if (!hasContext())
            return;
        Texture::cleanUp();
    }
    void TearDown() override {
        if (!hasContext())
            return;
        // Viewport and depth mask belong to the context, not to a texture, so emptying the list
        // would not restore what setRenderToTexture changed for the next test.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 640, 480);
        glDepthMask(GL_TRUE);
        Texture::cleanUp();
    }

    // Writes a PNG of packed pixels (rows top first) under the data path; returns its full path.
    std::string writePng(const std::string& dataPath, int width, int height, const std::vector<unsigned int>& pixels) {
        // writeFile comes first because it returns the full path, which stb then opens by name and
        // overwrites.
        std::string fullPath = root.writeFile(dataPath, "");
        std::vector<unsigned char> bytes;
        // Lowest byte first gives the R, G, B, A order PNG expects: 0xFF0000C8 becomes C8 00 00
        // FF, whatever the byte order of the machine.
        for (unsigned int pixel : pixels)
            for (int channelN = 0; channelN < 4; channelN++)
                bytes.push_back((pixel >> (channelN * 8)) & 0xFF);
        EXPECT_NE(stbi_write_png(fullPath.c_str(), width, height, 4, bytes.data(), width * 4), 0);
        return fullPath;
    }

    // Reads level 0 of the texture back through a framebuffer, as packed pixels, texture row 0 first.
    static std::vector<unsigned int> readPixels(const Texture* pTexture) {
        return readLevel(pTexture->GLid, 0, pTexture->size[0], pTexture->size[1]);
    }

    // Reads one level of a GL texture whose level 0 has the size, as packed pixels, texture row 0 first.
    static std::vector<unsigned int> readLevel(GLuint textureId, int levelN, int width, int height) {
        // GL halves each side per level, rounding down but not below 1: a 6 x 3 texture has 3 x 1
        // at level 1 and 1 x 1 at level 2.
        width = std::max(1, width >> levelN);
        height = std::max(1, height >> levelN);
        GLuint frameBufferId = 0;
        glGenFramebuffers(1, &frameBufferId);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBufferId);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureId, levelN);
        // GL writes the bytes R, G, B, A straight into the integers, which equals the packing of
        // rgba() on a little-endian machine. Four-byte pixels also meet the default pack
        // alignment, so rows have no padding.
        std::vector<unsigned int> pixels(static_cast<size_t>(width) * height);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Framebuffer 0 is left bound, so a test that checks the framebuffer binding must do so
        // before reading pixels.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &frameBufferId);
        return pixels;
    }

    // Returns one parameter of the texture.
    static GLint textureParameter(const Texture* pTexture, GLenum name) {
        GLint value = 0;
        // The texture stays bound to the active unit afterwards. Some tests use that for their
        // next GL query, and checks of the texture binding itself must come before this call.
        glBindTexture(GL_TEXTURE_2D, pTexture->GLid);
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }

    // Returns one value of the current GL state.
    static GLint glState(GLenum name) {
        // Room for one value only: a name such as GL_VIEWPORT, which returns four, would write
        // past it and needs an array of its own.
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // GoogleTest builds a new fixture object for each test, so files written by one test are not
    // seen by the next.
    TempAppRoot root;
};

// Unequal sides and six different pixels make swapped sides, flipped rows or exchanged channels
// show up. The last pixel, with alpha 128 and full red and blue, also shows that colours are not
// multiplied by alpha.
TEST_F(TextureGL, loadedImageKeepsItsSizeAndTopRowFirst) {
    std::vector<unsigned int> pixels = {rgba(255, 0, 0, 255), rgba(0, 255, 0, 255),
                                        rgba(0, 0, 255, 255), rgba(255, 255, 0, 255),
                                        rgba(0, 255, 255, 255), rgba(255, 0, 255, 128)};
    std::string fullPath = writePng("/dt/tex/rows.png", 2, 3, pixels);
    int texN = Texture::loadTexture("/dt/tex/rows.png", 0, GL_REPEAT, GL_REPEAT);
    // A fatal check, because textures[0] is read next and would not exist after a failed load.
    ASSERT_EQ(texN, 0);
    Texture* pTexture = textures[0];
    EXPECT_EQ(pTexture->source, fullPath);
    EXPECT_EQ(pTexture->size[0], 2);
    EXPECT_EQ(pTexture->size[1], 3);
    EXPECT_EQ(pTexture->frameBufferId, 0u);
    EXPECT_EQ(readPixels(pTexture), pixels);
    EXPECT_EQ(checkGLerrors("loadedImage"), 0);
}

TEST_F(TextureGL, colourKeyIsAppliedToTheDecodedImage) {
    const unsigned int red = rgba(200, 0, 0, 255);
    const unsigned int green = rgba(0, 255, 0, 255);
    writePng("/dt/tex/keyed.png", 3, 1, {red, green, green});
    int texN = Texture::loadTexture("/dt/tex/keyed.png", green, GL_REPEAT, GL_REPEAT);
    // The middle pixel matches the key and takes the colour of its opaque red neighbour with alpha
    // 0. The third has only the keyed pixel beside it, so it becomes transparent grey: the repair
    // reaches one pixel and does not spread from repaired ones.
    std::vector<unsigned int> expected = {red, rgba(200, 0, 0, 0), rgba(127, 127, 127, 0)};
    EXPECT_EQ(readPixels(textures[texN]), expected);
}

TEST_F(TextureGL, samePathIsLoadedOnceAndAnotherPathTextMakesASecondTexture) {
    std::string fullPath = writePng("/dt/tex/once.png", 1, 1, {rgba(10, 20, 30, 255)});
    LogCapture capture;
    ASSERT_EQ(Texture::loadTexture("/dt/tex/once.png", 0, GL_REPEAT, GL_REPEAT), 0);
    std::remove(fullPath.c_str());  // a second read would fail and log
    // For a known path the new key and wrap mode are ignored. The first texture is returned
    // unchanged, which the GL_REPEAT check below confirms.
    EXPECT_EQ(Texture::loadTexture("/dt/tex/once.png", rgba(10, 20, 30, 255), GL_CLAMP_TO_EDGE, GL_REPEAT), 0);
    // The full path finds the same entry, since that is what source holds.
    EXPECT_EQ(Texture::loadTexture(fullPath, 0, GL_REPEAT, GL_REPEAT), 0);
    EXPECT_EQ(textures.size(), 1u);
    EXPECT_EQ(textureParameter(textures[0], GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_TRUE(capture.messages.empty()) << capture.text();

    // The file was removed above and is needed again, because the next path is a different text
    // and is really read. Paths are compared as written, so "/./" is not folded away and the
    // texture gets index 1.
    writePng("/dt/tex/once.png", 1, 1, {rgba(10, 20, 30, 255)});
    EXPECT_EQ(Texture::loadTexture("/dt/tex/./once.png", 0, GL_REPEAT, GL_REPEAT), 1);
    EXPECT_EQ(textures[1]->source, root.rootPath + "/dt/tex/./once.png");
    EXPECT_TRUE(capture.messages.empty()) << capture.text();
}

// A failed load still returns a usable index: the entry holds one opaque grey pixel, and a single
// line is logged.
TEST_F(TextureGL, unreadableImageGetsAGreyPlaceholderEntry) {
    // a path out of the data folder and back in again is named as it lies, not by the climb
    std::string rootName = root.rootPath.substr(root.rootPath.rfind('/') + 1);
    // With a root of /tmp/abc this asks for /tmp/abc/../abc/dt/tex/gone.png, while the log must
    // name /tmp/abc/dt/tex/gone.png.
    std::string climbing = "/../" + rootName + "/dt/tex/gone.png";
    struct Case {
        const char* scenario;
        std::string dataPath;
        const char* content;  // nullptr: no file
        // This can differ from the entry's source, which keeps the joined text with the climb in
        // it. The climbing case resolves the root, not the file, because
        // std::filesystem::canonical fails on a path that does not exist.
        std::string shownPath;
    } cases[] = {
        {"missing file", "/dt/tex/missing.png", nullptr, root.rootPath + "/dt/tex/missing.png"},
        {"not an image", "/dt/tex/notes.png", "just some text", root.rootPath + "/dt/tex/notes.png"},
        {"missing file reached by climbing out", climbing, nullptr,
         std::filesystem::canonical(root.rootPath).string() + "/dt/tex/gone.png"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.scenario);
        // Each case expects index 0, so the placeholder of the case before has to go.
        Texture::cleanUp();
        if (testCase.content != nullptr)
            root.writeFile(testCase.dataPath, testCase.content);
        std::string fullPath = root.rootPath + testCase.dataPath;
        LogCapture capture;
        int texN = Texture::loadTexture(testCase.dataPath, rgba(0, 255, 0, 255), GL_REPEAT, GL_REPEAT);
        ASSERT_EQ(texN, 0);
        ASSERT_EQ(capture.messages.size(), 1u);
        EXPECT_EQ(capture.messages[0], "ERROR in Texture::loadTexture loading image " + testCase.shownPath + "\n");
        EXPECT_EQ(textures[0]->source, fullPath);
        EXPECT_EQ(textures[0]->size[0], 1);
        EXPECT_EQ(textures[0]->size[1], 1);
        EXPECT_EQ(readPixels(textures[0]), std::vector<unsigned int>{rgba(128, 128, 128, 255)});
        // The placeholder counts as the loaded texture of its path: a repeated call finds it, does
        // not try the file again and so logs nothing more.
        EXPECT_EQ(Texture::loadTexture(testCase.dataPath, 0, GL_REPEAT, GL_REPEAT), 0);
        EXPECT_EQ(capture.messages.size(), 1u);
    }
}

TEST_F(TextureGL, wrapModesAndMipmapFiltering) {
    // Each mode appears once per direction and no case uses the same mode twice, so exchanging the
    // two directions would fail in every case.
    struct Case {
        GLint wrapH, wrapV;
    } cases[] = {
        {GL_REPEAT, GL_CLAMP_TO_EDGE},
        {GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT},
        {GL_MIRRORED_REPEAT, GL_REPEAT},
    };
    writePng("/dt/tex/grid.png", 4, 4, std::vector<unsigned int>(16, rgba(50, 60, 70, 255)));
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.wrapH);
        // Without this the second case would get the first case's texture back, with its old wrap
        // modes.
        Texture::cleanUp();
        int texN = Texture::loadTexture("/dt/tex/grid.png", 0, testCase.wrapH, testCase.wrapV);
        const Texture* pTexture = textures[texN];
        EXPECT_EQ(textureParameter(pTexture, GL_TEXTURE_WRAP_S), testCase.wrapH);
        EXPECT_EQ(textureParameter(pTexture, GL_TEXTURE_WRAP_T), testCase.wrapV);
        EXPECT_EQ(textureParameter(pTexture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(pTexture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
        GLint smallestWidth = 0;
        // This queries the texture that textureParameter left bound. Level 2 of a 4 x 4 image is 4
        // >> 2 = 1 wide; a level that was not made would report 0.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &smallestWidth);
        EXPECT_EQ(smallestWidth, 1) << "mipmaps down to 1 x 1";
    }
}

// The levels made on the CPU must be the texels the driver's own mipmap generation gives, so that the
// scenes draw exactly as they did with it; a side that is no power of two is left to GL.
TEST_F(TextureGL, mipmapLevelsAreTheOnesGLWouldMake) {
    // The sizes cover a side that reaches 1 before the other (16 x 8 ends in 2 x 1, then 1 x 1), a
    // single row, a single column, and 6 x 3, which is no power of two.
    const int sizes[][2] = {{16, 8}, {8, 1}, {1, 4}, {6, 3}};
    unsigned int noise = 12345;
    for (const auto& size : sizes) {
        int width = size[0], height = size[1];
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        for (unsigned char& channel : pixels) {
            // A fixed seed gives the same bytes on every run, and unsigned overflow simply wraps.
            // The channel is taken from bits 16 to 23 because the low bits of such a generator
            // repeat after very few steps.
            noise = noise * 1103515245 + 12345;
            channel = static_cast<unsigned char>(noise >> 16);
        }
        // The source text "made" is reused, so a leftover entry would be returned with the size of
        // the round before.
        Texture::cleanUp();
        int texN = Texture::generateTexture("made", width, height, pixels.data(), GL_REPEAT, GL_REPEAT);
        GLuint byGL = 0;
        glGenTextures(1, &byGL);
        glBindTexture(GL_TEXTURE_2D, byGL);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        // Counts level 0 as well: for 16 x 8 the longer side gives 8, 4, 2, 1 and then 0, so
        // levelsN ends at 5 and levels 1 to 4 are compared.
        int levelsN = 1;
        while ((std::max(width, height) >> levelsN) > 0)
            levelsN++;
        for (int levelN = 1; levelN < levelsN; levelN++) {
            SCOPED_TRACE(levelN);
            EXPECT_EQ(readLevel(textures[texN]->GLid, levelN, width, height), readLevel(byGL, levelN, width, height));
        }
        // This texture was made outside the list, so cleanUp would not delete it.
        glDeleteTextures(1, &byGL);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(TextureGL, textureWithoutPixelsGetsImmutableStorageAndStaysBound) {
    int texN = Texture::generateTexture("target", 8, 4, nullptr, GL_CLAMP_TO_EDGE, GL_REPEAT);
    ASSERT_EQ(texN, 0);
    const Texture* pTexture = textures[0];
    // Has to come before the first textureParameter call, which binds the texture itself and would
    // make this check pass regardless.
    EXPECT_EQ(glState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(pTexture->GLid));
    EXPECT_EQ(textureParameter(pTexture, GL_TEXTURE_IMMUTABLE_FORMAT), GL_TRUE);
    // The storage has a single level, which goes with the plain GL_LINEAR filter below instead of
    // the mipmap filter of loaded images.
    EXPECT_EQ(textureParameter(pTexture, GL_TEXTURE_IMMUTABLE_LEVELS), 1);
    EXPECT_EQ(textureParameter(pTexture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(pTexture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    GLint internalFormat = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    EXPECT_EQ(internalFormat, GL_RGBA8);
    EXPECT_EQ(checkGLerrors("immutableStorage"), 0);
}

TEST_F(TextureGL, generatingAKnownSourceReturnsItsTexture) {
    EXPECT_EQ(Texture::generateTexture("target", 8, 4, nullptr, GL_REPEAT, GL_REPEAT), 0);
    // The source alone decides: the 16 x 16 request gets the 8 x 4 texture back, and its width is
    // still 8 below.
    EXPECT_EQ(Texture::generateTexture("target", 16, 16, nullptr, GL_REPEAT, GL_REPEAT), 0);
    EXPECT_EQ(Texture::generateTexture("", 2, 2, nullptr, GL_REPEAT, GL_REPEAT), 1);
    EXPECT_EQ(Texture::generateTexture("", 2, 2, nullptr, GL_REPEAT, GL_REPEAT), 2);
    EXPECT_EQ(textures[0]->size[0], 8);
    EXPECT_EQ(Texture::getTextureN("target"), 0);
    // Lookup needs the whole text to match, so neither a prefix nor a trailing space finds the
    // entry; -1 means not found.
    EXPECT_EQ(Texture::getTextureN("targe"), -1);
    EXPECT_EQ(Texture::getTextureN("target "), -1);
}

TEST_F(TextureGL, loadedTextureIsNotRenderable) {
    std::string fullPath = writePng("/dt/tex/plain.png", 1, 1, {rgba(1, 2, 3, 255)});
    int texN = Texture::loadTexture("/dt/tex/plain.png", 0, GL_REPEAT, GL_REPEAT);
    LogCapture capture;
    // A loaded texture has no framebuffer id, so the call is refused before anything is bound, and
    // framebuffer 0 is still current afterwards.
    EXPECT_EQ(Texture::setRenderToTexture(textures[texN]), -1);
    EXPECT_EQ(capture.text(), "ERROR in Texture::setRenderToTexture: " + fullPath + " not renderable");
    EXPECT_EQ(glState(GL_FRAMEBUFFER_BINDING), 0);
}

TEST_F(TextureGL, renderTargetIsBoundWithItsViewportAndDepthWrites) {
    struct Case {
        const char* scenario;
        bool withDepthBuffer;
        GLboolean expectedDepthWrites;
    } cases[] = {
        {"with a depth buffer", true, GL_TRUE},
        {"colour only", false, GL_FALSE},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.scenario);
        Texture::cleanUp();
        Texture* pTexture = textures[Texture::generateTexture("target", 8, 4, nullptr, GL_CLAMP_TO_EDGE,
                                                              GL_CLAMP_TO_EDGE)];
        // generateTexture left the texture bound, so this changes its filter. Starting from
        // GL_NEAREST makes the later GL_LINEAR check prove that setRenderToTexture sets the
        // filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        // generateTexture makes no framebuffer; the caller fills in the ids, and
        // setRenderToTexture does the attaching.
        glGenFramebuffers(1, &pTexture->frameBufferId);
        if (testCase.withDepthBuffer) {
            glGenRenderbuffers(1, &pTexture->depthBufferId);
            glBindRenderbuffer(GL_RENDERBUFFER, pTexture->depthBufferId);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 4);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
        }
        // The mask starts as the opposite of the expected value, so a call that leaves it alone
        // cannot pass.
        glDepthMask(testCase.expectedDepthWrites ? GL_FALSE : GL_TRUE);
        LogCapture capture;

        EXPECT_EQ(Texture::setRenderToTexture(pTexture), 1);
        EXPECT_TRUE(capture.messages.empty()) << capture.text();
        EXPECT_EQ(glState(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(pTexture->frameBufferId));
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 8);
        EXPECT_EQ(viewport[3], 4);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites, testCase.expectedDepthWrites);
        GLint attachedDepth = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attachedDepth);
        // Without a depth buffer both sides are 0, meaning nothing is attached.
        EXPECT_EQ(attachedDepth, static_cast<GLint>(pTexture->depthBufferId));
        // Sampling a texture while drawing into it is undefined in GL, so the target must not stay
        // bound. The check precedes textureParameter, which would bind it again.
        EXPECT_EQ(glState(GL_TEXTURE_BINDING_2D), 0);
        EXPECT_EQ(textureParameter(pTexture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);

        // A clear goes to the bound framebuffer, so finding green in all 8 * 4 = 32 texels proves
        // that drawing lands in the texture.
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_EQ(readPixels(pTexture), std::vector<unsigned int>(32, rgba(0, 255, 0, 255)));
        EXPECT_EQ(checkGLerrors("renderTarget"), 0);
    }
}

TEST_F(TextureGL, incompleteRenderTargetIsReported) {
    // Built by hand because generateTexture would allocate storage.
    Texture* pTexture = new Texture();  // a texture id without storage cannot be drawn into
    pTexture->source = "hollow";
    pTexture->size[0] = 8;
    pTexture->size[1] = 8;
    glGenTextures(1, &pTexture->GLid);
    glGenFramebuffers(1, &pTexture->frameBufferId);
    // Being in the list lets the cleanUp of TearDown reach this entry.
    textures.push_back(pTexture);
    LogCapture capture;
    EXPECT_EQ(Texture::setRenderToTexture(pTexture), -1);
    EXPECT_EQ(capture.text(),
              "Modeler.setRenderToTextureBind to texture hollow failed: GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT\n");
    // Unlike the refusal of a loaded texture, this failure comes after binding and leaves the
    // framebuffer bound; TearDown puts 0 back.
    EXPECT_EQ(glState(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(pTexture->frameBufferId));
}

TEST_F(TextureGL, cleanUpDeletesEverythingAndASecondCallFindsNothing) {
    writePng("/dt/tex/a.png", 1, 1, {rgba(1, 2, 3, 255)});
    // The list stores pointers, so this one stays valid when the next texture makes the vector
    // grow.
    Texture* pLoaded = textures[Texture::loadTexture("/dt/tex/a.png", 0, GL_REPEAT, GL_REPEAT)];
    Texture* pTarget = textures[Texture::generateTexture("target", 4, 4, nullptr, GL_REPEAT, GL_REPEAT)];
    glGenFramebuffers(1, &pTarget->frameBufferId);
    glGenRenderbuffers(1, &pTarget->depthBufferId);
    // A generated name becomes an object only once bound. Without this, and without
    // setRenderToTexture binding the framebuffer, the glIs checks below would be false even if
    // nothing had been deleted.
    glBindRenderbuffer(GL_RENDERBUFFER, pTarget->depthBufferId);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 4, 4);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    ASSERT_EQ(Texture::setRenderToTexture(pTarget), 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLuint outsideId = 0;  // not in the list: only the unbinding of the units lets it go
    glGenTextures(1, &outsideId);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, pLoaded->GLid);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, outsideId);
    // The ids are copied because the Texture objects must not be read once cleanUp has emptied the
    // list.
    GLuint loadedId = pLoaded->GLid;
    GLuint targetId = pTarget->GLid;
    GLuint frameBufferId = pTarget->frameBufferId;
    GLuint depthBufferId = pTarget->depthBufferId;

    EXPECT_EQ(Texture::cleanUp(), 1);
    EXPECT_TRUE(textures.empty());
    EXPECT_FALSE(glIsTexture(loadedId));
    EXPECT_FALSE(glIsTexture(targetId));
    EXPECT_FALSE(glIsFramebuffer(frameBufferId));
    EXPECT_FALSE(glIsRenderbuffer(depthBufferId));
    for (int unitN = 0; unitN <= 4; unitN++) {
        glActiveTexture(GL_TEXTURE0 + unitN);
        EXPECT_EQ(glState(GL_TEXTURE_BINDING_2D), 0) << "unit " << unitN;
    }
    // The loop leaves unit 4 active, and that state would carry over into the next test on the
    // shared context.
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &outsideId);
    // With an empty list cleanUp returns -1 instead of 1.
    EXPECT_EQ(Texture::cleanUp(), -1);
    EXPECT_EQ(checkGLerrors("cleanUp"), 0);
}
