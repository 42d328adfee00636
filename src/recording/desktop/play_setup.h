// kudlen-replay --play FILE: the recording read the way every reader beside the game reads (a
// regular file only, never more than a stated size), and the run's folder set up with the save
// the recorded game started from.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/headless/headless_services.h"
#include "recording/desktop/recording_reader.h"

namespace kudlen::recording {

// The largest recording read: a key line is about 16 bytes, so a game of a key a second for a
// whole year would still fit; a real one is a few kilobytes.
inline constexpr size_t kMaxRecordingBytes = size_t(64) << 20;

// Reads the recording at `path` and checks every line of it; fails with the one-line reason. Its
// keys are not kept: RecordedKeys reads them again from the same open file as the game is played,
// so that a run holds a few keys of the longest recording at a time. (A recording of the first
// version, one line, is kept whole.)
Result<RecordedGame> ReadRecording(const std::string& path);

// The keys of a game read by ReadRecording, in order, each read when the game comes to it.
class RecordedKeys : public headless::KeySource {
 public:
  explicit RecordedKeys(const RecordedGame& game);
  ~RecordedKeys() override;
  std::optional<ScriptedKey> Next() override;
  // The file no longer held the keys it held when it was checked (changed while it was played):
  // the keys ended there.
  bool changed() const { return changed_; }

 private:
  struct Reading;
  std::unique_ptr<Reading> reading_;
  int left_;  // the keys the checked file held and not yet given
  bool changed_ = false;
};

// The one line that says a recording was cut (a kill, a full disk), for --play to print; empty
// when it was not.
std::string CutNotice(const std::string& path, const RecordedGame& game);

// Gives the current folder the save the recorded game started from (or none). A folder that holds
// the same save is left as it is; one that holds another save (or a save where the game had none)
// is refused, unless `replace` says to replace it. Empty on success, else the one-line reason.
// A recording of the first version, which does not say, leaves the folder as it is.
std::string SetUpSave(const RecordedGame& game, bool replace);

}  // namespace kudlen::recording
