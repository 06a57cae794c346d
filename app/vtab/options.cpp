/*
 * Turns vtab's arguments into Options with CLI11: each option writes either straight into a field
 * of Options or into a local string or flag that is checked and mapped after parsing. Help and the
 * version go to out with status 0, and CLI11's parse errors go to err with status 2. After that
 * come --list-styles, the clash of --fit with --no-fit, the style name and --no-header with --from
 * json, checked in that order. Only then are the strings mapped to enums and the --align texts
 * split.
 */
#include "app/vtab/options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "table/types/symbols.hpp"

namespace valquin::vtab {
namespace {

// Holds exactly the strings that the IsMember checks below let through, so the at() calls after
// parsing find every key they are given.
const std::map<std::string, InputFormat> kFrom = {
    {"csv", InputFormat::Csv}, {"tsv", InputFormat::Tsv}, {"json", InputFormat::Json}};
const std::map<std::string, OutputFormat> kTo = {{"text", OutputFormat::Text},
                                                 {"markdown", OutputFormat::Markdown},
                                                 {"html", OutputFormat::Html},
                                                 {"csv", OutputFormat::Csv},
                                                 {"tsv", OutputFormat::Tsv}};
const std::map<std::string, Colour> kColour = {
    {"auto", Colour::Auto}, {"always", Colour::Always}, {"never", Colour::Never}};

constexpr const char* kDescription =
    "Draws CSV, TSV or JSON records as a table that fits the terminal.\n"
    "With no FILE, or when FILE is -, reads standard input. Several files give one\n"
    "table each, separated by a blank line.";

constexpr const char* kFooter =
    "Exit status: 0 when every input was drawn, 1 for bad input or an output\n"
    "failure (a pipe closed by its reader: 141, quietly), 2 for a bad command line.\n"
    "See vtab(1).";

// "COL=left|right|center".
std::string checkAlign(const std::string& text) {
  // The last '=' splits, so a column name may itself hold '=': "a=b=left" names column "a=b". An
  // '=' at the very start leaves no column and is refused.
  const auto eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0) return "expected COL=left|right|center, got " + text;
  const std::string where = text.substr(eq + 1);
  if (where != "left" && where != "right" && where != "center") {
    return "alignment must be left, right or center, got " + where;
  }
  // An empty string tells CLI11 that the value passed.
  return "";
}

}  // namespace

Parsed ParseCommandLine(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  Parsed parsed;
  Options& o = parsed.options;
  CLI::App app(kDescription, "vtab");
  app.footer(kFooter);
  app.get_formatter()->column_width(30);

  // Formats and colour are read as text here and mapped after parsing; from stays empty unless
  // --from is given, and that keeps InputFormat::Sniff.
  std::string from, to = "text", colour = "auto";
  std::vector<std::string> aligns;
  // Two flags rather than one option, so that when neither is given o.fit stays empty and the
  // terminal decides later.
  bool fit = false, noFit = false, listStyles = false;

  app.add_option("FILE", o.files, "input files (default: standard input)")->type_name("");
  app.add_option("--from", from,
                 "input format; default from each file's extension (.csv, .tsv, .json,\n"
                 ".jsonl, .ndjson), else json when the input starts with '[' or '{',\n"
                 "else csv")
      ->type_name("csv|tsv|json")
      ->check(CLI::IsMember({"csv", "tsv", "json"}).description(""));
  app.add_option("--to", to, "text, markdown, html, csv or tsv (default text: the bordered table)")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "markdown", "html", "csv", "tsv"}).description(""));
  app.add_option("--style", o.style,
                 "glyph set of the text table by name (default light; --list-styles);\n"
                 "the \"markdown\" glyph set is a look, not --to markdown")
      ->type_name("NAME");
  app.add_flag("--list-styles", listStyles, "print the names of the glyph sets and exit");
  app.add_flag("--no-header", o.noHeader, "the first record is data; columns are named 1, 2, …");
  app.add_flag("--fit", fit,
               "fit the table to the terminal (default when\n"
               "standard output is a terminal)");
  app.add_flag("--no-fit", noFit, "never fit the table");
  app.add_option("--width", o.width, "fit the table to N cells")
      ->type_name("N")
      ->check(CLI::Range(1, 1000000).description(""));
  app.add_option("--color", colour,
                 "auto, always or never: header bold, negative numbers red (auto: on a\n"
                 "terminal; NO_COLOR and FORCE_COLOR honoured)")
      ->type_name("WHEN")
      ->check(CLI::IsMember({"auto", "always", "never"}).description(""));
  app.add_option("--align", aligns,
                 "COL=left|right|center, repeatable; COL a header name as given or a\n"
                 "1-based index")
      ->type_name("COL=WHERE")
      ->check(CLI::Validator(checkAlign, "", "align"));
  app.add_option("--merge", o.merge,
                 "vertical or hierarchical: join equal cells down the body's columns")
      ->type_name("HOW")
      ->check(CLI::IsMember({"vertical", "hierarchical"}).description(""));
  app.add_flag("--stream", o.stream,
               "draw rows as they are read, widths from the first --sample rows");
  app.add_option("--sample", o.sample, "rows read before a stream starts (default 1000)")
      ->type_name("N")
      ->check(CLI::Range(1, 100000000).description(""));
  app.add_option("--clusters", o.clusters,
                 "how emoji sequences count: codepoints (default), graphemes, or\n"
                 "terminal (asks the terminal)")
      ->type_name("MODE")
      ->check(CLI::IsMember({"codepoints", "graphemes", "terminal"}).description(""));
  app.add_option("--caption", o.caption, "a caption above the table, left-aligned")
      ->type_name("TEXT");
  app.set_version_flag("--version", std::string("vtab ") + VALQUIN_VTAB_VERSION);

  // Drops the program's name; an empty args has no name to drop.
  std::vector<std::string> argv(args.begin() + (args.empty() ? 0 : 1), args.end());
  std::reverse(argv.begin(), argv.end());  // CLI11 takes them last first
  try {
    app.parse(argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    parsed.exit = 0;
    return parsed;
  } catch (const CLI::CallForVersion& v) {
    out << v.what() << '\n';
    parsed.exit = 0;
    return parsed;
  } catch (const CLI::ParseError& e) {
    err << "vtab: " << e.what() << "\nRun with --help for more information.\n";
    parsed.exit = 2;
    return parsed;
  }
  // Ends the same way as a CLI11 parse error, for the checks that CLI11 cannot express.
  const auto usage = [&](const std::string& message) {
    err << "vtab: " << message << "\nRun with --help for more information.\n";
    parsed.exit = 2;
    return parsed;
  };
  if (listStyles) {
    for (std::string_view name : table::SymbolsNames()) out << name << '\n';
    parsed.exit = 0;
    return parsed;
  }
  if (fit && noFit) return usage("--fit and --no-fit exclude each other");
  // The style is checked after parsing because its valid names come from the table library's list,
  // not from a fixed set here.
  if (!table::SymbolsStyle(o.style)) {
    return usage("--style: no glyph set named \"" + o.style + "\" (--list-styles names them)");
  }
  if (!from.empty()) o.from = kFrom.at(from);
  o.to = kTo.at(to);
  o.colour = kColour.at(colour);
  if (fit) o.fit = true;
  if (noFit) o.fit = false;
  // Only an explicit --from json is refused here; a file found to be JSON by its extension or
  // content is refused when that file is read.
  if (o.noHeader && o.from == InputFormat::Json) {
    return usage("--no-header: JSON records name their columns");
  }
  for (const std::string& a : aligns) {
    // checkAlign has already required an '=', so eq is never npos here, and rfind splits at the
    // same place it did.
    const auto eq = a.rfind('=');
    o.aligns.push_back({a.substr(0, eq), a.substr(eq + 1)});
  }
  return parsed;
}

}  // namespace valquin::vtab
