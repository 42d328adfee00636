#include "files/word_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "base/program_end.h"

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

std::string Resolve(std::string_view path) {
  auto [dir, name] = Split(path);
  return Join(dir, ResolveName(dir, name));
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

}  // namespace

std::string StopReport(int number, FileOp place) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", number, kFileSegment,
                unsigned(place));
  return text;
}

namespace {
std::string last_stop_report;
}  // namespace

const std::string& LastStopReport() { return last_stop_report; }

void IoStop(int number, FileOp place) {
  last_stop_report = StopReport(number, place);
  std::fputs((last_stop_report + "\n").c_str(), stdout);
  std::fflush(stdout);
  throw ProgramEnd{number};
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
  const std::string exact(name);
  struct stat st;
  if (lstat(Join(dir, exact).c_str(), &st) == 0) return exact;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return exact;
  std::string found = exact;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, exact.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string SearchFile(std::string_view name, const std::optional<std::string>& list) {
  std::string here = Resolve(name);
  if (IsRegularFile(here)) return here;
  if (!list) return {};
  std::stringstream dirs(*list);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    std::string path = Join(dir, ResolveName(dir, name));
    if (IsRegularFile(path)) return path;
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
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

WordFile WordFile::Open(std::string_view name) {
  WordFile f;
  f.path_ = Resolve(name);
  if (IsReadOnly(f.path_)) IoStop(5, FileOp::kOpen);
  f.fd_ = ::open(f.path_.c_str(), O_RDWR | O_CLOEXEC);
  if (f.fd_ < 0) StopOnErrno(FileOp::kOpen);
  struct stat st;
  if (fstat(f.fd_, &st) == 0 && !S_ISREG(st.st_mode)) IoStop(5, FileOp::kOpen);
  return f;
}

WordFile WordFile::Create(std::string_view name) {
  WordFile f;
  auto [dir, base] = Split(name);
  std::string on_disk = ResolveName(dir, base);
  // A new file takes the lower-case name; an existing one keeps the name it has.
  if (on_disk == base && !IsRegularFile(Join(dir, base))) {
    for (char& c : on_disk) c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  f.path_ = Join(dir, on_disk);
  if (IsReadOnly(f.path_)) IoStop(5, FileOp::kCreate);
  struct stat st;
  if (stat(f.path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) IoStop(5, FileOp::kCreate);
  f.temp_path_ = Join(dir, "." + on_disk + ".new-XXXXXX");
  f.fd_ = mkostemp(f.temp_path_.data(), O_CLOEXEC);
  if (f.fd_ < 0) {
    f.temp_path_.clear();
    StopOnErrno(FileOp::kCreate);
  }
  fchmod(f.fd_, 0644);
  return f;
}

int16_t WordFile::ReadWord() {
  unsigned char b[2];
  size_t got = 0;
  while (got < 2) {
    ssize_t n = ::read(fd_, b + got, 2 - got);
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
    ssize_t n = ::write(fd_, b + put, 2 - put);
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
// so that the save file is at every moment either the old one or the new one, whole.
void WordFile::Close() {
  if (fd_ < 0) return;
  if (temp_path_.empty()) {
    int r = ::close(fd_);
    fd_ = -1;
    if (r != 0) StopOnErrno(FileOp::kClose);
    return;
  }
  if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
    int number = ErrorNumber(errno);
    fd_ = -1;
    Abandon();
    IoStop(number, FileOp::kClose);
  }
  fd_ = -1;
  if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    int number = ErrorNumber(errno);
    Abandon();
    IoStop(number, FileOp::kClose);
  }
  temp_path_.clear();
  auto [dir, base] = Split(path_);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

void WordFile::Delete(std::string_view name) {
  std::string path = Resolve(name);
  if (IsReadOnly(path)) IoStop(5, FileOp::kDelete);
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) IoStop(5, FileOp::kDelete);
  if (::unlink(path.c_str()) != 0) StopOnErrno(FileOp::kDelete);
}

}  // namespace kudlen
