// vtab as its users run it: the built program, its standard streams and its
// exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/process.hpp"
#include "testing/tmux.hpp"
#include "width/width.hpp"

namespace valquin::vtab {
namespace {

using namespace ::valquin::testing;
using Lines = std::vector<std::string>;

// The program under test: the file named vtab inside binaryDir().
std::string vtabPath() { return binaryDir() + "/vtab"; }

// Box-drawing glyphs one cell wide, whatever the machine's locale says.
const std::vector<std::string> kEnv = {"RUNEWIDTH_EASTASIAN=0"};

// vtab with args, standard input holding input, the environment's colour
// and fitting variables taken out.
ChildResult vtab(const std::vector<std::string>& args, const std::string& input = "",
                 const std::vector<std::string>& env = {}) {
  // The input goes to a file in a scratch directory and reaches vtab by shell redirection, so
  // standard input is a regular file that ends, not a terminal.
  TempDir dir;
  const std::string in = dir.write("stdin", input);
  // exec makes the shell become vtab, so the status and streams the test sees are vtab's own
  // rather than the shell's.
  std::string command = "exec " + quoteForShell(vtabPath());
  // Each argument is quoted, so spaces, quotes or shell characters in it reach vtab unchanged.
  for (const std::string& a : args) command += " " + quoteForShell(a);
  command += " <" + quoteForShell(in);
  ChildOptions options;
  // kEnv comes first and the caller's variables after it, so a test can add FORCE_COLOR=1 or
  // COLUMNS=40 on top.
  std::vector<std::string> set = kEnv;
  set.insert(set.end(), env.begin(), env.end());
  // Removing these means the runner's own environment cannot change colour or fitting; tests that
  // want them pass them in env.
  options.env = environmentWith(set, {"NO_COLOR", "FORCE_COLOR", "COLUMNS"});
  return runChild({"/bin/sh", "-c", command}, options);
}

// getline drops each newline and keeps a last line that has none; empty text gives no lines.
Lines split(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line gets a newline, the last one included, matching how vtab ends its output.
std::string joined(const Lines& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(Vtab, DrawsCsvWithNumbersToTheRight) {
  // The second row has five fields against four headers, so a fifth column with an empty header
  // appears; 苹果 is four cells wide, as wide as "name".
  const ChildResult r = vtab({}, "name,qty,price,code\n苹果,3,-1.5,1,234\n\"x, y\",10,N/A,7\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // A good run writes nothing to err.
  EXPECT_EQ(r.err, "");
  // Ragged rows padded; "1,234" is two fields here, and a column with text
  // ("234" under no header) is padded with empty cells.
  EXPECT_EQ(r.out, joined({
                       "┌──────┬─────┬───────┬──────┬─────┐",
                       "│ name │ qty │ price │ code │     │",
                       "├──────┼─────┼───────┼──────┼─────┤",
                       "│ 苹果 │   3 │  -1.5 │    1 │ 234 │",
                       "│ x, y │  10 │   N/A │    7 │     │",
                       "└──────┴─────┴───────┴──────┴─────┘",
                   }));
}

// Real CSV and TSV written by Python's csv module (quotes, delimiters and
// line breaks in fields, empty fields, spaces at both ends, Chinese, emoji,
// combining marks) come back as the same records from --to csv and --to tsv.
TEST(Vtab, PythonCsvRoundTrip) {
  const std::string python = findOnPath("python3");
  // findOnPath gives an empty string when python3 is not found; the test is then skipped, not
  // failed.
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  TempDir dir;
  ChildOptions options;
  options.env = environmentWith(kEnv);
  // The script gets vtab's path and a scratch directory; its exit status alone decides the test,
  // and its output shows only on failure.
  const ChildResult r = runChild(
      {python, std::string(VALQUIN_TEST_DATA) + "/csv_round_trip.py", vtabPath(), dir.path()},
      options);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(Vtab, NumericColumnsAndAlignments) {
  const std::string csv = "id,amount,label,mixed\n1,1e3,-,1\n2,-20.25,--,x\n3,,N/A,2\n";
  const ChildResult r =
      vtab({"--to", "markdown", "--align", "label=center", "--align", "1=left"}, csv);
  EXPECT_EQ(r.status, 0) << r.err;
  // The separator row is the second line: id is numeric but forced left by "1=left" (columns count
  // from 1), amount is right as numbers, label is centred by name, and mixed holds "x", so it is
  // left.
  EXPECT_EQ(split(r.out).at(1), "| :-- | --: | :-: | :-- |");
  const ChildResult bad = vtab({"--align", "nosuch=left"}, csv);
  // An unknown column name is an input error (status 1), not a command-line error (2), since only
  // the input's header can settle it.
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "vtab: (standard input): --align: no column named \"nosuch\"\n");
}

TEST(Vtab, HeadersAsGiven) {
  // Not upper-cased, not split at underscores, in every output.
  const std::string csv = "first_name,Straße\nann,x\n";
  EXPECT_EQ(split(vtab({}, csv).out).at(1), "│ first_name │ Straße │");
  // Markdown output escapes the underscore as "\_".
  EXPECT_EQ(split(vtab({"--to", "markdown"}, csv).out).at(0), "| first\\_name | Straße |");
  // CSV output ends each record with CRLF.
  EXPECT_EQ(vtab({"--to", "csv"}, csv).out, "first_name,Straße\r\nann,x\r\n");
}

TEST(Vtab, NoHeaderNamesColumnsByNumber) {
  const std::string csv = "a,b\nc,d,e\n";
  // With --no-header the first line is a record; the shorter row is padded with an empty field to
  // three columns.
  EXPECT_EQ(vtab({"--no-header", "--to", "csv"}, csv).out, "a,b,\r\nc,d,e\r\n");
  // The header row is then the column numbers.
  EXPECT_EQ(split(vtab({"--no-header"}, csv).out).at(1), "│ 1 │ 2 │ 3 │");
  const ChildResult json = vtab({"--no-header"}, "{\"a\":1}\n");
  // Given JSON input this is an input error with status 1; naming json with --from turns the same
  // pair into a command-line error (status 2, below).
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.err, "vtab: (standard input): --no-header: JSON records name their columns\n");
}

TEST(Vtab, JsonLinesAndArrays) {
  // The blank line is skipped; columns follow first appearance (b, a, c), null becomes an empty
  // cell, and the nested object comes back as compact JSON text.
  const std::string lines =
      "{\"b\":1,\"a\":\"x\"}\n{\"c\":{\"k\":[1,true,null]},\"b\":-2.5}\n\n"
      "{\"a\":\"y, \\\"z\\\"\",\"c\":true,\"b\":null}\n";
  const std::string array =
      "[\n  {\"b\": 1, \"a\": \"x\"},\n  {\"c\": {\"k\": [1, true, null]}, \"b\": -2.5},\n"
      "  {\"a\": \"y, \\\"z\\\"\", \"c\": true, \"b\": null}\n]\n";
  const std::string want =
      "b,a,c\r\n1,x,\r\n-2.5,,\"{\"\"k\"\":[1,true,null]}\"\r\n,\"y, \"\"z\"\"\",true\r\n";
  for (const std::string& input : {lines, array}) {
    const ChildResult r = vtab({"--to", "csv"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want);
  }
  // JSON numbers are numbers: right-aligned.
  EXPECT_EQ(split(vtab({}, lines).out).at(3), "│    1 │ x      │                     │");
}

TEST(Vtab, FormatFromExtensionFlagOrFirstByte) {
  TempDir dir;
  // Read as TSV by its extension, "1,2" is one field, so the CSV output quotes it.
  const std::string tsv = dir.write("t.tsv", "a\tb\n1,2\t3\n");
  // The .txt extension gives no format and the text starts with spaces before '[', yet it is read
  // as JSON.
  const std::string json = dir.write("data.txt", "  [{\"k\":\"v\"}]");
  EXPECT_EQ(vtab({"--to", "csv", tsv}).out, "a,b\r\n\"1,2\",3\r\n");
  EXPECT_EQ(vtab({"--to", "csv", json}).out, "k\r\nv\r\n");
  EXPECT_EQ(vtab({"--to", "csv", "--from", "tsv"}, "a\tb\n").out, "a,b\r\n");
  // --from csv overrides both the extension and the first byte, and reading the JSON text as CSV
  // raises no error.
  EXPECT_EQ(vtab({"--to", "tsv", "--from", "csv", json}).err,
            "");  // read as CSV: one field per line
}

TEST(Vtab, SeveralFilesOneTableEach) {
  TempDir dir;
  const std::string a = dir.write("a.csv", "x\n1\n");
  const std::string empty = dir.write("empty.csv", "");
  // A byte order mark and CRLF line ends are both dropped: the header is plain "y".
  const std::string b = dir.write("b.csv", "\xEF\xBB\xBFy\r\n2\r\n");
  // "-" reads standard input in its place among the files; the empty file draws no table, so no
  // extra blank line appears for it.
  const ChildResult r = vtab({"--style", "ascii", a, empty, "-", b}, "z\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, joined({"+---+", "| x |", "+---+", "| 1 |", "+---+", "", "+---+", "| z |",
                           "+---+", "", "+---+", "| y |", "+---+", "| 2 |", "+---+"}));
}

TEST(Vtab, HeaderOnlyAndEmptyInputs) {
  // A header with no records draws top border, header and bottom border only.
  EXPECT_EQ(vtab({"--style", "ascii"}, "a,b\n").out,
            joined({"+---+---+", "| a | b |", "+---+---+"}));
  // Input with no header at all draws nothing and still succeeds.
  for (const std::string input : {"", "\n\n", "[]", "\xEF\xBB\xBF"}) {
    const ChildResult r = vtab({}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

TEST(Vtab, ColourOnlyWhenAsked) {
  const std::string csv = "n,t\n-1,-x\n2,y\n";
  const ChildResult on = vtab({"--color", "always"}, csv);
  EXPECT_NE(on.out.find("\x1b[1mn\x1b[0m"), std::string::npos) << on.out;    // header bold
  EXPECT_NE(on.out.find("\x1b[31m-1\x1b[0m"), std::string::npos) << on.out;  // negative red
  EXPECT_EQ(on.out.find("\x1b[31m-x"), std::string::npos) << on.out;         // text stays plain
  // Output to a pipe has no colour by default.
  EXPECT_EQ(vtab({}, csv).out.find('\x1b'), std::string::npos);              // a pipe: no colour
  // FORCE_COLOR turns colour on for a pipe.
  EXPECT_NE(vtab({}, csv, {"FORCE_COLOR=1"}).out.find('\x1b'), std::string::npos);
  // --color never wins over FORCE_COLOR.
  EXPECT_EQ(vtab({"--color", "never"}, csv, {"FORCE_COLOR=1"}).out.find('\x1b'), std::string::npos);
}

// Controls and invalid UTF-8 in cells reach no terminal: the engine
// neutralises them.
TEST(Vtab, HostileCellsAreNeutralised) {
  // The cell holds escape sequences and a bell; the next holds bytes that are not valid UTF-8; the
  // checks require no ESC or BEL byte in the output.
  const ChildResult r = vtab({}, "a\n\"\x1b]0;owned\x07\x1b[2J\"\n\"bad \xff\xfe utf-8\"\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
}

TEST(Vtab, FitsToAWidth) {
  const std::string csv =
      "name,note\n苹果,the quick brown fox jumps over the lazy dog 敏捷的棕色狐狸跳过了懒狗\n";
  for (int width : {30, 40, 60}) {
    SCOPED_TRACE(width);
    const ChildResult r = vtab({"--width", std::to_string(width)}, csv);
    EXPECT_EQ(r.status, 0) << r.err;
    const Lines lines = split(r.out);
    ASSERT_GT(lines.size(), 5u);
    // Widths are measured in display cells by width::Width, not in bytes, since the text mixes
    // Chinese and Latin.
    for (const std::string& line : lines) EXPECT_LE(width::Width(line), width) << line;
  }
  // A table that is narrow enough is drawn as it is.
  EXPECT_EQ(vtab({"--width", "200"}, csv).out, vtab({"--no-fit"}, csv).out);
  // COLUMNS decides for --fit when the output is no terminal.
  EXPECT_EQ(vtab({"--fit"}, csv, {"COLUMNS=40"}).out, vtab({"--width", "40"}, csv).out);
}

// Every glyph set by its name draws a closed box of lines of one width.
TEST(Vtab, EveryStyleByNameDrawsABox) {
  const ChildResult list = vtab({"--list-styles"});
  ASSERT_EQ(list.status, 0);
  const Lines names = split(list.out);
  // --list-styles prints one name per line: 44 of them, "ascii" first.
  EXPECT_EQ(names.size(), 44u);
  EXPECT_EQ(names.front(), "ascii");
  for (const std::string& name : names) {
    if (name == "nothing") continue;
    SCOPED_TRACE(name);
    const ChildResult r = vtab({"--style", name}, "h1,h2\nab,cdef\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const Lines lines = split(r.out);
    // Five lines: top border, header, separator, row, bottom border.
    ASSERT_EQ(lines.size(), 5u) << r.out;
    for (const std::string& line : lines)
      EXPECT_EQ(width::Width(line), width::Width(lines[1])) << line;
    // The three border lines must hold none of the characters of the cell text.
    for (std::size_t i : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
      EXPECT_EQ(lines[i].find_first_of("abcdefh12"), std::string::npos) << lines[i];
    }
  }
  const ChildResult bad = vtab({"--style", "Light"});
  // "Light" is not accepted as a style: status 2, like any malformed command line.
  EXPECT_EQ(bad.status, 2);
}

// Each malformed command line: status 2, one message and the hint, no output.
TEST(Vtab, BadCommandLines) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--from", "xml"},
      {"--to"},
      {"--width", "0"},
      {"--width", "ten"},
      {"--sample", "-1"},
      {"--align", "x"},
      {"--align", "x=middle"},
      {"--color", "sometimes"},
      {"--merge", "across"},
      {"--fit", "--no-fit"},
      {"--style", "nope"},
      {"--from", "json", "--no-header"},
      {"--clusters", "bytes"},
      {"-x"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const ChildResult r = vtab(args, "a\n1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("vtab: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nRun with --help for more information.\n")) << r.err;
    // Exactly two newlines: the one-line message and the hint.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  }
  const ChildResult help = vtab({"--help"});
  EXPECT_EQ(help.status, 0);
  // The help is checked for one sentence that tells the glyph set named markdown apart from --to
  // markdown.
  EXPECT_NE(help.out.find("the \"markdown\" glyph set is a look, not --to markdown"),
            std::string::npos);
  EXPECT_TRUE(vtab({"--version"}).out.starts_with("vtab "));
}

TEST(Vtab, BadInputDrawsNothing) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } cases[] = {
      {{}, "a,b\n1,2\n\"open,3\n4,5\n", "vtab: (standard input):3: unterminated quoted field\n"},
      {{"--stream"},
       "a,b\n1,2\n\"open,3\n",
       "vtab: (standard input):3: unterminated quoted field\n"},
      {{},
       "{\"a\":1}\n{\"a\":tru}\n",
       "vtab: (standard input):2: invalid JSON: syntax error while parsing value - invalid "
       "literal; last read: '\"a\":tru}'\n"},
      {{}, "[{\"a\":1},\n 2]", "vtab: (standard input):2: a JSON record must be an object\n"},
      {{dir.path() + "/missing.csv"},
       "",
       "vtab: " + dir.path() + "/missing.csv: No such file or directory\n"},
      {{dir.path()}, "", "vtab: " + dir.path() + ": Is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const ChildResult r = vtab(c.args, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // The good inputs around a bad one are drawn; the status tells.
  const std::string good = dir.write("good.csv", "g\n1\n");
  const std::string bad = dir.write("bad.csv", "b\n\"\n");
  // The good file is drawn both times with a blank line between; the bad one adds neither a table
  // nor a blank line.
  const ChildResult r = vtab({"--style", "ascii", good, bad, good});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vtab: " + bad + ":2: unterminated quoted field\n");
  EXPECT_EQ(r.out, joined({"+---+", "| g |", "+---+", "| 1 |", "+---+", "", "+---+", "| g |",
                           "+---+", "| 1 |", "+---+"}));
}

// A stream that meets a bad record after its sample closes what it drew.
TEST(Vtab, StreamClosesItsTableThenReports) {
  const struct {
    std::string input;
    std::string err;
  } cases[] = {
      {"a,b\n1,2\n3,4,5\n",
       "vtab: (standard input):3: 3 fields, more than the stream's 2 columns (a larger --sample, "
       "or no --stream)\n"},
      {"{\"a\":1}\n{\"a\":2,\"b\":3}\n",
       "vtab: (standard input):2: key \"b\" first seen after the stream's sample (a larger "
       "--sample, or no --stream)\n"},
      {"a\n1\n\"2\n", "vtab: (standard input):3: unterminated quoted field\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // --sample 1 fixes the columns and widths from the header and first record; any later record
    // that needs more is the error.
    const ChildResult r = vtab({"--stream", "--sample", "1", "--style", "ascii"}, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    const Lines lines = split(r.out);
    // Top border, header, separator, first row and a closing bottom border, which matches the top.
    ASSERT_EQ(lines.size(), 5u) << r.out;
    EXPECT_EQ(lines.back(), lines.front());  // the bottom border closes it
  }
  // With a sample that holds the wider row, the same input is fine.
  EXPECT_EQ(vtab({"--stream", "--sample", "2"}, "a,b\n1,2\n3,4,5\n").status, 0);
}

TEST(Vtab, StreamDrawsWhatABatchDraws) {
  std::string csv = "n,square,word\n";
  // Squares grow to 2500, wider than the first five rows' widest (25), yet the streamed output
  // must equal the batch output byte for byte.
  for (int i = 1; i <= 50; ++i) csv += std::to_string(i) + "," + std::to_string(i * i) + ",w\n";
  for (const std::string to : {"csv", "markdown", "html"}) {
    SCOPED_TRACE(to);
    EXPECT_EQ(vtab({"--stream", "--sample", "5", "--to", to}, csv).out,
              vtab({"--to", to}, csv).out);
  }
}

TEST(Vtab, OutputFailures) {
  std::string big = "a,b\n";
  for (int i = 0; i < 20000; ++i) big += std::to_string(i) + ",some text\n";
  TempDir dir;
  const std::string input = dir.write("big.csv", big);
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--stream"},
        std::vector<std::string>{"--help"}}) {
    SCOPED_TRACE(::testing::PrintToString(extra));
    std::string command = quoteForShell(vtabPath());
    for (const auto& a : extra) command += " " + a;
    ChildOptions options;
    options.env = environmentWith(kEnv);
    const ChildResult full = runChild(
        {"/bin/sh", "-c", "exec " + command + " " + quoteForShell(input) + " >/dev/full"}, options);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "vtab: No space left on device\n");
    if (extra.empty() || extra[0] != "--help") {
      ChildOptions closing = options;
      closing.closeStdoutEarly = true;
      std::vector<std::string> argv = {vtabPath()};
      argv.insert(argv.end(), extra.begin(), extra.end());
      argv.push_back(input);
      const ChildResult closed = runChild(argv, closing);
      // A reader that closes early ends the run with the closed-pipe status 141 and no message.
      EXPECT_EQ(closed.status, 141);
      EXPECT_EQ(closed.err, "");
    }
  }
}

// Reads from fd until text has arrived (or 20 s have passed), into seen.
bool readUntil(int fd, std::string& seen, std::string_view text) {
  // One deadline for the whole wait; each poll waits only for the time that is left.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // A timeout or a poll error ends the wait unsuccessfully.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    // End of file or a read error before text arrived also fails.
    if (n <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// A slow pipe: the writer sends its second half only after the first rows
// have shown, so the test passes only when a stream draws them early.
TEST(Vtab, StreamShowsRowsBeforeTheInputEnds) {
  TempDir dir;
  const std::string go = dir.path() + "/go";
  // The writer sends the header and first row, waits until the file go exists, then sends the
  // second row; until then vtab's input stays open.
  const std::string command = "{ printf 'a,b\\n1,first\\n'; while [ ! -e " + quoteForShell(go) +
                              " ]; do sleep 0.05; done; printf '2,later\\n'; } | " +
                              quoteForShell(vtabPath()) + " --stream --sample 1 --style ascii";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string seen;
  // With the ascii style a cell ends in " |", so "first |" means the first row is drawn.
  const bool early = readUntil(fileno(pipe), seen, "first |");
  EXPECT_TRUE(early) << "the first row did not show before the input ended: " << seen;
  // The writer is still waiting, so the second row cannot have been drawn.
  EXPECT_EQ(seen.find("later"), std::string::npos);
  // Creating go lets the writer send its last row and end the input.
  dir.write("go", "");
  EXPECT_TRUE(readUntil(fileno(pipe), seen, "later |")) << seen;
  std::string rest;
  char buf[4096];
  // The rest is read to end of file before pclose, so vtab can finish writing and exit with 0.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) rest.append(buf, n);
  EXPECT_EQ(pclose(pipe), 0);
  const Lines lines = split(seen + rest);
  // Top border, header, separator, two rows and a bottom border that matches the top.
  ASSERT_EQ(lines.size(), 6u) << seen + rest;
  EXPECT_EQ(lines.back(), lines.front());
}

}  // namespace
}  // namespace valquin::vtab
