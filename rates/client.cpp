#include "rates/client.hpp"

#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include "rates/trust_pool_internal.hpp"

namespace valquin::rates {

struct Client::State {
  ClientSettings settings;
  std::unique_ptr<TrustPool> pool;  // built on the first exchange
};

namespace {

constexpr int maxRedirects = 10;

struct HeaderField {
  std::string_view name, value;
};

// The request's header fields in the order they go on the wire, right after
// Host: User-Agent, Content-Length, the rest sorted by canonical name, and
// Accept-Encoding last. Naming Accept-Encoding ourselves keeps curl from
// adding its own line earlier in the request (decoding stays on).
const std::array<HeaderField, 16>& requestFields() {
  static const std::string referer = std::string(siteOrigin) + "/";
  static const std::array<HeaderField, 16> fields{{
      {"User-Agent",
       "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/116.0.0.0 Safari/537.36 Edg/116.0.1938.76"},
      {"Content-Length", "0"},
      {"Accept", "*/*"},
      {"Accept-Language", "zh-CN,zh;q=0.9,en;q=0.8,en-GB;q=0.7,en-US;q=0.6"},
      {"Connection", "keep-alive"},
      {"Content-Type", "application/json"},
      {"Dnt", "1"},
      {"Origin", siteOrigin},
      {"Referer", referer},
      {"Sec-Ch-Ua", R"("Chromium";v="116", "Not)A;Brand";v="24", "Microsoft Edge";v="116")"},
      {"Sec-Ch-Ua-Mobile", "?0"},
      {"Sec-Ch-Ua-Platform", R"("Windows")"},
      {"Sec-Fetch-Dest", "empty"},
      {"Sec-Fetch-Mode", "cors"},
      {"Sec-Fetch-Site", "same-site"},
      {"Accept-Encoding", "gzip"},
  }};
  return fields;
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
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// What one request brought back.
struct Answer {
  long status = 0;
  std::string location;
  bool headerDone = false;  // the final (not 1xx) header block has ended
  bool redirect = false;    // stopped after the header, to go to location
  std::string body;
};

std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    const std::size_t space = line.find(' ');
    answer->status = space == line.npos ? 0 : std::strtol(line.data() + space + 1, nullptr, 10);
    answer->location.clear();
  } else if (line == "\r\n" || line == "\n") {
    if (answer->status >= 200) {
      answer->headerDone = true;
      // A redirect's body is of no interest: end the transfer here instead
      // of waiting for it (the time limit is shared by the whole chain).
      if (isRedirect(answer->status) && !answer->location.empty()) {
        answer->redirect = true;
        return 0;
      }
    }
  } else if (startsWithNoCase(line, "Location:")) {
    answer->location = trim(line.substr(9));
  }
  return length;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Answer*>(user)->body.append(data, size * count);
  return size * count;
}

// Replaces whatever store curl prepared with one that trusts the pool alone.
CURLcode onTlsContext(CURL*, void* tlsContext, void* user) {
  X509_STORE* store = static_cast<TrustPool*>(user)->newStore();
  if (store == nullptr) return CURLE_OUT_OF_MEMORY;
  SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(tlsContext), store);
  return CURLE_OK;
}

std::unexpected<Error> sendFailure(std::string_view url, std::string_view cause) {
  return std::unexpected(Error{"Post \"" + std::string(url) + "\": " + std::string(cause)});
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

// The whole exchange up to the decoded answer's raw body.
std::expected<std::string, Error> exchange(const ClientSettings& settings, TrustPool& pool) {
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + settings.timeout;
  const std::string limit = std::to_string(settings.timeout.count()) + " ms";
  std::string url = settings.url;

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  const Slist postFields = headerList(true), getFields = headerList(false);
  if (!easy || !postFields || !getFields) return sendFailure(url, "out of memory");
  CURL* h = easy.get();
  std::array<char, CURL_ERROR_SIZE> errorText{};
  Answer answer;
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText.data());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_PROXY, "");  // "" also overrides every *_proxy variable
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // No bundle or directory of curl's own: loading one would cost as much as
  // the whole exchange, and the store is replaced in onTlsContext anyway.
  curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(h, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &onTlsContext);
  curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &pool);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeaderLine);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &answer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);

  bool post = true;
  for (int redirects = 0;;) {
    const auto remaining =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0) {
      return sendFailure(url, "timed out after " + limit + " (Client.Timeout exceeded while awaiting headers)");
    }
    answer = Answer{};
    errorText[0] = '\0';
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    if (post) {
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L);
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, postFields.get());
    } else {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, getFields.get());
    }
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining));
    const CURLcode result = curl_easy_perform(h);

    if (answer.redirect) {
      const std::optional<Target> target = resolve(url, answer.location);
      if (!target) return sendFailure(url, "failed to parse Location header \"" + answer.location + "\"");
      if (++redirects > maxRedirects) return sendFailure(target->url, "stopped after 10 redirects");
      // Following to plain HTTP would hand the answer to anyone on the path.
      if (target->scheme != "https") return sendFailure(target->url, "redirect to a non-HTTPS address refused");
      url = target->url;
      if (answer.status == 301 || answer.status == 302 || answer.status == 303) post = false;
      continue;
    }
    if (result == CURLE_OK) return std::move(answer.body);
    if (result == CURLE_OPERATION_TIMEDOUT) {
      if (answer.headerDone) {
        return std::unexpected(
            Error{"timed out after " + limit + " (Client.Timeout or context cancellation while reading body)"});
      }
      return sendFailure(url, "timed out after " + limit + " (Client.Timeout exceeded while awaiting headers)");
    }
    const std::string cause = errorText[0] != '\0' ? errorText.data() : curl_easy_strerror(result);
    if (answer.headerDone) return std::unexpected(Error{cause});
    return sendFailure(url, cause);
  }
}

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
  if (!state_->pool) state_->pool = std::make_unique<TrustPool>(state_->settings.roots);
  auto body = exchange(state_->settings, *state_->pool);
  if (!body) return std::unexpected(std::move(body.error()));
  return DecodeLatest(*body);
}

void SetUpClient(ClientSettings settings) { rateClient().emplace(std::move(settings)); }

std::expected<std::vector<GetLatestData>, Error> GetLatest() {
  if (!rateClient()) return std::unexpected(Error{"the rate client was not set up"});
  return rateClient()->GetLatest();
}

}  // namespace valquin::rates
