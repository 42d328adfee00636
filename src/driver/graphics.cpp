#include "driver/graphics.h"

#include <sys/stat.h>

#include "files/word_files.h"

namespace kudlen {

int InitGraph(Screen& screen, Services& io, std::string* why) {
  const std::string name = ResolveName(".", kDriverFileName);
  struct stat st;
  std::optional<DisplayDriver> driver;
  if (stat(name.c_str(), &st) != 0) {
    if (why) *why = std::string(kDriverFileName) + " not found in the current directory";
    return -3;  // driver file not found
  }
  driver = DisplayDriver::Load(name);
  if (!driver) {
    if (why) *why = std::string(kDriverFileName) + " is not a valid display driver file";
    return -4;  // invalid driver file
  }
  if (!io.OpenDisplay(screen, *driver)) {
    if (why && why->empty()) *why = "no display";
    return -2;  // no display
  }
  return 0;
}

void CloseGraph(Services& io) { io.CloseDisplay(); }

}  // namespace kudlen
