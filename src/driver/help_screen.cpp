// F1: a page of instructions over the garden, with the panel left visible below it. Any key
// closes it and the garden with the dog at home is drawn afresh.
#include "driver/screens.h"
#include "scene/figure.h"
#include "scene/figures.h"

namespace kudlen {
namespace {

using namespace scene;

// The page's ground: checkered blue over rows 0 to 300. Its fill stays in force until the page
// is closed and is the one the whole screen is cleared with then.
constexpr Step kPage[] = {
    Fill(1),
    Bar(0, 300, Screen::MaxX(), 0),
};

constexpr Text kTitle[] = {{280, 10, 10, "KUDLEN"}};

// The page after the title, in the 8 x 8 font at size 1. The texts are the game's own, as they
// have always read, odd spellings and trailing spaces included.
constexpr Text kPageTexts[] = {
    {190, 45, 10, "Written by the Kudlen developers, 2026"},
    {10, 75, 10, "kudlen@example.org, pets@example.org"},
    {340, 75, 10, "http://www.example.org/kudlen/"},
    {10, 100, 10, "HOW TO PLAY:"},
    {120, 100, 15, "If you know what is \"PETOMETRIX\" you won`t have any problems."},
    {10, 110, 15, "Just play, cure, wash and etc. this creature (named Kudlen), but remember - "},
    {10, 120, 15, "he is nearly real and behave with him as he wood be alive. For example feed"},
    {10, 130, 15, "him regulary becouse he can be ill and even die, play with him, he likes it"},
    {10, 140, 15, "but not at nights so imagine he is an alive dog and I am sure if you are a "},
    {10, 150, 15, "deligent human Kudlen will be happy. Control with arrows, ENTER, Esc, N, F1."},
    {10, 180, 10, "IMPORTANT TO KNOW:"},
    {170, 180, 15, "As you can see there are some files in same directory"},
    {10, 190, 15, "with this program: EGAVGA.BGI (monitor), LITT.CHR (font) and after program"},
    {10, 200, 15, "runing KUDLEN.DAT. DO NOT REMOVE IT! If you remove KUDLEN.DAT your saved game"},
    {10, 210, 15, "will be lost. If you remove LITT.CHR font will be disappeared and game will"},
    {10, 220, 15, "be not so nice. After EGAVGA.BGI removing 99% you won`t run this game."},
    {10, 230, 15, "And finaly I hope you know what will happen if you remove KUDLEN.EXE."},
    {10, 240, 15, "Program is dedicated for 200-266 MHz computers else you may have problems."},
    {180, 260, 15, "Press any key to exit from HELP..."},
};

}  // namespace

std::span<const Text> HelpTitle() { return kTitle; }
std::span<const Text> HelpPage() { return kPageTexts; }

void ShowHelpScreen(Platform& p) {
  Screen& s = p.screen;
  Tone(p.io, 200, 250);
  Draw(s, kPage);
  s.SetTextStyle(kStrokeFont, 0, kHelpTitleSize);
  Write(s, kTitle);
  s.SetTextStyle(kBitmapFont, 0, 1);
  Write(s, kPageTexts);
  p.io.WaitKey();  // thrown away; an extended key's second code stays for the menu
  Tone(p.io, 200, 250);
  // The whole screen in the page's blue, which the panel covers again at the next menu pass.
  s.Bar(0, 0, Screen::MaxX(), Screen::MaxY());
  Grass(s);
  Kennel(s);
  Flowers(s);
  DogAtHome(s);
}

}  // namespace kudlen
