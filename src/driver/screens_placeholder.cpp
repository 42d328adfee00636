#include "driver/screens.h"
#include "pet/save_file.h"
#include "platform/graphics.h"
#include "platform/program_end.h"

namespace kudlen {

// Placeholders until the panel, help page, opening picture and ending screen land.
void DrawMainPanel(Screen& s, int, const PetRecord&) {
  s.SetColor(15);
  s.SetFillColor(7);
  s.Bar(0, 300, Screen::MaxX(), Screen::MaxY());
  s.SetTextStyle(0, 0, 1);
}
void ShowHelpScreen(Platform& p) {
  Tone(p.io, 200, 250);
  p.io.WaitKey();
  Tone(p.io, 200, 250);
}
void ShowOpeningPicture(Screen& s) {
  s.SetFillColor(0);
  s.Bar(0, 0, Screen::MaxX(), Screen::MaxY());
  s.SetColor(0);
  s.SetFillColor(12);
}
void ShowEndingScreen(Platform& p, DeathCause) {
  // Removed before the wait, so the save is gone even if no key ever comes.
  RemoveSaveFile();
  p.io.WaitKey();
  CloseGraph(p.io);
  throw ProgramEnd{0};
}

}  // namespace kudlen
