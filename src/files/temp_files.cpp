/*
 * Makes temporary files beside their target and tells abandoned ones from live ones by an flock.
 * MakeTempFile sweeps first, then makes and locks its file; the sweep unlinks a file of matching
 * name only if it gets that same lock. The writer keeps the descriptor open until the rename,
 * since closing it drops the lock, and calls SyncFolder afterwards.
 */
#include "files/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "files/file_faults.h"

namespace kudlen {
namespace {

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty() || dir == ".") return std::string(name);
  return dir.back() == '/' ? dir + std::string(name) : dir + "/" + std::string(name);
}

}  // namespace

std::string TempPrefix(const std::string& base) { return "." + base + ".new-"; }

void SweepAbandoned(const std::string& dir, const std::string& base, Seam seam) {
  SweepAbandoned(dir, std::vector<std::string>{base}, seam);
}

void SweepAbandoned(const std::string& dir, const std::vector<std::string>& bases, Seam seam) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  std::vector<std::string> prefixes;
  prefixes.reserve(bases.size());
  for (const std::string& base : bases) prefixes.push_back(TempPrefix(base));
  std::vector<std::string> abandoned;
  while (dirent* e = readdir(d)) {
    const std::string_view n = e->d_name;
    // mkostemp puts six characters in place of the X's, so the length must fit exactly: for base
    // "a" the prefix ".a.new-" has 7 characters and only names of 13 qualify.
    if (std::none_of(prefixes.begin(), prefixes.end(), [&](const std::string& prefix) {
          return n.size() == prefix.size() + 6 && n.starts_with(prefix);
        }))
      continue;
    const std::string path = Join(dir, n);
    // O_NONBLOCK keeps a FIFO of matching name from hanging the open; O_NOFOLLOW makes a link fail
    // it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
      abandoned.push_back(path);
    ::close(fd);
  }
  closedir(d);
  for (const std::string& path : abandoned) {
    if (seam == Seam::kThrough) {
      SysUnlink(path);
    } else {
      ::unlink(path.c_str());
    }
  }
}

int MakeTempFile(const std::string& dir, const std::string& base, mode_t mode, Seam seam,
                 std::string* temp_path) {
  SweepAbandoned(dir, base, seam);
  *temp_path = Join(dir, TempPrefix(base) + "XXXXXX");
  const int fd = seam == Seam::kThrough ? SysMkostemp(*temp_path, O_CLOEXEC)
                                        : ::mkostemp(temp_path->data(), O_CLOEXEC);
  if (fd < 0) {
    temp_path->clear();
    return -1;
  }
  flock(fd, LOCK_EX);  // held until the file is renamed into place or dropped
  // mkostemp makes the file 0600; fchmod sets the mode as given, untouched by the umask.
  fchmod(fd, mode);
  return fd;
}

mode_t NewFileMode() {
  // umask() tells the old mask only while setting a new one, so it is put back at once. A mask of
  // 022 gives 0644, 077 gives 0600.
  static const mode_t mode = [] {
    const mode_t mask = umask(022);
    umask(mask);
    return (0666 & ~mask) | S_IRUSR | S_IWUSR;
  }();
  return mode;
}

void SyncFolder(const std::string& dir, Seam seam) {
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  if (seam == Seam::kThrough) {
    SysFsync(dfd, dir);
  } else {
    ::fsync(dfd);
  }
  ::close(dfd);
}

}  // namespace kudlen
