#pragma once
// Reads a PNG the way the art checks want it: always expanded to RGBA, with
// a note of whether the file itself had an alpha channel.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace artgen_test {

struct Png {
    int width{}, height{};
    bool hasAlpha{};
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// An empty Png (width 0) when the file cannot be read.
inline Png readPng(const std::string& path) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    Png out;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.hasAlpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr);
    return out;
}

}  // namespace artgen_test
