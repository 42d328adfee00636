// What every front end does first, before it opens any file.
#pragma once

namespace kudlen {

// Descriptors 0 to 2 are made open (on /dev/null where they were closed), so that no file the
// game opens takes one of them and receives the stop report. A write past the file size limit
// fails (and stops the game with 101, as a full disk does) instead of killing it by SIGXFSZ.
void PrepareProcess();

}  // namespace kudlen
