#include "base/clock_text.h"

#include <ctime>
#include <string_view>

namespace kudlen {

std::optional<int64_t> ParseClock(const std::string& text) {
  // Exactly "YYYY-MM-DD HH:MM:SS": every digit in its place, no sign, no other space.
  constexpr std::string_view kForm = "0000-00-00 00:00:00";
  if (text.size() != kForm.size()) return std::nullopt;
  for (size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == '0' ? !digit : text[i] != kForm[i]) return std::nullopt;
  }
  const auto number = [&](size_t at, size_t digits) {
    int value = 0;
    for (size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2),
            mi = number(14, 2), s = number(17, 2);
  // Four-digit years: the record keeps the year in 16 bits, and the game never met another.
  if (y < kFirstYear || y > kLastYear || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 ||
      mi < 0 || mi > 59 || s < 0 || s > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  int64_t t = timegm(&tm);
  std::tm back{};
  time_t tt = time_t(t);
  gmtime_r(&tt, &back);
  if (back.tm_mday != d) return std::nullopt;  // no 31 April
  return t;
}

int64_t LocalNowSeconds() {
  time_t now = time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return int64_t(timegm(&tm));
}

}  // namespace kudlen
