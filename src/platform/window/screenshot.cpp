/*
 * Makes the folder, finds a name not yet taken, then writes the PNG, stopping at the first step
 * that fails.
 */
#include "platform/window/screenshot.h"

#include <filesystem>
#include <system_error>

#include "files/png_file.h"

namespace kudlen::window {

Result<std::string> SaveScreenshot(const Screen::Pixels& pixels, const std::array<Rgb, 16>& palette,
                                   const std::string& folder, std::time_t now,
                                   const OutputRule& rule) {
  namespace fs = std::filesystem;
  const fs::path dir = (fs::path(folder) / "screenshots").lexically_normal();
  std::error_code ec;
  // An existing folder gives false but no error, so ec is tested, not the result.
  fs::create_directories(dir, ec);
  if (ec) {
    return Failure{"cannot make " + dir.string() + ": " + ec.message()};
  }
  std::tm tm{};
  localtime_r(&now, &tm);
  // With a four-digit year the stamp takes 24 characters and the ending null.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "kudlen-%Y-%m-%d-%H%M%S", &tm);
  fs::path path = dir / (std::string(stamp) + ".png");
  // A failed check counts as not existing, which ends the loop and leaves the write to report
  // trouble.
  for (int n = 2; fs::exists(path, ec); ++n)
    path = dir / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  if (Result<> written = WritePng(path.string(), rule, pixels, palette); !written)
    return Failure{CannotWrite(path.string(), written.reason())};
  return path.string();
}

}  // namespace kudlen::window
