#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kudlen {

FILE* OpenOutputFile(const std::string& path,
                     const std::function<bool(const std::string&)>& forbidden, std::string* why) {
  if (forbidden && forbidden(path)) {
    *why = "it is the save file";
    return nullptr;
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *why = std::strerror(errno);
    return nullptr;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *why = "not a regular file";
    return nullptr;
  }
  if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, 0) != 0) {
    *why = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "w");
  if (!file) {
    *why = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

}  // namespace kudlen
