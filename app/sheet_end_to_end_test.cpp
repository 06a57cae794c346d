// The rate sheet as a user gets it: build/valquin-testbed fetches an answer
// from the local HTTPS test server and prints it, in a child process of its
// own. Unless a test chooses otherwise, ambiguous characters are pinned to
// one cell so that the outcome does not depend on the locale the tests run
// under.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/https_server.hpp"
#include "testing/sheet_goldens.hpp"

namespace valquin::app {
namespace {

using namespace ::valquin::testing;

// The answer with control characters, each shown as U+FFFD, which counts
// one cell here.
const std::string kControlsSheet =
    "+----------+------+------------+------------+------------+------------+-------------+\n"
    "|   币种   | 缩写 | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 |  发布时间   |\n"
    "+----------+------+------------+------------+------------+------------+-------------+\n"
    "| 美\uFFFD[2J元 | U\uFFFDSD | 718.57\uFFFD    | \uFFFD712.78    | \uFFFD31m721.59 | "
    "721.59\uFFFD    | 2025-11-04\uFFFD |\n"
    "|          |      |            |            |            |            |  10:30:00\uFFFD  |\n"
    "+----------+------+------------+------------+------------+------------+-------------+\n" +
    kSheetFootnotes;

// The same where East Asian ambiguous characters, U+FFFD among them, take two.
const std::string kControlsSheetEastAsian =
    "+-----------+-------+------------+------------+-------------+------------+--------------+\n"
    "|   币种    | 缩写  | 现汇买入价 | 现钞买入价 | 现汇卖出价  | 现钞卖出价 |   发布时间   |\n"
    "+-----------+-------+------------+------------+-------------+------------+--------------+\n"
    "| 美\uFFFD[2J元 | U\uFFFDSD | 718.57\uFFFD   | \uFFFD712.78   | \uFFFD31m721.59 | "
    "721.59\uFFFD   | 2025-11-04\uFFFD |\n"
    "|           |       |            |            |             |            |  10:30:00\uFFFD  "
    "|\n"
    "+-----------+-------+------------+------------+-------------+------------+--------------+\n" +
    kSheetFootnotes;

// Where the output could still steer a terminal: any C0 control but line
// feed, DEL, a C1 control (as U+0080..U+009F or as a stray byte), or a
// bidirectional-text control.
std::string firstControl(std::string_view out) {
  for (std::size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    const auto next = i + 1 < out.size() ? static_cast<unsigned char>(out[i + 1]) : 0;
    const bool c1 = (b == 0xC2 && next >= 0x80 && next <= 0x9F) || (b >= 0x80 && b <= 0x9F);
    if ((b < 0x20 && b != '\n') || b == 0x7F || c1) {
      return "byte " + std::to_string(b) + " at offset " + std::to_string(i);
    }
    const std::string_view three = out.substr(i, 3);
    const auto third = three.size() == 3 ? static_cast<unsigned char>(three[2]) : 0;
    // U+061C; U+200E, U+200F and U+202A..U+202E; U+2066..U+2069.
    const bool bidi = (b == 0xD8 && next == 0x9C) ||
                      (b == 0xE2 && next == 0x80 &&
                       (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) ||
                      (b == 0xE2 && next == 0x81 && third >= 0xA6 && third <= 0xA9);
    if (bidi) return "bidi control at offset " + std::to_string(i);
    // Step over a whole sequence so that its continuation bytes are not
    // taken for stray ones.
    i += b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  }
  return "";
}

class SheetEndToEnd : public ::testing::Test {
 protected:
  // widthEnv: the variables that choose the East Asian width mode; all
  // others of that kind are removed.
  ChildResult fetch(const std::string& path,
                    std::vector<std::string> widthEnv = {"RUNEWIDTH_EASTASIAN=0"}) {
    widthEnv.insert(widthEnv.end(), {"VALQUIN_TESTBED_URL=" + server_.url(path),
                                     "VALQUIN_TESTBED_ROOTS=" + certsDir() + "/ca.pem",
                                     "VALQUIN_TESTBED_TIMEOUT_MS=10000"});
    ChildOptions options;
    options.env = environmentWith(
        widthEnv, {"RUNEWIDTH_EASTASIAN", "LC_ALL", "LC_CTYPE", "LANG", "TERM_PROGRAM",
                   "TERM_PROGRAM_WSL", "VTE_VERSION", "ALACRITTY_LOG", "TERM"});
    return runChild({binaryDir() + "/valquin-testbed"}, options);
  }

  TestServer server_;
};

TEST_F(SheetEndToEnd, AnswersBecomeExactlyTheseSheets) {
  const std::string sample = readFile(sourceDir() + "/rates/testdata/sample_latest_sheet.txt");
  ASSERT_NE(sample, "") << "the sample sheet fixture is missing";
  const struct {
    const char* path;
    std::string want;
  } cases[] = {
      // About 27 currencies, wide names widening the first column.
      {"/exchanges/ns/getLatest", sample},
      // Compressed on the wire, the same sheet.
      {"/gzip", sample},
      {"/answer/two_records", kTwoRecordSheet},
      // No rows: no rule under the header, and the last column as wide as its header.
      {"/answer/empty_list",
       "+------+------+------------+------------+------------+------------+----------+\n"
       "| 币种 | 缩写 | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 | 发布时间 |\n"
       "+------+------+------------+------------+------------+------------+----------+\n" +
           kSheetFootnotes},
      // Spaces around values are shown and widen their columns; an empty date
      // and time leave the one space between them.
      {"/answer/spaces",
       "+--------+------+------------+------------+------------+------------+----------------------"
       "-+\n"
       "|  币种  | 缩写 | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 |       发布时间       "
       " |\n"
       "+--------+------+------------+------------+------------+------------+----------------------"
       "-+\n"
       "|   美元 | USD  |  718.57    | 712.78     | 721.59     | 721.59     |                      "
       " |\n"
       "| 欧元   |  EUR | 826.14     | 800.47     | 832.19     | 834.89     | 2025-11-04   "
       "10:30:00 |\n"
       "+--------+------+------------+------------+------------+------------+----------------------"
       "-+\n" +
           kSheetFootnotes},
      // A null element is a record with every text empty, in its place.
      {"/answer/null_record",
       "+------+------+------------+------------+------------+------------+---------------------+\n"
       "| 币种 | 缩写 | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 |      发布时间       |\n"
       "+------+------+------------+------------+------------+------------+---------------------+\n"
       "| 美元 | USD  | 718.57     | 712.78     | 721.59     | 721.59     | 2025-11-04 10:30:00 |\n"
       "|      |      |            |            |            |            |                     |\n"
       "| 欧元 | EUR  | 826.14     | 800.47     | 832.19     | 834.89     | 2025-11-04 10:30:00 |\n"
       "+------+------+------------+------------+------------+------------+---------------------+"
       "\n" +
           kSheetFootnotes},
      // ESC, CR, DEL, BEL, NUL and the C1 controls CSI and NEL arrive as JSON
      // escapes; each is shown as U+FFFD. A line feed stays and breaks the
      // cell into two lines, inside the table.
      {"/answer/controls", kControlsSheet},
      // Bidirectional-text controls arrive raw in every column (overrides,
      // embeddings, isolates, marks); a terminal that shapes bidi text would
      // reorder 721.59 into 95.127. Each is shown as U+FFFD.
      {"/answer/bidi",
       "+-------+-------+------------+------------+------------+------------+----------------------"
       "----+\n"
       "| 币种  | 缩写  | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 |         发布时间     "
       "    |\n"
       "+-------+-------+------------+------------+------------+------------+----------------------"
       "----+\n"
       "| 美\uFFFD元 | \uFFFDUSD\uFFFD | \uFFFD718.57    | 712\uFFFD.78    | \uFFFD721.59    "
       "| \uFFFD721.59\uFFFD   | \uFFFD2025-11-04\uFFFD \uFFFD10:30:00\uFFFD\uFFFD |\n"
       "+-------+-------+------------+------------+------------+------------+----------------------"
       "----+\n" +
           kSheetFootnotes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ChildResult got = fetch(c.path);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, c.want);
    EXPECT_EQ(firstControl(got.out), "");
  }
}

// The width mode is settled from the environment before the sheet is drawn:
// a Chinese locale widens ambiguous characters unless a modern terminal says
// otherwise, and the override beats both.
TEST_F(SheetEndToEnd, WidthModeFromTheEnvironmentShapesTheSheet) {
  const struct {
    std::vector<std::string> env;
    const std::string& want;
  } cases[] = {
      {{"LANG=zh_CN.UTF-8"}, kControlsSheetEastAsian},
      {{"LANG=zh_CN.UTF-8", "TERM=xterm-256color"}, kControlsSheet},
      {{"LANG=en_US.UTF-8", "TERM=xterm-256color", "RUNEWIDTH_EASTASIAN=yes"},
       kControlsSheetEastAsian},
      {{"LC_ALL=C", "LANG=zh_CN.UTF-8"}, kControlsSheet},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& e : c.env) trace += e + " ";
    SCOPED_TRACE(trace);
    const ChildResult got = fetch("/answer/controls", c.env);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, c.want);
  }
}

}  // namespace
}  // namespace valquin::app
