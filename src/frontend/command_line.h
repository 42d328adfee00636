// The command line of both programs, kudlen and kudlen-replay: one table of options each, one
// grammar for both. An option is one row: its name, an other spelling (a short "-h", or an old
// name kept working), the value it takes, its lines of --help, and what it does with its value.
//
//   --dir DIR and --dir=DIR are the same; a flag takes no value ("--mute=1" is refused); an
//   option may be shortened while it names one option alone (GNU getopt_long's rule); "--" ends
//   the options. Every refusal is one line: "unknown option --x", "--dir needs a value",
//   "option --mute takes no value", or the row's own reason ("--scale wants ...").
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace kudlen::frontend {

struct Option {
  const char* name;   // "--dir"
  const char* value;  // the value's name in --help ("DIR"), or nullptr for a flag
  const char* help;   // its lines of --help, "\n" between them
  // Takes the value ("" for a flag); a failure's reason follows the option's name in the message
  // ("wants a whole number from 1 to 16, not \"x\"").
  std::function<Result<>(const std::string& value)> take;
  const char* alias = nullptr;  // another spelling: "-h", or an old name ("--tones")
};

// Reads argv[1..argc) against `options`, calling each row's take in the order given.
Result<> ParseCommandLine(int argc, char** argv, std::span<const Option> options);

// The options' part of --help: a line per option (its short spelling, name and value), its help
// beside it, each further line of help under the first.
std::string OptionHelp(std::span<const Option> options);

// Writes "PROGRAM: REASON (see --help)" to standard error; gives exit code 2, a refused command
// line's.
int CommandLineError(std::string_view program, const std::string& reason);

// Writes --version's lines: "PROGRAM VERSION", the copyright line and the licence.
int PrintVersion(std::string_view program, const char* version);

// What a row does with its value, for the common cases.
std::function<Result<>(const std::string&)> SetFlag(bool& flag);
std::function<Result<>(const std::string&)> StoreText(std::string& text);
std::function<Result<>(const std::string&)> StoreText(std::optional<std::string>& text);
// A file name: refused when empty ("needs a file name").
std::function<Result<>(const std::string&)> StoreFileName(std::string& name);
// A whole number from `low` to `high`.
std::function<Result<>(const std::string&)> StoreWholeNumber(int& number, int low, int high);

// One of a few words, each naming a value: OneOf(sound, {{"clean", kClean}, {"cone", kCone}}).
template <typename T>
std::function<Result<>(const std::string&)> OneOf(T& target,
                                                  std::vector<std::pair<const char*, T>> words) {
  return [&target, words = std::move(words)](const std::string& value) -> Result<> {
    std::string choices;
    for (size_t i = 0; i < words.size(); ++i) {
      if (value == words[i].first) {
        target = words[i].second;
        return {};
      }
      choices += (i == 0                  ? ""
                  : i + 1 == words.size() ? " or "
                                          : ", ") +
                 std::string(words[i].first);
    }
    return Failure{"wants " + choices + ", not \"" + value + "\""};
  };
}

}  // namespace kudlen::frontend
