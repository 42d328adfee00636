/*
 * Turns lines of cells split by | into checked rows, then picks out those that one front end
 * plays. ReadWholeGames takes the file line by line: a header equal to kWholeGameColumns must come
 * before the first row, and a row is kept only once its cells pass their checks. A bad line ends
 * the read with a Failure giving path and line number, and the rows gathered so far are dropped.
 * RowsFor filters the rows it is handed and reads no file.
 */
#include "tools/whole_games_table.h"

#include <fstream>
#include <sstream>

namespace kudlen::testing {

const std::vector<std::string> kWholeGameColumns = {"name", "clock", "save",   "keys",
                                                    "exit", "page",  "window", "terminal"};

namespace {

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream split(line);
  for (std::string cell; std::getline(split, cell, '|');) cells.push_back(Trim(cell));
  // getline yields nothing after a final separator, so "a|b|" would give two cells; this adds the
  // empty third, and the cell count stays true.
  if (!line.empty() && line.back() == '|') cells.push_back("");
  return cells;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

}  // namespace

Result<std::vector<WholeGame>> ReadWholeGames(const std::string& path) {
  std::ifstream in(path);
  if (!in) return Failure{"cannot read " + path};
  std::vector<WholeGame> rows;
  std::vector<std::string> header;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (line.starts_with("# name ")) {
      header = Cells(line.substr(2));
      if (header != kWholeGameColumns)
        return Failure{where + "the table's columns are " + Joined(header) +
                       "; its harnesses read " + Joined(kWholeGameColumns)};
      continue;
    }
    // Trim comes first, so line[0] is read only when the line has a character.
    if (Trim(line).empty() || line[0] == '#') continue;
    if (header.empty()) return Failure{where + "a row before the line that names the columns"};
    const std::vector<std::string> c = Cells(line);
    if (c.size() != kWholeGameColumns.size())
      return Failure{where + "a row of " + std::to_string(c.size()) + " cells, not " +
                     std::to_string(kWholeGameColumns.size())};
    // The fixed indexes rely on the cell count checked above; -1 holds the place of c[4] until it
    // is parsed.
    WholeGame row{c[0], c[1], c[2], c[3], -1, c[5], c[6], c[7]};
    try {
      size_t used = 0;
      row.exit_code = std::stoi(c[4], &used);
      // stoi stops at the first non-digit: "3x" gives 3 with used 1 against size 2, so it is
      // thrown into the same catch as an empty or overflowing cell.
      if (used != c[4].size()) throw std::invalid_argument(c[4]);
    } catch (const std::exception&) {
      return Failure{where + "the exit code \"" + c[4] + "\" is no number"};
    }
    for (const std::string* mark : {&row.window, &row.terminal})
      if (*mark != "yes" && *mark != "-")
        return Failure{where + "\"" + *mark + "\" where yes or - goes"};
    if (row.page.empty() || row.page.find(' ') != std::string::npos)
      return Failure{where + "the page's column is yes or one word"};
    for (const WholeGame& other : rows)
      if (other.name == row.name) return Failure{where + "a second row named " + row.name};
    rows.push_back(std::move(row));
  }
  if (rows.empty()) return Failure{path + ": no rows"};
  return rows;
}

Result<std::vector<WholeGame>> RowsFor(const std::vector<WholeGame>& rows,
                                       const std::string& front_end) {
  std::vector<WholeGame> chosen;
  for (const WholeGame& row : rows) {
    // A known front end whose cell is not yes matches neither branch, so its row is skipped
    // without an error.
    if (front_end == "replay" || (front_end == "page" && row.page == "yes") ||
        (front_end == "window" && row.window == "yes") ||
        (front_end == "terminal" && row.terminal == "yes"))
      chosen.push_back(row);
    else if (front_end != "page" && front_end != "window" && front_end != "terminal")
      return Failure{"no front end called " + front_end};
  }
  return chosen;
}

}  // namespace kudlen::testing
