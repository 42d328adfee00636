#include "files/word_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include "base/program_end.h"
#include "files/file_faults.h"
#include "files/link_paths.h"
#include "files/temp_files.h"

namespace kudlen {
namespace {

// The segment of every code place: the file services.
constexpr unsigned kFileSegment = 0x0001;

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty() || dir == ".") return std::string(name);
  return dir.back() == '/' ? dir + std::string(name) : dir + "/" + std::string(name);
}

std::pair<std::string, std::string> Split(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file without its owner's write permission is read-only for everyone, root included, as a
// read-only file was for every program on the PC.
bool IsReadOnly(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

[[noreturn]] void StopOnErrno(FileOp place) { IoStop(ErrorNumber(errno), place); }

// The names in `dir` that match `name` case-blind, in the folder's order; `error` gets the errno
// when the folder cannot be listed (0 when it can, or is not there at all).
std::vector<std::string> Spellings(const std::string& dir, std::string_view name, int* error) {
  std::vector<std::string> found;
  *error = 0;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) {
    if (errno != ENOENT && errno != ENOTDIR) *error = errno;
    return found;
  }
  const std::string wanted(name);
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, wanted.c_str()) == 0) found.push_back(e->d_name);
  }
  closedir(d);
  return found;
}

// A folder along PATH is listed again only when it has changed: a run looks for its save there at
// every life, and reading a folder such as /usr/bin whole costs a millisecond each time, where
// its status costs a microsecond. Any entry made, removed or renamed in a folder moves its
// modification time, so the answer is the one a new listing would give. The current folder is
// listed anew at every look.
std::vector<std::string> CachedSpellings(const std::string& dir, std::string_view name) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  struct Listing {
    timespec modified;
    std::vector<std::string> names;
  };
  static std::map<std::tuple<dev_t, ino_t, std::string>, Listing> cache;
  Listing& listing = cache[{st.st_dev, st.st_ino, Lower(name)}];
  if (listing.modified.tv_sec != st.st_mtim.tv_sec ||
      listing.modified.tv_nsec != st.st_mtim.tv_nsec || listing.modified.tv_sec == 0) {
    int error = 0;
    listing = {st.st_mtim, Spellings(dir, name, &error)};
  }
  return listing.names;
}

struct Lookup {
  std::string name;  // the name on disk, or the name as given when nothing matches
  bool regular = false;
  int error = 0;  // the folder could not be listed
};

// The entry of `dir` that `name` reaches case-blind. The exact name comes first, then the
// lower-case name the game creates, then any other spelling; and a regular file (or a link to
// one) before an entry of any other kind, so a folder, a FIFO or a dangling link with a matching
// name never hides a save beside it.
Lookup LookUp(const std::string& dir, std::string_view name, bool cached) {
  Lookup result{std::string(name)};
  const std::string exact(name), lower = Lower(name);
  // A name given in lower case is looked at once, not twice.
  const bool other_lower = lower != exact;
  if (IsRegularFile(Join(dir, exact))) return {exact, true};
  if (other_lower && IsRegularFile(Join(dir, lower))) return {lower, true};
  struct stat st;
  const bool exact_there = lstat(Join(dir, exact).c_str(), &st) == 0;
  std::vector<std::string> listed;
  if (cached) {
    listed = CachedSpellings(dir, name);
  } else {
    listed = Spellings(dir, name, &result.error);
  }
  for (const std::string& other : listed) {
    if (IsRegularFile(Join(dir, other))) return {other, true};
  }
  if (!exact_there) {
    if (other_lower && lstat(Join(dir, lower).c_str(), &st) == 0) {
      result.name = lower;
    } else if (!listed.empty()) {
      result.name = listed.front();
    }
  }
  return result;
}

std::string Resolve(std::string_view path) {
  auto [dir, name] = Split(path);
  return Join(dir, LookUp(dir, name, false).name);
}

}  // namespace

std::string StopReport(int number, FileOp place) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", number, kFileSegment,
                unsigned(place));
  return text;
}

namespace {
std::string last_stop_report;
FileChangeListener file_change_listener = nullptr;

void Changed(const std::string& path) {
  if (file_change_listener) file_change_listener(path);
}
}  // namespace

void ListenToFileChanges(FileChangeListener listener) { file_change_listener = listener; }

const std::string& LastStopReport() { return last_stop_report; }

void IoStop(int number, FileOp place) {
  last_stop_report = StopReport(number, place);
  throw ProgramEnd{number, last_stop_report + "\n"};
}

int ErrorNumber(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return 2;  // file not found
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
      return 5;  // access denied
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;  // disk full
    case EROFS:
      return 150;  // write-protected
    case EIO:
      return 162;  // hardware failure
    case ENAMETOOLONG:
    case ELOOP:
      return 5;
    default:
      return 160;  // any other device refusal
  }
}

std::string ResolveName(const std::string& dir, std::string_view name) {
  return LookUp(dir, name, false).name;
}

std::string SearchFile(std::string_view name, const std::optional<std::string>& list) {
  const Lookup here = LookUp(".", name, false);
  if (here.regular) return here.name;
  // A current folder that cannot be listed may hold the save under another spelling: that is no
  // proof that there is none, so the game stops rather than make a new pet over it.
  if (here.error) IoStop(ErrorNumber(here.error), FileOp::kOpen);
  if (!list) return {};
  return SearchList(name, *list);
}

std::string SearchList(std::string_view name, const std::string& list, const std::string& base) {
  // Cut by hand, not by a string stream: the first stream of a run sets up the C++ library's
  // whole locale, which costs a fresh process as much as the look itself.
  for (size_t start = 0, end = 0; start <= list.size(); start = end + 1) {
    end = std::min(list.find(':', start), list.size());
    std::string dir = list.substr(start, end - start);
    if (dir.empty()) continue;
    if (dir[0] != '/' && base != ".") dir = Join(base, dir);
    const Lookup there = LookUp(dir, name, true);
    if (there.regular) return Join(dir, there.name);
  }
  return {};
}

WordFile::WordFile(WordFile&& o) noexcept
    : fd_(o.fd_), path_(std::move(o.path_)), temp_path_(std::move(o.temp_path_)) {
  o.fd_ = -1;
}

WordFile& WordFile::operator=(WordFile&& o) noexcept {
  if (this != &o) {
    Abandon();
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    temp_path_ = std::move(o.temp_path_);
    o.fd_ = -1;
  }
  return *this;
}

WordFile::~WordFile() { Abandon(); }

// Drops an unfinished file: the descriptor is closed and a half-written new content removed.
void WordFile::Abandon() {
  if (!temp_path_.empty()) SysUnlink(temp_path_);
  temp_path_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

WordFile WordFile::Open(std::string_view name) {
  WordFile f;
  f.path_ = Resolve(name);
  if (IsReadOnly(f.path_)) IoStop(5, FileOp::kOpen);
  // Never blocks: a FIFO in the save's place is refused below like any other non-file.
  f.fd_ = SysOpen(f.path_, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (f.fd_ < 0) StopOnErrno(FileOp::kOpen);
  struct stat st;
  if (fstat(f.fd_, &st) == 0 && !S_ISREG(st.st_mode)) IoStop(5, FileOp::kOpen);
  return f;
}

WordFile WordFile::Create(std::string_view name) {
  WordFile f;
  auto [dir, base] = Split(name);
  const Lookup entry = LookUp(dir, base, false);
  // A new file takes the lower-case name; an existing one keeps the name it has.
  std::string on_disk = entry.name;
  struct stat st;
  if (on_disk == base && lstat(Join(dir, base).c_str(), &st) != 0) on_disk = Lower(base);
  f.path_ = Join(dir, on_disk);
  if (IsReadOnly(f.path_)) IoStop(5, FileOp::kCreate);
  // A save that is a link (into a synced folder, say) keeps being one: the file it names is
  // replaced, or made when it names nothing yet. What is no regular file (a folder, a FIFO, a
  // socket, a device, here or at the link's end) is no save, and is never written through: the
  // save is refused as a file the game may not write, so that nothing outside the game folder
  // and a regular save's own folder is ever replaced.
  const std::string target = FollowLinks(f.path_);
  mode_t mode = NewFileMode();
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) IoStop(5, FileOp::kCreate);
    mode = st.st_mode & 07777;  // a private save stays private
  } else if (lstat(target.c_str(), &st) == 0) {
    IoStop(5, FileOp::kCreate);  // links without end
  }
  f.path_ = target;
  auto [target_dir, target_base] = Split(f.path_);
  f.fd_ = MakeTempFile(target_dir, target_base, mode, Seam::kThrough, &f.temp_path_);
  if (f.fd_ < 0) StopOnErrno(FileOp::kCreate);
  return f;
}

int16_t WordFile::ReadWord() {
  unsigned char b[2];
  size_t got = 0;
  while (got < 2) {
    ssize_t n = SysRead(fd_, b + got, 2 - got, path_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) StopOnErrno(FileOp::kRead);
    if (n == 0) IoStop(100, FileOp::kRead);  // the file ends before the word
    got += size_t(n);
  }
  return int16_t(uint16_t(b[0] | b[1] << 8));
}

void WordFile::WriteWord(int16_t value) {
  const unsigned char b[2] = {uint8_t(uint16_t(value)), uint8_t(uint16_t(value) >> 8)};
  size_t put = 0;
  while (put < 2) {
    ssize_t n = SysWrite(fd_, b + put, 2 - put, temp_path_.empty() ? path_ : temp_path_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int number = ErrorNumber(errno);
      Abandon();
      IoStop(number, FileOp::kWrite);
    }
    if (n == 0) {
      Abandon();
      IoStop(101, FileOp::kWrite);
    }
    put += size_t(n);
  }
}

// A created file reaches its name only here: flushed to disk, then renamed over the old file,
// so that the save file is at every moment either the old one or the new one, whole. The lock
// on it is held until it has its name.
void WordFile::Close() {
  if (fd_ < 0) return;
  if (temp_path_.empty()) {
    int r = ::close(fd_);
    fd_ = -1;
    if (r != 0) StopOnErrno(FileOp::kClose);
    return;
  }
  if (SysFsync(fd_, temp_path_) != 0 || SysRename(temp_path_, path_) != 0) {
    int number = ErrorNumber(errno);
    Abandon();
    IoStop(number, FileOp::kClose);
  }
  temp_path_.clear();
  ::close(fd_);
  fd_ = -1;
  Changed(path_);
  // The new name made lasting. The file is whole under its name already.
  SyncFolder(Split(path_).first, Seam::kThrough);
}

void WordFile::Delete(std::string_view name) {
  std::string path = Resolve(name);
  if (IsReadOnly(path)) IoStop(5, FileOp::kDelete);
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) IoStop(5, FileOp::kDelete);
  if (SysUnlink(path) != 0) StopOnErrno(FileOp::kDelete);
  Changed(path);
}

// Whatever stops a creation stops the removal at the same place; then the file goes in one
// step, so it is at every moment either whole or gone, and a file that is gone already is
// removed.
void WordFile::Remove(std::string_view name) {
  WordFile::Create(name).Abandon();
  std::string path = Resolve(name);
  if (IsReadOnly(path)) IoStop(5, FileOp::kDelete);
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) IoStop(5, FileOp::kDelete);
  if (SysUnlink(path) != 0 && errno != ENOENT) StopOnErrno(FileOp::kDelete);
  Changed(path);
}

}  // namespace kudlen
