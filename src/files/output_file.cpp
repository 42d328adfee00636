#include "files/output_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "files/link_paths.h"
#include "files/temp_files.h"
#include "files/word_files.h"

namespace kudlen {
namespace {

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

// What a write into `fd` that the system took on trust came to: 0, or the errno of a failure that
// a file system reports only at a close (NFS writes a file back then, a quota can be found full
// then). Every close runs the file system's flush, so a copy of the descriptor is closed and the
// file stays open, its temporary name's lock held until the rename.
//
// An output asked for is not forced to the disk (no fsync of it or of its folder): what its
// promise rests on is that every failure is reported and leaves nothing under its name, which
// the write's and the close's errors give; a power cut may lose the output of the last moments,
// as it would lose the run itself. The files a player keeps (the save, the diary) are flushed.
int LateWriteError(int fd) {
  const int copy = ::dup(fd);
  return copy < 0 || ::close(copy) != 0 ? errno : 0;
}

// Puts the finished output under its name: 0, or the errno. Where a file has that name already,
// Linux's ext4 writes the new file's blocks out at a rename that replaces it (its guard for
// programs that never fsync), which cost 0.1 to 0.4 ms an output on this machine's disk; an output
// is not forced to the disk anyway (above), so the two names are exchanged instead and the old
// file, now under the temporary name, removed. Where the names cannot be exchanged (no file of
// that name yet, a file system without the call) it is a plain rename; should what had the name
// be no file to remove (a folder put there meanwhile), the exchange is undone and the output fails.
int PutInPlace(const std::string& temp, const std::string& target) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    if (::unlink(temp.c_str()) == 0) return 0;
    const int error = errno;
    ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    return error;
  }
#endif
  return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

}  // namespace

OutputRule::OutputRule(std::string game_folder, std::string start_folder,
                       std::vector<ProtectedFile> files)
    : files_(std::move(files)), lookups_(std::make_shared<Lookups>()) {
  struct stat a, b;
  const bool same = !start_folder.empty() && stat(game_folder.c_str(), &a) == 0 &&
                    stat(start_folder.c_str(), &b) == 0 && SameEntry(a, b);
  if (!game_folder.empty()) lookups_->folders.push_back({std::move(game_folder)});
  if (!start_folder.empty() && !same) lookups_->folders.push_back({std::move(start_folder), false});
}

// The output `out` (lying in the folder `dir`, when it could be looked at) as one of the
// protected files of the folders, by identity: another hard link, a link of another name.
std::string OutputRule::ByIdentity(const struct stat& out, const struct stat* dir) const {
  std::lock_guard<std::mutex> hold(lookups_->mutex);
  for (Folder& folder : lookups_->folders) {
    struct stat st;
    if (!folder.always && out.st_nlink < 2 &&
        !(dir && stat(folder.path.c_str(), &st) == 0 && SameEntry(st, *dir)))
      continue;
    if (!folder.looked_up) {
      for (const ProtectedFile& file : files_) {
        const std::string entry = folder.path + "/" + ResolveName(folder.path, file.name);
        if (stat(entry.c_str(), &st) == 0)
          folder.entries.push_back({st.st_dev, st.st_ino, file.what});
      }
      folder.looked_up = true;
    }
    for (const Entry& entry : folder.entries) {
      if (entry.dev == out.st_dev && entry.ino == out.st_ino)
        return entry.what + " in " + folder.path;
    }
  }
  return "";
}

std::string OutputRule::Refusal(const std::string& path) const {
  if (files_.empty()) return "";
  // By name, wherever it lies: the output's own name, or the name its links lead to (which may not
  // be there yet). A folder of a file system that folds case may be reached in any spelling, so
  // the name alone decides, not the folder.
  const std::string target = FollowLinks(path);
  for (const std::string* name : {&path, &target}) {
    for (const ProtectedFile& file : files_) {
      if (strcasecmp(BaseOf(*name).c_str(), file.name.c_str()) != 0) continue;
      const std::string folder = FolderOnDisk(DirOf(*name));
      return file.what + " in " + (folder.empty() ? DirOf(*name) : folder);
    }
  }
  struct stat out, dir;
  if (stat(path.c_str(), &out) != 0) return "";
  return ByIdentity(out, stat(DirOf(target).c_str(), &dir) == 0 ? &dir : nullptr);
}

std::string OutputRule::OpenRefusal(int fd) const {
  if (files_.empty()) return "";
  struct stat out;
  if (fstat(fd, &out) != 0 || !S_ISREG(out.st_mode)) return "";
  char link[PATH_MAX];
  const ssize_t n =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
  if (n > 0 && link[0] == '/') {
    if (std::string why = Refusal(std::string(link, size_t(n))); !why.empty()) return why;
  }
  return ByIdentity(out, nullptr);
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
                                                          const OutputRule& rule, Flush flush) {
  Result<std::unique_ptr<OutputFile>> opened = Open(path, rule);
  if (!opened) return opened;
  std::unique_ptr<OutputFile> out = std::move(*opened);
  out->flush_ = flush;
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
  if (WriteAll(out->fd_, header) != header.size()) {
    return Failure{ErrnoText(errno)};  // the temporary file goes with it
  }
  if (!out->is_stream_) {
    if (const int error = LateWriteError(out->fd_)) return Failure{ErrnoText(error)};
    if (const int error = PutInPlace(out->temp_path_, out->target_))
      return Failure{ErrnoText(error)};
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
  } else if (fd_ >= 0 && failed_) {
    error = error_;
  }
  const bool to_disk = flush_ == Flush::kToDisk && fd_ >= 0 && !is_stream_;
  if (!error && fd_ >= 0 && !is_stream_)
    error = to_disk ? (fsync(fd_) == 0 ? 0 : errno) : LateWriteError(fd_);
  if (!error && !temp_path_.empty()) {
    if (to_disk)
      error = ::rename(temp_path_.c_str(), target_.c_str()) == 0 ? 0 : errno;
    else
      error = PutInPlace(temp_path_, target_);
  }
  if (!error) temp_path_.clear();
  Drop();
  if (error) return Failure{ErrnoText(error)};
  if (to_disk) SyncFolder(DirOf(target_), Seam::kAround);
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
