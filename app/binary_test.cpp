// The two executables, run as child processes the way a user or a script
// would run them.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "testing/https_server.hpp"

namespace valquin::app {
namespace {

using namespace ::valquin::testing;

// Each case runs one executable and compares exit status, the start of standard output and the
// whole of standard error. The usage listing names the path the child was started with. "--help=0"
// still shows it with status 0, because any help switch stops the scan whatever its value.
TEST(Binaries, CommandLineAndExitStatus) {
  const struct {
    std::string program;
    std::vector<std::string> args;
    int status;
    // An empty outStart demands empty output. A non-empty one is only a prefix, since the rest of
    // the author block is not checked here.
    std::string outStart;
    std::string err;
  } cases[] = {
      {valquinPath(), {"-author"}, 0, "welcome to our website ", ""},
      {valquinPath(), {"--author", "ignored"}, 0, "welcome to our website ", ""},
      {valquinPath(),
       {"-author", "-x"},
       2,
       "",
       "flag provided but not defined: -x\nUsage of " + valquinPath() + ":\n  -author\n    \t\n"},
      {valquinPath(), {"-h"}, 0, "", "Usage of " + valquinPath() + ":\n  -author\n    \t\n"},
      {testbedPath(), {"--help=0"}, 0, "", "Usage of " + testbedPath() + ":\n  -author\n    \t\n"},
      {testbedPath(),
       {"-author=maybe"},
       2,
       "",
       "invalid boolean value \"maybe\" for -author: parse error\nUsage of " + testbedPath() +
           ":\n  -author\n    \t\n"},
  };
  for (const auto& c : cases) {
    // The program and its first argument are enough to tell the cases apart in a failure.
    SCOPED_TRACE(c.program + " " + (c.args.empty() ? "" : c.args[0]));
    // argv[0] is the program path itself, which the expected usage text repeats.
    std::vector<std::string> argv = {c.program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto got = runChild(argv);
    EXPECT_EQ(got.status, c.status);
    EXPECT_TRUE(got.out.starts_with(c.outStart)) << got.out;
    // starts_with("") holds for any output, so the empty case needs this exact check.
    if (c.outStart.empty()) {
      EXPECT_EQ(got.out, "");
    }
    EXPECT_EQ(got.err, c.err);
  }
}

// A full disk loses the author block: one dated line says so, status 1. A
// reader that goes away ends the tool as SIGPIPE ends any program: no line.
TEST(Binaries, LostOutputIsReportedAndAClosedPipeIsQuiet) {
  ChildOptions full;
  full.stdoutPath = "/dev/full";
  // Every write to /dev/full fails with ENOSPC, so the author block is lost at its first write and
  // reported with the system's message.
  const auto lost = runChild({valquinPath(), "-author"}, full);
  // Status 1 marks lost output and stays apart from 2, which means a malformed command line.
  EXPECT_EQ(lost.status, 1);
  EXPECT_TRUE(std::regex_match(
      lost.err, std::regex(kDatePrefix + kOutputLeadIn + "No space left on device\r\n")))
      << lost.err;

  ChildOptions closed;
  closed.closeStdoutEarly = true;
  const auto piped = runChild({valquinPath(), "-author"}, closed);
  // 141 is 128 + 13, the usual status of a process ended by SIGPIPE. Standard error stays empty
  // because the signal ends the tool before any report.
  EXPECT_EQ(piped.status, 141);
  EXPECT_EQ(piped.err, "");
}

// build/valquin cannot be pointed elsewhere: the testbed's variable names are
// not even in the executable.
TEST(Binaries, ValquinReadsNoTestbedSetting) {
  // Reads the whole executable as bytes, so any string constant in it can be found.
  const std::string image = readFile(valquinPath());
  // An empty read would make every absence check below pass for nothing.
  ASSERT_GT(image.size(), 0u);
  for (const char* name :
       {"VALQUIN_TESTBED_URL", "VALQUIN_TESTBED_ROOTS", "VALQUIN_TESTBED_TIMEOUT_MS"}) {
    EXPECT_EQ(image.find(name), std::string::npos) << name;
    // The testbed must contain each name, which proves the spelling is right. Without this, a
    // misspelt name would pass the check above trivially.
    EXPECT_NE(readFile(testbedPath()).find(name), std::string::npos) << name;
  }
}

// Each test gets a fresh temporary directory and a local HTTPS server built on it.
// recordedRequests(dir_.path()) counts the requests that server received.
class TestbedTest : public ::testing::Test {
 protected:
  // An empty timeoutMs leaves VALQUIN_TESTBED_TIMEOUT_MS unset, so the testbed falls back to its
  // own limit.
  ChildResult fetch(const std::string& path, std::vector<std::string> env = {},
                    const std::string& timeoutMs = "2000") {
    env.push_back("VALQUIN_TESTBED_URL=" + server_.url(path));
    if (!timeoutMs.empty()) env.push_back("VALQUIN_TESTBED_TIMEOUT_MS=" + timeoutMs);
    ChildOptions options;
    options.env = environmentWith(
        env, {"VALQUIN_TESTBED_URL", "VALQUIN_TESTBED_ROOTS", "VALQUIN_TESTBED_TIMEOUT_MS"});
    return runChild({testbedPath()}, options);
  }
  // Builds the variable naming a PEM file of root certificates for the testbed to trust.
  static std::string roots(const std::string& file) { return "VALQUIN_TESTBED_ROOTS=" + file; }

  // dir_ is declared before server_ because members are built in declaration order, and server_
  // needs dir_.path().
  TempDir dir_;
  TestServer server_{"localhost", dir_.path()};
  // The test CA. The cases below show the server's certificate is refused unless this file is
  // given as the roots.
  const std::string ca_ = certsDir() + "/ca.pem";
};

// A failed fetch is not a tool failure: status stays 0, standard output stays empty, and standard
// error holds exactly one dated line ending in CR LF.
TEST_F(TestbedTest, FetchFailuresAreOneDatedLineAndStatusZero) {
  const struct {
    const char* name;
    std::string path;
    std::vector<std::string> env;
    std::string timeoutMs;
    // Braces and parentheses are escaped in these patterns because each message is matched as a
    // regular expression.
    std::string message;  // regular expression after the lead-in
  } cases[] = {
      {"non-zero code",
       "/code1",
       {roots(ca_)},
       "2000",
       R"(resp code is 1, body is \{"code":1,"message":"系统繁忙"\}\n)"},
      {"built-in roots refuse the test CA",
       "/ok",
       {},
       "2000",
       "Post \"[^\"]+\": .*unable to get local issuer certificate"},
      // Variables that point OpenSSL or curl at the test CA add no trust.
      {"trust from the environment is ignored",
       "/ok",
       {"SSL_CERT_FILE=" + ca_, "SSL_CERT_DIR=" + certsDir() + "/hashed", "CURL_CA_BUNDLE=" + ca_},
       "2000",
       "Post \"[^\"]+\": .*unable to get local issuer certificate"},
      {"short time limit",
       "/stall-header",
       {roots(ca_)},
       "300",
       "Post \"[^\"]+/stall-header\": timed out after 300 ms \\(Client.Timeout exceeded while "
       "awaiting headers\\)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = fetch(c.path, c.env, c.timeoutMs);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "");
    EXPECT_TRUE(
        std::regex_match(got.err, std::regex(kDatePrefix + kFailureLeadIn + c.message + "\r\n")))
        << got.err;
  }
}

// The proxy variables point at port 9 on loopback. A request sent through them would not reach the
// server, so its one recorded request shows they were ignored.
TEST_F(TestbedTest, SuccessPrintsNoFailureAndIgnoresProxies) {
  const std::string proxy = "http://127.0.0.1:9";
  const auto got = fetch("/gzip", {roots(ca_), "HTTPS_PROXY=" + proxy, "https_proxy=" + proxy,
                                   "ALL_PROXY=" + proxy, "http_proxy=" + proxy});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(recordedRequests(dir_.path()).size(), 1u);
}

// Each unusable setting stops the testbed with status 2 and a plain undated message. Zero recorded
// requests shows the stop happens before any connection.
TEST_F(TestbedTest, RefusesUnusableSettings) {
  const struct {
    std::vector<std::string> env;
    std::string timeout;
    std::string err;
  } cases[] = {
      {{roots("/nonexistent.pem")},
       "2000",
       "valquin-testbed: cannot read VALQUIN_TESTBED_ROOTS file /nonexistent.pem\n"},
      {{},
       "soon",
       "valquin-testbed: VALQUIN_TESTBED_TIMEOUT_MS must be a positive number of milliseconds, not "
       "\"soon\"\n"},
      {{},
       "0",
       "valquin-testbed: VALQUIN_TESTBED_TIMEOUT_MS must be a positive number of milliseconds, not "
       "\"0\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const auto got = fetch("/ok", c.env, c.timeout);
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(recordedRequests(dir_.path()).size(), 0u);
  }
}

// The sheet lost on a full disk, whether it fails at the last flush (a small
// sheet fits the output buffer) or in the middle of the table (one larger
// than it); through a closed pipe the tool ends quietly.
TEST_F(TestbedTest, LostSheetIsOneDatedLineAndStatusOne) {
  // Four hundred copies of one quotation make the sheet larger than the output buffer. The failed
  // write then comes in the middle of the table instead of at the final flush.
  std::string many = R"({"code":0,"message":"success","data":[)";
  for (int i = 0; i < 400; ++i) {
    many += std::string(i == 0 ? "" : ",") +
            R"({"currencyCHName":"美元","currencyENName":"USD","foreignBuy":"710.79",)"
            R"("foreignSell":"712.93","cashBuy":"707.59","cashSell":"716.13",)"
            R"("publishDate":"2025-11-04","publishTime":"10:30:02"})";
  }
  many += "]}";
  // A second server, given many.json as its answer, so its /ok returns the large sheet.
  TestServer large("localhost", "", dir_.write("many.json", many));
  const struct {
    const char* name;
    std::string url;
    std::string stdoutPath;
    int status;
    std::string err;  // pattern
  } cases[] = {
      {"small sheet, full disk", server_.url("/ok"), "/dev/full", 1,
       kDatePrefix + kOutputLeadIn + "No space left on device\r\n"},
      {"large sheet, full disk", large.url("/ok"), "/dev/full", 1,
       kDatePrefix + kOutputLeadIn + "No space left on device\r\n"},
      {"small sheet, closed pipe", server_.url("/ok"), "", 141, ""},
      {"large sheet, closed pipe", large.url("/ok"), "", 141, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options;
    options.env = environmentWith(
        {"VALQUIN_TESTBED_URL=" + c.url, roots(ca_), "VALQUIN_TESTBED_TIMEOUT_MS=10000"});
    options.stdoutPath = c.stdoutPath;
    // An empty stdoutPath selects the closed-pipe case instead of a file.
    options.closeStdoutEarly = c.stdoutPath.empty();
    const auto got = runChild({testbedPath()}, options);
    EXPECT_EQ(got.status, c.status);
    EXPECT_TRUE(std::regex_match(got.err, std::regex(c.err))) << got.err;
  }
}

// A reader that closed standard error loses the report, not the status.
TEST_F(TestbedTest, AClosedErrorPipeKeepsTheStatus) {
  const struct {
    const char* name;
    std::string path;
    std::string stdoutPath;
    int status;
  } cases[] = {
      {"failed fetch", "/code1", "", 0},
      {"lost sheet", "/ok", "/dev/full", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options;
    options.env = environmentWith({"VALQUIN_TESTBED_URL=" + server_.url(c.path), roots(ca_),
                                   "VALQUIN_TESTBED_TIMEOUT_MS=10000"});
    options.stdoutPath = c.stdoutPath;
    // With standard error closed the report has nowhere to go. The status alone must still tell a
    // failed fetch (0) from a lost sheet (1).
    options.closeStderrEarly = true;
    EXPECT_EQ(runChild({testbedPath()}, options).status, c.status);
  }
}

// Without a limit of its own the testbed keeps the real one: 5 seconds.
TEST_F(TestbedTest, RealTimeLimitIsFiveSeconds) {
  // The empty limit leaves the variable unset, and the stalled answer outlasts the testbed's
  // default, which the message reports as 5000 ms.
  const auto got = fetch("/stall-header", {roots(ca_)}, "");
  EXPECT_EQ(got.status, 0);
  const std::string want =
      "Post \"" + server_.url("/stall-header") +
      "\": timed out after 5000 ms (Client.Timeout exceeded while awaiting headers)\r\n";
  // Only the tail is compared, since the date prefix in front varies from run to run.
  EXPECT_TRUE(got.err.ends_with(kFailureLeadIn + want)) << got.err;
}

}  // namespace
}  // namespace valquin::app
