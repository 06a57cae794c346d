#pragma once
// vtab's command line, read by CLI11 into one record.
//
//   auto parsed = ParseCommandLine(args, out, err);
//   if (parsed.exit) return *parsed.exit;   // help, version, styles (0) or a bad line (2)
//   Run(parsed.options, …);
//
// Every malformed command line ends with status 2 after one message and a
// hint to --help on err: "vtab: --width: Value 0 not in range [1 - 1000000]\n
// Run with --help for more information.\n".

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace valquin::vtab {

enum class InputFormat { Sniff, Csv, Tsv, Json };
enum class OutputFormat { Text, Markdown, Html, Csv, Tsv };
enum class Colour { Auto, Always, Never };

// An --align COL=WHERE: COL a header name as given, or a 1-based index.
struct AlignRequest {
  std::string column;
  std::string align;  // "left", "right" or "center"
};

// Everything the command line says.
struct Options {
  std::vector<std::string> files;  // empty: standard input; "-": standard input
  InputFormat from = InputFormat::Sniff;
  OutputFormat to = OutputFormat::Text;
  std::string style = "light";
  bool noHeader = false;
  std::optional<bool> fit;  // --fit / --no-fit; none: on for a terminal
  int width = 0;            // --width N; 0: none
  Colour colour = Colour::Auto;
  std::vector<AlignRequest> aligns;
  std::string merge;  // "", "vertical" or "hierarchical"
  bool stream = false;
  int sample = 1000;
  std::string clusters;  // "", "codepoints", "graphemes" or "terminal"
  std::string caption;
};

// The outcome of reading a command line: the options, or the status to end
// with at once (after help, the version or the styles on out, or a message on err).
struct Parsed {
  Options options;
  std::optional<int> exit;
};

// Reads args (args[0] the program's name).
Parsed ParseCommandLine(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace valquin::vtab
