// Reading a whole data file (the display driver, the font) into memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kudlen {

// The file's bytes; nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadDataFile(const std::string& path);

}  // namespace kudlen
