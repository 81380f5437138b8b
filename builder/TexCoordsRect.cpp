// TexCoordsRect: texture rectangles from pixel values and the mapping of face coordinates through them.
// Pixel sizes come from the loaded textures (render/Texture.h).
#include "builder/TexCoordsRect.h"

#include <cstring>
#include <string>

#include "data/TextUtils.h"
#include "model/Material.h"
#include "render/Texture.h"

int setTexCoordsRect(TexCoordsRect* pTC, int textureN, float x, float y, float w, float h, const char* flip) {
    if (pTC == nullptr || textureN < 0 || textureN >= static_cast<int>(textures.size()) ||
        textures[textureN] == nullptr)
        return 0;
    const Texture* pTexture = textures[textureN];
    float width = static_cast<float>(pTexture->size[0]);
    float height = static_cast<float>(pTexture->size[1]);
    // Tested before the first write, so a zero size neither divides nor changes the rectangle.
    if (width <= 0 || height <= 0)
        return 0;
    // Pixels become fractions of the texture: x 64 in a texture 256 wide gives 0.25.
    pTC->x = x / width;
    pTC->y = y / height;
    pTC->w = w / width;
    pTC->h = h / height;
    copyText(pTC->flip, sizeof(pTC->flip), flip != nullptr ? flip : "");
    return 1;
}

// Returns true when the flip code begins with the text.
static bool flipIs(const TexCoordsRect* pTC, const char* code) {
    // Compares only as many characters as the code has, so a flip of "hx" still counts as "h".
    return std::strncmp(pTC->flip, code, std::strlen(code)) == 0;
}

int mapToTexRect(const TexCoordsRect* pTC, float* out, float u, float v) {
    if (pTC == nullptr)
        return 0;
    if (pTC->flip[0] != 0) {
        // The quarter turns overwrite u before v needs it, so the given value is kept.
        float u0 = u;
        if (flipIs(pTC, "h")) {
            u = 1 - u;
        } else if (flipIs(pTC, "v")) {
            v = 1 - v;
        } else if (flipIs(pTC, "-90")) {
            // Quarter turn: (0.25, 0) becomes (0, 0.75).
            u = v;
            v = 1 - u0;
        } else if (flipIs(pTC, "90")) {
            // The opposite turn: (0.25, 0) becomes (1, 0.25).
            u = 1 - v;
            v = u0;
        } else if (flipIs(pTC, "180")) {
            u = 1 - u;
            v = 1 - v;
        }
    }
    // Flipping came first, in the 0 to 1 range, so the rectangle itself stays put.
    out[0] = pTC->x + u * pTC->w;
    out[1] = pTC->y + v * pTC->h;
    return 1;
}
