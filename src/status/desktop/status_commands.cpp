/*
 * Carries out the status commands: each takes one snapshot of the save and the local clock through
 * StatusNow, has text made from it, and prints it, writes it to a file or sends it as a
 * notification. The results are exit codes, 0 for success and 1 when the output could not be
 * delivered. A missing pet is no failure here: it travels inside the status, and the text makers
 * get it like any other.
 */
#include "status/desktop/status_commands.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

#include "base/game_files.h"
#include "files/bounded_read.h"
#include "files/local_time.h"
#include "files/output_file.h"
#include "pet/save_file.h"
#include "status/calendar.h"
#include "status/chart.h"
#include "status/desktop/desktop_notification.h"
#include "status/desktop/saved_pet_file.h"
#include "status/diary.h"
#include "status/reminder.h"
#include "status/status_json.h"
#include "status/status_report.h"

namespace kudlen::status {
namespace {

// The status of the game folder's save on the local date and time; `now` the moment read.
PetStatus StatusNow(const std::string& folder, std::time_t* now) {
  *now = std::time(nullptr);
  // tm counts years from 1900 and months from 0, so a tm_year of 125 with a tm_mon of 0 becomes
  // 2025 and 1.
  std::tm tm{};
  localtime_r(now, &tm);
  return MakePetStatus(ReadSavedPet(folder),
                       {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday},
                       {tm.tm_hour, tm.tm_min, tm.tm_sec, 0});
}

// fputs may only fill the buffer, so the flush is what brings a full disk or a closed pipe to
// light; its result becomes the exit code.
int Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Writes `text` to `file` ("-": standard output) whole under `rule`; false, told, when it cannot.
bool WriteWhole(const std::string& file, const std::string& text, const OutputRule& rule,
                const char* what) {
  if (file == "-") return Print(text) == 0;
  // Opening and committing can each fail; the lambda joins both into one Result, so that a single
  // message below reports either.
  const auto write = [&]() -> Result<> {
    Result<std::unique_ptr<OutputFile>> out = OutputFile::OpenWhole(file, rule);
    if (!out) return Failure{out.reason()};
    std::fwrite(text.data(), 1, text.size(), (*out)->stream());  // its error reaches Commit
    return (*out)->Commit();
  };
  if (const Result<> written = write(); !written) {
    std::fprintf(stderr, "kudlen: cannot write the %s %s: %s\n", what, file.c_str(),
                 written.reason().c_str());
    return false;
  }
  return true;
}

}  // namespace

int PrintStatus(const std::string& folder, StatusFormat format) {
  std::time_t now;
  const PetStatus status = StatusNow(folder, &now);
  return Print(format == StatusFormat::kJson ? StatusJson(status) : StatusText(status));
}

int WriteCalendar(const std::string& folder, const std::string& file, int days,
                  bool good_hour_alarms, const OutputRule& rule) {
  std::time_t now;
  const PetStatus status = StatusNow(folder, &now);
  // The stamp is the same moment as the status, but in UTC as its closing Z says: 07:05:09 UTC on
  // 31 January 2025 gives 20250131T070509Z.
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::vector<CalendarEvent> events = CalendarEvents(status, days, good_hour_alarms);
  const std::string ics = CalendarFile(events, stamp);
  if (!WriteWhole(file, ics, rule, "calendar")) return 1;
  // The calendar itself went to standard output, and a summary line after it would become part of
  // it.
  if (file == "-") return 0;
  std::printf("%s: %zu event(s) for the next %d day(s)%s\n", file.c_str(), events.size(), days,
              status.saved ? "" : " (no pet)");
  return 0;
}

int WriteChart(const std::string& folder, const std::string& file, int days,
               const OutputRule& rule) {
  std::time_t now;
  const PetStatus status = StatusNow(folder, &now);
  const BoundedRead read =
      ReadBounded((folder.empty() ? "." : folder) + "/" + kDiaryFileName, kDiaryMaxBytes);
  // The entries are parsed from whatever bytes the read gave; empty text yields no entries, and
  // the chart is then drawn from the status alone.
  const std::vector<DiaryEntry> diary =
      ReadDiary({reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()});
  if (!WriteWhole(file, ChartSvg(status, diary, days), rule, "chart")) return 1;
  if (file != "-")
    std::printf("%s: %zu game(s) of the diary, the last %d day(s) and the days ahead\n",
                file.c_str(), diary.size(), days);
  return 0;
}

// With no reminder due this ends with 0 before any bus is opened. The text is printed only once
// the notification was taken, so output on standard output means that it was sent.
int Remind(const std::string& folder) {
  std::time_t now;
  const PetStatus status = StatusNow(folder, &now);
  const std::optional<Reminder> reminder = ReminderOf(status);
  if (!reminder) return 0;
  if (const std::string why =
          SendDesktopNotification(reminder->summary, reminder->body, uint8_t(reminder->urgency));
      !why.empty()) {
    std::fprintf(stderr, "kudlen: no reminder sent, %s\n", why.c_str());
    return 1;
  }
  return Print(reminder->summary + "\n" + reminder->body + "\n");
}

}  // namespace kudlen::status
