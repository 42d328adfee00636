// Files written whole under a temporary name beside their target and renamed over it once they are
// complete, so that the target is at every moment the old file or the new one, never a part. The
// save, the player folder's data files and every output of the programs are written this way.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kudlen {

// The temporary name's prefix for a write to `base`: ".base.new-", then six random characters.
std::string TempPrefix(const std::string& base);

// Whether the calls go through the file services' fault seam (file_faults.h): the game's own
// files and the player folder's copies do, so that tests fail and kill each call; the outputs
// asked for on the command line do not, so that they never move the seam's count.
enum class Seam { kThrough, kAround };

// Removes the temporary files of writes to `base` in `dir` that killed runs left behind. A write
// in progress holds a lock on its temporary file; one whose lock can be taken was abandoned.
void SweepAbandoned(const std::string& dir, const std::string& base, Seam seam);
// The same for writes to any of `bases`, in one reading of `dir`.
void SweepAbandoned(const std::string& dir, const std::vector<std::string>& bases, Seam seam);

// Makes the temporary file of a write to `base` in `dir`, locked until it is renamed or dropped,
// with `mode`, after sweeping abandoned ones; its path goes to `temp_path`. The descriptor, or -1
// with errno set (and `temp_path` empty).
int MakeTempFile(const std::string& dir, const std::string& base, mode_t mode, Seam seam,
                 std::string* temp_path);

// The mode a new file gets: what the umask leaves of 0666, and always reading and writing for its
// owner. A mask that takes those away too (0777 is the browser runtime's default) would make a
// save that the game that wrote it can neither load nor replace.
mode_t NewFileMode();

// Makes the rename of a file in `dir` lasting (flushes the folder); a folder that cannot be
// flushed loses nothing that is not lost with the rest of an unflushed disk.
void SyncFolder(const std::string& dir, Seam seam);

}  // namespace kudlen
