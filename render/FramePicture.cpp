// FramePicture: glReadPixels, the rows turned top down, and stb_image_write.
#include "render/FramePicture.h"

#include <stb/stb_image_write.h>

#include <vector>

#include "app/Diagnostics.h"
#include "app/GLplatform.h"

int writeSnapshot(const std::string& pngPath, int width, int height) {
    if (width <= 0 || height <= 0)
        return -1;
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows go bottom up, a PNG's top down; the alpha left by blending is no part of the picture.
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 3; c++)
                rgb[(static_cast<size_t>(height - 1 - y) * width + x) * 3 + c] =
                    rgba[(static_cast<size_t>(y) * width + x) * 4 + c];
    if (stbi_write_png(pngPath.c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
        logMessage("ERROR in writeSnapshot: can't write %s\n", pngPath.c_str());
        return -1;
    }
    return 1;
}
