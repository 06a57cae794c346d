#pragma once
// The checks behind the fuzz targets. Each takes one input, runs it through
// the code under test and checks properties that must hold for every input;
// it returns "" when all hold, else a description of the first that failed.
// Crashes, leaks and undefined behaviour are left to the sanitizers.
//
// The libFuzzer targets (*_fuzz.cpp) abort on a failure; the replay test runs
// every input kept under fuzz/corpus/<name>/ and fuzz/crashes/<name>/
// through the same checks.
//
//   CheckWidth(bytes) == ""   // Width and Truncate behaved on these bytes

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace valquin::fuzz {

using Input = std::span<const std::uint8_t>;

// The answer decoder: the whole input is an answer body.
std::string CheckDecode(Input data);

// The command line: the input split at zero bytes, program path first.
std::string CheckCommandLine(Input data);

// Width and Truncate: a flags byte (bit 0 East Asian, bit 1 narrow box
// drawing), the maximum width as a signed byte, a suffix length byte (taken
// modulo 8), the suffix, then the text.
std::string CheckWidth(Input data);

// WrapString and WrapStringWithSpaces: a flags byte as for CheckWidth, the
// limit as a signed byte, then the text.
std::string CheckWrap(Input data);

// A whole table render from a header, rows, configuration and glyph style
// read from the input; see render_check.cpp for the layout of the bytes.
std::string CheckRender(Input data);

// vtab's CSV reader: a delimiter byte (odd: tab, even: comma), then the
// input; the records read, written back as CSV, read the same.
std::string CheckCsv(Input data);

// The Markdown, HTML and CSV renderers: a table from the input, drawn and
// read back by the project's readers; see formats_check.cpp for the layout
// of the bytes.
std::string CheckMarkdownRender(Input data);
std::string CheckHtmlRender(Input data);
std::string CheckCsvRender(Input data);

// A table streamed with fitting and styles, against the same rendered in one
// batch; see stream_check.cpp for the layout of the bytes.
std::string CheckStream(Input data);

// width::Neutralize against a model of its own: a flags byte (bit 0 keep
// styles, bit 1 keep CR before LF, bits 2-3 the width flags), then the text.
std::string CheckNeutralize(Input data);

struct Target {
  std::string_view name;  // fuzz/corpus/<name>, fuzz/crashes/<name>, <name>_fuzz
  std::string (*check)(Input);

  friend void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }
};

inline constexpr Target kTargets[] = {
    {"decode", CheckDecode},
    {"command_line", CheckCommandLine},
    {"width", CheckWidth},
    {"wrap", CheckWrap},
    {"render", CheckRender},
    {"csv", CheckCsv},
    {"render_markdown", CheckMarkdownRender},
    {"render_html", CheckHtmlRender},
    {"render_csv", CheckCsvRender},
    {"stream", CheckStream},
    {"neutralize", CheckNeutralize},
};

}  // namespace valquin::fuzz
