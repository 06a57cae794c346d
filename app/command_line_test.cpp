/*
 * Table tests for ParseCommandLine and Quote. Every switch case is run with "./valquin" as its
 * program name, which is why kUsage names that path. A status of -1 means the scan must succeed
 * and author is compared; otherwise the Stop's status and whole text must match. Separate tests
 * check that the usage listing repeats any program name verbatim and that Quote escapes ASCII
 * controls, invisible Unicode and malformed bytes.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace valquin::app {
namespace {

// This is what Usage("./valquin") returns. Every error row appends it after its message line.
const std::string kUsage = "Usage of ./valquin:\n  -author\n    \t\n";

struct Case {
  std::vector<std::string> args;  // after the program name
  // Only read when status is -1; a stopped scan has no CommandLine to compare.
  bool author;                    // when the scan succeeds
  int status;                     // -1: no stop
  std::string err;                // what a stop writes
};

TEST(ParseCommandLine, SwitchTable) {
  // The order of rows does not matter. Each row calls the parser afresh, so rows such as a later
  // -h hiding a later -x depend only on that row's own arguments.
  const Case cases[] = {
      {{}, false, -1, ""},
      {{"-author"}, true, -1, ""},
      {{"--author"}, true, -1, ""},
      {{"-author=true"}, true, -1, ""},
      {{"-author=false"}, false, -1, ""},
      {{"-author=1"}, true, -1, ""},
      {{"--author=0"}, false, -1, ""},
      {{"-author=t"}, true, -1, ""},
      {{"-author=T"}, true, -1, ""},
      {{"-author=TRUE"}, true, -1, ""},
      {{"-author=True"}, true, -1, ""},
      {{"-author=f"}, false, -1, ""},
      {{"-author=F"}, false, -1, ""},
      {{"-author=FALSE"}, false, -1, ""},
      {{"-author=False"}, false, -1, ""},
      // A value in the next argument is not taken: "false" ends the scan.
      {{"-author", "false"}, true, -1, ""},
      {{"-author", "extra", "words"}, true, -1, ""},
      {{"extra", "-author"}, false, -1, ""},
      {{"-", "-author"}, false, -1, ""},
      {{"--", "-author"}, false, -1, ""},
      {{"-author", "--", "-x"}, true, -1, ""},
      {{"-author", "-author=false"}, false, -1, ""},  // the last one wins
      {{"-author=false", "-author"}, true, -1, ""},
      {{"-author", "extra", "-x"}, true, -1, ""},  // nothing after the scan's end is looked at
      {{"-author", "-x"}, false, 2, "flag provided but not defined: -x\n" + kUsage},
      {{"--x=1"}, false, 2, "flag provided but not defined: -x\n" + kUsage},
      {{"-Author"}, false, 2, "flag provided but not defined: -Author\n" + kUsage},
      {{"-author=yes"},
       false,
       2,
       "invalid boolean value \"yes\" for -author: parse error\n" + kUsage},
      {{"-author="}, false, 2, "invalid boolean value \"\" for -author: parse error\n" + kUsage},
      {{"-author=a\"b\\\n\x1b\xff\u00a0\u4e2d"},
       false,
       2,
       "invalid boolean value \"a\\\"b\\\\\\n\\x1b\\xff\\u00a0\u4e2d\" for -author: parse error\n" +
           kUsage},
      {{"---author"}, false, 2, "bad flag syntax: ---author\n" + kUsage},
      {{"-=x"}, false, 2, "bad flag syntax: -=x\n" + kUsage},
      {{"--=x"}, false, 2, "bad flag syntax: --=x\n" + kUsage},
      {{"-author", "---"}, false, 2, "bad flag syntax: ---\n" + kUsage},
      {{"-h"}, false, 0, kUsage},
      {{"-help"}, false, 0, kUsage},
      {{"--h"}, false, 0, kUsage},
      {{"--help"}, false, 0, kUsage},
      {{"-help=1"}, false, 0, kUsage},
      {{"-h=nonsense"}, false, 0, kUsage},
      {{"-author", "-h", "-x"}, false, 0, kUsage},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"./valquin"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string trace;
    // Brackets around each argument make empty strings and embedded spaces visible in a failure.
    for (const std::string& a : c.args) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    const auto got = ParseCommandLine(args);
    if (c.status < 0) {
      // ASSERT ends the case before got is dereferenced, and it shows the Stop text that came back
      // unexpectedly.
      ASSERT_TRUE(got.has_value()) << got.error().text;
      EXPECT_EQ(got->author, c.author);
    } else {
      ASSERT_FALSE(got.has_value());
      // A help row expects status 0 and exactly the listing. An error row expects status 2 and its
      // message followed by the listing.
      EXPECT_EQ(got.error().status, c.status);
      EXPECT_EQ(got.error().text, c.err);
    }
  }
}

TEST(ParseCommandLine, UsageNamesTheProgramAsInvoked) {
  // The empty name and the name with a space show that the program is copied as it is, with no
  // quoting.
  for (const std::string program : {"valquin", "/usr/local/bin/valquin", "", "a b"}) {
    const std::vector<std::string> args = {program, "-help"};
    const auto got = ParseCommandLine(args);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text, "Usage of " + program + ":\n  -author\n    \t\n");
  }
  // With no arguments there is no args[0] and no switch to read, so the scan succeeds.
  EXPECT_TRUE(ParseCommandLine(std::vector<std::string>{}).has_value());  // no program name at all
}

// Each row gives raw input and the exact quoted output. The last row's bytes are not valid UTF-8
// and come out one \x escape per byte.
TEST(Quote, EscapesWhatDoesNotPrint) {
  const struct {
    std::string text, want;
  } cases[] = {
      {"", "\"\""},
      {"yes", "\"yes\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\a\b\f\n\r\t\v", "\"\\a\\b\\f\\n\\r\\t\\v\""},
      {std::string("\0\x1f\x7f", 3), "\"\\x00\\x1f\\x7f\""},
      {"\xc2\x85", "\"\\u0085\""},                          // C1 control
      {"\u200b\u2028\ufeff", "\"\\u200b\\u2028\\ufeff\""},  // format and separator characters
      {"\u3000", "\"\\u3000\""},                            // a space other than U+0020
      {"\U000E0001", "\"\\U000e0001\""},                    // a tag character
      {"美元 €", "\"美元 €\""},
      {"\xff\xe4\xb8", "\"\\xff\\xe4\\xb8\""},  // not UTF-8: byte by byte
  };
  for (const auto& c : cases) {
    // The expected text names the row, since the inputs hold bytes that would not display.
    SCOPED_TRACE(c.want);
    EXPECT_EQ(Quote(c.text), c.want);
  }
}

}  // namespace
}  // namespace valquin::app
