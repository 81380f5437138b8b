// Texture::applyCkey on small images built in memory: which pixels a key matches (alpha included),
// the colour given to transparent pixels from their opaque neighbours, and images it must not touch;
// Texture::halveImage, the mipmap levels made on the CPU.
#include <gtest/gtest.h>

#include <vector>

#include "render/Texture.h"

// Packs a pixel the way keys are written: red in the lowest byte.
static unsigned int rgba(unsigned int r, unsigned int g, unsigned int b, unsigned int a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

static const unsigned int opaqueGreen = rgba(0, 255, 0, 255);  // the key "#00ff00"
static const unsigned int keyedGrey = rgba(127, 127, 127, 0);

// An RGBA image of width x height pixels, rows top first, read and written as packed values.
class Image {
public:
    Image(int width, int height, unsigned int fill)
        : width(width), height(height), bytes(static_cast<size_t>(width) * height * 4) {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                set(x, y, fill);
    }
    void set(int x, int y, unsigned int value) {
        for (int channelN = 0; channelN < 4; channelN++)
            bytes[(y * width + x) * 4 + channelN] = (value >> (channelN * 8)) & 0xFF;
    }
    unsigned int at(int x, int y) const {
        const unsigned char* pixel = &bytes[(y * width + x) * 4];
        return rgba(pixel[0], pixel[1], pixel[2], pixel[3]);
    }
    int applyCkey(unsigned int ckey) { return Texture::applyCkey(bytes.data(), width, height, ckey); }

    int width;
    int height;
    std::vector<unsigned char> bytes;
};

TEST(TextureCkeyTest, keyComparesWholePixelsAlphaIncluded) {
    Image image(3, 1, opaqueGreen);
    image.set(1, 0, rgba(0, 255, 0, 128));  // green, half transparent
    image.set(2, 0, rgba(0, 254, 0, 255));  // nearly green
    EXPECT_EQ(image.applyCkey(opaqueGreen), 1);
    EXPECT_EQ(image.at(0, 0) >> 24, 0u);
    EXPECT_EQ(image.at(1, 0), rgba(0, 255, 0, 128));
    EXPECT_EQ(image.at(2, 0), rgba(0, 254, 0, 255));
}

TEST(TextureCkeyTest, keyThatMatchesNothingChangesNothing) {
    struct Case {
        const char* scenario;
        unsigned int ckey;
    } cases[] = {
        {"green with alpha 0 never meets an opaque pixel", rgba(0, 255, 0, 0)},
        {"a colour the image lacks", rgba(255, 0, 255, 255)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.scenario);
        Image image(3, 2, opaqueGreen);
        image.set(1, 1, rgba(9, 9, 9, 0));  // transparent in the file: no key, so no repair either
        std::vector<unsigned char> original = image.bytes;
        EXPECT_EQ(image.applyCkey(testCase.ckey), 0);
        EXPECT_EQ(image.bytes, original);
    }
}

TEST(TextureCkeyTest, keyMatchingEveryPixelLeavesTransparentGrey) {
    Image image(4, 3, opaqueGreen);
    EXPECT_EQ(image.applyCkey(opaqueGreen), 1);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(image.at(x, y), keyedGrey) << x << "," << y;
}

TEST(TextureCkeyTest, oneOpaqueLineColoursTheKeyedPixelsBesideIt) {
    const unsigned int lineColor = rgba(200, 100, 50, 255);
    Image image(5, 3, opaqueGreen);  // wider than high, so rows and columns cannot be swapped
    for (int y = 0; y < 3; y++)
        image.set(1, y, lineColor);
    EXPECT_EQ(image.applyCkey(opaqueGreen), 1);
    for (int y = 0; y < 3; y++) {
        SCOPED_TRACE(y);
        EXPECT_EQ(image.at(0, y), rgba(200, 100, 50, 0));
        EXPECT_EQ(image.at(1, y), lineColor);
        EXPECT_EQ(image.at(2, y), rgba(200, 100, 50, 0));
        EXPECT_EQ(image.at(3, y), keyedGrey);
        EXPECT_EQ(image.at(4, y), keyedGrey);
    }
}

TEST(TextureCkeyTest, transparentPixelsGetTheIntegerAverageOfOpaqueNeighbours) {
    Image image(4, 1, opaqueGreen);
    image.set(0, 0, rgba(10, 20, 31, 255));
    image.set(2, 0, rgba(21, 40, 60, 200));
    image.set(3, 0, rgba(9, 9, 9, 0));  // transparent in the file, repaired as well
    EXPECT_EQ(image.applyCkey(opaqueGreen), 1);
    EXPECT_EQ(image.at(1, 0), rgba(15, 30, 45, 0));
    EXPECT_EQ(image.at(3, 0), rgba(21, 40, 60, 0));
    EXPECT_EQ(image.at(0, 0), rgba(10, 20, 31, 255));
}

TEST(TextureCkeyTest, diagonalNeighboursCountInTheBlock) {
    Image image(3, 3, opaqueGreen);
    image.set(0, 0, rgba(90, 0, 0, 255));
    image.set(2, 2, rgba(0, 0, 90, 255));
    EXPECT_EQ(image.applyCkey(opaqueGreen), 1);
    EXPECT_EQ(image.at(1, 1), rgba(45, 0, 45, 0));
    EXPECT_EQ(image.at(2, 0), keyedGrey);
    EXPECT_EQ(image.at(1, 0), rgba(90, 0, 0, 0));
}

TEST(TextureCkeyTest, noKeyOrNoImageIsLeftAlone) {
    struct Case {
        const char* scenario;
        int width, height;
        unsigned int ckey;
    } cases[] = {
        {"key 0", 2, 2, 0},
        {"zero width", 0, 2, opaqueGreen},
        {"negative height", 2, -2, opaqueGreen},
        {"both sides negative", -2, -2, opaqueGreen},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.scenario);
        Image image(2, 2, opaqueGreen);
        std::vector<unsigned char> original = image.bytes;
        EXPECT_EQ(Texture::applyCkey(image.bytes.data(), testCase.width, testCase.height, testCase.ckey), 0);
        EXPECT_EQ(image.bytes, original);
    }
    EXPECT_EQ(Texture::applyCkey(nullptr, 2, 2, opaqueGreen), 0);
}

// Each case halves a small image; every channel of a pixel is a case of its own.
TEST(TextureHalveTest, pairsOfARowAreAveragedRoundingUpThenPairsOfRows) {
    struct Case {
        const char* scenario;
        int width, height;
        std::vector<unsigned int> pixels;  // rows top first
        std::vector<unsigned int> half;
    } cases[] = {
        // red 0 1 / 0 0: 1, where a rounded average of the four would give 0; green 0 0 / 1 3: rows give 0
        // and 2, then 1, where columns first would give 2; blue 255 throughout stays 255; alpha 0 0 / 0 1:
        // 0 and 1, then 1.
        {"two by two", 2, 2, {rgba(0, 0, 255, 0), rgba(1, 0, 255, 0), rgba(0, 1, 255, 0), rgba(0, 3, 255, 1)},
         {rgba(1, 1, 255, 1)}},
        {"four by two: left and right pairs", 4, 2,
         {rgba(10, 0, 0, 0), rgba(20, 0, 0, 0), rgba(0, 0, 0, 30), rgba(0, 0, 0, 40),
          rgba(30, 0, 0, 0), rgba(40, 0, 0, 0), rgba(0, 0, 0, 50), rgba(0, 0, 0, 60)},
         {rgba(25, 0, 0, 0), rgba(0, 0, 0, 45)}},
        {"a row of two", 2, 1, {rgba(0, 9, 0, 0), rgba(1, 10, 0, 0)}, {rgba(1, 10, 0, 0)}},
        {"a column of two", 1, 2, {rgba(0, 9, 0, 0), rgba(1, 10, 0, 0)}, {rgba(1, 10, 0, 0)}},
        {"one pixel", 1, 1, {rgba(7, 8, 9, 10)}, {rgba(7, 8, 9, 10)}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.scenario);
        Image image(testCase.width, testCase.height, 0);
        for (size_t pixelN = 0; pixelN < testCase.pixels.size(); pixelN++)
            image.set(static_cast<int>(pixelN) % testCase.width, static_cast<int>(pixelN) / testCase.width,
                      testCase.pixels[pixelN]);
        std::vector<unsigned char> half;
        ASSERT_EQ(Texture::halveImage(image.bytes.data(), testCase.width, testCase.height, &half), 1);
        Image expected(static_cast<int>(testCase.half.size()), 1, 0);
        for (size_t pixelN = 0; pixelN < testCase.half.size(); pixelN++)
            expected.set(static_cast<int>(pixelN), 0, testCase.half[pixelN]);
        EXPECT_EQ(half, expected.bytes);
    }
}

TEST(TextureHalveTest, sideThatDoesNotHalveEvenlyIsRefused) {
    const int sizes[][2] = {{3, 2}, {2, 3}, {0, 2}, {2, -2}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        Image image(4, 4, rgba(1, 2, 3, 4));
        std::vector<unsigned char> half(4, 99);
        EXPECT_EQ(Texture::halveImage(image.bytes.data(), size[0], size[1], &half), -1);
        EXPECT_TRUE(half.empty());
    }
}
