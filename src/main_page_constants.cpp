// Writes the facts that the page (web/) shares with the program as a JavaScript module on
// standard output, so that the page never restates them: the build runs it and serves what it
// writes as constants.js.
#include <cstdio>

#include "base/game_files.h"
#include "base/program_end.h"
#include "pet/pet_record.h"
#include "platform/picture_fit.h"
#include "platform/web/keymap.h"
#include "screen/screen.h"
#include "speaker/loudness.h"
#include "status/chart.h"

// Fills one fixed module text from the constants in the headers above, in a single call, with no
// arguments or input files. Only the loudness is worked out here, from the default volume; the
// other values go out as the headers define them.
int main() {
  using namespace kudlen;
  // The arguments after the text must keep the order and types of its conversions: a new export
  // needs its value at the same place in the list. Names land between single quotes unescaped, so
  // they must hold no quote or backslash. GAME_FOLDER gains a leading slash here, matching the
  // directory src/main_web.cpp enters. VOLUME is rounded to four decimals, so 0.25 would be
  // written 0.2500, while %g would write it as 0.25.
  std::printf(
      "// Made by the build from the program's own facts (src/main_page_constants.cpp).\n"
      "// The game's screen, in pixels.\n"
      "export const WIDTH = %d, HEIGHT = %d;\n"
      "// The game's folder in the program's file system, and its save file there.\n"
      "export const GAME_FOLDER = '/%s', SAVE_NAME = '%s', SAVE_BYTES = %zu;\n"
      "// The diary of the games, beside the save.\n"
      "export const DIARY_NAME = '%s';\n"
      "// The days the chart under the status looks back, as kudlen --chart does by default.\n"
      "export const CHART_DAYS = %d;\n"
      "// The speaker's loudness: the window's at its default volume.\n"
      "export const VOLUME = %.4f;\n"
      "// The bits a key press's modifiers are packed into for the program.\n"
      "export const MODIFIER = Object.freeze({shift: %d, ctrl: %d, alt: %d, meta: %d});\n"
      "// The game's exit codes (a failed file operation ends with its error number).\n"
      "export const EXIT = Object.freeze({done: %d, noGraphics: %d, break: %d});\n"
      "// The picture is shown at a whole factor when that fills at least this much of the "
      "largest\n"
      "// 4:3 picture's width (src/platform/picture_fit.h).\n"
      "export const WHOLE_FACTOR_FILLS = %g;\n",
      Screen::kWidth, Screen::kHeight, kGameFolderName, kSaveFileName, kSaveFileBytes,
      kDiaryFileName, status::kChartDefaultDays, Loudness(kDefaultVolume), web::kDomShift,
      web::kDomCtrl, web::kDomAlt, web::kDomMeta, kExitDone, kExitNoGraphics, kExitBreak,
      kWholeFactorFills);
  return 0;
}
