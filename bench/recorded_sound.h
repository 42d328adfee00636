// Where each speaker switch is heard in a recording of the speaker: the sound as it was played,
// 16-bit mono at the speaker's rate, against the speaker log that stamped the switches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "speaker/speaker_log.h"

namespace kudlen::bench {

// Signed 16-bit samples, low byte first.
std::vector<int16_t> ReadRecording(const std::string& path);

// The moment of each logged switch in the recording, in milliseconds from the first one, found by
// fitting the speaker's own wave around each switch to the recorded samples (to a hundredth of a
// sample). `level` is the recording's full scale of the wave (the amplitude times 32767).
std::vector<double> HeardSwitches(const std::vector<int16_t>& recording, double level,
                                  const std::vector<SpeakerSwitch>& logged);

}  // namespace kudlen::bench
