#include "files/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kudlen {

// Only a regular file of a sane size is read: a folder, a FIFO, a device or a huge file in a data
// file's place is refused at once (opened without blocking, never read without bound).
std::optional<std::vector<uint8_t>> ReadDataFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<uint8_t>> result;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= off_t(kMaxDataFileBytes)) {
    std::vector<uint8_t> bytes(size_t(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) result.emplace(bytes.begin(), bytes.begin() + got);
        break;
      }
      got += size_t(n);
      if (got == bytes.size()) break;  // grew while read: past what it said it holds
    }
  }
  ::close(fd);
  return result;
}

}  // namespace kudlen
