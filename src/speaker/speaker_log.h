// The speaker log: every switch of the speaker as the game made it, one line each, in
// milliseconds since the start with three decimals: "1250.000 on 50" and "1500.000 off". Every
// front end writes it the same way, under one name: --speaker-log FILE of kudlen-replay and
// kudlen (KUDLEN_SPEAKER_LOG; --tones and KUDLEN_TONE_LOG are its old names), ?speaker-log of the
// page; tests and benchmarks read it back.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace kudlen {

struct SpeakerSwitch {
  double ms = 0;  // since the start of the run
  int hertz = 0;  // the tone switched on; 0 for off

  bool operator==(const SpeakerSwitch&) const = default;
};

// One tone: the time from a switch on to the next switch.
struct SpeakerTone {
  int hertz = 0;
  double ms = 0;

  bool operator==(const SpeakerTone&) const = default;
};

// The line of one switch, without the line break.
std::string FormatSpeakerSwitch(const SpeakerSwitch& s);
// Writes one line; false when the write failed.
bool WriteSpeakerSwitch(std::FILE* out, const SpeakerSwitch& s);

// Reads a whole log. A line that is not a switch fails the whole log, naming the line, so that a
// log in another format is never read as a log without tones.
Result<std::vector<SpeakerSwitch>> ParseSpeakerLog(std::string_view text);

// The tones of a log, in order: each switch on lasts until the next switch.
std::vector<SpeakerTone> SpeakerTones(const std::vector<SpeakerSwitch>& log);

}  // namespace kudlen
