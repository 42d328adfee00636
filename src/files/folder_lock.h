// One game at a time in a folder, and one on a pet: an advisory lock (flock) on the folder itself,
// so that no file of its own appears among the player's, and on the folder the save's link leads
// to when the save is one (two folders sharing one pet). A folder is locked under the one name it
// has on disk, so that a folder reached in another letter case on a file system that folds case
// is the same folder. It is held for the whole run and the kernel lets it go when the process
// ends in any way, a kill included.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"

namespace kudlen {

class FolderLock {
 public:
  // How taking the lock went, once the folder is open. kUnsupported: the folder's file system
  // takes no locks (some network ones); the game plays on without, and `why` says so.
  enum class Outcome { kTaken, kHeld, kUnsupported };
  struct Taking {
    Outcome outcome;
    std::string why;    // for kUnsupported
    std::string where;  // for kHeld by the pet's folder: that folder (empty: the folder itself)
  };

  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_), pet_fd_(other.pet_fd_) {
    other.fd_ = other.pet_fd_ = -1;
  }
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Takes the lock on `folder` (and on the folder its save's link leads to) without waiting:
  // kTaken, kHeld when another process holds one, or kUnsupported with the reason; fails, with
  // the reason, when the folder cannot be opened.
  Result<Taking> Take(const std::string& folder);
  bool held() const { return fd_ >= 0; }

  // The process that holds the lock on `folder` (another game there), as the kernel lists it in
  // /proc/locks; nullopt when none does, or it cannot be told.
  static std::optional<int> Holder(const std::string& folder);

 private:
  void Release();
  int fd_ = -1;
  int pet_fd_ = -1;  // the folder of the save's link's target, when another folder
};

// What a second start on a folder says, on its one line and in the message box.
std::string AlreadyRunning(const std::string& folder);

}  // namespace kudlen
