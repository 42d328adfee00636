/*
 * Prepares a replay: reads and parses a recording within a size limit, words the notice for a cut
 * one, and makes the current folder's save file match the one the game started from. Failures come
 * back as text for the caller to show.
 */
#include "recording/desktop/play_setup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "files/bounded_read.h"
#include "files/output_file.h"
#include "pet/save_file.h"

namespace kudlen::recording {

Result<RecordedGame> ReadRecording(const std::string& path) {
  const BoundedRead read = ReadBounded(path, kMaxRecordingBytes);
  if (!read.found) {
    return Failure{"cannot read the recording " + path + ": " + read.Why()};
  }
  if (read.longer) {
    return Failure{path + " is larger than any recording (" +
                   std::to_string(kMaxRecordingBytes >> 20) + " MiB)"};
  }
  // Only a view into `read.bytes`; the parsed game holds its own strings and bytes, so it can
  // outlive the buffer.
  const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
  Result<RecordedGame> game = ParseRecordedGame(text);
  if (!game) return Failure{path + ": " + game.reason()};
  return game;
}

std::string CutNotice(const std::string& path, const RecordedGame& game) {
  if (!game.cut) return "";
  return path + " was cut short (it has no end line): played up to its last whole line, " +
         std::to_string(game.key_count) + " key(s)";
}

std::string SetUpSave(const RecordedGame& game, bool replace) {
  if (!game.save_known) return "";
  const SavedBytes there = ReadSaveFile(".");
  // A missing file or folder counts as having no save. Other errors stop here, since a save that
  // cannot be read might be a different one.
  if (!there.read.found && there.read.error != ENOENT && there.read.error != ENOTDIR)
    return "cannot read the folder's save file " + there.path + ": " + there.read.Why();
  // Nothing to do when both sides have the same bytes or neither has a save. A file longer than
  // what was read is not a match, even if the bytes read agree.
  if (there.read.found ? game.save && there.read.bytes == *game.save && !there.read.longer
                       : !game.save)
    return "";
  if (there.read.found && !replace) {
    return "the folder already holds another save file (" + there.path +
           "); --replace-save replaces it with the recording's";
  }
  if (!game.save) {
    if (::unlink(there.path.c_str()) != 0)
      return "cannot remove " + there.path + ": " + std::strerror(errno);
    return "";
  }
  Result<std::unique_ptr<OutputFile>> out = OutputFile::OpenWhole(there.path, OutputRule());
  if (!out) return CannotWrite(there.path, out.reason());
  if (std::fwrite(game.save->data(), 1, game.save->size(), (*out)->stream()) != game.save->size())
    return CannotWrite(there.path, std::strerror(errno));
  // Buffered output may fail only when it is flushed, so a full `fwrite` count does not yet prove
  // the save was written.
  if (const Result<> committed = (*out)->Commit(); !committed)
    return CannotWrite(there.path, committed.reason());
  return "";
}

}  // namespace kudlen::recording
