// How loud the speaker plays, in every front end that sounds it: one square wave, well below full
// scale, at the loudness the player chose (the window's --volume; the page plays at the default).
#pragma once

namespace kudlen {

inline constexpr int kDefaultVolume = 50;     // of 0 to 100
inline constexpr float kFullLoudness = 0.3f;  // the wave's height at volume 100

inline constexpr float Loudness(int volume) {
  return kFullLoudness * (volume < 0 ? 0 : volume > 100 ? 100 : volume) / 100.0f;
}

}  // namespace kudlen
