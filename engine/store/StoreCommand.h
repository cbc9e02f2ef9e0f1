#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {

// `moonwake store ...`: reads and edits the save file from the command line.
// `args` are the words after "store":
//   list                      every entry as key<TAB>type<TAB>value, by key
//   get KEY                   the value alone
//   set KEY int|float|string VALUE
//   delete KEY
//   erase-all
// `dataDir` is the directory holding save.db ("" = defaultDataDir()). `list`
// and `get` change nothing, not even a broken file; the others move a broken
// file aside and flush every change before returning. Returns 0 on success;
// 1 when the key is missing, the save cannot be read, or a change did not
// reach the file; 2 for a malformed command line.
int runStoreCommand(const std::vector<std::string>& args, const std::string& dataDir,
                    std::ostream& out, std::ostream& err);

}  // namespace engine
