// build/valquin-testbed against a service that answers badly on purpose:
// answers too large or packed into bombs, codings it never offered, a name
// server that never answers, weak TLS, and an environment that would lower
// or leak the connection's security. Whatever comes, the run ends in time
// with the sheet or one bounded failure line, and status 0.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "testing/https_server.hpp"

namespace valquin::app {
namespace {

using namespace ::valquin::testing;

const std::string kTooLarge = "answer larger than 8388608 bytes";

// The testbed fetching url under the test CA, plus env.
ChildResult fetchUrl(const std::string& url, std::vector<std::string> env = {},
                     const std::string& timeoutMs = "20000") {
  env.insert(env.end(),
             {"VALQUIN_TESTBED_URL=" + url, "VALQUIN_TESTBED_ROOTS=" + certsDir() + "/ca.pem",
              "VALQUIN_TESTBED_TIMEOUT_MS=" + timeoutMs, "RUNEWIDTH_EASTASIAN=0"});
  ChildOptions options;
  options.env = environmentWith(env, {"OPENSSL_CONF", "SSLKEYLOGFILE", "CURL_SSL_BACKEND"});
  return runChild({testbedPath()}, options);
}

bool isFailureLine(const std::string& err, const std::string& messagePattern) {
  return std::regex_match(err, std::regex(kDatePrefix + kFailureLeadIn + messagePattern + "\r\n"));
}

class HostileService : public ::testing::Test {
 protected:
  ChildResult fetch(const std::string& path) { return fetchUrl(server_.url(path)); }
  TestServer server_;
  const std::string sample_ = readFile(sourceDir() + "/rates/testdata/sample_latest_sheet.txt");
};

TEST_F(HostileService, AnswersPastTheBoundStopAndAnswersWithinItWork) {
  ASSERT_NE(sample_, "");
  const struct {
    const char* name;
    const char* path;
    bool sheet;  // the sample sheet; else the too-large failure line
  } cases[] = {
      // 256 KB on the wire, 256 MiB inflated: inflating stops past 8 MiB.
      {"gzip bomb", "/big/268435456?code=1&encoding=gzip", false},
      {"gzip bomb, no length, coding in capitals", "/big/268435456?code=1&encoding=GZIP&length=0",
       false},
      {"plain, announced as 32 MiB", "/big/33554432?code=1", false},
      {"plain, one byte over, length unknown", "/big/8388609?length=0", false},
      {"plain, exactly the bound", "/big/8388608", true},
      {"gzip inflating to exactly the bound, length unknown", "/big/8388608?encoding=gzip&length=0",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult got = fetch(c.path);
    EXPECT_EQ(got.status, 0);
    if (c.sheet) {
      EXPECT_EQ(got.err, "");
      EXPECT_EQ(got.out, sample_);
    } else {
      EXPECT_EQ(got.out, "");
      EXPECT_TRUE(isFailureLine(got.err, kTooLarge)) << got.err.substr(0, 300);
    }
  }
}

// Memory running out while a large answer arrives is a failure line too,
// not an exception unwinding through libcurl.
TEST_F(HostileService, AllocationFailureOnAHugeAnswerIsAFailureLine) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator cannot be replaced by a preloaded one";
#else
  const ChildResult got =
      fetchUrl(server_.url("/big/8388608"),
               {"LD_PRELOAD=" VALQUIN_FAIL_LARGE_ALLOC, "VALQUIN_FAIL_ALLOC_ABOVE=4194304"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "");
  EXPECT_TRUE(isFailureLine(got.err, "out of memory")) << got.err.substr(0, 300);

  // The same limit leaves a real answer alone.
  const ChildResult small = fetchUrl(server_.url("/ok"), {"LD_PRELOAD=" VALQUIN_FAIL_LARGE_ALLOC,
                                                          "VALQUIN_FAIL_ALLOC_ABOVE=4194304"});
  EXPECT_EQ(small.status, 0);
  EXPECT_EQ(small.err, "");
  EXPECT_EQ(small.out, sample_);
#endif
}

// The request offers gzip alone; an answer in another coding is not undone
// but reaches the decoder as it came.
TEST_F(HostileService, OnlyGzipIsInflated) {
  const ChildResult deflated = fetch("/big/0?encoding=deflate");
  EXPECT_EQ(deflated.status, 0);
  EXPECT_EQ(deflated.out, "");
  EXPECT_TRUE(isFailureLine(deflated.err, "json: parse error at line \\d+, column \\d+: .*"))
      << deflated.err;

  // Plain JSON that only claims another coding decodes as it is.
  const ChildResult labelled = fetch("/big/0?encoding=br");
  EXPECT_EQ(labelled.status, 0);
  EXPECT_EQ(labelled.err, "");
  EXPECT_EQ(labelled.out, sample_);
}

TEST_F(HostileService, HugeAnswerWithACodeGivesOneBoundedLine) {
  // 8,000,000 bytes: the first 2,048 are quoted, then the marker.
  const ChildResult got = fetch("/big/8000000?code=1");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "");
  EXPECT_LT(got.err.size(), 4096u);
  const std::string body = "{\"code\":1,\"message\":\"" + std::string(2048 - 21, 'x');
  EXPECT_TRUE(got.err.ends_with(kFailureLeadIn + "resp code is 1, body is " + body +
                                "\u2026 (7997952 more bytes)\r\n"))
      << got.err.substr(0, 300);

  // 3,000 raw carriage returns (JSON white space) each become a three-byte
  // U+FFFD on the terminal: the line is cut again to stay under 4 KiB.
  const ChildResult crowded = fetch("/answer/crowded_code");
  EXPECT_EQ(crowded.status, 0);
  EXPECT_LT(crowded.err.size(), 4096u);
  EXPECT_TRUE(isFailureLine(
      crowded.err, "resp code is 1, body is \\{\"code\":1,(\uFFFD)+\u2026 \\(\\d+ more bytes\\)"))
      << crowded.err.substr(0, 300);
}

// A UDP socket on a free loopback address that takes queries and never
// answers; closed when the test ends.
class SilentResolver {
 public:
  SilentResolver() {
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 50 && fd_ < 0; ++attempt) {
      const int fd = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(53);
      address_ =
          "127.0." + std::to_string(1 + random() % 250) + "." + std::to_string(2 + random() % 250);
      inet_pton(AF_INET, address_.c_str(), &address.sin_addr);
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        fd_ = fd;
      } else {
        close(fd);
      }
    }
  }
  ~SilentResolver() {
    if (fd_ >= 0) close(fd_);
  }
  SilentResolver(const SilentResolver&) = delete;
  SilentResolver& operator=(const SilentResolver&) = delete;
  bool ready() const { return fd_ >= 0; }
  const std::string& address() const { return address_; }

 private:
  int fd_ = -1;
  std::string address_;
};

// The limit covers name resolution too. The testbed runs in a mount
// namespace of its own, whose /etc/resolv.conf names the silent resolver;
// left to itself the resolver library would wait 3 s × 2 attempts.
TEST(HostileResolver, SilentNameServerEndsTheRunAtTheLimit) {
  if (runChild({"/usr/bin/unshare", "-m", "true"}).status != 0) {
    GTEST_SKIP() << "no private mount namespace here (the test needs root and unshare)";
  }
  SilentResolver resolver;
  ASSERT_TRUE(resolver.ready()) << "no free loopback address for the resolver";
  TempDir dir;
  const std::string conf = dir.write(
      "resolv.conf", "nameserver " + resolver.address() + "\noptions timeout:3 attempts:2\n");
  const std::string url = "https://rates.valquin.test/exchanges/ns/getLatest";
  ChildOptions options;
  options.env =
      environmentWith({"VALQUIN_TESTBED_URL=" + url, "VALQUIN_TESTBED_TIMEOUT_MS=1000"},
                      {"VALQUIN_TESTBED_ROOTS", "LOCALDOMAIN", "RES_OPTIONS", "HOSTALIASES"});
  const auto start = std::chrono::steady_clock::now();
  const ChildResult got =
      runChild({"/usr/bin/unshare", "-m", "--", "/bin/sh", "-c",
                "mount --bind \"$0\" /etc/resolv.conf && exec \"$1\"", conf, testbedPath()},
               options);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "");
  EXPECT_TRUE(isFailureLine(
      got.err, "Post \"" + url +
                   "\": timed out after 1000 ms \\(Client.Timeout exceeded while awaiting "
                   "headers\\)"))
      << got.err;
  EXPECT_LT(took, std::chrono::milliseconds(1000 + 500));
}

// An OpenSSL configuration that lowers the security level to 0 and allows
// TLS 1.0, as a hostile or careless environment might set it.
const char* const kLoweringConf =
    "openssl_conf = openssl_init\n"
    "[openssl_init]\n"
    "ssl_conf = ssl_sect\n"
    "[ssl_sect]\n"
    "system_default = system_default_sect\n"
    "[system_default_sect]\n"
    "MinProtocol = TLSv1\n"
    "CipherString = DEFAULT@SECLEVEL=0\n";

TEST(HostileTls, FloorsHoldWhateverOpensslConfSays) {
  TempDir dir;
  const std::string conf = "OPENSSL_CONF=" + dir.write("openssl.cnf", kLoweringConf);
  const struct {
    const char* name;
    const char* cert;
    std::vector<std::string> flags;
    std::string cause;  // pattern; empty: the sheet
  } cases[] = {
      {"sound server: the configuration breaks nothing", "localhost", {}, ""},
      {"RSA key of 1024 bits",
       "rsa1024",
       {"--legacy"},
       "SSL certificate problem: EE certificate key too weak"},
      {"SHA-1 signature",
       "sha1",
       {"--legacy"},
       "SSL certificate problem: CA signature digest algorithm too weak"},
      {"TLS 1.0 only", "localhost", {"--tls10"}, ".*(protocol version|unsupported protocol).*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server(c.cert, "", "", c.flags);
    const ChildResult got = fetchUrl(server.url("/ok"), {conf});
    EXPECT_EQ(got.status, 0);
    if (c.cause.empty()) {
      EXPECT_EQ(got.err, "");
      EXPECT_NE(got.out, "");
    } else {
      EXPECT_EQ(got.out, "");
      EXPECT_TRUE(isFailureLine(got.err, "Post \"[^\"]+\": " + c.cause)) << got.err;
    }
  }
}

TEST(HostileTls, KeyLogFileIsNeverWritten) {
  TempDir dir;
  TestServer server;
  const std::string keys = dir.path() + "/keys.log";
  const ChildResult got = fetchUrl(server.url("/ok"), {"SSLKEYLOGFILE=" + keys});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "");
  EXPECT_NE(got.out, "");
  EXPECT_FALSE(std::filesystem::exists(keys));
}

}  // namespace
}  // namespace valquin::app
