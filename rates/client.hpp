#pragma once
// The HTTPS client that fetches the latest quotations.
//
//   SetUpClient({.roots = trustBundle});     // once, at start
//   auto records = GetLatest();              // records, or the error to report
//
// One exchange: a POST with the browser-like header fields the service
// expects, HTTP/1.1 only, gzip answers decoded, no cookies, no proxy whatever
// the environment says, redirects followed (301/302/303 as GET, 307/308
// repeated as they were, at most 10, HTTPS only), all within one time limit,
// name resolution included.
// The server must chain to one of the given roots; nothing else is trusted:
// not the system store, nor any file SSL_CERT_FILE, SSL_CERT_DIR or
// CURL_CA_BUNDLE point at. TLS 1.2 or later at OpenSSL security level 2 or
// more, whatever an OPENSSL_CONF file says; libcurl must run on OpenSSL.
// Only a gzip answer is inflated (piece by piece, under the bound); any
// other content coding reaches the decoder as it came.
//
// Error texts:
//   Post "<url>": <cause>        the request failed before the answer's header
//                                 (url: the request that failed, after redirects)
//   <cause>                      reading the answer's body failed
//   ... (Client.Timeout exceeded while awaiting headers)
//   ... (Client.Timeout or context cancellation while reading body)
//   answer larger than 8388608 bytes   the body passed kMaxAnswerBytes (raw or
//                                 inflated); the transfer stopped there
//   out of memory                an allocation failed (never thrown out of here)
//   Post "<url>": stopped after 10 redirects
//   the decoder's texts (rates/records.hpp)

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rates/endpoint.hpp"
#include "rates/error.hpp"
#include "rates/records.hpp"

namespace valquin::rates {

// The most bytes an answer may hold, on the wire and after gzip (a real one
// is about 6 KB).
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{8} << 20;

struct ClientSettings {
  std::string url{latestURL};                            // where the POST goes
  std::string_view roots;                                // PEM text of the only trusted roots;
                                                         // must outlive the client
  std::chrono::milliseconds timeout{kDefaultTimeoutMs};  // for the whole exchange
};

class Client {
 public:
  explicit Client(ClientSettings settings);
  ~Client();
  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;

  // Sends the request, reads the whole answer whatever its status, and
  // decodes it. The roots are indexed on the first call, not before.
  std::expected<std::vector<GetLatestData>, Error> GetLatest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Installs the process-wide client (rateClient) that GetLatest() uses.
void SetUpClient(ClientSettings settings);

// GetLatest on the process-wide client; an error if none was set up.
std::expected<std::vector<GetLatestData>, Error> GetLatest();

}  // namespace valquin::rates
