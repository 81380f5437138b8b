// Mipmap levels made on the CPU, all of them for an image the size of the pack's decals (512 x 256).
// They replace the driver's own generation, which costs the software driver some 80 ms of the start for
// the shader it compiles at the first texture: the whole chain must stay well under a millisecond.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "render/Texture.h"

namespace {

void halveDownToOnePixel(benchmark::State& state) {
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    std::vector<unsigned char> image(static_cast<size_t>(width) * height * 4);
    for (size_t byteN = 0; byteN < image.size(); byteN++)
        image[byteN] = static_cast<unsigned char>(byteN * 7);
    std::vector<unsigned char> level;
    std::vector<unsigned char> half;
    for (auto _ : state) {
        level = image;
        for (int w = width, h = height; w > 1 || h > 1; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
            Texture::halveImage(level.data(), w, h, &half);
            level.swap(half);
        }
        benchmark::DoNotOptimize(level.data());
    }
}

BENCHMARK(halveDownToOnePixel)->Args({512, 256})->Unit(benchmark::kMicrosecond);

}  // namespace
