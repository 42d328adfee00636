/*
 * Plays cues strictly one after another, so a colour set by one cue holds for the drawing cues
 * after it.
 */
#include "scene/cues.h"

namespace kudlen::scene {

void Perform(Platform& p, std::span<const Cue> cues) {
  for (const Cue& c : cues) {
    switch (c.kind) {
      case Cue::Kind::kDraw:
        Draw(p.screen, c.step);
        break;
      case Cue::Kind::kTone:
        // The outer namespace's Tone sounds at once; scene's own Tone only builds a cue.
        kudlen::Tone(p.io, c.hertz, c.ms);
        break;
      case Cue::Kind::kPause:
        p.io.PauseMs(c.ms);
        break;
      case Cue::Kind::kClick:
        p.io.ToneOn(c.hertz);
        p.io.ToneOff();
        break;
    }
  }
}

void Perform(Platform& p, std::initializer_list<Cue> cues) {
  Perform(p, std::span<const Cue>(cues.begin(), cues.size()));
}

}  // namespace kudlen::scene
