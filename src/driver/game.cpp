#include "driver/game.h"

#include <cstdio>
#include <string>

#include "base/program_end.h"
#include "care/care_rules.h"
#include "driver/graphics.h"
#include "driver/screens.h"
#include "keyboard/key_codes.h"
#include "pet/absence_reckoning.h"
#include "pet/new_pet.h"
#include "pet/save_file.h"
#include "scene/animations.h"
#include "scene/figures.h"

namespace kudlen {
namespace {

// The state of a run that outlives one menu pass.
struct Game {
  Platform p;
  PetRecord record;
  int16_t selection = 1;  // the highlighted care action, 1-6
  // True while the record in memory is a whole life that leaving may save: loaded and reckoned
  // without a death, or set up for a new pet.
  bool record_whole = false;
  // For the end-of-game hook: whether a pet has been there, the death, Esc, the new pets.
  bool had_pet = false;
  std::optional<DeathCause> died;
  bool left = false;
  int new_pets = 0;
};

[[noreturn]] void EndLife(Game& g, DeathCause cause) {
  g.record_whole = false;
  g.died = cause;
  ShowEndingScreen(g.p, cause);
}

// Leaving with Esc: the record is saved, the graphics closed. Only a record that was loaded or
// set up is ever written.
[[noreturn]] void Leave(Game& g) {
  g.left = true;
  if (g.record_whole) SavePetRecord(g.record);
  CloseGraph(g.p.io);
  throw ProgramEnd{kExitDone};
}

// One menu pass; false when N starts a new life.
bool MenuPass(Game& g) {
  Screen& s = g.p.screen;
  Services& io = g.p.io;
  DrawMainPanel(s, g.selection, g.record);
  uint8_t key = io.WaitKey();
  if (key == 0) {
    key = io.WaitKey();
    if (key == kKeyRight) {
      Tone(io, 50, 250);
      if (g.selection < 6) ++g.selection;
    }
    if (key == kKeyLeft) {
      Tone(io, 50, 250);
      if (g.selection > 1) --g.selection;
    }
    if (key == kKeyF1) ShowHelpScreen(g.p);
  }
  // These also see the second code of an extended key: Alt+F7 (0, 110) abandons the pet like n.
  if (key == kKeyEsc) {
    io.Announce(GameState::kLeaving);
    Tone(io, 300, 1000);
    Tone(io, 400, 1250);
    Tone(io, 800, 1250);
    Leave(g);
  }
  if (key == kKeyCapitalN || key == kKeySmallN) {
    Tone(io, 200, 250);
    g.record_whole = false;
    g.had_pet = false;
    EraseSaveFile();
    return false;
  }
  if (key == kKeyEnter) {
    const auto action = CareAction(g.selection);
    scene::PlayCareAnimation(g.p, action);
    // The rule is judged by the date and hour after the animation.
    const Date today = io.ReadDate();
    const int hour = io.ReadClock().hour;
    if (LifeOutcome death = ApplyCareRule(g.record, action, today, hour)) EndLife(g, *death);
  }
  return true;
}

// A found save: loaded, then reckoned against today; the reckoning may end the life.
void LoadAndReckon(Game& g) {
  const Date today = g.p.io.ReadDate();  // read once, just before the file is opened
  LoadPetRecord(g.record);
  g.had_pet = true;
  if (LifeOutcome death = ReckonAbsence(g.record, today)) EndLife(g, *death);
  g.record_whole = true;
}

// One pass of the life loop and its menu passes; returns when N starts the next life. Leaving and
// deaths end the program through ProgramEnd.
void RunLife(Game& g) {
  Screen& s = g.p.screen;
  Services& io = g.p.io;
  g.record_whole = false;
  g.selection = 1;
  // Over the whole screen in the fill colour in force: 12 from the opening picture, 7 from the
  // panel after N. Everything of it is drawn over before the game next waits.
  s.Bar(0, 0, Screen::MaxX(), Screen::MaxY());
  scene::Grass(s);
  scene::Kennel(s);
  scene::Flowers(s);
  s.SetTextStyle(kBitmapFont, 0, 2);
  const bool found = FindSaveFile(io);
  if (found) {
    LoadAndReckon(g);
  } else {
    ShowGreeting(g.p);
  }
  scene::DogAtHome(s);
  if (FindSaveFile(io)) {
    // A save that appeared during the greeting (another copy of the game in this folder wrote its
    // new pet) is that pet: it is loaded and reckoned as if it had been found at once, never
    // overwritten with a record nobody set up.
    if (!found) LoadAndReckon(g);
  } else {
    StartNewPet(io, g.record);
    g.had_pet = true;
    ++g.new_pets;
    try {
      FinishGreeting(g.p);
    } catch (const CloseRequested&) {
      // Its one wait is the pause after the new pet is set up: the pet is whole by then.
      g.record_whole = true;
      throw;
    }
    g.record_whole = true;
  }
  s.SetColor(0);
  s.SetTextStyle(kBitmapFont, 0, 1);
  while (MenuPass(g)) {
  }
}

// The game until its end, and the exit code.
int PlayGame(Game& g, std::string_view program, std::string* start_failure) {
  Screen& screen = g.p.screen;
  Services& io = g.p.io;
  try {
    std::string reason;
    if (InitGraph(screen, io, &reason) != GraphResult::kOk) {
      // The game only ended with 1; the reason on standard error is ours (docs/fidelity.md).
      std::fprintf(stderr, "%s\n", StartFailureLine(program, reason).c_str());
      if (start_failure) *start_failure = reason;
      return kExitNoGraphics;
    }
    ShowOpeningPicture(screen);
    io.Announce(GameState::kAwaitingStart);
    io.WaitKey();  // the key is thrown away; an extended key's second code stays queued
    io.Announce(GameState::kPlaying);
    for (;;) RunLife(g);
  } catch (const CloseRequested&) {
    // The window was closed: leave as Esc would, without the tones, keeping a whole pet
    // (docs/fidelity.md).
    try {
      if (g.record_whole) SavePetRecord(g.record);
      CloseGraph(io);
      return kExitDone;
    } catch (const ProgramEnd& end) {
      return end.exit_code;
    }
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
}

GameEnding HowItEnded(const Game& g, int code) {
  if (g.died) return GameEnding::kDied;
  if (code == kExitBreak) return GameEnding::kBreak;
  if (code != kExitDone) return GameEnding::kStopped;
  return g.left ? GameEnding::kLeft : GameEnding::kClosed;
}

}  // namespace

std::string StartFailureLine(std::string_view program, std::string_view reason) {
  return std::string(program) + ": cannot start graphics: " + std::string(reason);
}

int RunGame(Screen& screen, Services& io, std::string_view program, std::string* start_failure,
            const GameEndHook& on_end) {
  Game g{.p = {screen, io}, .record = {}};
  const int code = PlayGame(g, program, start_failure);
  if (!on_end || code == kExitNoGraphics) return code;
  // After the save is written or removed; nothing the hook does reaches the game's end.
  try {
    GameEnd end{HowItEnded(g, code), code,      io.ReadDate(), io.ReadClock(), g.died,
                std::nullopt,        g.new_pets};
    if (g.had_pet) end.record = g.record;
    on_end(end);
  } catch (...) {
  }
  return code;
}

}  // namespace kudlen
