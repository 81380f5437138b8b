// Texture: image decoding with stb_image, the colour key with its edge repair and the mipmap levels on the
// CPU, GL texture creation, binding a render target, and the clean-up of all textures at program end.
#include "render/Texture.h"

#include <stb/stb_image.h>  // decoding texture files

#include <algorithm>

#include "app/Diagnostics.h"
#include "app/GLplatform.h"
#include "app/StartupTimings.h"
#include "data/FileLoader.h"

std::vector<Texture*> textures;

// What keyed pixels become: red, green and blue 127, alpha 0.
static const unsigned int keyedPixelValue = 0x007F7F7F;
// The one pixel of the texture made for an image that cannot be read: opaque mid-grey.
static const unsigned char placeholderPixel[4] = {128, 128, 128, 255};

int Texture::getTextureN(const std::string& source) {
    int totalN = static_cast<int>(textures.size());
    for (int texN = 0; texN < totalN; texN++)
        if (textures[texN]->source == source)
            return texN;
    return -1;
}

int Texture::loadTexture(const std::string& filePath, unsigned int ckey, int glRepeatH, int glRepeatV) {
    std::string fullPath = getFullPath(filePath);
    int texN = getTextureN(fullPath);
    if (texN >= 0)
        return texN;
    StartupWorkScope loading(workTextures);
    noteFileRead(fullPath);
    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    unsigned char* pixels = stbi_load(fullPath.c_str(), &width, &height, &channelsInFile, 4);
    if (pixels == nullptr) {
        logMessage("ERROR in Texture::loadTexture loading image %s\n", shownFullPath(fullPath).c_str());
        return generateTexture(fullPath, 1, 1, placeholderPixel, glRepeatH, glRepeatV);
    }
    if (ckey != 0)
        applyCkey(pixels, width, height, ckey);
    texN = generateTexture(fullPath, width, height, pixels, glRepeatH, glRepeatV);
    stbi_image_free(pixels);
    return texN;
}

static int isPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// Uploads every level below level 0 of the bound texture, each halved from the one above. 1 done, 0 when
// a side is no power of two (its levels do not halve evenly: GL must make them).
// Why not glGenerateMipmap: the software driver draws the levels with a shader it compiles at the first
// texture, some 80 ms of the start; halving here takes under a millisecond and gives the same texels.
static int uploadHalvedLevels(const unsigned char* pixels, int width, int height) {
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height))
        return 0;
    std::vector<unsigned char> level(pixels, pixels + static_cast<size_t>(width) * height * 4);
    std::vector<unsigned char> half;
    for (int levelN = 1; width > 1 || height > 1; levelN++) {
        Texture::halveImage(level.data(), width, height, &half);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        glTexImage2D(GL_TEXTURE_2D, levelN, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, half.data());
        level.swap(half);
    }
    return 1;
}

int Texture::generateTexture(const std::string& source, int width, int height, const unsigned char* pixels,
                             int glRepeatH, int glRepeatV) {
    if (!source.empty()) {
        int texN = getTextureN(source);
        if (texN >= 0)
            return texN;
    }
    int textureN = addBoundTexture(source, width, height, glRepeatH, glRepeatV, GL_LINEAR);
    if (pixels != nullptr) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        if (uploadHalvedLevels(pixels, width, height) == 0)
            glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    }
    return textureN;
}

int Texture::addBoundTexture(const std::string& source, int width, int height, int glWrapH, int glWrapV,
                             int glFilter) {
    Texture* pTexture = new Texture();
    pTexture->size[0] = width;
    pTexture->size[1] = height;
    pTexture->source = source;
    textures.push_back(pTexture);
    glGenTextures(1, &pTexture->GLid);
    glBindTexture(GL_TEXTURE_2D, pTexture->GLid);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrapH);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrapV);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter);
    return static_cast<int>(textures.size()) - 1;
}

// Returns the pixel as one value, red in the lowest byte, whatever the machine's byte order.
static unsigned int pixelValue(const unsigned char* pixel) {
    return pixel[0] | (pixel[1] << 8) | (pixel[2] << 16) | (static_cast<unsigned int>(pixel[3]) << 24);
}

// Replaces every pixel equal to the key by the keyed pixel value. Returns how many were replaced.
static int keyPixels(unsigned char* pixels, int pixelsN, unsigned int ckey) {
    int keyedN = 0;
    for (int pixelN = 0; pixelN < pixelsN; pixelN++) {
        unsigned char* pixel = pixels + pixelN * 4;
        if (pixelValue(pixel) != ckey)
            continue;
        for (int channelN = 0; channelN < 4; channelN++)
            pixel[channelN] = (keyedPixelValue >> (channelN * 8)) & 0xFF;
        keyedN++;
    }
    return keyedN;
}

// Writes into the transparent pixel at (x, y) the average colour of the opaque pixels of the 3 x 3 block
// of the source image around it, when there is any; its alpha stays 0.
static void repairPixel(unsigned char* pixels, const std::vector<unsigned char>& source, int width, int height,
                        int x, int y) {
    int sums[3] = {0, 0, 0};
    int opaqueN = 0;
    for (int row = y - 1; row <= y + 1; row++) {
        for (int column = x - 1; column <= x + 1; column++) {
            if (row < 0 || row >= height || column < 0 || column >= width)
                continue;
            const unsigned char* neighbour = &source[(static_cast<size_t>(row) * width + column) * 4];
            if (neighbour[3] == 0)
                continue;
            for (int channelN = 0; channelN < 3; channelN++)
                sums[channelN] += neighbour[channelN];
            opaqueN++;
        }
    }
    if (opaqueN == 0)
        return;
    unsigned char* pixel = pixels + (static_cast<size_t>(y) * width + x) * 4;
    for (int channelN = 0; channelN < 3; channelN++)
        pixel[channelN] = static_cast<unsigned char>(sums[channelN] / opaqueN);
}

int Texture::applyCkey(unsigned char* pixels, int width, int height, unsigned int ckey) {
    if (ckey == 0 || pixels == nullptr || width <= 0 || height <= 0)
        return 0;
    int pixelsN = width * height;
    if (keyPixels(pixels, pixelsN, ckey) == 0)
        return 0;
    std::vector<unsigned char> source(pixels, pixels + static_cast<size_t>(pixelsN) * 4);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (source[(static_cast<size_t>(y) * width + x) * 4 + 3] == 0)
                repairPixel(pixels, source, width, height, x, y);
    return 1;
}

// The average of two channel values, rounded up.
static unsigned char averageUp(int a, int b) {
    return static_cast<unsigned char>((a + b + 1) >> 1);
}

int Texture::halveImage(const unsigned char* pixels, int width, int height, std::vector<unsigned char>* pHalf) {
    pHalf->clear();
    if (width <= 0 || height <= 0 || (width > 1 && width % 2 != 0) || (height > 1 && height % 2 != 0))
        return -1;
    int halfWidth = std::max(1, width / 2);
    int halfHeight = std::max(1, height / 2);
    int stepX = width > 1 ? 1 : 0;  // the neighbour across: none on a side of 1
    int stepY = height > 1 ? 1 : 0;
    pHalf->resize(static_cast<size_t>(halfWidth) * halfHeight * 4);
    for (int y = 0; y < halfHeight; y++) {
        const unsigned char* row0 = pixels + static_cast<size_t>(y * (stepY + 1)) * width * 4;
        const unsigned char* row1 = row0 + static_cast<size_t>(stepY) * width * 4;
        for (int x = 0; x < halfWidth; x++) {
            size_t left = static_cast<size_t>(x * (stepX + 1)) * 4;
            size_t right = left + static_cast<size_t>(stepX) * 4;
            unsigned char* target = &(*pHalf)[(static_cast<size_t>(y) * halfWidth + x) * 4];
            for (int channelN = 0; channelN < 4; channelN++)
                target[channelN] = averageUp(averageUp(row0[left + channelN], row0[right + channelN]),
                                             averageUp(row1[left + channelN], row1[right + channelN]));
        }
    }
    return 1;
}

// Returns the name of an incomplete framebuffer status, "hz" for one without a name here.
static const char* framebufferStatusName(GLenum status) {
    switch (status) {
        case 0x8CD6: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
        case 0x8CD7: return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
        case 0x8CD0: return "GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE";
        case 0x8CDD: return "GL_FRAMEBUFFER_UNSUPPORTED";
        default: return "hz";
    }
}

int Texture::setRenderToTexture(Texture* pTexture) {
    if (pTexture->frameBufferId == 0) {
        logMessage("ERROR in Texture::setRenderToTexture: %s not renderable", pTexture->source.c_str());
        return -1;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, pTexture->frameBufferId);
    glBindTexture(GL_TEXTURE_2D, pTexture->GLid);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pTexture->GLid, 0);
    if (pTexture->depthBufferId != 0) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, pTexture->depthBufferId);
        glDepthMask(GL_TRUE);
    } else {
        glDepthMask(GL_FALSE);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        glViewport(0, 0, pTexture->size[0], pTexture->size[1]);
        return 1;
    }
    logMessage("Modeler.setRenderToTextureBind to texture %s failed: %s\n", pTexture->source.c_str(),
               framebufferStatusName(status));
    return -1;
}

int Texture::cleanUp() {
    if (textures.empty())
        return -1;
    for (int unitN = 0; unitN <= 4; unitN++) {
        glActiveTexture(GL_TEXTURE0 + unitN);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    for (Texture* pTexture : textures) {
        if (pTexture->frameBufferId != 0) {
            if (pTexture->depthBufferId != 0)
                glDeleteRenderbuffers(1, &pTexture->depthBufferId);
            glDeleteFramebuffers(1, &pTexture->frameBufferId);
        }
        glDeleteTextures(1, &pTexture->GLid);
        delete pTexture;
    }
    textures.clear();
    return 1;
}
