// The page's calls for what it shows around the picture (status_module.js): the status,
// the calendar and the reminder of the pet kept in the browser, the same code as
// `kudlen --status`, `--calendar` and `--remind` on the stored save's bytes and the browser's
// local date and time; and the link that sends the pet to another device. None of it touches
// the game that runs beside it.
#include <emscripten.h>

#include <ctime>
#include <optional>
#include <span>
#include <string>

#include "files/local_time.h"
#include "page/pet_link.h"
#include "pet/pet_record.h"
#include "pet/save_check.h"
#include "status/calendar.h"
#include "status/chart.h"
#include "status/diary.h"
#include "status/pet_status.h"
#include "status/reminder.h"
#include "status/status_json.h"

namespace {

std::optional<kudlen::page::LinkedPet> linked_pet;  // the last link read

// The status of the pet whose save file's `size` bytes are at `bytes` (none: no pet is kept in
// the browser), at the browser's local date and time.
kudlen::Result<kudlen::PetRecord> KeptPet(std::span<const uint8_t> save) {
  if (save.empty())
    return kudlen::Failure{"No pet is kept in this browser: the next start greets a new one."};
  if (kudlen::Result<> checked = kudlen::CheckSaveFile(save, kudlen::SaveCheck::kAsLoaded);
      !checked)
    return kudlen::Failure{
        "The save kept in this browser holds no pet the game loads: " + checked.reason() + "."};
  return kudlen::PetRecordFromBytes(save.first<kudlen::kSaveFileBytes>());
}

kudlen::status::PetStatus KeptPetStatus(const uint8_t* bytes, int size) {
  return kudlen::status::MakePetStatus(KeptPet({bytes, size_t(size)}), kudlen::LocalDate(),
                                       kudlen::LocalClock());
}

}  // namespace

extern "C" {

// The same status as `kudlen --status --format json` gives it, for the page to lay out.
EMSCRIPTEN_KEEPALIVE const char* kudlen_web_status_json(const uint8_t* bytes, int size) {
  static std::string text;
  text = kudlen::status::StatusJson(KeptPetStatus(bytes, size));
  return text.c_str();
}

// The calendar of the next `days` days, as `kudlen --calendar` writes it, on the same save.
EMSCRIPTEN_KEEPALIVE const char* kudlen_web_calendar(const uint8_t* bytes, int size, int days) {
  static std::string text;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  text = kudlen::status::CalendarFile(
      kudlen::status::CalendarEvents(KeptPetStatus(bytes, size), days), stamp);
  return text.c_str();
}

// The chart of the last `days` days, as `kudlen --chart` draws it, on the same save and the
// diary's `diary_size` bytes at `diary`.
EMSCRIPTEN_KEEPALIVE const char* kudlen_web_chart(const uint8_t* bytes, int size, const char* diary,
                                                  int diary_size, int days) {
  static std::string svg;
  svg = kudlen::status::ChartSvg(KeptPetStatus(bytes, size),
                                 kudlen::status::ReadDiary({diary, size_t(diary_size)}), days);
  return svg.c_str();
}

// The reminder of the moment, as `kudlen --remind` sends it: its urgency (0 low, 1 normal, 2
// critical), its summary and its body, each after a line break; "" when there is nothing to remind
// of.
EMSCRIPTEN_KEEPALIVE const char* kudlen_web_reminder(const uint8_t* bytes, int size) {
  static std::string text;
  const auto reminder = kudlen::status::ReminderOf(KeptPetStatus(bytes, size));
  text = reminder ? std::to_string(int(reminder->urgency)) + "\n" + reminder->summary + "\n" +
                        reminder->body
                  : "";
  return text.c_str();
}

// The next full hour, counted in hours from the start of today, at which a use of some action
// starts to help (a good hour within its daily limit), or the evening run of the reminder comes
// (as the desktop's timer runs it); -1 when there is none to come.
EMSCRIPTEN_KEEPALIVE int kudlen_web_next_good_hour(const uint8_t* bytes, int size) {
  const kudlen::status::PetStatus status = KeptPetStatus(bytes, size);
  int next = -1;
  if (status.StartsDead()) return next;
  next = status.now.hour < kudlen::status::kEveningHour ? kudlen::status::kEveningHour
                                                        : 24 + kudlen::status::kEveningHour;
  for (const kudlen::status::ActionStatus& a : status.actions) {
    if (!a.next || a.next->now) continue;
    const int at = 24 * a.next->days_ahead + a.next->hour;
    if (next < 0 || at < next) next = at;
  }
  return next;
}

// A plain warning for a pet about to be taken in (by a link or a loaded file) that cannot live
// on: one that a start finds dead at once, or one that a start tomorrow finds dead. "" for any
// other pet, and for no pet.
EMSCRIPTEN_KEEPALIVE const char* kudlen_web_incoming_warning(const uint8_t* bytes, int size) {
  static std::string text;
  const kudlen::status::PetStatus status = KeptPetStatus(bytes, size);
  text = "";
  if (!status.saved) return text.c_str();
  if (status.start_now.outcome) {
    text = std::string("Warning: this pet dies as soon as the game starts, of ") +
           kudlen::status::CauseName(*status.start_now.outcome) +
           ". Taking him gives up the pet kept here for one that cannot live.";
  } else if (!status.later.empty() && status.later.front().outcome) {
    text = std::string(
               "Warning: unless he is looked after today, a start tomorrow finds this pet "
               "dead, of ") +
           kudlen::status::CauseName(*status.later.front().outcome) + ".";
  }
  return text.c_str();
}

// "Send to another device": the fragment of the link that carries the save file's `size` bytes.
EMSCRIPTEN_KEEPALIVE const char* kudlen_web_pet_link(const uint8_t* bytes, int size) {
  static std::string fragment;
  fragment = kudlen::page::PetLinkFragment({bytes, size_t(size)});
  return fragment.c_str();
}

// Reads a link's fragment: -1 when it carries no pet, 0 when it is refused (kudlen_web_link_why
// says why), else the size of the save it carries (at kudlen_web_link_save).
EMSCRIPTEN_KEEPALIVE int kudlen_web_read_link(const char* fragment) {
  linked_pet = kudlen::page::PetFromLinkFragment(fragment);
  if (!linked_pet) return -1;
  return linked_pet->why.empty() ? int(linked_pet->save.size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* kudlen_web_link_why() {
  return linked_pet ? linked_pet->why.c_str() : "";
}
EMSCRIPTEN_KEEPALIVE const uint8_t* kudlen_web_link_save() {
  return linked_pet ? linked_pet->save.data() : nullptr;
}
}
