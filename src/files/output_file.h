// A file the program writes beside the game on request (the speaker log): opened without harm.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "base/result.h"

namespace kudlen {

// Opens `path` for writing, emptied; the caller closes it. Refuses, with the reason, what is not a
// regular file (a FIFO would block, a device receive the log) and what `forbidden` says no to
// (the save). A regular file is emptied only once it is known to be one.
Result<FILE*> OpenOutputFile(const std::string& path,
                             const std::function<bool(const std::string&)>& forbidden);

}  // namespace kudlen
