#include "status/diary/diary_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "files/bounded_read.h"
#include "status/diary.h"

namespace kudlen::status {

std::string AppendToDiaryFile(const std::string& path, const GameEnd& end, const OutputRule& rule) {
  try {
    if (const std::string over = rule.Refusal(path); !over.empty())
      return "it is " + over + ", which the diary may not replace";
    struct stat st {};
    // The player's read-only diary stays as it is (root too could write it).
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
      return "it is read-only";
    const BoundedRead read = ReadBounded(path, kDiaryMaxBytes);
    if (!read.found && read.error != ENOENT) return read.Why();
    const std::string text = DiaryWith(
        std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()),
        DiaryLine(end));
    // Kept by the player across weeks, as the save is: flushed to the disk.
    Result<std::unique_ptr<OutputFile>> out = OutputFile::OpenWhole(path, rule, Flush::kToDisk);
    if (!out) return out.reason();
    std::fwrite(text.data(), 1, text.size(), (*out)->stream());  // its error reaches Commit
    if (const Result<> written = (*out)->Commit(); !written) return written.reason();
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace kudlen::status
