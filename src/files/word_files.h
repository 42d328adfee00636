// The game's file services: files of 16-bit words (two bytes, low byte first), the search along a
// list of directories, and the stop on a failed file operation. File names ignore letter case: a
// name is looked up case-blind in its directory, and a new file is created in lower case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kudlen {

// The code places of the stop report, one per file operation ("Runtime error 002 at 0001:0010.").
enum class FileOp : uint16_t {
  kOpen = 0x0010,
  kCreate = 0x0020,
  kRead = 0x0030,
  kWrite = 0x0040,
  kClose = 0x0050,
  kDelete = 0x0060,
};

// Ends the program with `number` as exit code and the stop report (and a line break) as the end's
// text, which the platform shows where the player sees it.
[[noreturn]] void IoStop(int number, FileOp place);
// The stop report's text, without the line break.
std::string StopReport(int number, FileOp place);
// The last stop report written, for a front end that also shows it elsewhere; empty before one.
const std::string& LastStopReport();
// The error number of a failed system call's errno.
int ErrorNumber(int errno_value);

// Told the path (as named on disk) of each file whose content under its name has changed: a
// created file renamed into place, a file deleted or removed. For a front end that keeps the
// game's files somewhere else as well (the browser's storage); nobody is told by default.
using FileChangeListener = void (*)(const std::string& path);
void ListenToFileChanges(FileChangeListener listener);

// The name in directory `dir` as it stands on disk when some entry matches it case-blind, else
// the name as given: the exact name, then the lower-case one, then any other spelling, a regular
// file before an entry of another kind; the game's files are found in any letter case, as on
// DOS (docs/fidelity.md).
std::string ResolveName(const std::string& dir, std::string_view name);

// Tries `name` in the current directory, then in each directory of `list` (":"-separated).
// Only an existing regular file counts. Empty when nothing is found. A current directory that
// cannot be listed stops the program (with the open's code place): it may hide the save.
std::string SearchFile(std::string_view name, const std::optional<std::string>& list);
// The second half of that search: the first regular file `name` in a directory of `list`, as
// "dir/name-on-disk"; a relative directory is taken from `base`. Empty when none holds it.
std::string SearchList(std::string_view name, const std::string& list,
                       const std::string& base = ".");

class WordFile {
 public:
  WordFile() = default;
  WordFile(WordFile&& other) noexcept;
  WordFile& operator=(WordFile&& other) noexcept;
  WordFile(const WordFile&) = delete;
  WordFile& operator=(const WordFile&) = delete;
  ~WordFile();

  // Opens an existing file for reading, with read and write access.
  static WordFile Open(std::string_view name);
  // Creates the file, or empties it if it is there. The new content goes to a temporary file in
  // the same directory and replaces the file only when it is closed, so a write that fails part
  // way leaves the earlier file whole (docs/fidelity.md).
  static WordFile Create(std::string_view name);
  int16_t ReadWord();
  void WriteWord(int16_t value);
  void Close();
  static void Delete(std::string_view name);
  // Removes the file at a death: it is checked as a creation would check it, then deleted in one
  // step; a file that is already gone counts as removed.
  static void Remove(std::string_view name);

 private:
  void Abandon();
  int fd_ = -1;
  std::string path_;       // the file as named on disk
  std::string temp_path_;  // while creating: where the new content is written
};

}  // namespace kudlen
