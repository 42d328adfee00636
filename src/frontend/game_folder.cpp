#include "frontend/game_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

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

bool Newer(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                              : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// Copies `from` to `to` through a temporary file beside it, so that a game started at the same
// moment never reads half a file, and gives the copy the installed file's time, so that an
// installed file counts as newer exactly when it changed since.
Result<> CopyFile(const std::string& from, const std::string& to) {
  auto failed = [](const std::string& name) { return Failure{name + ": " + std::strerror(errno)}; };
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) return failed(from);
  std::string temp = to + ".XXXXXX";
  const int out = mkstemp(temp.data());
  if (out < 0) {
    close(in);
    return failed(to);
  }
  bool ok = true;
  std::vector<char> buffer(1 << 16);
  for (ssize_t n; ok && (n = read(in, buffer.data(), buffer.size())) != 0;)
    ok = n > 0 && write(out, buffer.data(), size_t(n)) == n;
  close(in);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ok = ok && fchmod(out, 0644) == 0 && futimens(out, times) == 0;
  ok = close(out) == 0 && ok && rename(temp.c_str(), to.c_str()) == 0;
  if (ok) return {};
  Failure why = failed(to);
  unlink(temp.c_str());
  return why;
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

Result<std::string> StockFolder(const std::string& folder, const std::string& data_dir) {
  if (!MakeFolders(folder))
    return Failure{"cannot make the game folder " + folder + ": " + std::strerror(errno)};
  std::string warning;
  if (data_dir.empty()) return warning;
  for (const char* name : kDataFiles) {
    const std::string from = data_dir + "/" + ResolveName(data_dir, name);
    const std::string to = folder + "/" + ResolveName(folder, name);
    struct stat installed, copy;
    if (stat(from.c_str(), &installed) != 0) continue;
    if (stat(to.c_str(), &copy) == 0 && !Newer(installed, copy)) continue;
    if (Result<> copied = CopyFile(from, to); !copied)
      warning += (warning.empty() ? "" : "; ") + copied.reason();
  }
  return warning;
}

Result<std::string> EnterGameFolder(const GameFolder& folder, const std::string& built_in) {
  if (folder.path.empty())
    return Failure{"no folder for the pet: neither XDG_DATA_HOME nor HOME is set"};
  std::string warning;
  if (folder.reason == FolderReason::kPlayerFolder) {
    Result<std::string> stocked =
        StockFolder(folder.path, FindDataDirectory(ProgramDirectory(), built_in));
    if (!stocked) return stocked;
    warning = *stocked;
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
