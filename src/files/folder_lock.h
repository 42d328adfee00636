// One game at a time in a folder: an advisory lock (flock) on the folder itself, so that no file
// of its own appears among the player's. It is held for the whole run and the kernel lets it go
// when the process ends in any way, a kill included.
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
    std::string why;  // for kUnsupported
  };

  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Takes the lock on `folder` without waiting: kTaken, kHeld when another process holds it, or
  // kUnsupported with the reason; fails, with the reason, when the folder cannot be opened.
  Result<Taking> Take(const std::string& folder);
  bool held() const { return fd_ >= 0; }

  // The process that holds the lock on `folder` (another game there), as the kernel lists it in
  // /proc/locks; nullopt when none does, or it cannot be told.
  static std::optional<int> Holder(const std::string& folder);

 private:
  int fd_ = -1;
};

// What a second start on a folder says, on its one line and in the message box.
std::string AlreadyRunning(const std::string& folder);

}  // namespace kudlen
