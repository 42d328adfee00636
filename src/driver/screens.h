// The screens that are not the garden: the panel below it, the help page, the opening picture and
// the ending screen.
#pragma once

#include "pet/pet_record.h"
#include "screen/screen.h"
#include "platform/services.h"

namespace kudlen {

// The panel over rows 300 to 479: icons, rings, labels, key buttons, the selection ring around
// action `selection` (1-6) and the status line. Leaves colour 15, fill 7, font 0 at size 1.
void DrawMainPanel(Screen& s, int selection, const PetRecord& record);
// F1: the help page over the garden until a key, then the garden with the dog at home again.
void ShowHelpScreen(Platform& p);
// The title picture. Returns without waiting; leaves colour 0, fill 12.
void ShowOpeningPicture(Screen& s);
// The grave and its message, the save file removed, the falling tones, a key, then the end of the
// program with exit code 0. Never returns.
[[noreturn]] void ShowEndingScreen(Platform& p, DeathCause cause);

}  // namespace kudlen
