#include "recording/desktop/play_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "files/bounded_read.h"
#include "files/output_file.h"
#include "pet/save_file.h"

namespace kudlen::recording {

// The recording's file, open for its whole run: a regular file only, opened without blocking.
class RecordingFile {
 public:
  explicit RecordingFile(int fd) : fd_(fd) {}
  ~RecordingFile() { ::close(fd_); }
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

namespace {

// The file's whole lines from its start, one at a time, never more than kMaxRecordingBytes read.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // The next whole line, without its break: valid until the next call. nullopt at the end, after
  // which `cut` tells whether a part of a line was left, `error` a failed read (an errno) and
  // `longer` a file past the bound.
  std::optional<std::string_view> Next() {
    line_.clear();
    for (;;) {
      const char* from = buffer_.data() + begin_;
      const char* to = buffer_.data() + end_;
      if (const char* brk = static_cast<const char*>(std::memchr(from, '\n', size_t(to - from)))) {
        begin_ = size_t(brk - buffer_.data()) + 1;
        if (line_.empty()) return std::string_view(from, size_t(brk - from));
        line_.append(from, brk);
        return std::string_view(line_);
      }
      line_.append(from, to);
      begin_ = end_ = 0;
      if (!Fill()) {
        cut = !line_.empty();
        return std::nullopt;
      }
    }
  }

  bool cut = false, longer = false;
  int error = 0;

 private:
  bool Fill() {
    for (;;) {
      const size_t room = std::min(buffer_.size(), kMaxRecordingBytes + 1 - read_);
      if (room == 0) {
        longer = true;
        return false;
      }
      const ssize_t n = ::read(fd_, buffer_.data(), room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n <= 0) return false;
      read_ += size_t(n);
      if (read_ > kMaxRecordingBytes) {
        longer = true;
        return false;
      }
      end_ = size_t(n);
      return true;
    }
  }

  int fd_;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
  size_t begin_ = 0, end_ = 0, read_ = 0;
  std::string line_;
};

std::string TooLarge(const std::string& path) {
  return path + " is larger than any recording (" + std::to_string(kMaxRecordingBytes >> 20) +
         " MiB)";
}

}  // namespace

Result<RecordedGame> ReadRecording(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const auto cannot = [&](int error) {
    BoundedRead failed;
    failed.error = error;
    return Failure{"cannot read the recording " + path + ": " + failed.Why()};
  };
  if (fd < 0) return cannot(errno == ENXIO ? 0 : errno);
  auto file = std::make_shared<RecordingFile>(fd);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return cannot(0);
  // This version's recordings are read line by line; anything else (the first version's one
  // line, or no recording) whole, as it always was.
  char head[kRecordingVersionLine.size()];
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  if (n < 0) return cannot(errno);
  if (std::string_view(head, size_t(n)) != kRecordingVersionLine) {
    const BoundedRead read = ReadBounded(path, kMaxRecordingBytes);
    if (!read.found) return cannot(read.error);
    if (read.longer) return Failure{TooLarge(path)};
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()),
                                read.bytes.size());
    Result<RecordedGame> game = ParseRecordedGame(text);
    if (!game) return Failure{path + ": " + game.reason()};
    return game;
  }
  LineReader lines(fd);
  RecordingParser parser;
  std::optional<ScriptedKey> key;
  while (const std::optional<std::string_view> line = lines.Next()) {
    if (Result<> taken = parser.Take(*line, key); !taken)
      return Failure{path + ": " + taken.reason()};
  }
  if (lines.error) return cannot(lines.error);
  if (lines.longer) return Failure{TooLarge(path)};
  Result<RecordedGame> game = parser.Finish(lines.cut);
  if (!game) return Failure{path + ": " + game.reason()};
  game->file = std::move(file);
  return game;
}

struct RecordedKeys::Reading {
  std::shared_ptr<RecordingFile> file;
  LineReader lines;
  RecordingParser parser;
};

RecordedKeys::RecordedKeys(const RecordedGame& game) : left_(game.key_count) {
  if (!game.file || ::lseek(game.file->fd(), 0, SEEK_SET) != 0) {
    changed_ = game.file != nullptr;
    left_ = 0;
    return;
  }
  reading_.reset(new Reading{game.file, LineReader(game.file->fd()), RecordingParser()});
}

RecordedKeys::~RecordedKeys() = default;

std::optional<ScriptedKey> RecordedKeys::Next() {
  std::optional<ScriptedKey> key;
  while (left_ > 0) {
    const std::optional<std::string_view> line = reading_->lines.Next();
    if (!line || !reading_->parser.Take(*line, key)) break;
    if (key) {
      --left_;
      return key;
    }
  }
  // Every key the file held when it was checked has been given, or it holds them no more.
  changed_ = changed_ || left_ > 0;
  left_ = 0;
  return std::nullopt;
}

std::string CutNotice(const std::string& path, const RecordedGame& game) {
  if (!game.cut) return "";
  return path + " was cut short (it has no end line): played up to its last whole line, " +
         std::to_string(game.key_count) + " key(s)";
}

std::string SetUpSave(const RecordedGame& game, bool replace) {
  if (!game.save_known) return "";
  const SavedBytes there = ReadSaveFile(".");
  if (!there.read.found && there.read.error != ENOENT && there.read.error != ENOTDIR)
    return "cannot read the folder's save file " + there.path + ": " + there.read.Why();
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
  // A save: flushed to the disk, as the game flushes its own.
  Result<std::unique_ptr<OutputFile>> out =
      OutputFile::OpenWhole(there.path, OutputRule(), Flush::kToDisk);
  if (!out) return CannotWrite(there.path, out.reason());
  if (std::fwrite(game.save->data(), 1, game.save->size(), (*out)->stream()) != game.save->size())
    return CannotWrite(there.path, std::strerror(errno));
  if (const Result<> committed = (*out)->Commit(); !committed)
    return CannotWrite(there.path, committed.reason());
  return "";
}

}  // namespace kudlen::recording
