// An animation is a table of cues: the drawing steps of the figures, plus tones, pauses and
// clicks. Perform plays the cues in order, drawing on the platform's screen and sounding and
// waiting through its services.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/services.h"
#include "scene/figure.h"

namespace kudlen::scene {

struct Cue {
  enum class Kind : uint8_t {
    kDraw,   // the drawing step `step`
    kTone,   // a tone of `hertz` for `ms`: ToneOn, PauseMs, ToneOff
    kPause,  // PauseMs(ms)
    kClick,  // ToneOn(hertz) and at once ToneOff, with no pause between
  };
  Kind kind = Kind::kDraw;
  Step step = {};
  int16_t hertz = 0;
  int16_t ms = 0;

  constexpr Cue(const Step& s) : step(s) {}  // a drawing step is a cue as it stands
  constexpr Cue(Kind k, int h, int m) : kind(k), hertz(int16_t(h)), ms(int16_t(m)) {}
};

constexpr Cue Tone(int hertz, int ms) { return {Cue::Kind::kTone, hertz, ms}; }
constexpr Cue Pause(int ms) { return {Cue::Kind::kPause, 0, ms}; }
constexpr Cue Click(int hertz) { return {Cue::Kind::kClick, hertz, 0}; }

void Perform(Platform& p, std::span<const Cue> cues);
void Perform(Platform& p, std::initializer_list<Cue> cues);

}  // namespace kudlen::scene
