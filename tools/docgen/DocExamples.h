#pragma once
#include <string>
#include <vector>

namespace docgen {

// The JSON examples of a markdown page are copies of files, so a test can
// load the files and the page cannot say something else. A block is marked
// with the file it shows, relative to the page:
//
//     <!-- example: examples/scenes/planet.json -->
//     ```json
//     ...the file's text...
//     ```
//
// `refreshExamples` returns the page with every marked block replaced by its
// file's text. A ```json block without a marker, a marker without a block
// under it, or a file that cannot be read goes into `problems` as
// "<page>:<line>: ...".
std::string refreshExamples(const std::string& page, const std::string& text,
                            const std::string& pageDir, std::vector<std::string>& problems);

}  // namespace docgen
