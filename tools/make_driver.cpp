// Makes the display driver file EGAVGA.BGI from its palette source, and with a third name also
// the C++ definition of the palette built into the program (kEgaPalette, screen/ega_palette.h),
// so that the 16 colours are written in one place only.
// Usage: kudlen-driverc PALETTE.txt EGAVGA.BGI [PALETTE.cpp]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "screen/display_driver.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: kudlen-driverc PALETTE.txt EGAVGA.BGI [PALETTE.cpp]\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "kudlen-driverc: cannot read %s\n", argv[1]);
    return 1;
  }
  kudlen::DisplayDriver d;
  bool seen[16] = {};
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == "screen") {
      fields >> d.width >> d.height;
      continue;
    }
    int index = -1;
    std::string name, hex;
    try {
      index = std::stoi(first);
    } catch (...) {
    }
    fields >> name >> hex;
    if (index < 0 || index > 15 || hex.size() != 6) {
      std::fprintf(stderr, "%s:%d: expected \"index name RRGGBB\"\n", argv[1], lineno);
      return 1;
    }
    unsigned long rgb = std::stoul(hex, nullptr, 16);
    d.palette[index] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
    seen[index] = true;
  }
  for (int i = 0; i < 16; ++i)
    if (!seen[i]) {
      std::fprintf(stderr, "%s: colour %d missing\n", argv[1], i);
      return 1;
    }
  std::ofstream out(argv[2], std::ios::binary);
  auto bytes = d.Serialize();
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) return 1;
  if (argc == 4) {
    std::ofstream code(argv[3]);
    code << "// Made by kudlen-driverc from " << std::filesystem::path(argv[1]).filename().string()
         << "; do not edit.\n"
         << "#include \"screen/ega_palette.h\"\n\n"
         << "namespace kudlen {\n\n"
         << "const std::array<Rgb, 16> kEgaPalette = {{\n";
    for (const kudlen::Rgb& c : d.palette)
      code << "    {" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << "},\n";
    code << "}};\n\n}  // namespace kudlen\n";
    if (!code) return 1;
  }
  return 0;
}
