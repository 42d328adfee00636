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

#include "base/game_files.h"
#include "files/link_paths.h"
#include "files/word_files.h"

namespace kudlen {

namespace {

enum class Locked { kTaken, kHeld, kUnsupported };

// Locks the open folder `fd` without waiting; `error` gets the errno when it cannot be locked.
Locked LockFolder(int fd, int* error) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    *error = errno;
    return errno == EWOULDBLOCK ? Locked::kHeld : Locked::kUnsupported;
  }
  return Locked::kTaken;
}

int OpenFolder(const std::string& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

void FolderLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  if (pet_fd_ >= 0) ::close(pet_fd_);
  fd_ = pet_fd_ = -1;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    pet_fd_ = other.pet_fd_;
    other.fd_ = other.pet_fd_ = -1;
  }
  return *this;
}

FolderLock::~FolderLock() { Release(); }

Result<FolderLock::Taking> FolderLock::Take(const std::string& folder) {
  const std::string given = folder.empty() ? "." : folder;
  const std::string on_disk = FolderOnDisk(given);
  const int fd = OpenFolder(on_disk.empty() ? given : on_disk);
  if (fd < 0) {
    return Failure{"cannot open the game folder " + folder + ": " + std::strerror(errno)};
  }
  int error = 0;
  switch (LockFolder(fd, &error)) {
    case Locked::kTaken:
      break;
    case Locked::kHeld:
      ::close(fd);
      return Taking{Outcome::kHeld, "", ""};
    case Locked::kUnsupported:
      ::close(fd);
      return Taking{Outcome::kUnsupported,
                    "cannot lock the game folder " + folder + ": " + std::strerror(error), ""};
  }
  // The pet is locked where it lies: a save that is a link (to a save in another game folder, or
  // to a file two folders share) locks the folder of the file it names too.
  int pet_fd = -1;
  const std::string save = given + "/" + ResolveName(given, kSaveFileName);
  struct stat st, here, there;
  if (lstat(save.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    const std::string pet_folder = FolderOnDisk(DirOf(FollowLinks(save)));
    if (!pet_folder.empty()) pet_fd = OpenFolder(pet_folder);
    if (pet_fd >= 0 && fstat(fd, &here) == 0 && fstat(pet_fd, &there) == 0 &&
        here.st_dev == there.st_dev && here.st_ino == there.st_ino) {
      ::close(pet_fd);
      pet_fd = -1;  // the pet lies in the folder itself
    }
    if (pet_fd >= 0 && LockFolder(pet_fd, &error) == Locked::kHeld) {
      ::close(pet_fd);
      ::close(fd);
      return Taking{Outcome::kHeld, "", pet_folder};
    }
  }
  Release();
  fd_ = fd;
  pet_fd_ = pet_fd;
  return Taking{Outcome::kTaken, "", ""};
}

std::optional<int> FolderLock::Holder(const std::string& folder) {
  // The folder as it is locked: under the spelling its parent lists.
  const std::string on_disk = FolderOnDisk(folder.empty() ? "." : folder);
  struct stat info;
  if (::stat(on_disk.empty() ? (folder.empty() ? "." : folder.c_str()) : on_disk.c_str(), &info) !=
      0)
    return std::nullopt;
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
