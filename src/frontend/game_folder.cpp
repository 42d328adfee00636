#include "frontend/game_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/data_file.h"
#include "files/file_faults.h"
#include "files/temp_files.h"
#include "files/word_files.h"

namespace kudlen::frontend {
namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Holds the driver file, in any letter case, as the game looks it up.
bool HoldsDriver(const std::string& dir) {
  return IsFile(dir + "/" + ResolveName(dir, kDriverFileName));
}

std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool MakeFolders(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
  }
  const std::string parent = Parent(path);
  if (parent != path && !MakeFolders(parent)) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Writes `bytes` over `to` through a temporary file beside it (through the file services' fault
// seam), so that a game started at the same moment, or the next start after a kill, never finds
// half a file under the name.
bool ReplaceCopy(const std::string& to, const std::vector<uint8_t>& bytes, std::string* error) {
  const std::string dir = Parent(to), base = to.substr(to.find_last_of('/') + 1);
  std::string temp;
  const int out = MakeTempFile(dir, base, 0644, Seam::kThrough, &temp);
  bool ok = out >= 0;
  for (size_t put = 0; ok && put < bytes.size();) {
    const ssize_t n = SysWrite(out, bytes.data() + put, bytes.size() - put, temp);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    ok = n > 0;
    if (ok) put += size_t(n);
  }
  ok = ok && SysFsync(out, temp) == 0 && SysRename(temp, to) == 0;
  const int error_number = errno;
  if (out >= 0) close(out);
  if (ok) {
    SyncFolder(dir, Seam::kThrough);
    return true;
  }
  if (!temp.empty()) SysUnlink(temp);
  *error = to + ": " + std::strerror(error_number);
  return false;
}

}  // namespace

std::string ProgramDirectory() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return "";
  return Parent(std::string(path.data(), size_t(n)));
}

std::string FindDataDirectory(const std::string& program_dir, const std::string& built_in) {
  std::vector<std::string> candidates;
  if (!program_dir.empty()) {
    candidates.push_back(Parent(program_dir) + "/share/" + kGameFolderName);
    candidates.push_back(program_dir);
  }
  candidates.push_back(built_in);
  for (const std::string& dir : candidates)
    if (!dir.empty() && HoldsDriver(dir)) return dir;
  return "";
}

std::string PlayerFolder() {
  // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && data_home[0] == '/') return std::string(data_home) + "/" + kGameFolderName;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const struct passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return "";
  return std::string(home) + "/.local/share/" + kGameFolderName;
}

GameFolder ChooseGameFolder(const std::optional<std::string>& dir) {
  char buffer[4096];
  const std::string cwd = getcwd(buffer, sizeof buffer) ? buffer : ".";
  if (dir)
    return {dir->empty() || (*dir)[0] == '/' ? *dir : cwd + "/" + *dir, FolderReason::kDirOption};
  if (HoldsDriver(".")) return {cwd, FolderReason::kCurrentFolder};
  return {PlayerFolder(), FolderReason::kPlayerFolder};
}

Result<std::string> StockFolder(const std::string& folder, const std::string& data_dir,
                                Refresh refresh) {
  if (!MakeFolders(folder))
    return Failure{"cannot make the game folder " + folder + ": " + std::strerror(errno)};
  std::string warning;
  if (data_dir.empty()) return warning;
  for (const char* name : kDataFiles) {
    const std::optional<std::vector<uint8_t>> installed =
        ReadDataFile(data_dir + "/" + ResolveName(data_dir, name));
    if (!installed) continue;
    const std::string to = folder + "/" + ResolveName(folder, name);
    // What a copy killed half way left beside it goes, whether or not this start copies again.
    SweepAbandoned(folder, to.substr(to.find_last_of('/') + 1), Seam::kThrough);
    struct stat st;
    if (refresh == Refresh::kWhenMissing && lstat(to.c_str(), &st) == 0) continue;
    // Any difference, in size or in a byte, is a damaged copy: an emptied file, an editor's
    // change, a disk error, or a copy from an older installation.
    if (ReadDataFile(to) == installed) continue;
    std::string why;
    if (!ReplaceCopy(to, *installed, &why)) warning += (warning.empty() ? "" : "; ") + why;
  }
  return warning;
}

void SweepDataFileCopies(const std::string& folder) {
  std::vector<std::string> bases;
  for (const char* name : kDataFiles) {
    const std::string on_disk = ResolveName(folder, name);
    bases.push_back(on_disk);
    if (on_disk != name) bases.push_back(name);
  }
  SweepAbandoned(folder, bases, Seam::kAround);
}

Result<std::string> EnterGameFolder(const GameFolder& folder, const std::string& built_in,
                                    FolderLock* lock) {
  if (folder.path.empty())
    return Failure{"no folder for the pet: neither XDG_DATA_HOME nor HOME is set"};
  const bool own = folder.reason == FolderReason::kPlayerFolder;
  if (own && !MakeFolders(folder.path))
    return Failure{"cannot make the game folder " + folder.path + ": " + std::strerror(errno)};
  // Before any file of the folder is read or written: one game at a time in a folder.
  const Result<FolderLock::Taking> taken = lock->Take(folder.path);
  if (!taken) return Failure{taken.reason()};
  std::string warning;
  switch (taken->outcome) {
    case FolderLock::Outcome::kTaken:
      break;
    case FolderLock::Outcome::kHeld:
      return Failure{AlreadyRunning(taken->where.empty() ? folder.path : taken->where)};
    case FolderLock::Outcome::kUnsupported:
      warning = taken->why;
      break;
  }
  SweepDataFileCopies(folder.path);
  if (own) {
    const Result<std::string> stocked = StockFolder(
        folder.path, FindDataDirectory(ProgramDirectory(), built_in), Refresh::kWhenDifferent);
    if (!stocked) return Failure{stocked.reason()};
    if (!stocked->empty())
      warning += (warning.empty() ? "" : "; ") + ("cannot refresh " + *stocked);
  }
  if (chdir(folder.path.c_str()) != 0)
    return Failure{"cannot enter the game folder " + folder.path + ": " + std::strerror(errno)};
  return warning;
}

const char* ReasonText(FolderReason reason) {
  switch (reason) {
    case FolderReason::kDirOption:
      return "given with --dir";
    case FolderReason::kCurrentFolder: {
      static const std::string text = std::string("the current directory holds ") + kDriverFileName;
      return text.c_str();
    }
    case FolderReason::kPlayerFolder:
      return "the player's own folder";
  }
  return "";
}

}  // namespace kudlen::frontend
