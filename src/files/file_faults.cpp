/*
 * Wraps the file system calls so that a chosen one can be made to fail or end the process. Each
 * wrapper first asks Faulted, which traces and counts the call and compares it with the plan; only
 * then does the real call run. Plan, trace and counts are shared by the whole process and have no
 * lock.
 */
#include "files/file_faults.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace kudlen {
namespace {

// Indexed by SysCall, so the order must match that enum.
constexpr std::array<const char*, 6> kNames = {"open",  "read",   "write",
                                               "fsync", "rename", "unlink"};

std::optional<FaultPlan> plan;
FILE* trace = nullptr;
std::array<int, kNames.size()> counts{};

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// True when the call is to fail (errno set); never returns when the plan ends the process here.
bool Faulted(SysCall call, std::string_view path) {
  if (trace) {
    const std::string_view name = BaseName(path);
    std::fprintf(trace, "%s %.*s\n", SysCallName(call), int(name.size()), name.data());
    // Flushed at once because _exit below does not write out stdio buffers.
    std::fflush(trace);
  }
  // Counted from 1 for each kind of call, whatever the file, so a plan fires once.
  const int n = ++counts[size_t(call)];
  if (!plan || plan->call != call || plan->nth != n) return false;
  if (plan->error == 0) _exit(kKilledExit);
  errno = plan->error;
  return true;
}

}  // namespace

const char* SysCallName(SysCall call) { return kNames[size_t(call)]; }

// For example, "write:2:28" makes the second write fail with errno 28, and "write:2:exit" ends the
// process there instead.
Result<FaultPlan> ParseFaultPlan(std::string_view text) {
  const Failure malformed{"\"" + std::string(text) + "\" is not CALL:N:ERRNO or CALL:N:exit"};
  const size_t a = text.find(':');
  // Without a first colon the search must stop here, since npos + 1 wraps to 0.
  const size_t b = a == std::string_view::npos ? a : text.find(':', a + 1);
  if (b == std::string_view::npos) return malformed;
  FaultPlan p;
  bool known = false;
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (text.substr(0, a) == kNames[i]) {
      p.call = SysCall(i);
      known = true;
    }
  }
  const std::string_view nth = text.substr(a + 1, b - a - 1), error = text.substr(b + 1);
  auto [end, ec] = std::from_chars(nth.data(), nth.data() + nth.size(), p.nth);
  // The number must fill its whole field, so "2x" is refused.
  if (!known || ec != std::errc() || end != nth.data() + nth.size() || p.nth < 1) return malformed;
  if (error != "exit") {
    auto [e_end, e_ec] = std::from_chars(error.data(), error.data() + error.size(), p.error);
    if (e_ec != std::errc() || e_end != error.data() + error.size() || p.error < 1)
      return malformed;
  }
  return p;
}

void SetFaultPlan(std::optional<FaultPlan> p) {
  plan = p;
  // Counting restarts, so N is relative to the moment the plan is set.
  counts = {};
}

void SetFaultTrace(FILE* t) { trace = t; }

int SysOpen(const std::string& path, int flags, mode_t mode) {
  if (Faulted(SysCall::kOpen, path)) return -1;
  return ::open(path.c_str(), flags, mode);
}

int SysMkostemp(std::string& templ, int flags) {
  // Counts as an open, and is traced under the template name as it stands before mkostemp fills it
  // in.
  if (Faulted(SysCall::kOpen, templ)) return -1;
  return ::mkostemp(templ.data(), flags);
}

ssize_t SysRead(int fd, void* buffer, size_t size, const std::string& path) {
  if (Faulted(SysCall::kRead, path)) return -1;
  return ::read(fd, buffer, size);
}

ssize_t SysWrite(int fd, const void* buffer, size_t size, const std::string& path) {
  if (Faulted(SysCall::kWrite, path)) return -1;
  return ::write(fd, buffer, size);
}

int SysFsync(int fd, const std::string& path) {
  if (Faulted(SysCall::kFsync, path)) return -1;
  return ::fsync(fd);
}

int SysRename(const std::string& from, const std::string& to) {
  // Traced under the destination's name, not the source's.
  if (Faulted(SysCall::kRename, to)) return -1;
  return ::rename(from.c_str(), to.c_str());
}

int SysUnlink(const std::string& path) {
  if (Faulted(SysCall::kUnlink, path)) return -1;
  return ::unlink(path.c_str());
}

}  // namespace kudlen
