/*
 * Runs the animation that belongs to a care action and returns when it has finished; a value
 * outside the six cases does nothing, as there is no default.
 */
#include "scene/animations.h"

namespace kudlen::scene {

void PlayCareAnimation(Platform& p, CareAction a) {
  switch (a) {
    case CareAction::kFeed:
      FeedAnimation(p);
      break;
    case CareAction::kCure:
      CureAnimation(p);
      break;
    case CareAction::kPlay:
      PlayAnimation(p);
      break;
    case CareAction::kSleep:
      SleepAnimation(p);
      break;
    case CareAction::kClean:
      CleanAnimation(p);
      break;
    case CareAction::kWash:
      WashAnimation(p);
      break;
  }
}

}  // namespace kudlen::scene
