// TexCoordsRect: the texture rectangle a face is mapped into (texture coordinates 0..1 with a flip code),
// filled from pixel values of a loaded texture, and the mapping of one face coordinate through it.
#pragma once

// Where a face's (u, v) from 0 to 1 lands in the texture; (0, 0, 1, 1) is the whole texture.
class TexCoordsRect {
public:
    float x = 0;
    float y = 0;
    float w = 1;
    float h = 1;
    char flip[4] = "";  // "h", "v", "90", "-90" or "180" (as the text begins); empty = none
};

// Sets the rectangle from pixel values of texture n and takes the flip text (cut to 3 characters).
// 1 done, 0 when n names no loaded texture (the rectangle is left as it is).
int setTexCoordsRect(TexCoordsRect* pTC, int textureN, float x, float y, float w, float h, const char* flip);

// Writes the face coordinate (u, v) through the rectangle, flipped by its code, into out (2 floats).
// 1 written, 0 when there is no rectangle (out is left as it is).
int mapToTexRect(const TexCoordsRect* pTC, float* out, float u, float v);
