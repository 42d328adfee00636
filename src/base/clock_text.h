// The local date and time as text, "YYYY-MM-DD HH:MM:SS", the way kudlen-replay's --clock and a
// recorded game's clock line name the moment a game starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kudlen {

// The years a clock may name.
constexpr int kFirstYear = 1000, kLastYear = 9999;
// Seconds since 1970 of a local time read as if it were UTC, so that adding seconds never meets
// a clock change. Parses exactly "YYYY-MM-DD HH:MM:SS" (four-digit year from kFirstYear, a real
// day of the month, hours 00 to 23, minutes and seconds 00 to 59); nullopt for any other text.
std::optional<int64_t> ParseClock(const std::string& text);
// The local time now, counted the same way.
int64_t LocalNowSeconds();

}  // namespace kudlen
