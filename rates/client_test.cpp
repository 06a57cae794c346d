/*
 * Tests the rate client end to end against a local HTTPS test server, comparing records or exact
 * error texts. Each check builds a fresh Client through fetch, so every call indexes its roots
 * anew. ClientTest shares one server for its whole suite. The certificate, environment, proxy and
 * request tests each start their own server, some with a chosen certificate or a directory that
 * records requests. The last test needs the process-wide client to be unset when it starts, so
 * nothing earlier may call SetUpClient.
 */
#include "rates/client.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rates/client_internal.hpp"
#include "rates/trust_bundle.hpp"
#include "testing/https_server.hpp"

namespace valquin::rates {
namespace {

using namespace std::chrono_literals;
using namespace ::valquin::testing;

// Read once, at static initialization; it is the CA that signs the test server's certificates, so
// the "localhost" certificate chains to it.
const std::string kTestCa = readFile(certsDir() + "/ca.pem");

// A new Client per call, so no state carries from one case to the next; the 5 s limit can be
// narrowed for the timeout tests.
std::expected<std::vector<GetLatestData>, Error> fetch(const std::string& url,
                                                       std::string_view roots = kTestCa,
                                                       std::chrono::milliseconds timeout = 5000ms) {
  // The settings keep roots only as a view; the client dies before fetch returns, so the caller's
  // string outlives it.
  Client client({.url = url, .roots = roots, .timeout = timeout});
  return client.GetLatest();
}

// Sets environment variables for one scope.
class ScopedEnv {
 public:
  // Overwrites any value the variable already had (the third argument of setenv is 1).
  explicit ScopedEnv(std::vector<std::pair<std::string, std::string>> vars)
      : vars_(std::move(vars)) {
    for (const auto& [name, value] : vars_) setenv(name.c_str(), value.c_str(), 1);
  }
  // Removes each variable rather than restoring an earlier value, so after the scope the names are
  // unset.
  ~ScopedEnv() {
    for (const auto& [name, value] : vars_) unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::string>> vars_;
};

class ClientTest : public ::testing::Test {
 protected:
  // Started once for the suite and shared by every ClientTest case; url() turns a path into an
  // address on it.
  static void SetUpTestSuite() { server = new TestServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static std::string url(const std::string& path) { return server->url(path); }
  static TestServer* server;
};
TestServer* ClientTest::server = nullptr;

// Success cases: plain, gzip in either letter case, redirects of each code, and a chain of exactly
// 10 redirects, the most allowed.
TEST_F(ClientTest, AnswersThatGiveRecords) {
  const struct {
    const char* path;
    std::size_t records;
    const char* firstCurrency;
  } cases[] = {
      {"/exchanges/ns/getLatest", 27, "USD"},
      {"/gzip", 27, "USD"},
      {"/gzip-upper", 27, "USD"},
      {"/status500", 1, "USD"},  // the status is never looked at
      {"/redirect/301", 27, "USD"},
      {"/redirect/302", 27, "USD"},
      {"/redirect/303", 27, "USD"},
      {"/redirect/307", 27, "USD"},
      {"/redirect/308", 27, "USD"},
      {"/redirect-no-location/302", 1, "USD"},  // a redirect without Location is the answer
      {"/chain/10", 27, "USD"},
      {"/chain/10?code=307", 27, "USD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto got = fetch(url(c.path));
    ASSERT_TRUE(got.has_value()) << got.error().message;
    ASSERT_EQ(got->size(), c.records);
    EXPECT_EQ(got->front().CurrencyENName, c.firstCurrency);
  }
}

// Exact texts: for redirect failures the quoted address is the last one requested, not the one
// first given, and a failure while reading the body has no Post prefix.
TEST_F(ClientTest, FailuresCarryTheirTexts) {
  const std::string base = url("");
  const struct {
    const char* name;
    std::string url;
    std::string want;  // exact text
  } cases[] = {
      {"eleventh redirect", url("/chain/11"),
       "Post \"" + base + "/chain/0\": stopped after 10 redirects"},
      {"redirect loop", url("/loop"), "Post \"" + base + "/loop\": stopped after 10 redirects"},
      {"redirect to plain HTTP", url("/redirect/302?to=http://localhost:1/x"),
       "Post \"http://localhost:1/x\": redirect to a non-HTTPS address refused"},
      {"non-zero code", url("/code1"),
       "resp code is 1, body is {\"code\":1,\"message\":\"系统繁忙\"}\n"},
      {"body cut short: no Post prefix", url("/short-body"),
       "transfer closed with 90 bytes remaining to read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = fetch(c.url);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, c.want);
  }
}

// Texts that vary with libcurl or the JSON library are matched by prefix and a fragment only.
TEST_F(ClientTest, FailuresBeforeAndAfterTheHeader) {
  const struct {
    const char* name;
    std::string url;
    std::string prefix;    // the text starts with it
    std::string contains;  // and holds it
  } cases[] = {
      {"not HTTP", url("/garbage"), "Post \"" + url("/garbage") + "\": ", "HTTP"},
      {"nothing listening", "https://127.0.0.1:1/x", "Post \"https://127.0.0.1:1/x\": ", "onnect"},
      {"gzip that is not: a body failure", url("/bad-gzip"), "", "unencoding"},
      {"empty body", url("/empty"), "json: parse error at line 1, column 1",
       "unexpected end of input"},
      {"HTML page", url("/html"), "json: parse error at line 1, column 1", "'<'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = fetch(c.url);
    ASSERT_FALSE(got.has_value());
    const std::string& text = got.error().message;
    EXPECT_TRUE(text.starts_with(c.prefix)) << text;
    // An empty prefix marks a failure after the header, whose text must not begin with the Post
    // prefix.
    if (c.prefix.empty()) {
      EXPECT_FALSE(text.starts_with("Post ")) << text;
    }
    EXPECT_NE(text.find(c.contains), std::string::npos) << text;
  }
}

// The bound holds on the wire and after gzip, whether the size is announced
// or not; an answer of exactly the bound still arrives whole.
TEST_F(ClientTest, AnswersAreBoundedRawAndInflated) {
  // 268435456 bytes is 256 MiB inflated and 33554432 is 32 MiB raw, both above the 8388608-byte
  // bound. With length=0 the size is not announced, and code=1 makes an oversized body fail to
  // decode even if the bound were missed.
  const struct {
    const char* path;
    std::string want;  // the error; empty: the 27 sample records
  } cases[] = {
      {"/big/268435456?code=1&encoding=gzip", "answer larger than 8388608 bytes"},
      {"/big/268435456?code=1&encoding=gzip&length=0", "answer larger than 8388608 bytes"},
      {"/big/33554432?code=1", "answer larger than 8388608 bytes"},
      {"/big/8388609?length=0", "answer larger than 8388608 bytes"},
      {"/big/8388608", ""},
      {"/big/8388608?encoding=Gzip&length=0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A longer limit, since the cases move several megabytes.
    auto got = fetch(url(c.path), kTestCa, 20000ms);
    if (c.want.empty()) {
      // The error text is cut to 200 bytes so a failure does not print a whole body.
      ASSERT_TRUE(got.has_value()) << got.error().message.substr(0, 200);
      EXPECT_EQ(got->size(), 27u);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().message, c.want);
    }
  }
}

// A 300 ms limit; the text tells a stall before the header from one during the body, and only the
// former is prefixed.
TEST_F(ClientTest, TimeOutTellsHeaderFromBody) {
  const struct {
    const char* name;
    std::string url;
    std::string want;
  } cases[] = {
      {"no header", url("/stall-header"),
       "Post \"" + url("/stall-header") +
           "\": timed out after 300 ms (Client.Timeout exceeded while awaiting headers)"},
      {"header, then the body stalls", url("/stall-body"),
       "timed out after 300 ms (Client.Timeout or context cancellation while reading body)"},
      {"the limit spans redirects", url("/redirect/302?to=/stall-header"),
       "Post \"" + url("/stall-header") +
           "\": timed out after 300 ms (Client.Timeout exceeded while awaiting headers)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // In the redirect case the first exchange succeeds and the stall comes after it, so the
    // reported address is the redirect target and the 300 ms covers both.
    auto got = fetch(c.url, kTestCa, 300ms);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, c.want);
  }
}

// Each case starts its own server presenting the named certificate; failures happen before the
// header, so the text carries the Post prefix.
TEST(ClientCertificates, ServerMustChainToThePoolForTheRightName) {
  const std::string bundle = std::string(trustBundle);
  const struct {
    const char* name;
    const char* cert;
    std::string roots;
    std::string contains;  // empty: success
  } cases[] = {
      {"signed by a pool root", "localhost", kTestCa, ""},
      {"pool of public roots plus the test CA", "localhost", bundle + kTestCa, ""},
      {"public roots only", "localhost", bundle, "unable to get local issuer certificate"},
      {"self-signed", "selfsigned", kTestCa, "self-signed certificate"},
      {"issued for another host", "otherhost", kTestCa, "localhost"},
      {"empty pool", "localhost", "", "unable to get local issuer certificate"},
  };
  // Concatenated PEM texts act as one pool, so bundle plus kTestCa trusts both sets.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server(c.cert);
    auto got = fetch(server.url("/ok"), c.roots);
    if (c.contains.empty()) {
      EXPECT_TRUE(got.has_value()) << got.error().message;
      continue;
    }
    ASSERT_FALSE(got.has_value());
    EXPECT_TRUE(got.error().message.starts_with("Post \"" + server.url("/ok") + "\": "))
        << got.error().message;
    EXPECT_NE(got.error().message.find(c.contains), std::string::npos) << got.error().message;
  }
}

// All three variables point at the test CA while the roots hold only the public bundle, so the
// handshake must still fail.
TEST(ClientCertificates, EnvironmentAddsNoTrust) {
  TestServer server;
  ScopedEnv env({{"SSL_CERT_FILE", certsDir() + "/ca.pem"},
                 {"SSL_CERT_DIR", certsDir() + "/hashed"},
                 {"CURL_CA_BUNDLE", certsDir() + "/ca.pem"}});
  auto got = fetch(server.url("/ok"), trustBundle);
  ASSERT_FALSE(got.has_value());
  EXPECT_NE(got.error().message.find("unable to get local issuer certificate"), std::string::npos)
      << got.error().message;
}

TEST(ClientProxy, ProxyVariablesAreIgnored) {
  TestServer server;
  // Port 9 refuses connections: a client that used these would fail.
  const std::string proxy = "http://127.0.0.1:9";
  // NO_PROXY is empty so that no exemption for localhost could let the request bypass a proxy the
  // client did use.
  ScopedEnv env({{"HTTPS_PROXY", proxy},
                 {"https_proxy", proxy},
                 {"HTTP_PROXY", proxy},
                 {"http_proxy", proxy},
                 {"ALL_PROXY", proxy},
                 {"all_proxy", proxy},
                 {"NO_PROXY", ""},
                 {"no_proxy", ""}});
  auto got = fetch(server.url("/ok"));
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(got->size(), 27u);
}

// What goes on the wire, byte for byte.
TEST(ClientRequest, HeaderFieldsInOrder) {
  // The server writes each request it gets and its negotiated ALPN into this directory, numbered
  // from 1.
  TempDir dir;
  TestServer server("localhost", dir.path());
  const std::string hostPort = "localhost:" + std::to_string(server.port());
  // Two spellings of the same server, so the redirect to the IP form shows the Host field
  // changing.
  const std::string ipPort = "127.0.0.1:" + std::to_string(server.port());
  // Expected bytes of one request. Content-Length: 0 appears only for a POST with its empty body,
  // never for the GET a 302 turns it into.
  const auto request = [](const std::string& line, const std::string& host, bool contentLength) {
    return line + "\r\nHost: " + host +
           "\r\n"
           "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
           "Gecko) "
           "Chrome/116.0.0.0 Safari/537.36 Edg/116.0.1938.76\r\n" +
           (contentLength ? "Content-Length: 0\r\n" : "") +
           "Accept: */*\r\n"
           "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8,en-GB;q=0.7,en-US;q=0.6\r\n"
           "Connection: keep-alive\r\n"
           "Content-Type: application/json\r\n"
           "Dnt: 1\r\n"
           "Origin: https://www.icbc.com.cn\r\n"
           "Referer: https://www.icbc.com.cn/\r\n"
           "Sec-Ch-Ua: \"Chromium\";v=\"116\", \"Not)A;Brand\";v=\"24\", \"Microsoft "
           "Edge\";v=\"116\"\r\n"
           "Sec-Ch-Ua-Mobile: ?0\r\n"
           "Sec-Ch-Ua-Platform: \"Windows\"\r\n"
           "Sec-Fetch-Dest: empty\r\n"
           "Sec-Fetch-Mode: cors\r\n"
           "Sec-Fetch-Site: same-site\r\n"
           "Accept-Encoding: gzip\r\n"
           "\r\n";
  };
  // Three fetches make six requests: one direct, the 302 and its GET /ok, and the 307 followed by
  // /chain/1 and its GET of /chain/0.
  ASSERT_TRUE(fetch(server.url("/exchanges/ns/getLatest")).has_value());
  ASSERT_TRUE(fetch(server.url("/redirect/302")).has_value());
  ASSERT_TRUE(fetch(server.url("/redirect/307?to=https://" + ipPort + "/chain/1")).has_value());
  const std::vector<std::string> want = {
      request("POST /exchanges/ns/getLatest HTTP/1.1", hostPort, true),
      request("POST /redirect/302 HTTP/1.1", hostPort, true),
      request("GET /ok HTTP/1.1", hostPort, false),  // 302: GET without Content-Length
      request("POST /redirect/307?to=https://" + ipPort + "/chain/1 HTTP/1.1", hostPort, true),
      request("POST /chain/1 HTTP/1.1", ipPort, true),  // 307 repeats the POST, on the new host
      request("GET /chain/0 HTTP/1.1", ipPort, false),
  };
  const std::vector<std::string> got = recordedRequests(dir.path());
  // A count mismatch means a request was added or lost, for example a redirect not followed.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i], want[i]);
    // Offered h2 and http/1.1, the client must have asked for HTTP/1.1 only.
    EXPECT_EQ(readFile(dir.path() + "/" + std::to_string(i + 1) + ".alpn"), "http/1.1");
  }
}

// Only with OpenSSL does the TLS-context hook install the pool and the
// floors; any other TLS library under libcurl is refused, not trusted.
TEST(ClientTlsBackend, OnlyOpenSslIsAccepted) {
  // The refusal text names the library exactly as given. "(OpenSSL/3.0.2) Schannel" is refused
  // although it mentions OpenSSL, and an empty name is reported as missing.
  const struct {
    const char* tls;
    std::string want;
  } cases[] = {
      {"OpenSSL/3.0.19", ""},
      {"OpenSSL/1.1.1w", ""},
      {"GnuTLS/3.7.9",
       "libcurl's TLS library is \"GnuTLS/3.7.9\", not OpenSSL: the built-in roots cannot be "
       "installed"},
      {"LibreSSL/3.8.2",
       "libcurl's TLS library is \"LibreSSL/3.8.2\", not OpenSSL: the built-in roots cannot be "
       "installed"},
      {"BoringSSL",
       "libcurl's TLS library is \"BoringSSL\", not OpenSSL: the built-in roots cannot be "
       "installed"},
      {"(OpenSSL/3.0.2) Schannel",
       "libcurl's TLS library is \"(OpenSSL/3.0.2) Schannel\", not OpenSSL: the built-in "
       "roots cannot be installed"},
      {"", "libcurl's TLS library is missing, not OpenSSL: the built-in roots cannot be installed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tls);
    EXPECT_EQ(tlsBackendRefusal(c.tls), c.want);
  }
}

// The first call runs before any set-up and must fail. /status500 then yields one record, showing
// the installed client with its URL and roots is the one used.
TEST(ProcessClient, GetLatestUsesTheClientSetUp) {
  EXPECT_FALSE(GetLatest().has_value());  // nothing set up yet
  TestServer server;
  SetUpClient({.url = server.url("/status500"), .roots = kTestCa});
  auto got = GetLatest();
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(got->size(), 1u);
}

}  // namespace
}  // namespace valquin::rates
