// Reading a file beside the game the way the game reads its own: only a regular file counts (a
// folder, a FIFO or a device in its place is refused at once, opened without blocking), and never
// more than a stated number of bytes is read, whatever the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kudlen {

struct BoundedRead {
  bool found = false;          // a regular file was read
  std::vector<uint8_t> bytes;  // its first bytes, at most the bound
  bool longer = false;         // it holds more than the bound
  int error = 0;  // when not found: the errno of the failed open or read (ENOENT: not there), or 0
                  // when the entry is not a regular file
  // When not found: why, in words ("there is none", "it is not a regular file", "permission
  // denied").
  std::string Why() const;
};

BoundedRead ReadBounded(const std::string& path, size_t max_bytes);

}  // namespace kudlen
