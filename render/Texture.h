// Texture: every texture of the program in one list, referred to by its index (the texture number).
// Image files are loaded once per full path, optionally colour-keyed; a texture that owns a framebuffer
// is a render target.
#pragma once

#include <string>
#include <vector>

class Texture {
public:
    unsigned int GLid = 0;
    int size[2] = {0, 0};
    // The full path the texture was loaded from (the lookup key), or a name such as "depthMap".
    std::string source;
    unsigned int frameBufferId = 0;  // 0 = not renderable
    unsigned int depthBufferId = 0;  // depth renderbuffer of the framebuffer, 0 = none

    // Loads the image file once per full path (later requests get the first texture whatever their key or
    // wrap modes). Returns the texture number; an unreadable file is logged and gets a 1 x 1 grey texture.
    static int loadTexture(const std::string& filePath, unsigned int ckey, int glRepeatH, int glRepeatV);
    // Returns the number of the first texture whose source is exactly this text, -1 if none.
    static int getTextureN(const std::string& source);
    // Makes a texture from RGBA pixels (with mipmaps), or immutable storage when pixels is null; an existing
    // source returns its texture instead. Returns the texture number; the texture stays bound.
    static int generateTexture(const std::string& source, int width, int height, const unsigned char* pixels,
                               int glRepeatH, int glRepeatV);
    // Appends a texture of the size and source to the list and creates its GL texture, left bound, with the
    // wrap modes and the one filter for both minifying and magnifying. Returns its texture number.
    static int addBoundTexture(const std::string& source, int width, int height, int glWrapH, int glWrapV,
                               int glFilter);
    // Turns the pixels equal to the colour key transparent and gives every transparent pixel the colour of
    // its opaque neighbours. 1 if pixels were keyed, 0 if none (or no key, no image).
    static int applyCkey(unsigned char* pixels, int width, int height, unsigned int ckey);
    // The next mipmap level of an RGBA image whose sides are even or 1: each two neighbours of a row are
    // averaged rounding up, then each two such rows the same way, as the GL driver's own mipmap generation
    // does; a side of 1 stays 1. Returns 1, or -1 (the half left empty) for a side that is neither.
    static int halveImage(const unsigned char* pixels, int width, int height, std::vector<unsigned char>* pHalf);
    // Binds the texture's framebuffer with the texture as its colour and sets the viewport to its size.
    // 1 done, -1 when the texture is not renderable or the framebuffer is incomplete (logged).
    static int setRenderToTexture(Texture* pTexture);
    // Deletes every texture with its framebuffer and empties the list. 1 done, -1 when the list was empty.
    static int cleanUp();
};

// NOTE: the list owns its textures; a texture number stays valid until Texture::cleanUp.
extern std::vector<Texture*> textures;
