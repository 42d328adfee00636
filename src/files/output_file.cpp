#include "files/output_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "files/temp_files.h"
#include "files/word_files.h"

namespace kudlen {
namespace {

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where `path` leads: its links followed, one after the other, as far as they go (to an entry
// that is not a link, or to a name that is not there yet).
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char link[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
    if (n <= 0) break;
    const std::string to(link, size_t(n));
    path = to[0] == '/' ? to : DirOf(path).append("/").append(to);
  }
  return path;
}

bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string ErrnoText(int error) { return std::strerror(error); }

// Writes all of `bytes`; the count written (less only on an error, with errno set).
size_t WriteAll(int fd, std::string_view bytes) {
  size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      break;
    }
    put += size_t(n);
  }
  return put;
}

}  // namespace

std::string OutputRule::Refusal(const std::string& path) const {
  struct stat out, st;
  const bool exists = stat(path.c_str(), &out) == 0;
  // The same file under any name: a link, another hard link, another spelling.
  if (exists) {
    for (const std::string& folder : folders_) {
      for (const ProtectedFile& file : files_) {
        const std::string entry = folder + "/" + ResolveName(folder, file.name);
        if (stat(entry.c_str(), &st) == 0 && SameEntry(st, out)) return file.what + " in " + folder;
      }
    }
  }
  // A protected name that is not there yet, or is there as something else (a dangling link).
  const std::string target = FollowLinks(path);
  struct stat dir;
  if (stat(DirOf(target).c_str(), &dir) != 0) return "";
  for (const std::string& folder : folders_) {
    if (stat(folder.c_str(), &st) != 0 || !SameEntry(st, dir)) continue;
    for (const ProtectedFile& file : files_) {
      if (strcasecmp(BaseOf(target).c_str(), file.name.c_str()) == 0)
        return file.what + " in " + folder;
    }
  }
  return "";
}

std::string CannotWrite(const std::string& path, const std::string& why) {
  return "cannot write " + path + ": " + why;
}

Result<std::unique_ptr<OutputFile>> OutputFile::Open(const std::string& path,
                                                     const OutputRule& rule) {
  if (path.empty()) {
    return Failure{"no file name"};
  }
  if (const std::string over = rule.Refusal(path); !over.empty()) {
    return Failure{"it is " + over + ", which no output may replace"};
  }
  std::unique_ptr<OutputFile> out(new OutputFile);
  out->path_ = path;
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    return Failure{"it is a folder"};
  }
  if (exists && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    // Opened without blocking: a FIFO that no program reads is refused, never waited on.
    out->fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (out->fd_ < 0) {
      return Failure{errno == ENXIO ? "it is a FIFO that no program reads" : ErrnoText(errno)};
    }
    const int flags = fcntl(out->fd_, F_GETFL);
    fcntl(out->fd_, F_SETFL, flags & ~O_NONBLOCK);
    out->is_stream_ = true;
    return out;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    return Failure{"it is not a regular file"};
  }
  // A link (into another folder, say) stays one: its target is replaced.
  out->target_ = FollowLinks(path);
  const mode_t mode = exists ? st.st_mode & 07777 : NewFileMode();
  out->fd_ = MakeTempFile(DirOf(out->target_), BaseOf(out->target_), mode, Seam::kAround,
                          &out->temp_path_);
  if (out->fd_ < 0) {
    return Failure{ErrnoText(errno)};
  }
  return out;
}

Result<std::unique_ptr<OutputFile>> OutputFile::OpenWhole(const std::string& path,
                                                          const OutputRule& rule) {
  Result<std::unique_ptr<OutputFile>> opened = Open(path, rule);
  if (!opened) return opened;
  std::unique_ptr<OutputFile> out = std::move(*opened);
  // The stream writes through the output, which keeps the first write's error for Commit.
  const cookie_io_functions_t io = {
      nullptr,
      [](void* cookie, const char* data, size_t size) -> ssize_t {
        OutputFile& self = *static_cast<OutputFile*>(cookie);
        const size_t put = WriteAll(self.fd_, {data, size});
        if (put < size && !self.error_) self.error_ = errno;
        return put == size ? ssize_t(size) : -1;
      },
      nullptr,
      nullptr,
  };
  out->stream_ = fopencookie(out.get(), "w", io);
  if (!out->stream_) {
    return Failure{ErrnoText(errno)};
  }
  return out;
}

Result<std::unique_ptr<OutputFile>> OutputFile::OpenLog(const std::string& path,
                                                        const OutputRule& rule,
                                                        std::string_view header) {
  Result<std::unique_ptr<OutputFile>> opened = Open(path, rule);
  if (!opened) return opened;
  std::unique_ptr<OutputFile> out = std::move(*opened);
  if (WriteAll(out->fd_, header) != header.size() ||
      (!out->is_stream_ &&
       (fsync(out->fd_) != 0 || ::rename(out->temp_path_.c_str(), out->target_.c_str()) != 0))) {
    return Failure{ErrnoText(errno)};  // the temporary file goes with it
  }
  out->temp_path_.clear();
  out->logged_ = off_t(header.size());
  return out;
}

bool OutputFile::AppendLine(std::string_view line) {
  if (failed_ || fd_ < 0) return false;
  if (WriteAll(fd_, line) == line.size()) {
    logged_ += off_t(line.size());
    return true;
  }
  // What went of the line is taken back, so that the log ends in its last whole line.
  error_ = errno;
  if (!is_stream_ && ftruncate(fd_, logged_) != 0) error_ = errno;
  failed_ = true;
  errno = error_;
  return false;
}

Result<> OutputFile::Commit() {
  int error = 0;
  if (stream_) {
    if ((std::fflush(stream_) != 0 || std::ferror(stream_)) && !error_) error_ = EIO;
    error = error_;
    if (!error && !is_stream_ && fsync(fd_) != 0) error = errno;
    if (!error && !temp_path_.empty() && ::rename(temp_path_.c_str(), target_.c_str()) != 0)
      error = errno;
    if (!error) temp_path_.clear();
  } else if (fd_ >= 0) {
    if (failed_) error = error_;
    if (!error && !is_stream_ && fsync(fd_) != 0) error = errno;
  }
  const std::string dir = target_.empty() ? "" : DirOf(target_);
  Drop();
  if (error) return Failure{ErrnoText(error)};
  if (!dir.empty()) SyncFolder(dir, Seam::kAround);
  return {};
}

void OutputFile::Drop() {
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
  if (stream_) {
    // What is still buffered is dropped with the file: nothing is written after a commit.
    std::FILE* stream = stream_;
    stream_ = nullptr;
    const int fd = fd_;
    fd_ = -1;
    std::fclose(stream);
    if (fd >= 0) ::close(fd);
  } else if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

OutputFile::~OutputFile() { Drop(); }

}  // namespace kudlen
