// PNG files through stb (libstb-dev): the one place its implementation is compiled.
// Its SSE2 code does not compile with GCC at -O0, and decoding a few small
// textures does not need it.
#define STBI_NO_SIMD
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>

#include "platform/backend/sdl/sdl_backend.h"

namespace engine::sdl {

bool WritePng(const std::string& path, const PixelImage& image, std::string* error) {
    if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3) {
        if (error) *error = "the picture is empty";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 3, image.pixels.data(), image.width * 3)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, PixelImage& out) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!data) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * 3);
    stbi_image_free(data);
    return true;
}

}  // namespace engine::sdl
