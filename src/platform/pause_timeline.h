// The game's own time, kept once for every backend: pauses are deadlines on one timeline, and the
// speaker's switches are stamped on it. A backend only reads its clock, asks where a pause ends or
// where a switch lies, and sleeps until that moment (as a good emulator core keeps time and asks
// its host only to sleep until a moment). Drawing takes no time on the timeline: the pause after
// it waits that much less, so a run of pictures and tones keeps its pace however late the host
// wakes the game or however long it draws.
//
// Moments are durations since an origin of the backend's own choosing (its start, its clock's
// epoch); the timeline never reads a clock.
#pragma once

#include <chrono>
#include <optional>

namespace kudlen {

class PauseTimeline {
 public:
  using Moment = std::chrono::nanoseconds;

  // How far behind its clock the timeline may fall: after a longer stall (a machine suspended, a
  // tab in the background, a frame the host dropped) the game goes on from there rather than
  // racing through its pauses to catch up.
  static constexpr std::chrono::milliseconds kMostBehind{100};

  // The timeline starts anew at `now`: the display opened.
  void StartAt(Moment now) { mark_ = now; }

  // Where the timeline stands at `now`: where the last pause ended, the last switch or the last key
  // the game waited for; only where that is more than kMostBehind behind `now` does it move on to
  // `now` less kMostBehind. Never before `earliest` (a moment the speaker has already played past).
  Moment Point(Moment now, std::optional<Moment> earliest = std::nullopt) const;

  // A pause of `ms` (none for ms <= 0) starting at `now`: its deadline, from Point; the timeline
  // moves to it, so the next pause or switch follows it there, however late the host wakes.
  Moment Pause(int ms, Moment now, std::optional<Moment> earliest = std::nullopt);
  // A speaker switch made at `now`: its stamp, Point; the pause after it starts there.
  Moment Switch(Moment now, std::optional<Moment> earliest = std::nullopt);
  // A key taken from the buffer at `now`. One that was already waiting keeps the game on its
  // timeline (the game did not wait for it); one the game had to wait for starts the timeline anew
  // where it came.
  void KeyTaken(Moment now, bool was_waiting, std::optional<Moment> earliest = std::nullopt);

  Moment mark() const { return mark_; }

 private:
  Moment mark_{};
};

// The moment `ms` milliseconds from an origin, and back.
constexpr PauseTimeline::Moment MomentOfMs(double ms) {
  return PauseTimeline::Moment(static_cast<long long>(ms * 1e6 + (ms < 0 ? -0.5 : 0.5)));
}
constexpr double MsOfMoment(PauseTimeline::Moment moment) { return double(moment.count()) / 1e6; }

}  // namespace kudlen
