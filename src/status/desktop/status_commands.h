// The status commands of the desktop game, on the save file of a game folder and the local clock:
// `kudlen --status [--format text|json]`, `kudlen --calendar FILE [--days N] [--alarms]`, `kudlen
// --remind`. Each reads the save file and never writes it; each returns the program's exit code.
#pragma once

#include <string>

#include "files/output_file.h"

namespace kudlen::status {

enum class StatusFormat { kText, kJson };

int PrintStatus(const std::string& folder, StatusFormat format);
// Writes the calendar of the next `days` days to `file` ("-": standard output), under `rule`, the
// rule of every output (never over the save or a data file; written whole or not at all); with
// `good_hour_alarms` an alarm at each good hour too.
int WriteCalendar(const std::string& folder, const std::string& file, int days,
                  bool good_hour_alarms, const OutputRule& rule);
// Writes the chart of the last `days` days of the diary and of the days ahead to `file` ("-":
// standard output), under `rule`.
int WriteChart(const std::string& folder, const std::string& file, int days,
               const OutputRule& rule);
// Sends the reminder of the moment, if there is one, and prints it on standard output.
int Remind(const std::string& folder);

}  // namespace kudlen::status
