// The six care animations. Each is a fixed sequence of drawing, tones and pauses; none reads a
// key, the clock or the pet.
#pragma once

#include "pet/pet_record.h"
#include "platform/services.h"

namespace kudlen::scene {

void FeedAnimation(Platform& p);
void CureAnimation(Platform& p);
void PlayAnimation(Platform& p);
void SleepAnimation(Platform& p);
void CleanAnimation(Platform& p);
void WashAnimation(Platform& p);

// The animation of action `a`.
void PlayCareAnimation(Platform& p, CareAction a);

}  // namespace kudlen::scene
