// Reading a whole data file (the display driver, the font) into memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kudlen {

// The largest data file read; the game's own are a few kilobytes.
constexpr size_t kMaxDataFileBytes = 1 << 20;

// The file's bytes; nullopt when it cannot be opened or read, or is not a regular file of at most
// kMaxDataFileBytes.
std::optional<std::vector<uint8_t>> ReadDataFile(const std::string& path);

}  // namespace kudlen
