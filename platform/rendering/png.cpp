// PNG files through stb (libstb-dev): the one place its implementation is compiled.
#include "platform/rendering.h"

#if QUEN_HAVE_STB
// Its SSE2 code does not compile with GCC at -O0, and decoding a few small
// textures does not need it.
#define STBI_NO_SIMD
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#endif

#include <climits>
#include <optional>

#include "platform/storage.h"

namespace engine::Png {

namespace {
bool Complete(const PixelImage& image) {
    return !image.empty() && image.pixels.size() == static_cast<size_t>(image.width) * image.height * 3;
}
}  // namespace

std::string Encode(const PixelImage& image) {
    std::string out;
#if QUEN_HAVE_STB
    if (!Complete(image)) return out;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &out, image.width, image.height, 3, image.pixels.data(),
                                image.width * 3))
        out.clear();
#else
    (void)image;
#endif
    return out;
}

bool Write(const std::string& path, const PixelImage& image, std::string* error) {
    if (!Complete(image)) {
        if (error) *error = "the picture is empty";
        return false;
    }
    std::string bytes = Encode(image);
    if (bytes.empty()) {
        if (error) *error = "this build cannot encode PNG files";
        return false;
    }
    if (!Storage::WriteFileAtomic(path, bytes)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool Read(const std::string& path, PixelImage& out) {
#if QUEN_HAVE_STB
    int w = 0, h = 0, n = 0;
    // The shared reader: a pipe or a folder in a picture's place is refused, not waited on.
    std::optional<std::string> bytes = Storage::ReadFile(path);
    if (!bytes || bytes->size() > INT_MAX) return false;
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                                static_cast<int>(bytes->size()), &w, &h, &n, 3);
    if (!data) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * 3);
    stbi_image_free(data);
    return true;
#else
    (void)path;
    (void)out;
    return false;
#endif
}

}  // namespace engine::Png
