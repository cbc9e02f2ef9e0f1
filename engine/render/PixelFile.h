#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine::pixels {

// Pictures as the art tool also stores them beside each PNG: "x.rgba.zst"
// for "x.png". The file is "MWPX", the width and the height (32-bit, little
// endian), then one Zstandard frame of the straight RGBA rows, top to bottom:
// the same pixels the PNG decodes to, read about seven times faster.
std::string packedFor(const std::string& pngFile);  // "" when the name is not *.png

// The packed file of `pngFile`, when there is one no older than the PNG
// itself (a PNG edited by hand afterwards wins); "" otherwise.
std::string freshPackedFor(const std::string& pngFile);

bool readSize(const std::string& file, int& width, int& height, std::string& error);
bool read(const std::string& file, std::vector<std::uint8_t>& rgba, int& width, int& height,
          std::string& error);
bool write(const std::string& file, const std::uint8_t* rgba, int width, int height,
           std::string& error);

}  // namespace engine::pixels
