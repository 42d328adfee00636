/*
 * Turns speaker switches into log lines and back, and pairs the parsed switches into tones.
 * Writing goes through FormatSpeakerSwitch, so the printed form is set in one place; ParseLine
 * accepts that form strictly, and ParseSpeakerLog stops at the first line that departs from it.
 * SpeakerTones then works on the parsed list and relies on its order, not on sorting.
 */
#include "speaker/speaker_log.h"

#include <charconv>

namespace kudlen {

std::string FormatSpeakerSwitch(const SpeakerSwitch& s) {
  char line[64];
  if (s.hertz != 0) {
    std::snprintf(line, sizeof line, "%.3f on %d", s.ms, s.hertz);
  } else {
    std::snprintf(line, sizeof line, "%.3f off", s.ms);
  }
  return line;
}

bool WriteSpeakerSwitch(std::FILE* out, const SpeakerSwitch& s) {
  const std::string line = FormatSpeakerSwitch(s) + "\n";
  return std::fwrite(line.data(), 1, line.size(), out) == line.size();
}

namespace {

// "MS.mmm": digits, a point and exactly three decimals.
bool ParseMs(std::string_view text, double* ms) {
  const size_t point = text.find('.');
  // The size test demands exactly three characters after the first point, so "1250.000" passes
  // while ".500" and "12.5" fail. A second point is caught by the digit check below.
  if (point == std::string_view::npos || point == 0 || text.size() - point != 4) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != point && (text[i] < '0' || text[i] > '9')) return false;
  // The milliseconds and the thousandths read apart, as whole numbers: not every standard
  // library reads a double with from_chars (the web build's does not).
  long long whole = 0, thousandths = 0;
  const auto a = std::from_chars(text.data(), text.data() + point, whole);
  const auto b = std::from_chars(text.data() + point + 1, text.data() + text.size(), thousandths);
  // With digits alone on both sides, what can still fail here is a whole part too large for long
  // long.
  if (a.ec != std::errc() || b.ec != std::errc()) return false;
  *ms = double(whole) + double(thousandths) / 1000;
  return true;
}

bool ParseLine(std::string_view line, SpeakerSwitch* s) {
  const size_t space = line.find(' ');
  if (space == std::string_view::npos || !ParseMs(line.substr(0, space), &s->ms)) return false;
  const std::string_view rest = line.substr(space + 1);
  if (rest == "off") {
    s->hertz = 0;
    return true;
  }
  if (!rest.starts_with("on ")) return false;
  const std::string_view hz = rest.substr(3);
  // from_chars stops at the first character it can't use, so the test of `end` refuses "50 Hz". It
  // does take a minus sign, which is why the sign is tested too.
  auto [end, ec] = std::from_chars(hz.data(), hz.data() + hz.size(), s->hertz);
  return ec == std::errc() && end == hz.data() + hz.size() && !hz.empty() && s->hertz > 0;
}

}  // namespace

Result<std::vector<SpeakerSwitch>> ParseSpeakerLog(std::string_view text) {
  std::vector<SpeakerSwitch> log;
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A final line break leaves nothing behind and ends the loop, while an empty line in the
    // middle is parsed and fails the log.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    SpeakerSwitch s;
    if (!ParseLine(line, &s))
      return Failure{"speaker log line " + std::to_string(number) + " is not a switch: \"" +
                     std::string(line) + "\""};
    log.push_back(s);
  }
  return log;
}

std::vector<SpeakerTone> SpeakerTones(const std::vector<SpeakerSwitch>& log) {
  std::vector<SpeakerTone> tones;
  // Written as i + 1 so that an empty log doesn't wrap size() - 1 around. A last switch on has no
  // end and gives no tone.
  for (size_t i = 0; i + 1 < log.size(); ++i)
    if (log[i].hertz != 0) tones.push_back({log[i].hertz, log[i + 1].ms - log[i].ms});
  return tones;
}

}  // namespace kudlen
