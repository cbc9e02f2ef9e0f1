#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine::png {

// Reads only the header: the picture's size. False with `error` when the file
// is missing or is not a PNG.
bool readSize(const std::string& file, int& width, int& height, std::string& error);

// Decodes any PNG to straight-alpha RGBA, 8 bits a channel, rows top to
// bottom: palettes and grey expanded, 16-bit channels cut to their high
// byte, a transparent colour made alpha 0 and no alpha made 255.
bool read(const std::string& file, std::vector<std::uint8_t>& rgba, int& width, int& height,
          std::string& error);

// Writes RGBA pixels (w * h * 4 bytes) as an 8-bit RGBA PNG.
bool write(const std::string& file, const std::uint8_t* rgba, int width, int height,
           std::string& error);

}  // namespace engine::png
