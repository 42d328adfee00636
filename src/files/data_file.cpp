#include "files/data_file.h"

#include "files/bounded_read.h"

namespace kudlen {

// Only a regular file of a sane size is read: a folder, a FIFO, a device or a huge file in a data
// file's place is refused at once (opened without blocking, never read without bound).
std::optional<std::vector<uint8_t>> ReadDataFile(const std::string& path) {
  BoundedRead read = ReadBounded(path, kMaxDataFileBytes);
  if (!read.found || read.longer) return std::nullopt;
  return std::move(read.bytes);
}

}  // namespace kudlen
