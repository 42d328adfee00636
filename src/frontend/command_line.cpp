/*
 * Turns a table of option rows into getopt_long's input, runs the scan and hands each value to its
 * row's take function, which stores it or refuses it with a reason. The first failure ends the
 * parse, and what earlier options stored stays stored. The take functions made at the end hold
 * their target by reference, so it must outlive the parse.
 */
#include "frontend/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace kudlen::frontend {
namespace {

// getopt_long's value for row i: above every character, so that a short spelling's character
// and a row's number never meet.
constexpr int kFirstRow = 256;

// Exactly a dash and one other character: "-h" passes, while null, "-", "--" and "-ab" do not.
bool IsShort(const char* spelling) {
  return spelling && spelling[0] == '-' && spelling[1] && spelling[1] != '-' && !spelling[2];
}

// The option as the player wrote it, without its "=VALUE".
std::string Written(const char* arg) {
  const std::string text = arg ? arg : "";
  return text.substr(0, text.find('='));
}

}  // namespace

Result<> ParseCommandLine(int argc, char** argv, std::span<const Option> options) {
  std::vector<struct option> long_options;
  std::string short_options = "+:";  // stop at the first non-option; ':' for a missing value
  for (size_t i = 0; i < options.size(); ++i) {
    const int has_arg = options[i].value ? required_argument : no_argument;
    const int val = kFirstRow + int(i);
    for (const char* spelling : {options[i].name, options[i].alias}) {
      if (!spelling) continue;
      if (IsShort(spelling)) {
        short_options += spelling[1];
        if (has_arg == required_argument) short_options += ':';
      } else {
        // The two dashes are skipped, as getopt_long wants the bare name. Name and alias share one
        // value, so either long spelling of row 3 comes back as 259.
        long_options.push_back({spelling + 2, has_arg, nullptr, val});
      }
    }
  }
  // getopt_long finds the end of the array by this row of zeros.
  long_options.push_back({nullptr, 0, nullptr, 0});
  // The row of a short spelling's character.
  auto row_of = [&](int c) -> int {
    if (c >= kFirstRow) return c - kFirstRow;
    for (size_t i = 0; i < options.size(); ++i)
      if (IsShort(options[i].alias) && options[i].alias[1] == c) return int(i);
    return -1;
  };

  opterr = 0;  // every message is ours
  optind = 0;  // a fresh scan (glibc), also for a second parse in one process
  for (;;) {
    const int c = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr);
    if (c == -1) break;
    if (c == '?') {
      // optopt is the row's value for a flag given a value, a short option's character, or 0
      // for an unknown or ambiguous long option (then optind is past it).
      if (optopt >= kFirstRow)
        return Failure{"option " + Written(argv[optind - 1]) + " takes no value"};
      // Named from optopt, not from argv: within a cluster such as "-ab", optind may not have
      // moved past the argument yet.
      if (optopt) return Failure{"unknown option -" + std::string(1, char(optopt))};
      return Failure{"unknown option " + Written(argv[optind - 1])};
    }
    // For a missing value c is only ':', and optopt tells which option it was: the character of a
    // short one, the row's value of a long one.
    const int row = row_of(c == ':' ? optopt : c);
    if (row < 0) return Failure{"unknown option " + Written(argv[optind - 1])};
    const Option& option = options[size_t(row)];
    if (c == ':') return Failure{std::string(option.name) + " needs a value"};
    // A flag has a null optarg and passes an empty string. Values are taken in the order written,
    // so a repeated option that stores its value keeps the last.
    if (Result<> taken = option.take(optarg ? optarg : ""); !taken)
      return Failure{std::string(option.name) + " " + taken.reason()};
  }
  // getopt steps over a "--", so one standing last passes, but a word after it is refused here.
  if (optind < argc) return Failure{"unexpected argument \"" + std::string(argv[optind]) + "\""};
  return {};
}

std::string OptionHelp(std::span<const Option> options) {
  auto spelled = [](const Option& option) {
    std::string text = IsShort(option.alias) ? std::string(option.alias) + ", " : "";
    text += option.name;
    if (option.value) text += std::string(" ") + option.value;
    return text;
  };
  size_t width = 0;
  for (const Option& option : options) width = std::max(width, spelled(option).size());
  std::string help;
  for (const Option& option : options) {
    std::string line = "  " + spelled(option);
    std::string_view text = option.help;
    // The first pass runs even for an empty help text, so the option is still listed.
    for (bool first = true; first || !text.empty(); first = false) {
      const size_t end = std::min(text.find('\n'), text.size());
      // With a longest spelling of 10 characters the text starts after 14. Further lines begin
      // from the cleared string and so get blanks alone.
      line.resize(2 + width + 2, ' ');
      help += line + std::string(text.substr(0, end)) + "\n";
      // The last line has no line break behind it, so end + 1 would pass the end of the text
      // without the min.
      text.remove_prefix(std::min(end + 1, text.size()));
      line.clear();
    }
  }
  return help;
}

// Returns the exit code for the caller to end with. The program name is printed by its length, as
// a string_view need not end in a zero.
int CommandLineError(std::string_view program, const std::string& reason) {
  std::fprintf(stderr, "%.*s: %s (see --help)\n", int(program.size()), program.data(),
               reason.c_str());
  return 2;
}

int PrintVersion(std::string_view program, const char* version) {
  std::printf("%.*s %s\n%s\n", int(program.size()), program.data(), version, KUDLEN_COPYRIGHT);
  std::printf(
      "Free software under the MIT licence: use, copy, change and share it, with no warranty.\n");
  return 0;
}

std::function<Result<>(const std::string&)> SetFlag(bool& flag) {
  return [&flag](const std::string&) -> Result<> {
    flag = true;
    return {};
  };
}

std::function<Result<>(const std::string&)> StoreText(std::string& text) {
  return [&text](const std::string& value) -> Result<> {
    text = value;
    return {};
  };
}

// An empty value still sets the optional, so an option given as "" differs from one not given.
std::function<Result<>(const std::string&)> StoreText(std::optional<std::string>& text) {
  return [&text](const std::string& value) -> Result<> {
    text = value;
    return {};
  };
}

std::function<Result<>(const std::string&)> StoreFileName(std::string& name) {
  return [&name](const std::string& value) -> Result<> {
    // ParseCommandLine puts the option's name before the reason, so a reason starts with its verb.
    if (value.empty()) return Failure{"needs a file name"};
    name = value;
    return {};
  };
}

std::function<Result<>(const std::string&)> StoreWholeNumber(int& number, int low, int high) {
  return [&number, low, high](const std::string& value) -> Result<> {
    int parsed = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // Both bounds are allowed. from_chars takes no leading blank or plus sign, and the end test
    // refuses a tail: from 1 to 9, "5" passes, but "", "+5", "5x" and "10" fail and leave the
    // number as it was.
    if (ec != std::errc() || end != value.data() + value.size() || parsed < low || parsed > high)
      return Failure{"wants a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + value + "\""};
    number = parsed;
    return {};
  };
}

}  // namespace kudlen::frontend
