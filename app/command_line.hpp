#pragma once
// The command line: one boolean switch, -author.
//
//   ParseCommandLine({"valquin", "--author=false"})  -> CommandLine{.author = false}
//   ParseCommandLine({"valquin", "-x"})              -> Stop{"flag provided but not defined: -x\n"
//                                                           "Usage of valquin:\n  -author\n \t\n",
//                                                           2}
//
// Scanning goes left to right: "-name", "--name" and "-name=value" are
// switches; "--" ends them (and is consumed); the first other argument ("x",
// "-") ends the scan and is left with everything after it. The last -author
// wins. -h, -help, --h and --help (with or without "=value") ask for the
// usage listing.

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace valquin::app {

struct CommandLine {
  bool author = false;  // print the author block instead of the rate sheet
};

// The process ends before doing anything: text goes to standard error.
struct Stop {
  std::string text;
  int status = 2;  // 0 for a help request, 2 for a malformed command line
};

// args[0] is the program path as invoked; it names the usage listing.
std::expected<CommandLine, Stop> ParseCommandLine(std::span<const std::string> args);

// "Usage of <program>:\n  -author\n    \t\n"
std::string Usage(std::string_view program);

// text in double quotes, escaped so that it reads unambiguously: \" \\ \n …,
// \xNN for other ASCII controls and bytes that are not UTF-8, \uNNNN or
// \UNNNNNNNN for characters that do not print.
std::string Quote(std::string_view text);

}  // namespace valquin::app
