// The screens that are not the garden: the panel below it, the help page, a new pet's greeting, the
// opening picture and the ending screen.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pet/pet_record.h"
#include "platform/services.h"
#include "scene/figure.h"
#include "screen/screen.h"

namespace kudlen {

// The whole screen black, as the opening picture and the ending screen begin.
inline constexpr scene::Step kBlackScreen[] = {
    scene::Fill(0),
    scene::Bar(0, 0, Screen::MaxX(), Screen::MaxY()),
};

// The panel over rows 300 to 479: icons, rings, labels, key buttons, the selection ring around
// action `selection` (1-6) and the status line. Leaves colour 15, fill 7, font 0 at size 1.
void DrawMainPanel(Screen& s, int selection, const PetRecord& record);
// The action (1-6) whose selection ring the panel on `s` shows, or 0 when it shows none: read
// off the screen as the panel was last drawn, for what is said beside the picture.
int ShownSelection(const Screen& s);
// The status line on row kStatusY in the stroked font at size kStatusTextSize: for each of the
// four numbers a label, the number as stored, and its unit, each at its own x.
struct StatusGroup {
  int16_t label_x;
  std::string_view label;
  int16_t number_x;
  int16_t (*number)(const PetRecord&);
  int16_t unit_x;
  std::string_view unit;
};
constexpr int kStatusY = 310;
constexpr int kStatusTextSize = 6;
std::span<const StatusGroup> StatusLine();
// The panel's texts that never change: the six actions' labels and the key buttons' texts.
std::span<const scene::Text> ActionLabels();
std::span<const scene::Text> KeyButtonTexts();

// The help page's texts: its title in the stroked font at size kHelpTitleSize, then the page in
// the 8 x 8 font at size 1.
constexpr int kHelpTitleSize = 8;
std::span<const scene::Text> HelpTitle();
std::span<const scene::Text> HelpPage();
// F1: the help page over the garden until a key, then the garden with the dog at home again.
void ShowHelpScreen(Platform& p);
// A new pet's greeting below the garden, in the 8 x 8 font at size 2 (as the life loop sets it):
// its first line, then a wait of 12 s; once the pet is set up, the rest and a wait of 25 s.
// Leaves colour 9.
std::span<const scene::Text> GreetingFirstLine();
std::span<const scene::Text> GreetingRest();
void ShowGreeting(Platform& p);
void FinishGreeting(Platform& p);
// The title picture. Returns without waiting; leaves colour 0, fill 12. Its letters stand between
// rows kTitleTop and kTitleBottom, KUD from x kTitleLeft to kTitleKudRight and LEN as wide from
// x kTitleLenLeft: the box the icon is made from.
constexpr int kTitleTop = 130, kTitleBottom = 325;
constexpr int kTitleLeft = 50, kTitleKudRight = 314, kTitleLenLeft = 326;
void ShowOpeningPicture(Screen& s);
// The ending screen's message for a cause, its lines in white in the stroked font at size
// kEndingTextSize. Every cause but illness and the new year reads as hunger.
constexpr int kEndingTextSize = 9;
std::span<const scene::Text> EndingMessage(DeathCause cause);
// The grave and its message, the save file removed, the falling tones, a key, then the end of the
// program with exit code 0. Never returns.
[[noreturn]] void ShowEndingScreen(Platform& p, DeathCause cause);

}  // namespace kudlen
