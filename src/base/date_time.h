// The date and the time of day as the clock gives them to the game.
#pragma once

namespace kudlen {

struct Date {
  int year;   // four digits
  int month;  // 1-12
  int day;    // 1-31
  int weekday;
};

struct ClockTime {
  int hour;  // 0-23
  int minute;
  int second;
  int hundredths;
};

}  // namespace kudlen
