// kudlen-replay --play FILE: the recording read the way every reader beside the game reads (a
// regular file only, never more than a stated size), and the run's folder set up with the save
// the recorded game started from.
#pragma once

#include <cstddef>
#include <string>

#include "recording/desktop/recording_reader.h"

namespace kudlen::recording {

// The largest recording read: a key line is about 16 bytes, so a game of a key a second for a
// whole year would still fit; a real one is a few kilobytes.
inline constexpr size_t kMaxRecordingBytes = size_t(64) << 20;

// Reads the recording at `path`; fails with the one-line reason.
Result<RecordedGame> ReadRecording(const std::string& path);

// The one line that says a recording was cut (a kill, a full disk), for --play to print; empty
// when it was not.
std::string CutNotice(const std::string& path, const RecordedGame& game);

// Gives the current folder the save the recorded game started from (or none). A folder that holds
// the same save is left as it is; one that holds another save (or a save where the game had none)
// is refused, unless `replace` says to replace it. Empty on success, else the one-line reason.
// A recording of the first version, which does not say, leaves the folder as it is.
std::string SetUpSave(const RecordedGame& game, bool replace);

}  // namespace kudlen::recording
