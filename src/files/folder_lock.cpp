#include "files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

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
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Taking{Outcome::kHeld, ""};
    return Taking{Outcome::kUnsupported,
                  "cannot lock the game folder " + folder + ": " + std::strerror(error)};
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return Taking{Outcome::kTaken, ""};
}

std::optional<int> FolderLock::Holder(const std::string& folder) {
  struct stat info;
  if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return std::nullopt;
  // A line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF", the file as the
  // device's major and minor number in hexadecimal and the inode in decimal.
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, device;
    int pid = 0;
    if (!(fields >> number >> kind) || kind != "FLOCK") continue;
    if (!(fields >> mode >> access >> pid >> device)) continue;
    if (device == file && pid > 0) return pid;
  }
  return std::nullopt;
}

std::string AlreadyRunning(const std::string& folder) {
  return "Kudlen is already running in " + folder + " (one game at a time in a folder)";
}

}  // namespace kudlen
