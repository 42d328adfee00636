// The system calls of the file services, each through one seam that a test can fault: the n-th
// open, read, write, fsync, rename or unlink fails with a chosen error, or the process ends there
// as a kill would end it. Without a plan every call goes straight to the system.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kudlen {

enum class SysCall { kOpen, kRead, kWrite, kFsync, kRename, kUnlink };

struct FaultPlan {
  SysCall call = SysCall::kOpen;
  int nth = 1;  // counted from 1 over the run, per kind of call
  int error =
      0;  // the errno the call fails with; 0: the process ends there with _exit(kKilledExit)
};
// The exit code of a process ended by a planned kill.
constexpr int kKilledExit = 137;

// "write:3:28" (the third write fails with errno 28) or "rename:1:exit"; fails when malformed.
Result<FaultPlan> ParseFaultPlan(std::string_view text);
void SetFaultPlan(std::optional<FaultPlan> plan);
// Every seamed call is written to `trace` as "CALL NAME", NAME the file's name without its folder.
void SetFaultTrace(FILE* trace);
const char* SysCallName(SysCall call);

// The seam: each is the system call of the same name, but for the plan.
int SysOpen(const std::string& path, int flags, mode_t mode = 0);
int SysMkostemp(std::string& templ, int flags);
ssize_t SysRead(int fd, void* buffer, size_t size, const std::string& path);
ssize_t SysWrite(int fd, const void* buffer, size_t size, const std::string& path);
int SysFsync(int fd, const std::string& path);
int SysRename(const std::string& from, const std::string& to);
int SysUnlink(const std::string& path);

}  // namespace kudlen
