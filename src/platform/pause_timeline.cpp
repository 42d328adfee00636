/*
 * Keeps one mark that pauses, speaker switches and key waits move, each starting from Point.
 */
#include "platform/pause_timeline.h"

#include <algorithm>

namespace kudlen {

PauseTimeline::Moment PauseTimeline::Point(Moment now, std::optional<Moment> earliest) const {
  // The latest of the three wins: with mark_ at 1000 ms, now 1050 gives 1000 and now 1250 gives
  // 1150.
  return std::max({mark_, earliest.value_or(mark_), now - Moment(kMostBehind)});
}

PauseTimeline::Moment PauseTimeline::Pause(int ms, Moment now, std::optional<Moment> earliest) {
  mark_ = Point(now, earliest) + std::chrono::milliseconds(std::max(ms, 0));
  return mark_;
}

PauseTimeline::Moment PauseTimeline::Switch(Moment now, std::optional<Moment> earliest) {
  mark_ = Point(now, earliest);
  return mark_;
}

void PauseTimeline::KeyTaken(Moment now, bool was_waiting, std::optional<Moment> earliest) {
  mark_ = was_waiting ? Point(now, earliest) : now;
}

}  // namespace kudlen
