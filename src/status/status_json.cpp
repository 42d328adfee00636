/*
 * Writes a PetStatus as one line of JSON, with small helpers that each return a finished JSON
 * value for StatusJson to nest. Object puts the fields in the order of the calls, and texts go
 * through Quoted, which escapes them. Without a saved record the object ends early with the
 * reason. With one, it goes on to the saved numbers, a start now, the forecast and the days that
 * matter.
 */
#include "status/status_json.h"

#include "status/status_report.h"
#include "status/text_escape.h"
#include "status/text_format.h"

namespace kudlen::status {
namespace {

std::string Quoted(const std::string& text) { return "\"" + JsonEscaped(text) + "\""; }

std::string IsoDate(const Date& d) { return Printf("\"%04d-%02d-%02d\"", d.year, d.month, d.day); }
std::string Time(int hour, int minute) { return Printf("\"%02d:%02d\"", hour, minute); }

// An object's fields in order, written as `{"a": 1, "b": 2}`.
class Object {
 public:
  // The value goes in as it stands, so a text must come through Quoted first, while "null", "true"
  // and nested objects are passed bare.
  Object& Field(const char* name, const std::string& json) {
    // The first field brings the opening brace and later ones a comma; the closing brace is added
    // by Json to its result alone, so the object itself stays open.
    text_ += (text_.empty() ? "{" : ", ") + Quoted(name) + ": " + json;
    return *this;
  }
  Object& Field(const char* name, int n) { return Field(name, std::to_string(n)); }
  std::string Json() const { return text_.empty() ? "{}" : text_ + "}"; }

 private:
  std::string text_;
};

template <typename T, typename F>
std::string Array(const T& items, F json_of) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "[" : ", ") + json_of(item);
  return text.empty() ? "[]" : text + "]";
}

std::string Cause(const LifeOutcome& death) {
  return death ? Quoted(CauseName(*death)) : std::string("null");
}

// Takes an object by value so that a caller can put its own fields before the four numbers; the
// caller's object stays unchanged.
std::string Numbers(const PetRecord& r, Object o = {}) {
  return o.Field("love", r.Love())
      .Field("health", r.Health())
      .Field("weight", r.Weight())
      .Field("age", r.Age())
      .Json();
}

std::string Effect(const UseEffect& e) {
  return Object()
      .Field("love", e.love)
      .Field("health", e.health)
      .Field("weight", e.weight)
      .Field("dies_of", Cause(e.death))
      .Field("text", Quoted(EffectText(e)))
      .Json();
}

std::string Start(const StartForecast& f) {
  Object o;
  o.Field("date", IsoDate(f.date)).Field("days_counted", f.days_gained);
  o.Field("dies_of", Cause(f.outcome));
  // A start that finds the pet dead gives the date, the days and the cause, but no numbers.
  return f.outcome ? o.Json() : Numbers(f.record, o);
}

std::string Action(const PetStatus& s, const ActionStatus& a) {
  Object o;
  o.Field("action", Quoted(a.name)).Field("used_today", a.used_today);
  // A limit of 0 stands for no limit and is written as null, so that a script does not read it as
  // no uses allowed.
  o.Field("daily_limit", a.daily_limit == 0 ? "null" : std::to_string(a.daily_limit));
  o.Field("good_hours", Array(a.good_hours, [](const HourSpan& span) {
            // The last hour belongs to the span, so 11..15 is written as "11:00" to "15:59".
            return Object().Field("from", Time(span.from, 0)).Field("to", Time(span.to, 59)).Json();
          }));
  o.Field("helps_while_health_below",
          a.helps_while_health_below == 0 ? "null" : std::to_string(a.helps_while_health_below));
  if (a.next) {
    // The day is given as a full date, counted from today, so a reader need not work out
    // "tomorrow" across the end of a month.
    o.Field("next_good_hour", Object()
                                  .Field("date", IsoDate(DaysAfter(s.today, a.next->days_ahead)))
                                  .Field("from", Time(a.next->hour, 0))
                                  .Field("now", a.next->now ? "true" : "false")
                                  .Field("text", Quoted(NextGoodHourText(a.next)))
                                  .Field("use", Effect(a.use_next))
                                  .Json());
  } else {
    o.Field("next_good_hour", "null");
  }
  o.Field("use_now", Effect(a.use_now));
  return o.Json();
}

}  // namespace

std::string StatusJson(const PetStatus& s) {
  Object o;
  o.Field("version", kStatusJsonVersion);
  o.Field("date", IsoDate(s.today)).Field("time", Time(s.now.hour, s.now.minute));
  o.Field("pet", s.saved ? "true" : "false");
  // Everything below reads the record, so the object has to end here without one.
  if (!s.saved) return o.Field("no_pet", Quoted(s.why_none)).Json() + "\n";
  PetRecord saved = *s.saved;  // its date slots have no const getters
  o.Field("saved", Numbers(saved, Object().Field("reckoned",
                                                 Printf("\"%04d-%02d-%02d\"", saved.ReckonYear(),
                                                        saved.ReckonMonth(), saved.ReckonDay()))));
  o.Field("start_now", Start(s.start_now));
  // The actions are filled in only for a pet that lives through a start now; otherwise their names
  // may be null pointers, which Quoted cannot take.
  if (!s.start_now.outcome)
    o.Field("actions", Array(s.actions, [&](const ActionStatus& a) { return Action(s, a); }));
  o.Field("forecast", Array(s.later, Start));
  o.Field("last_free_day", s.last_free_day ? IsoDate(*s.last_free_day) : "null");
  // The forecast stops at the first death, so only its last entry can hold one; with no later
  // days, the start now decides.
  const StartForecast& last = s.later.empty() ? s.start_now : s.later.back();
  o.Field("death_day", last.outcome ? Object()
                                          .Field("date", IsoDate(last.date))
                                          .Field("cause", Quoted(CauseName(*last.outcome)))
                                          .Json()
                                    : "null");
  // Given whatever the forecast says: with today in 2026, the year is 2027 and the last day
  // 2026-12-31. The weekday is left at 0, as IsoDate does not print it.
  o.Field("new_year", Object()
                          .Field("kills_at_first_start_in", s.today.year + 1)
                          .Field("last_day", IsoDate({s.today.year, 12, 31, 0}))
                          .Json());
  return o.Json() + "\n";
}

}  // namespace kudlen::status
