// The files the programs write on request (recordings, screenshots, speaker logs, fault traces):
// one rule for what an output may be, and one way of writing it.
//
// The rule: an output never goes over a protected file (the save and the data files of a game
// folder), named in any letter case, through a link or by another hard link; a FIFO that no
// program reads is refused instead of waited on, a FIFO with a reader (or a terminal, or
// /dev/null) is written as a stream, and anything else that is not a regular file is refused.
//
// The writing: a regular output is written under a temporary name beside it and renamed over it
// only once it is complete, so that a failed or short write (a full disk, the file size limit)
// leaves no empty or half file under its name; a log is written under its own name one whole line
// at a time, so that a kill or a full disk leaves every line before it whole.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace kudlen {

struct ProtectedFile {
  std::string name;  // looked up in any letter case, as the game looks up its files
  std::string what;  // in words: "the save file"
};

class OutputRule {
 public:
  OutputRule() = default;  // protects nothing
  // `files` wherever they lie, by name (in any letter case, the name an output's links lead to
  // included); and, by identity (another hard link, a link under another name), the files of
  // `game_folder` and of `start_folder` (absolute paths; a folder that is not there yet protects
  // its names from the moment it is made). Each folder's files are looked up once, when an output
  // first needs them; the start folder's only for an output that lies in it or has other links.
  OutputRule(std::string game_folder, std::string start_folder, std::vector<ProtectedFile> files);

  // Empty when `path` may be written; else what it would write over ("the save file in /x").
  std::string Refusal(const std::string& path) const;
  // The same for an output that is already open as `fd` (standard output for "-").
  std::string OpenRefusal(int fd) const;

 private:
  struct Entry {
    dev_t dev;
    ino_t ino;
    std::string what;
  };
  struct Folder {
    std::string path;
    bool always = true;  // looked at for every output, not only for one in it
    bool looked_up = false;
    std::vector<Entry> entries;
  };
  // The folders' files as they are found on disk, shared by the copies of a rule.
  struct Lookups {
    std::mutex mutex;
    std::vector<Folder> folders;
  };
  std::string ByIdentity(const struct stat& out, const struct stat* dir) const;

  std::vector<ProtectedFile> files_;
  std::shared_ptr<Lookups> lookups_;
};

// How far a completed file goes: handed to the system (an output asked for: a screenshot, a log),
// or flushed to the disk with its folder (a file the player keeps: the diary, a save).
enum class Flush { kToSystem, kToDisk };

class OutputFile {
 public:
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // An output written whole: write into stream(), then Commit. Fails, with the reason, when the
  // rule refuses it or it cannot be opened.
  static Result<std::unique_ptr<OutputFile>> OpenWhole(const std::string& path,
                                                       const OutputRule& rule,
                                                       Flush flush = Flush::kToSystem);
  // A log: `header` is written whole (a regular file: under a temporary name, then renamed into
  // place) before this returns; every AppendLine after it goes under the file's own name at once.
  static Result<std::unique_ptr<OutputFile>> OpenLog(const std::string& path,
                                                     const OutputRule& rule,
                                                     std::string_view header);

  // An output written whole: the stream to write into.
  std::FILE* stream() { return stream_; }
  // A log: appends `line` (its line break included) with one write, flushed to the system at once.
  // False when it cannot be written whole; then nothing of it stays, and every later line is
  // refused too, so that the log never skips a line.
  bool AppendLine(std::string_view line);
  // Completes the output: a regular file written whole is handed to the system (or flushed to
  // the disk, as it was opened), checked and renamed over its name, and then its folder flushed
  // too when it goes to the disk; a stream is flushed; a log is checked. Fails with the reason, a
  // failure the file system reports only at a close included; then a file written whole leaves
  // nothing under its name that was not there before.
  Result<> Commit();

  // The path as given.
  const std::string& path() const { return path_; }

 private:
  OutputFile() = default;
  static Result<std::unique_ptr<OutputFile>> Open(const std::string& path, const OutputRule& rule);
  void Drop();

  std::string path_;       // as given
  std::string target_;     // the file replaced (a link's target)
  std::string temp_path_;  // while written whole: the temporary file
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  bool is_stream_ = false;  // a FIFO, a terminal or a device: written as it goes
  Flush flush_ = Flush::kToSystem;
  bool failed_ = false;
  int error_ = 0;     // the errno of the first write that failed
  off_t logged_ = 0;  // a log: the bytes of whole lines written
};

// The one line for an output that cannot be written or is refused: "cannot write FILE: why".
std::string CannotWrite(const std::string& path, const std::string& why);

}  // namespace kudlen
