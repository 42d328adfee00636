/*
 * Starts the display in stages, each needing the one before: find the driver file, read and parse
 * it, open the display, then give the screen its font. The first stage to fail returns its own
 * result, with a reason if the caller passed a string.
 */
#include "driver/graphics.h"

#include <sys/stat.h>

#include "files/data_file.h"
#include "files/word_files.h"

namespace kudlen {

GraphResult InitGraph(Screen& screen, Services& io, std::string* reason) {
  const std::string name = ResolveName(".", kDriverFileName);
  struct stat st;
  // Checked apart from the read, because ReadDataFile gives nullopt for a missing file and an
  // unusable one alike.
  if (stat(name.c_str(), &st) != 0) {
    if (reason) *reason = std::string(kDriverFileName) + " not found in the current directory";
    return GraphResult::kDriverNotFound;
  }
  const std::optional<std::vector<uint8_t>> bytes = ReadDataFile(name);
  const std::optional<DisplayDriver> driver =
      bytes ? DisplayDriver::Parse(*bytes) : std::optional<DisplayDriver>();
  if (!driver) {
    if (reason) *reason = std::string(kDriverFileName) + " is not a valid display driver file";
    return GraphResult::kInvalidDriver;
  }
  if (!io.OpenDisplay(screen, *driver)) {
    if (reason) {
      const std::string detail = io.DisplayError();
      *reason = detail.empty() ? "no display" : "no display (" + detail + ")";
    }
    return GraphResult::kNoDisplay;
  }
  // Comes last so that a failed start never changes the screen's font.
  screen.SetStrokeFont(LoadFontFile("."));
  return GraphResult::kOk;
}

void CloseGraph(Services& io) { io.CloseDisplay(); }

std::optional<StrokeFont> LoadFontFile(const std::string& dir) {
  // Names ignore letter case, as for every file of the game.
  const std::optional<std::vector<uint8_t>> bytes =
      ReadDataFile(dir + "/" + ResolveName(dir, kFontFileName));
  if (!bytes) return std::nullopt;
  return StrokeFont::Parse(*bytes);
}

}  // namespace kudlen
