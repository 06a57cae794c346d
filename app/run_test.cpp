#include "app/run.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/logger.hpp"
#include "testing/https_server.hpp"
#include "testing/sheet_goldens.hpp"

namespace valquin::app {
namespace {

using namespace ::valquin::testing;

const std::string kAuthorBlock =
    "welcome to our website https://valquin.dev\n"
    "----------------------------------------\n"
    "软件名称：Valquin\n"
    "腾讯扣扣：2384061957\n"
    "电子邮箱：hello@valquin.dev\n"
    "----------------------------------------\n";

const std::string kUsage = "Usage of valquin:\n  -author\n    \t\n";

// The dated failure line around message.
std::string failurePattern(const std::string& message) {
  return R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} 获取工商银行牌价错误：)" + message + "\r\n";
}

struct Outcome {
  int status;
  std::string out, err;
  std::size_t requests;  // how many reached the server
};

class RunTest : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> args, const std::string& path) {
    args.insert(args.begin(), "valquin");
    std::ostringstream out, err;
    const std::size_t before = recordedRequests(dir_.path()).size();
    const int status = app::Run(args, out, err, {.url = server_.url(path), .roots = ca_});
    return {status, out.str(), err.str(), recordedRequests(dir_.path()).size() - before};
  }

  TempDir dir_;
  TestServer server_{"localhost", dir_.path()};
  std::string ca_ = readFile(certsDir() + "/ca.pem");
};

TEST_F(RunTest, ArgumentsChooseBetweenAuthorBlockFetchAndUsage) {
  // A fetch (of an answer with code 1) shows as one request and the failure line.
  const std::regex fetchFailed(
      failurePattern(R"(resp code is 1, body is \{"code":1,"message":"系统繁忙"\}\n)"));
  const struct {
    std::vector<std::string> args;
    int status;
    bool fetches;
    std::string out, err;  // err: when there is no fetch
  } cases[] = {
      {{}, 0, true, "", ""},
      {{"-author"}, 0, false, kAuthorBlock, ""},
      {{"--author"}, 0, false, kAuthorBlock, ""},
      {{"-author=false"}, 0, true, "", ""},
      {{"-author", "extra", "words"}, 0, false, kAuthorBlock, ""},
      {{"extra", "-author"}, 0, true, "", ""},
      {{"--", "-author"}, 0, true, "", ""},
      {{"-author", "-x"}, 2, false, "", "flag provided but not defined: -x\n" + kUsage},
      {{"-author=yes"},
       2,
       false,
       "",
       "invalid boolean value \"yes\" for -author: parse error\n" + kUsage},
      {{"-help=1"}, 0, false, "", kUsage},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    const Outcome got = run(c.args, "/code1");
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.requests, c.fetches ? 1u : 0u);
    if (c.fetches) {
      EXPECT_TRUE(std::regex_match(got.err, fetchFailed)) << got.err;
    } else {
      EXPECT_EQ(got.err, c.err);
    }
  }
}

TEST_F(RunTest, FetchOutcomes) {
  const struct {
    const char* path;
    std::string out;         // the sheet on success
    std::string errPattern;  // empty: success, nothing on standard error
  } cases[] = {
      {"/ok", readFile(VALQUIN_SOURCE_DIR "/rates/testdata/sample_latest_sheet.txt"), ""},
      // The HTTP status plays no part: a decodable answer is a sheet.
      {"/status500",
       "+------+------+------------+------------+------------+------------+---------------------+\n"
       "| 币种 | 缩写 | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 |      发布时间       |\n"
       "+------+------+------------+------------+------------+------------+---------------------+\n"
       "| 美元 | USD  | 711.29     | 711.29     | 714.29     | 714.29     | 2025-11-04 09:30:00 |\n"
       "+------+------+------------+------------+------------+------------+---------------------+"
       "\n" +
           kSheetFootnotes,
       ""},
      {"/empty", "", failurePattern("json: parse error at line 1, column 1: .*")},
      {"/short-body", "", failurePattern("transfer closed with 90 bytes remaining to read")},
  };
  ASSERT_NE(cases[0].out, "") << "the sample sheet fixture is missing";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome got = run({}, c.path);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, c.out);
    if (c.errPattern.empty()) {
      EXPECT_EQ(got.err, "");
    } else {
      EXPECT_TRUE(std::regex_match(got.err, std::regex(c.errPattern))) << got.err;
    }
  }
}

// Output that cannot be written is the one failure the tool reports after
// a good fetch: one dated line with the system's text, status 1.
TEST_F(RunTest, LostOutputIsOneDatedLineAndStatusOne) {
  const std::regex lost(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} 写入标准输出错误：)"
                        "No space left on device\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"valquin", "-author"}, std::vector<std::string>{"valquin"}}) {
    SCOPED_TRACE(args.size() == 2 ? "author block" : "sheet");
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    std::ostringstream err;
    const int status = app::Run(args, full, err, {.url = server_.url("/ok"), .roots = ca_});
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(std::regex_match(err.str(), lost)) << err.str();
  }
}

TEST(OutputFailureLine, SystemTextAndCrLf) {
  setenv("TZ", "UTC", 1);
  tzset();
  const struct {
    table::Error error;
    std::string want;
  } cases[] = {
      {table::Error("write failed", table::Error("No space left on device")),
       "1970/01/01 00:00:00 写入标准输出错误：No space left on device\r\n"},
      // Wrapped by the engine, the system's text is still the innermost cause.
      {table::Error("render failed",
                    table::Error("write failed", table::Error("Input/output error"))),
       "1970/01/01 00:00:00 写入标准输出错误：Input/output error\r\n"},
      // A stream that gives no reason.
      {table::Error("write failed"), "1970/01/01 00:00:00 写入标准输出错误：write failed\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.What());
    EXPECT_EQ(OutputFailureLine(c.error, 0), c.want);
  }
  unsetenv("TZ");
  tzset();
}

TEST_F(RunTest, FailureLineNeutralisesControlsFromTheNetwork) {
  const Outcome got = run({}, "/hostile");
  EXPECT_EQ(got.status, 0);
  // DEL, a C1 CSI and a bare carriage return come from the body; the final
  // carriage return and line feed are the line's own.
  const std::string want =
      "获取工商银行牌价错误：resp code is 7, body is {\"code\":7,\"message\":\"\uFFFD\uFFFD31m "
      "red\"}"
      "\uFFFD \r\n\r\n";
  ASSERT_GT(got.err.size(), 20u);
  EXPECT_EQ(got.err.substr(20), want);
}

TEST(FailureLine, LocalDateTimePrefixAndCrLf) {
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  const std::time_t when = 1762219802;  // 2025-11-04 01:30:02 UTC
  EXPECT_EQ(FailureLine({"boom"}, when), "2025/11/04 09:30:02 获取工商银行牌价错误：boom\r\n");
  EXPECT_EQ(FailureLine({"a\x1b[31mb\r\n"}, when),
            "2025/11/04 09:30:02 获取工商银行牌价错误：a\uFFFD[31mb\r\n\r\n");
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(DatePrefix(when), "2025/11/04 01:30:02 ");
  EXPECT_EQ(DatePrefix(0), "1970/01/01 00:00:00 ");
  EXPECT_EQ(LogLine("x", 0), "1970/01/01 00:00:00 x\n");    // the logger ends a line
  EXPECT_EQ(LogLine("x\n", 0), "1970/01/01 00:00:00 x\n");  // but never adds a second one
  unsetenv("TZ");
  tzset();
}

// However much of the answer an error quotes, and however many of its bytes
// become three-byte replacement glyphs, the line stays under 4 KiB.
TEST(FailureLine, StaysUnderTheLineBound) {
  const std::time_t when = 1762219802;
  const std::string x2048(2048, 'x');
  const struct {
    const char* name;
    std::string message;
    std::string wantEnd;  // how the line ends
  } cases[] = {
      {"a quote already cut passes whole",
       "resp code is 1, body is " + x2048 + "\u2026 (99 more bytes)",
       x2048 + "\u2026 (99 more bytes)\r\n"},
      {"controls that triple",
       "resp code is 1, body is " + std::string(2048, '\x01') + "\u2026 (99 more bytes)",
       " more bytes)\r\n"},
      {"an uncut huge text", std::string(1 << 20, 'y'), " more bytes)\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = FailureLine({c.message}, when);
    EXPECT_LT(line.size(), kMaxFailureLineBytes);
    EXPECT_TRUE(line.ends_with(c.wantEnd)) << line.substr(line.size() - 60);
  }
  // Cut at the bound, the line uses the room it has.
  EXPECT_GT(FailureLine({std::string(1 << 20, 'y')}, when).size(), kMaxFailureLineBytes - 64);
}

TEST(ReportingFailures, AnythingThrownBecomesTheFailureLine) {
  const struct {
    const char* name;
    std::function<int()> program;
    int status;
    std::string err;  // pattern
  } cases[] = {
      {"normal return", [] { return 2; }, 2, ""},
      {"allocation failure", []() -> int { throw std::bad_alloc(); }, 0,
       failurePattern("out of memory")},
      {"error with a control", []() -> int { throw std::runtime_error("bad\x1b[2J"); }, 0,
       failurePattern("bad\uFFFD\\[2J")},
      {"not an exception type", []() -> int { throw 42; }, 0, failurePattern("unexpected failure")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream err;
    EXPECT_EQ(ReportingFailures(c.program, err), c.status);
    EXPECT_TRUE(std::regex_match(err.str(), std::regex(c.err))) << err.str();
  }
}

}  // namespace
}  // namespace valquin::app
