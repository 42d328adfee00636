// kudlen-game-rows: the rows of the whole-games table that a front end plays, for the shell and
// JavaScript harnesses, read by the one parser (whole_games_table.h).
//
//   kudlen-game-rows TABLE FRONT_END          one row a line: name, clock, save, keys and exit
//                                             code, separated by tabs
//   kudlen-game-rows --count TABLE FRONT_END  how many rows that is
//
// FRONT_END is replay, page, window or terminal. A table it cannot read whole is refused (exit 1,
// the reason on standard error), so that no harness plays a part of it.
#include <cstdio>
#include <string>

#include "tools/whole_games_table.h"

int main(int argc, char** argv) {
  const bool count = argc == 4 && std::string(argv[1]) == "--count";
  if (argc != 3 && !count) {
    std::fputs("usage: kudlen-game-rows [--count] TABLE FRONT_END\n", stderr);
    return 2;
  }
  const std::string table = argv[count ? 2 : 1], front_end = argv[count ? 3 : 2];
  const auto rows = kudlen::testing::ReadWholeGames(table);
  if (!rows) {
    std::fprintf(stderr, "kudlen-game-rows: %s\n", rows.reason().c_str());
    return 1;
  }
  const auto chosen = kudlen::testing::RowsFor(*rows, front_end);
  if (!chosen) {
    std::fprintf(stderr, "kudlen-game-rows: %s\n", chosen.reason().c_str());
    return 1;
  }
  if (count) {
    std::printf("%zu\n", chosen->size());
    return 0;
  }
  for (const auto& row : *chosen)
    std::printf("%s\t%s\t%s\t%s\t%d\n", row.name.c_str(), row.clock.c_str(), row.save.c_str(),
                row.keys.c_str(), row.exit_code);
  return 0;
}
