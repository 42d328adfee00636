#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kudlen {

Result<FILE*> OpenOutputFile(const std::string& path,
                             const std::function<bool(const std::string&)>& forbidden) {
  if (forbidden && forbidden(path)) {
    return Failure{"it is the save file"};
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return Failure{"not a regular file"};
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return Failure{std::strerror(errno)};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Failure{"not a regular file"};
  }
  if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, 0) != 0) {
    Failure failed{std::strerror(errno)};
    ::close(fd);
    return failed;
  }
  FILE* file = fdopen(fd, "w");
  if (!file) {
    Failure failed{std::strerror(errno)};
    ::close(fd);
    return failed;
  }
  return file;
}

}  // namespace kudlen
