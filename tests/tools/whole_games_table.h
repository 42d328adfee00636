// The table of whole games (tests/whole_games.txt), read once for every harness: the replay's
// unit test reads it here, and the shell and JavaScript harnesses ask kudlen-game-rows for their
// rows. The table names its columns in its last comment line ("# name | clock | ..."); a table
// whose columns are not exactly these, or a row with another number of cells, is refused whole,
// naming the line, so that a column added to the table fails every harness loudly instead of
// shifting a cell into the wrong column.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace kudlen::testing {

struct WholeGame {
  std::string name, clock, save, keys;
  int exit_code = -1;
  // "yes" where that front end plays the row; else, for the page, why not in one word.
  std::string page, window, terminal;
};

// The columns, in order, as the table's header names them.
extern const std::vector<std::string> kWholeGameColumns;

Result<std::vector<WholeGame>> ReadWholeGames(const std::string& path);

// The rows a front end plays: "replay" every row; "page", "window" and "terminal" those marked
// yes in their column. Fails for another name.
Result<std::vector<WholeGame>> RowsFor(const std::vector<WholeGame>& rows,
                                       const std::string& front_end);

}  // namespace kudlen::testing
