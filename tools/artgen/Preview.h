#pragma once
#include <map>
#include <string>

namespace artgen {

class Image;

// Lays a mock level and a mock menu out of the painted pictures, to judge
// the set as a player will see it. Pictures missing from `images` are left out.
void writePreviews(const std::map<std::string, const Image*>& images, const std::string& levelPath,
                   const std::string& menuPath);

}  // namespace artgen
