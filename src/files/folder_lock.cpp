/*
 * Holds a folder by an flock on a descriptor open on it. fd_ is that descriptor, or -1 when there
 * is none, and closing it gives the lock up, so a move must empty its source.
 */
#include "files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kudlen {

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

Result<FolderLock::Taking> FolderLock::Take(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return Failure{"cannot open the game folder " + folder + ": " + std::strerror(errno)};
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved at once, because close may change errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Taking{Outcome::kHeld, ""};
    return Taking{Outcome::kUnsupported,
                  "cannot lock the game folder " + folder + ": " + std::strerror(error)};
  }
  // Reached only with the new lock in hand: a Take that ends any other way leaves an earlier lock
  // in place.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return Taking{Outcome::kTaken, ""};
}

std::string AlreadyRunning(const std::string& folder) {
  return "Kudlen is already running in " + folder + " (one game at a time in a folder)";
}

}  // namespace kudlen
