// The end of a life: the garden without the dog and with a black cross among the flowers, the
// cause of death below it, the save file gone, a slow falling run of low tones, then a key and
// the end of the program.
#include "base/program_end.h"
#include "driver/graphics.h"
#include "driver/screens.h"
#include "pet/save_file.h"
#include "scene/cues.h"
#include "scene/figure.h"
#include "scene/figures.h"

namespace kudlen {
namespace {

using namespace scene;

// The cross, behind the flowers.
constexpr Step kCross[] = {
    Fill(0), Bar(545, 140, 555, 250),  // upright
    Bar(515, 160, 585, 170),           // crossbar
};

// The messages.
constexpr Text kIllness[] = {
    {30, 350, 15, "HE WAS ILL, SO . . .  I`M SORRY"},
};
constexpr Text kNewYear[] = {
    {50, 320, 15, "A NEW YEAR. HE DESIDED"},
    {90, 370, 15, "IT`S A GOOD TIME TO DAY . . ."},
};
constexpr Text kHunger[] = {
    {100, 350, 15, "DIED FROM HUNGER . . ."},
};

// Five falling tones, then silence before the key is read.
constexpr Cue kFallingTones[] = {
    Tone(90, 1250), Tone(70, 1250), Tone(60, 1250), Tone(50, 1250), Tone(40, 5000), Pause(2500),
};

}  // namespace

std::span<const Text> EndingMessage(DeathCause cause) {
  if (cause == CauseIllness) return kIllness;
  if (cause == CauseNewYear) return kNewYear;
  return kHunger;  // every other cause
}

void ShowEndingScreen(Platform& p, DeathCause cause) {
  Screen& s = p.screen;
  Draw(s, kBlackScreen);
  Grass(s, 1);  // column 0 stays black
  Kennel(s);
  Draw(s, kCross);
  Flowers(s);  // over the foot of the cross
  s.SetColor(15);
  s.SetTextStyle(kStrokeFont, 0, kEndingTextSize);
  Write(s, EndingMessage(cause));
  RemoveSaveFile();  // before the first tone, so the next start brings a new pet
  Perform(p, kFallingTones);
  p.io.WaitKey();
  CloseGraph(p.io);
  throw ProgramEnd{kExitDone};
}

}  // namespace kudlen
