#include "contract/services_contract.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <tuple>

#include "base/program_end.h"
#include "screen/screen.h"

namespace kudlen::contract {
namespace {

// What "at once" means for a call that never waits: no sound device opening, no sleep.
constexpr double kAtOnceMs = 1000;
// How far a run of pauses may end after its start plus their lengths: one frame of a display, the
// lateness of the one wakeup at its end. The lateness of the wakeups before it never adds up.
constexpr double kFrameMs = 1000.0 / 60;
// How exactly a switch lies on the timeline: the speaker log's own rounding.
constexpr double kExactMs = 0.01;
// A step that takes longer than asked by more than this is a stall of the machine, after which a
// backend may let its timeline move on (PauseTimeline::kMostBehind); the stamps around it are
// not held to the timeline.
constexpr double kStallMs = 90;

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

DisplayDriver Driver() {
  DisplayDriver driver;
  for (int i = 0; i < 16; ++i) driver.palette[size_t(i)] = {uint8_t(i * 17), uint8_t(i * 17), 0};
  return driver;
}

std::string Str(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms", ms);
  return text;
}

std::string Opens(Backend& b) {
  if (b.io().OpenDisplay(TheScreen(), Driver())) return "";
  return "no display: " + b.io().DisplayError();
}

// A second OpenDisplay while open changes nothing and gives true; the screen is drawn on and
// shown at the next wait, which throws nothing.
std::string SecondOpenChangesNothing(Backend& b) {
  static Screen other;
  if (!b.io().OpenDisplay(other, Driver())) return "a second OpenDisplay gave false";
  TheScreen().SetFillColor(4);
  TheScreen().Bar(0, 0, 639, 479);
  b.io().PauseMs(1);
  return "";
}

// Pauses keep the game's timeline: a pause that follows another at once starts at that one's
// end, not when the late thread got round to it, so a single pause may be short by the lateness
// before it; but a run of pauses never ends before its start plus their lengths. The run starts
// at a key wait that had to wait, no sooner than the key came.
std::string PausesNeverEndEarly(Backend& b) {
  b.PressLater(CharacterKey('w'), 30);
  if (const uint8_t got = b.io().WaitKey(); got != 'w')
    return "the key pressed during the wait came as " + std::to_string(got);
  const double start = b.LastPressMs();
  int total = 0;
  for (int ms : {0, -5, 1, 10, 20, 30, 5, 15, 120}) {
    b.io().PauseMs(ms);
    total += std::max(ms, 0);
    const double took = b.NowMs() - start;
    if (took < total - 0.001)
      return "a run of pauses ended " + Str(total - took) + " early, " + Str(took) +
             " after the key";
  }
  return "";
}

// Keys pressed while the game is busy wait in order; the buffer holds 15 and drops the 16th;
// an extended key gives 0 and then its code; switches and pauses never take a key.
std::string KeysQueueInOrder(Backend& b) {
  for (char c = 'a'; c <= 'p'; ++c) b.Press(CharacterKey(uint8_t(c)));
  b.io().ToneOn(440);
  b.io().PauseMs(20);
  b.io().ToneOff();
  for (char c = 'a'; c <= 'o'; ++c) {
    const uint8_t got = b.io().WaitKey();
    if (got != c)
      return std::string("key ") + c + " came as code " + std::to_string(got) + " (in order?)";
  }
  b.Press(CharacterKey('z'));
  if (const uint8_t got = b.io().WaitKey(); got != 'z')
    return "the 16th key was not dropped: after 15 keys came " + std::to_string(got);
  b.Press(ExtendedKey(kKeyF1));
  const uint8_t first = b.io().WaitKey(), second = b.io().WaitKey();
  if (first != 0 || second != kKeyF1)
    return "F1 came as " + std::to_string(first) + ", " + std::to_string(second);
  return "";
}

std::string SwitchesNeverWait(Backend& b) {
  const double start = b.NowMs();
  for (int i = 0; i < 100; ++i) {
    b.io().ToneOn(100 + 10 * i);
    b.io().ToneOff();
  }
  const double took = b.NowMs() - start;
  if (took > kAtOnceMs) return "100 switches on and off took " + Str(took);
  return "";
}

// The last `count` switches of the log, or why there are fewer.
std::string LastSwitches(Backend& b, size_t count, std::vector<SpeakerSwitch>* last) {
  const std::vector<SpeakerSwitch> log = b.SpeakerLog();
  if (log.size() < count) return "the speaker log has " + std::to_string(log.size()) + " switches";
  last->assign(log.end() - std::ptrdiff_t(count), log.end());
  return "";
}

// Times one step of the game against what it asked for, to tell a stall of the machine.
struct StallWatch {
  Backend& b;
  double start = b.NowMs();
  double asked = 0;
  bool stalled = false;
  void Step(double ms) {
    const double now = b.NowMs();
    if (now - start > ms + kStallMs) stalled = true;
    start = now;
    asked += ms;
  }
};

// A switch right after a pause is stamped at the pause's deadline, and the pause after a switch
// starts at its stamp, exactly, however late the thread woke and however long the game drew in
// between: the tone lasts its pause, never more nor less.
std::string SwitchesLieOnThePauseTimeline(Backend& b) {
  StallWatch watch{b};
  b.io().ToneOff();
  b.io().PauseMs(30);
  watch.Step(30);
  b.Busy(3);
  watch.Step(3);
  b.io().ToneOn(880);
  b.Busy(3);
  watch.Step(3);
  b.io().PauseMs(100);
  watch.Step(100);
  b.io().ToneOff();
  b.io().PauseMs(10);
  std::vector<SpeakerSwitch> log;
  if (std::string why = LastSwitches(b, 3, &log); !why.empty()) return why;
  const SpeakerSwitch &off = log[0], &on = log[1], &end = log[2];
  if (off.hertz != 0 || on.hertz != 880 || end.hertz != 0)
    return "the last switches are not off, 880, off: " + FormatSpeakerSwitch(off) + "; " +
           FormatSpeakerSwitch(on) + "; " + FormatSpeakerSwitch(end);
  if (watch.stalled) return "";
  for (auto [from, to, ms] : {std::tuple{off, on, 30.0}, std::tuple{on, end, 100.0}}) {
    const double apart = to.ms - from.ms;
    if (std::abs(apart - ms) > kExactMs)
      return "switches " + Str(apart) + " apart around a pause of " + Str(ms) +
             " and drawing of 3 ms";
  }
  return "";
}

// Many short pauses with drawing between them (a long animation): their sum is the clock's
// advance, within a frame; the late wakeups and the drawing never add up.
std::string NoDriftOverManyPauses(Backend& b) {
  b.PressLater(CharacterKey('d'), 10);
  if (const uint8_t got = b.io().WaitKey(); got != 'd')
    return "the key pressed during the wait came as " + std::to_string(got);
  StallWatch watch{b};
  const double start = watch.start;
  constexpr int kPauses = 40, kPauseMs = 20, kDrawMs = 2;
  for (int i = 0; i < kPauses; ++i) {
    b.Busy(kDrawMs);
    b.io().PauseMs(kPauseMs);
    watch.Step(kDrawMs + kPauseMs);
  }
  const double advance = b.NowMs() - start, sum = kPauses * kPauseMs;
  if (advance < sum - kExactMs)
    return Str(kPauses) + " pauses ended " + Str(sum - advance) + " early";
  if (!watch.stalled && advance > sum + kFrameMs)
    return "pauses of " + Str(sum) + " in all took " + Str(advance) + " of the clock";
  return "";
}

// A key pressed during a pause neither ends it nor moves the timeline: the pause lasts its length,
// and the key, waiting at the next WaitKey, keeps the game on its timeline (only a key the game
// had to wait for starts the timeline anew).
std::string AKeyDuringAPauseKeepsTheTimeline(Backend& b) {
  b.PressLater(CharacterKey('j'), 10);
  if (const uint8_t got = b.io().WaitKey(); got != 'j')
    return "the key pressed during the wait came as " + std::to_string(got);
  const double start = b.LastPressMs();  // the timeline starts anew no sooner
  StallWatch watch{b};
  b.io().ToneOn(440);
  b.PressLater(CharacterKey('k'), 20);
  b.io().PauseMs(60);
  if (const double took = b.NowMs() - start; took < 60 - kExactMs)
    return "the key ended the pause " + Str(took) + " after the tone";
  watch.Step(60);
  b.Busy(3);
  if (const uint8_t got = b.io().WaitKey(); got != 'k')
    return "the key pressed during the pause came as " + std::to_string(got);
  watch.Step(3);
  b.io().ToneOff();
  b.io().PauseMs(1);
  std::vector<SpeakerSwitch> log;
  if (std::string why = LastSwitches(b, 2, &log); !why.empty()) return why;
  if (log[0].hertz != 440 || log[1].hertz != 0)
    return "the last switches are not 440, off: " + FormatSpeakerSwitch(log[0]) + "; " +
           FormatSpeakerSwitch(log[1]);
  if (const double apart = log[1].ms - log[0].ms; !watch.stalled && std::abs(apart - 60) > kExactMs)
    return "a tone around a pause of 60 ms and a waiting key lasted " + Str(apart);
  return "";
}

// Today's date and time, in their ranges; the weekday the date's own.
std::string DateAndClockInRange(Backend& b) {
  const Date d = b.io().ReadDate();
  const ClockTime t = b.io().ReadClock();
  if (d.year < 1000 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 ||
      d.weekday < 0 || d.weekday > 6)
    return "date out of range: " + std::to_string(d.year) + "-" + std::to_string(d.month) + "-" +
           std::to_string(d.day) + " weekday " + std::to_string(d.weekday);
  using namespace std::chrono;
  const year_month_day ymd{year(d.year), month(unsigned(d.month)), day(unsigned(d.day))};
  if (!ymd.ok()) return "no such date";
  if (int(weekday(sys_days(ymd)).c_encoding()) != d.weekday) return "the weekday is not the date's";
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 ||
      t.hundredths < 0 || t.hundredths > 99)
    return "time out of range";
  return "";
}

// A variable's value whatever the letter case of its name; nothing for one not set.
std::string EnvironmentIgnoresCase(Backend& b) {
  setenv("KUDLEN_CONTRACT_VALUE", "here", 1);
  const auto upper = b.io().EnvValue("KUDLEN_CONTRACT_VALUE");
  const auto mixed = b.io().EnvValue("Kudlen_Contract_Value");
  if (upper != mixed) return "the name's letter case changed the answer";
  if (upper && *upper != "here") return "the value came as \"" + *upper + "\"";
  if (b.io().EnvValue("KUDLEN_CONTRACT_NOT_SET")) return "a variable not set has a value";
  return "";
}

// A break at a key wait drops the waiting keys and ends the program with 255.
std::string BreakEndsAKeyWait(Backend& b) {
  b.Press(CharacterKey('a'));
  b.PressBreak();
  try {
    const uint8_t got = b.io().WaitKey();
    return "WaitKey gave " + std::to_string(got) + " after a break";
  } catch (const ProgramEnd& end) {
    if (end.exit_code != 255) return "the break ended with " + std::to_string(end.exit_code);
  }
  b.Press(CharacterKey('b'));
  if (const uint8_t got = b.io().WaitKey(); got != 'b')
    return "after the break came " + std::to_string(got) + ", not the next key";
  return "";
}

// A close ends the wait in progress at once with CloseRequested, one that comes during a pause as
// well as one that came before, and every wait after it.
std::string CloseEndsEveryWait(Backend& b) {
  b.RequestCloseLater(40);
  double start = b.NowMs();
  try {
    b.io().PauseMs(20000);
    return "a pause during which a close came ended without CloseRequested";
  } catch (const CloseRequested&) {
  }
  if (const double took = b.NowMs() - start; took > 40 + kAtOnceMs)
    return "a close 40 ms into a pause ended it after " + Str(took);
  b.RequestClose();
  start = b.NowMs();
  try {
    b.io().PauseMs(20000);
    return "a pause after a close ended without CloseRequested";
  } catch (const CloseRequested&) {
  }
  if (const double took = b.NowMs() - start; took > kAtOnceMs)
    return "a pause after a close took " + Str(took);
  try {
    b.io().WaitKey();
    return "a key wait after a close gave a key";
  } catch (const CloseRequested&) {
  }
  b.io().CloseDisplay();
  b.io().CloseDisplay();  // with none open: nothing
  return "";
}

// Telling the game's state never waits and leaves the keys as they are.
std::string AnnouncingNeverWaits(Backend& b) {
  b.Press(CharacterKey('a'));
  const double start = b.NowMs();
  for (int i = 0; i < 100; ++i)
    for (GameState state : {GameState::kAwaitingStart, GameState::kPlaying, GameState::kLeaving})
      b.io().Announce(state);
  b.io().Announce(GameState::kPlaying);
  if (const double took = b.NowMs() - start; took > kAtOnceMs)
    return "300 announcements took " + Str(took);
  if (const uint8_t got = b.io().WaitKey(); got != 'a')
    return "after the announcements came " + std::to_string(got) + ", not the key pressed";
  return "";
}

constexpr Promise kPromises[] = {
    {"a display opens, or says why not", Opens},
    {"a second open changes nothing", SecondOpenChangesNothing},
    {"a pause never ends early", PausesNeverEndEarly},
    {"keys queue in order, the 16th dropped", KeysQueueInOrder},
    {"tone switches never wait", SwitchesNeverWait},
    {"a switch's stamp lies on the pause timeline", SwitchesLieOnThePauseTimeline},
    {"no drift over many pauses", NoDriftOverManyPauses},
    {"a key during a pause keeps the timeline", AKeyDuringAPauseKeepsTheTimeline},
    {"the date and the clock in their ranges", DateAndClockInRange},
    {"environment names ignore letter case", EnvironmentIgnoresCase},
    {"a break ends a key wait with 255", BreakEndsAKeyWait},
    {"announcing the game's state never waits", AnnouncingNeverWaits},
    {"a close ends every wait with CloseRequested", CloseEndsEveryWait},
};

}  // namespace

std::span<const Promise> Promises() { return kPromises; }

int RunContract(Backend& backend, std::FILE* out) {
  int kept = 0;
  for (const Promise& promise : kPromises) {
    std::string broken;
    try {
      broken = promise.check(backend);
    } catch (const std::exception& e) {
      broken = std::string("threw ") + e.what();
    } catch (const ProgramEnd& end) {
      broken = "threw ProgramEnd{" + std::to_string(end.exit_code) + "}";
    } catch (const CloseRequested&) {
      broken = "threw CloseRequested";
    }
    if (&promise == &kPromises[0] && broken.starts_with("no display: ")) {
      std::fprintf(out, "%s\n", broken.c_str());
      std::fflush(out);
      return broken.size() > sizeof "no display: " - 1 ? 0 : 1;
    }
    if (broken.empty()) {
      ++kept;
      std::fprintf(out, "kept %s\n", promise.name);
    } else {
      std::fprintf(out, "BROKEN %s: %s\n", promise.name, broken.c_str());
    }
    std::fflush(out);
  }
  std::fprintf(out, "contract: %d of %zu promises kept\n", kept, std::size(kPromises));
  std::fflush(out);
  return kept == int(std::size(kPromises)) ? 0 : 1;
}

}  // namespace kudlen::contract
