#include "rates/client.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <zlib.h>

#include "rates/client_internal.hpp"
#include "rates/sanitize.hpp"
#include "rates/trust_pool_internal.hpp"

namespace valquin::rates {

struct Client::State {
  ClientSettings settings;
  std::unique_ptr<TrustPool> pool;  // built on the first exchange
};

namespace {

constexpr int kMaxRedirects = 10;

struct HeaderField {
  std::string_view name, value;
};

// The request's header fields in the order they go on the wire, right after
// Host: User-Agent, Content-Length, the rest sorted by canonical name, and
// Accept-Encoding last. Naming Accept-Encoding ourselves keeps curl from
// adding its own line earlier in the request (decoding stays on).
const std::array<HeaderField, 16>& requestFields() {
  static const std::string kReferer = std::string(kSiteOrigin) + "/";
  static const std::array<HeaderField, 16> kFields{{
      {"User-Agent",
       "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/116.0.0.0 Safari/537.36 Edg/116.0.1938.76"},
      {"Content-Length", "0"},
      {"Accept", "*/*"},
      {"Accept-Language", "zh-CN,zh;q=0.9,en;q=0.8,en-GB;q=0.7,en-US;q=0.6"},
      {"Connection", "keep-alive"},
      {"Content-Type", "application/json"},
      {"Dnt", "1"},
      {"Origin", kSiteOrigin},
      {"Referer", kReferer},
      {"Sec-Ch-Ua", R"("Chromium";v="116", "Not)A;Brand";v="24", "Microsoft Edge";v="116")"},
      {"Sec-Ch-Ua-Mobile", "?0"},
      {"Sec-Ch-Ua-Platform", R"("Windows")"},
      {"Sec-Fetch-Dest", "empty"},
      {"Sec-Fetch-Mode", "cors"},
      {"Sec-Fetch-Site", "same-site"},
      {"Accept-Encoding", "gzip"},
  }};
  return kFields;
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// A GET after a redirect has no body, so it says nothing about its length.
Slist headerList(bool withContentLength) {
  curl_slist* list = nullptr;
  for (const HeaderField& f : requestFields()) {
    if (!withContentLength && f.name == "Content-Length") continue;
    const std::string line = std::string(f.name) + ": " + std::string(f.value);
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = grown;
  }
  return Slist(list);
}

bool isRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && startsWithNoCase(a, b);
}

const std::string& tooLargeText() {
  static const std::string kText =
      "answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes";
  return kText;
}

// The answer's body as it arrives: kept as it came, or inflated when the
// answer says gzip, and never more than kMaxAnswerBytes of it, raw or
// inflated. Inflating goes piece by piece, so a small bomb on the wire never
// becomes a large buffer.
class BodySink {
 public:
  BodySink() = default;
  BodySink(const BodySink&) = delete;
  BodySink& operator=(const BodySink&) = delete;
  ~BodySink() {
    if (inflating_) inflateEnd(&stream_);
  }

  // Before the first piece: whether the answer is gzip. An empty string, or
  // why the body cannot be taken.
  std::string start(bool gzip) {
    gzip_ = gzip;
    if (gzip_ && !inflating_) {
      stream_ = z_stream{};
      if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) return "out of memory";  // gzip only
      inflating_ = true;
    }
    return "";
  }

  // One piece from the wire; an empty string, or why the transfer must stop.
  std::string take(std::string_view raw) {
    if (raw.size() > kMaxAnswerBytes - raw_) return tooLargeText();
    raw_ += raw.size();
    if (!gzip_) return append(raw);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream_.avail_in = static_cast<uInt>(raw.size());
    std::array<char, 16384> out;
    for (bool pending = false; stream_.avail_in > 0 || pending;) {
      if (ended_) {  // another gzip member follows the one that ended
        inflateReset(&stream_);
        ended_ = false;
      }
      stream_.next_out = reinterpret_cast<Bytef*>(out.data());
      stream_.avail_out = static_cast<uInt>(out.size());
      const int result = inflate(&stream_, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        return inflateFailure();
      const std::size_t produced = out.size() - stream_.avail_out;
      if (std::string failure = append(std::string_view(out.data(), produced)); !failure.empty()) {
        return failure;
      }
      ended_ = result == Z_STREAM_END;
      pending = stream_.avail_out == 0 && !ended_;
      if (result == Z_BUF_ERROR && produced == 0) break;
    }
    return "";
  }

  // After the whole transfer: a gzip body must not stop inside a member.
  std::string finish() const {
    if (gzip_ && raw_ > 0 && !ended_) {
      return "Error while processing content unencoding: the gzip data ends early";
    }
    return "";
  }

  std::string& body() { return body_; }

 private:
  std::string append(std::string_view piece) {
    if (piece.size() > kMaxAnswerBytes - body_.size()) return tooLargeText();
    // Grow by doubling, but never past the bound: a large answer must not
    // briefly need twice the bound.
    if (body_.size() + piece.size() > body_.capacity()) {
      body_.reserve(
          std::min(kMaxAnswerBytes, std::max(2 * body_.capacity(), body_.size() + piece.size())));
    }
    body_.append(piece);
    return "";
  }

  std::string inflateFailure() const {
    return std::string("Error while processing content unencoding: ") +
           (stream_.msg != nullptr ? stream_.msg : "invalid gzip data");
  }

  std::string body_;
  z_stream stream_{};
  bool gzip_ = false, inflating_ = false, ended_ = false;
  std::size_t raw_ = 0;
};

// What one request brought back.
struct Answer {
  long status = 0;
  std::string location;
  std::optional<std::string> encoding;  // the first Content-Encoding field
  std::optional<std::size_t> length;    // Content-Length, when a plain number
  bool headerDone = false;              // the final (not 1xx) header block has ended
  bool redirect = false;                // stopped after the header, to go to location
  std::string failure;                  // why a callback stopped the transfer
  BodySink sink;
};

// Runs one callback's work; an exception would unwind through libcurl's C
// frames, so it becomes the answer's failure and the transfer stops.
template <class Work>
std::size_t guarded(Answer& answer, Work work) noexcept {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    answer.failure = "out of memory";
  } catch (const std::exception& e) {
    try {
      answer.failure = CutQuote(e.what());
    } catch (...) {
      answer.failure = "out of memory";
    }
  } catch (...) {
    answer.failure = "unexpected failure while reading the answer";
  }
  return 0;
}

std::optional<std::size_t> plainNumber(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* answer = static_cast<Answer*>(user);
  return guarded(*answer, [&]() -> std::size_t {
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
      const std::size_t space = line.find(' ');
      answer->status = space == line.npos ? 0 : std::strtol(line.data() + space + 1, nullptr, 10);
      answer->location.clear();
      answer->encoding.reset();
      answer->length.reset();
    } else if (line == "\r\n" || line == "\n") {
      if (answer->status >= 200) {
        answer->headerDone = true;
        // A redirect's body is of no interest: end the transfer here instead
        // of waiting for it (the time limit is shared by the whole chain).
        if (isRedirect(answer->status) && !answer->location.empty()) {
          answer->redirect = true;
          return 0;
        }
        // Announced larger than the bound: not worth reading at all.
        if (answer->length && *answer->length > kMaxAnswerBytes) {
          answer->failure = tooLargeText();
          return 0;
        }
        // Only the coding the request offered is undone; any other reaches
        // the decoder as it came.
        answer->failure =
            answer->sink.start(answer->encoding && equalsNoCase(*answer->encoding, "gzip"));
        if (!answer->failure.empty()) return 0;
      }
    } else if (startsWithNoCase(line, "Location:")) {
      answer->location = trim(line.substr(9));
    } else if (startsWithNoCase(line, "Content-Encoding:")) {
      if (!answer->encoding) answer->encoding = std::string(trim(line.substr(17)));
    } else if (startsWithNoCase(line, "Content-Length:")) {
      answer->length = plainNumber(trim(line.substr(15)));
    }
    return length;
  });
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* answer = static_cast<Answer*>(user);
  return guarded(*answer, [&]() -> std::size_t {
    answer->failure = answer->sink.take(std::string_view(data, size * count));
    return answer->failure.empty() ? size * count : 0;
  });
}

// Makes the connection's TLS context trust the pool alone, and holds it to
// TLS 1.2 and security level 2 (RSA and DH keys of 2048 bits or more, no SHA-1
// signatures) whatever an OpenSSL configuration file said when the context
// was made: the hook runs after that, on the tool's own context.
CURLcode onTlsContext(CURL*, void* tlsContext, void* user) noexcept {
  try {
    auto* context = static_cast<SSL_CTX*>(tlsContext);
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) return CURLE_SSL_CONNECT_ERROR;
    if (SSL_CTX_get_security_level(context) < kMinSecurityLevel) {
      SSL_CTX_set_security_level(context, kMinSecurityLevel);
    }
    if (SSL_CTX_get_security_level(context) < kMinSecurityLevel) return CURLE_SSL_CONNECT_ERROR;
    X509_STORE* store = static_cast<TrustPool*>(user)->newStore();
    if (store == nullptr) return CURLE_OUT_OF_MEMORY;
    SSL_CTX_set_cert_store(context, store);
    return CURLE_OK;
  } catch (...) {
    return CURLE_OUT_OF_MEMORY;
  }
}

// The URL may come from the service (a redirect's Location): it is quoted
// like any other part of the answer.
std::unexpected<Error> sendFailure(std::string_view url, std::string_view cause) {
  return std::unexpected(Error{"Post \"" + CutQuote(url) + "\": " + std::string(cause)});
}

struct Target {
  std::string url, scheme;
};

// The absolute address location names, relative to base.
std::optional<Target> resolve(const std::string& base, const std::string& location) {
  CURLU* u = curl_url();
  if (u == nullptr) return std::nullopt;
  std::optional<Target> target;
  char* url = nullptr;
  char* scheme = nullptr;
  if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_URL, &url, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
    target = Target{url, scheme};
  }
  curl_free(url);
  curl_free(scheme);
  curl_url_cleanup(u);
  return target;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// Sets options on one handle and remembers the first one libcurl refused:
// each of them guards the exchange, so a refusal must stop it rather than
// leave libcurl's default in place.
class Options {
 public:
  explicit Options(CURL* handle) : handle_(handle) {}
  template <class Value>
  void set(CURLoption option, Value value, const char* name) {
    if (!failure_.empty()) return;
    if (const CURLcode code = curl_easy_setopt(handle_, option, value); code != CURLE_OK) {
      failure_ = std::string("cannot set ") + name + ": " + curl_easy_strerror(code);
    }
  }
  const std::string& failure() const { return failure_; }

 private:
  CURL* handle_;
  std::string failure_;
};

// libcurl started once for the process, on OpenSSL; what stops it, if anything.
const std::string& globalFailure() {
  static const std::string kFailure = [] {
    // Even where libcurl carries several TLS libraries, it is to use OpenSSL,
    // whatever CURL_SSL_BACKEND says.
    const CURLsslset chosen = curl_global_sslset(CURLSSLBACKEND_OPENSSL, nullptr, nullptr);
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      return std::string("libcurl cannot start");
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    const std::string_view tls =
        info != nullptr && info->ssl_version != nullptr ? info->ssl_version : "";
    std::string refusal = tlsBackendRefusal(tls);
    if (refusal.empty() && chosen != CURLSSLSET_OK && chosen != CURLSSLSET_TOO_LATE) {
      refusal = tlsBackendRefusal("");
    }
    return refusal;
  }();
  return kFailure;
}

// The whole exchange up to the decoded answer's raw body.
std::expected<std::string, Error> exchange(const ClientSettings& settings, TrustPool& pool) {
  std::string url = settings.url;
  if (const std::string& failure = globalFailure(); !failure.empty())
    return sendFailure(url, failure);

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + settings.timeout;
  const std::string limit = std::to_string(settings.timeout.count()) + " ms";

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  const Slist postFields = headerList(true), getFields = headerList(false);
  if (!easy || !postFields || !getFields) return sendFailure(url, "out of memory");
  CURL* h = easy.get();
  std::array<char, CURL_ERROR_SIZE> errorText{};
  Options options(h);
  options.set(CURLOPT_ERRORBUFFER, errorText.data(), "CURLOPT_ERRORBUFFER");
  options.set(CURLOPT_NOSIGNAL, 1L, "CURLOPT_NOSIGNAL");
  // A resolver that never answers must not hold the run past the deadline:
  // name resolution runs in libcurl's own thread, and with quick exit a
  // timed-out transfer does not wait for that thread to give up.
  options.set(CURLOPT_QUICK_EXIT, 1L, "CURLOPT_QUICK_EXIT");
  options.set(CURLOPT_PROTOCOLS_STR, "https", "CURLOPT_PROTOCOLS_STR");
  options.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1),
              "CURLOPT_HTTP_VERSION");
  options.set(CURLOPT_PROXY, "", "CURLOPT_PROXY");  // "" also overrides every *_proxy variable
  options.set(CURLOPT_FOLLOWLOCATION, 0L, "CURLOPT_FOLLOWLOCATION");
  // The request offers gzip in its own header list; the answer is undone
  // here, under the bound, never by libcurl.
  options.set(CURLOPT_HTTP_CONTENT_DECODING, 0L, "CURLOPT_HTTP_CONTENT_DECODING");
  options.set(CURLOPT_SSL_VERIFYPEER, 1L, "CURLOPT_SSL_VERIFYPEER");
  options.set(CURLOPT_SSL_VERIFYHOST, 2L, "CURLOPT_SSL_VERIFYHOST");
  options.set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2), "CURLOPT_SSLVERSION");
  // No bundle or directory of curl's own: loading one would cost as much as
  // the whole exchange, and the store is replaced in onTlsContext anyway.
  options.set(CURLOPT_CAINFO, static_cast<char*>(nullptr), "CURLOPT_CAINFO");
  options.set(CURLOPT_CAPATH, static_cast<char*>(nullptr), "CURLOPT_CAPATH");
  options.set(CURLOPT_CA_CACHE_TIMEOUT, 0L, "CURLOPT_CA_CACHE_TIMEOUT");
  options.set(CURLOPT_SSL_CTX_FUNCTION, &onTlsContext, "CURLOPT_SSL_CTX_FUNCTION");
  options.set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&pool), "CURLOPT_SSL_CTX_DATA");
  options.set(CURLOPT_HEADERFUNCTION, &onHeaderLine, "CURLOPT_HEADERFUNCTION");
  options.set(CURLOPT_WRITEFUNCTION, &onBody, "CURLOPT_WRITEFUNCTION");
  if (!options.failure().empty()) return sendFailure(url, options.failure());

  bool post = true;
  for (int redirects = 0;;) {
    const auto remaining =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0) {
      return sendFailure(
          url, "timed out after " + limit + " (Client.Timeout exceeded while awaiting headers)");
    }
    auto answer = std::make_unique<Answer>();
    errorText[0] = '\0';
    options.set(CURLOPT_HEADERDATA, static_cast<void*>(answer.get()), "CURLOPT_HEADERDATA");
    options.set(CURLOPT_WRITEDATA, static_cast<void*>(answer.get()), "CURLOPT_WRITEDATA");
    options.set(CURLOPT_URL, url.c_str(), "CURLOPT_URL");
    if (post) {
      options.set(CURLOPT_POSTFIELDS, "", "CURLOPT_POSTFIELDS");
      options.set(CURLOPT_POSTFIELDSIZE, 0L, "CURLOPT_POSTFIELDSIZE");
      options.set(CURLOPT_HTTPHEADER, postFields.get(), "CURLOPT_HTTPHEADER");
    } else {
      options.set(CURLOPT_HTTPGET, 1L, "CURLOPT_HTTPGET");
      options.set(CURLOPT_HTTPHEADER, getFields.get(), "CURLOPT_HTTPHEADER");
    }
    options.set(CURLOPT_TIMEOUT_MS, static_cast<long>(remaining), "CURLOPT_TIMEOUT_MS");
    if (!options.failure().empty()) return sendFailure(url, options.failure());
    const CURLcode result = curl_easy_perform(h);

    if (answer->redirect) {
      const std::optional<Target> target = resolve(url, answer->location);
      if (!target) {
        return sendFailure(
            url, "failed to parse Location header \"" + CutQuote(answer->location) + "\"");
      }
      if (++redirects > kMaxRedirects)
        return sendFailure(target->url, "stopped after 10 redirects");
      // Following to plain HTTP would hand the answer to anyone on the path.
      if (target->scheme != "https")
        return sendFailure(target->url, "redirect to a non-HTTPS address refused");
      url = target->url;
      if (answer->status == 301 || answer->status == 302 || answer->status == 303) post = false;
      continue;
    }
    if (!answer->failure.empty()) {
      if (answer->headerDone) return std::unexpected(Error{std::move(answer->failure)});
      return sendFailure(url, answer->failure);
    }
    if (result == CURLE_OK) {
      if (std::string failure = answer->sink.finish(); !failure.empty()) {
        return std::unexpected(Error{std::move(failure)});
      }
      return std::move(answer->sink.body());
    }
    if (result == CURLE_OPERATION_TIMEDOUT) {
      if (answer->headerDone) {
        return std::unexpected(
            Error{"timed out after " + limit +
                  " (Client.Timeout or context cancellation while reading body)"});
      }
      return sendFailure(
          url, "timed out after " + limit + " (Client.Timeout exceeded while awaiting headers)");
    }
    const std::string cause = errorText[0] != '\0' ? errorText.data() : curl_easy_strerror(result);
    if (answer->headerDone) return std::unexpected(Error{cause});
    return sendFailure(url, cause);
  }
}

}  // namespace

std::string tlsBackendRefusal(std::string_view tlsLibrary) {
  if (tlsLibrary.starts_with("OpenSSL/")) return "";
  return "libcurl's TLS library is " +
         (tlsLibrary.empty() ? std::string("missing") : "\"" + CutQuote(tlsLibrary, 80) + "\"") +
         ", not OpenSSL: the built-in roots cannot be installed";
}

namespace {

std::optional<Client>& rateClient() {
  static std::optional<Client> client;
  return client;
}

}  // namespace

Client::Client(ClientSettings settings) : state_(std::make_unique<State>()) {
  state_->settings = std::move(settings);
}
Client::~Client() = default;
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

std::expected<std::vector<GetLatestData>, Error> Client::GetLatest() {
  // Errors are values here: an allocation failure (or anything else thrown)
  // while indexing the roots or decoding becomes the text the run reports.
  try {
    if (!state_->pool) state_->pool = std::make_unique<TrustPool>(state_->settings.roots);
    auto body = exchange(state_->settings, *state_->pool);
    if (!body) return std::unexpected(std::move(body.error()));
    return DecodeLatest(*body);
  } catch (const std::bad_alloc&) {
    return std::unexpected(Error{"out of memory"});
  } catch (const std::exception& e) {
    return std::unexpected(Error{CutQuote(e.what())});
  }
}

void SetUpClient(ClientSettings settings) { rateClient().emplace(std::move(settings)); }

std::expected<std::vector<GetLatestData>, Error> GetLatest() {
  auto& client = rateClient();
  if (!client) return std::unexpected(Error{"the rate client was not set up"});
  return client->GetLatest();
}

}  // namespace valquin::rates
