#include "contract/services_contract.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <tuple>

#include "base/program_end.h"
#include "screen/screen.h"

namespace kudlen::contract {
namespace {

// What a lateness the checks forgive, where a real clock runs: a loaded machine wakes a thread
// late, and a speaker may stamp a switch a block of sound later than asked. Never earliness.
constexpr double kLateMs = 250;
// What "at once" means for a call that never waits: no sound device opening, no sleep.
constexpr double kAtOnceMs = 1000;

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

// A switch right after a pause is stamped at the pause's end; the pause after a switch starts at
// its stamp: the tone lasts its pause, never less.
std::string SwitchesLieOnThePauseTimeline(Backend& b) {
  b.io().ToneOff();
  b.io().PauseMs(30);
  b.io().ToneOn(880);
  b.io().PauseMs(100);
  b.io().ToneOff();
  b.io().PauseMs(10);
  const std::vector<SpeakerSwitch> log = b.SpeakerLog();
  if (log.size() < 3) return "the speaker log has " + std::to_string(log.size()) + " switches";
  const SpeakerSwitch& off = log[log.size() - 3];
  const SpeakerSwitch& on = log[log.size() - 2];
  const SpeakerSwitch& end = log[log.size() - 1];
  if (off.hertz != 0 || on.hertz != 880 || end.hertz != 0)
    return "the last switches are not off, 880, off: " + FormatSpeakerSwitch(off) + "; " +
           FormatSpeakerSwitch(on) + "; " + FormatSpeakerSwitch(end);
  for (auto [from, to, ms] : {std::tuple{off, on, 30.0}, std::tuple{on, end, 100.0}}) {
    const double apart = to.ms - from.ms;
    if (apart < ms - 0.001 || apart > ms + kLateMs)
      return "switches " + Str(apart) + " apart around a pause of " + Str(ms);
  }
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

// A close ends the wait in progress at once with CloseRequested, and every wait after it.
std::string CloseEndsEveryWait(Backend& b) {
  b.RequestClose();
  const double start = b.NowMs();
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
