#include "files/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace kudlen {

std::string BoundedRead::Why() const {
  if (found) return "";
  if (error == ENOENT) return "there is none";
  if (error == 0) return "it is not a regular file";
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

BoundedRead ReadBounded(const std::string& path, size_t max_bytes) {
  BoundedRead result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno == ENXIO ? 0 : errno;
    return result;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return result;
  }
  // One byte past the bound tells a longer file. Room for what the file says it holds, and more
  // as it grows while it is read, never past the bound.
  const size_t limit = max_bytes + 1;
  std::vector<uint8_t> bytes(std::min(limit, size_t(std::max<off_t>(st.st_size, 0)) + 1));
  size_t got = 0;
  while (got < limit) {
    if (got == bytes.size()) bytes.resize(std::min(limit, bytes.size() * 2));
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = errno;
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  ::close(fd);
  result.found = true;
  result.longer = got > max_bytes;
  bytes.resize(std::min(got, max_bytes));
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace kudlen
