#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "rates/trust_pool_internal.hpp"

namespace valquin::rates {
namespace {

// Start of the next line of text that begins with prefix, at or after from.
std::size_t findAtLineStart(std::string_view text, std::string_view prefix, std::size_t from) {
  for (std::size_t at = text.find(prefix, from); at != text.npos; at = text.find(prefix, at + 1)) {
    if (at == 0 || text[at - 1] == '\n') return at;
  }
  return text.npos;
}

std::string_view trimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  return line;
}

// Line starting at pos, without its line feed; pos moves past it.
std::string_view nextLine(std::string_view text, std::size_t& pos) {
  std::size_t end = text.find('\n', pos);
  std::string_view line = text.substr(pos, end == text.npos ? text.npos : end - pos);
  pos = end == text.npos ? text.size() : end + 1;
  return line;
}

constexpr auto kBase64Values = [] {
  std::array<std::int8_t, 256> v{};
  v.fill(-1);
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return v;
}();

// kBase64Values, each value already shifted to its place in a group of
// four (bits 26 to 8 of a word, first character highest), and bit 0 set for
// a character outside the alphabet: a group is four loads and an OR.
constexpr auto kBase64Placed = [] {
  std::array<std::array<std::uint32_t, 256>, 4> placed{};
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t c = 0; c < 256; ++c) {
      const std::int8_t v = kBase64Values[c];
      placed[k][c] = v < 0 ? 1u : static_cast<std::uint32_t>(v) << (26 - 6 * k);
    }
  }
  return placed;
}();

// Whole groups of four alphabet characters from the front of [at, end) into
// to, as long as they last: the bulk of every line, with nothing to test but
// whether all four are in the alphabet. Returns the bytes written; at moves
// past the groups. to has room for a fourth byte after the last group.
std::size_t decodeGroups(const unsigned char*& at, const unsigned char* end, unsigned char* to) {
  unsigned char* const start = to;
  for (; end - at >= 4; at += 4, to += 3) {
    const std::uint32_t bits = kBase64Placed[0][at[0]] | kBase64Placed[1][at[1]] |
                               kBase64Placed[2][at[2]] | kBase64Placed[3][at[3]];
    if ((bits & 1) != 0) break;
    const std::uint32_t bigEndian = __builtin_bswap32(bits);
    std::memcpy(to, &bigEndian, 4);
  }
  return static_cast<std::size_t>(to - start);
}

// Standard Base64 with padding; white space between characters is ignored.
bool decodeBase64(std::string_view text, std::string& out) {
  // One pass, straight into out; "=" may only end the last group, once or twice.
  out.resize(text.size() / 4 * 3 + 4);
  auto* const to = reinterpret_cast<unsigned char*>(out.data());
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  std::size_t written = 0, count = 0, padding = 0;
  std::uint32_t group = 0;
  while (at < end) {
    if (count % 4 == 0 && padding == 0) {
      written += decodeGroups(at, end, to + written);
      if (at == end) break;
    }
    const char ch = static_cast<char>(*at++);
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
    std::int8_t v = 0;
    if (ch == '=') {
      if (count % 4 < 2) return false;
      ++padding;
    } else {
      v = kBase64Values[static_cast<unsigned char>(ch)];
      if (v < 0 || padding > 0) return false;
    }
    group = (group << 6) | static_cast<std::uint32_t>(v);
    if (++count % 4 == 0) {
      to[written++] = static_cast<unsigned char>(group >> 16);
      to[written++] = static_cast<unsigned char>(group >> 8);
      to[written++] = static_cast<unsigned char>(group);
      group = 0;
      if (padding > 0) {
        written -= padding;
        padding = 3;  // anything after a padded group is an error
      }
    }
  }
  if (count % 4 != 0) return false;
  out.resize(written);
  return true;
}

struct Element {
  unsigned char tag = 0;
  std::string_view whole, content;
};

// One DER element from the front of in (definite lengths only).
bool readElement(std::string_view& in, Element& out) {
  if (in.size() < 2) return false;
  std::size_t length = static_cast<unsigned char>(in[1]);
  std::size_t header = 2;
  if (length & 0x80) {
    const std::size_t octets = length & 0x7F;
    if (octets == 0 || octets > 4 || in.size() < 2 + octets) return false;
    length = 0;
    for (std::size_t i = 0; i < octets; ++i)
      length = (length << 8) | static_cast<unsigned char>(in[2 + i]);
    header += octets;
  }
  if (in.size() - header < length) return false;
  out.tag = static_cast<unsigned char>(in[0]);
  out.whole = in.substr(0, header + length);
  out.content = in.substr(header, length);
  in.remove_prefix(header + length);
  return true;
}

}  // namespace

std::optional<std::string> looseName(std::string_view der) {
  Element name;
  if (!readElement(der, name) || name.tag != 0x30) return std::nullopt;
  std::vector<std::string> items;
  for (std::string_view rdns = name.content; !rdns.empty();) {
    Element rdn;
    if (!readElement(rdns, rdn) || rdn.tag != 0x31) return std::nullopt;
    for (std::string_view attributes = rdn.content; !attributes.empty();) {
      Element attribute, type, value;
      if (!readElement(attributes, attribute) || attribute.tag != 0x30) return std::nullopt;
      std::string_view fields = attribute.content;
      if (!readElement(fields, type) || type.tag != 0x06 || !readElement(fields, value))
        return std::nullopt;
      // Characters are 2 bytes wide in a BMPString, 4 in a UniversalString.
      const std::size_t width = value.tag == 0x1E ? 2 : value.tag == 0x1C ? 4 : 1;
      std::string item(1, static_cast<char>(type.content.size()));
      item += type.content;
      for (std::size_t at = 0; at + width <= value.content.size(); at += width) {
        std::uint32_t c = 0;
        for (std::size_t i = 0; i < width; ++i)
          c = (c << 8) | static_cast<unsigned char>(value.content[at + i]);
        if (c >= 0x80 || c == ' ' || (c >= '\t' && c <= '\r')) continue;
        item += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      }
      items.push_back(std::move(item));
    }
  }
  std::sort(items.begin(), items.end());
  std::string key;
  for (const std::string& item : items) {
    const auto size = static_cast<std::uint32_t>(item.size());
    key.append({static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                static_cast<char>(size >> 8), static_cast<char>(size)});
    key += item;
  }
  return key;
}

namespace {

X509_LOOKUP_METHOD* poolLookupMethod(int (*bySubject)(X509_LOOKUP*, X509_LOOKUP_TYPE,
                                                      const X509_NAME*, X509_OBJECT*)) {
  static X509_LOOKUP_METHOD* method = [&] {
    X509_LOOKUP_METHOD* m = X509_LOOKUP_meth_new("valquin trust pool");
    if (m != nullptr) X509_LOOKUP_meth_set_get_by_subject(m, bySubject);
    return m;
  }();
  return method;
}

}  // namespace

std::vector<std::string> certificateBlocks(std::string_view pem) {
  constexpr std::string_view kBeginMark = "-----BEGIN ", kEndMark = "-----END ", kDashes = "-----";
  std::vector<std::string> blocks;
  std::size_t from = 0;
  for (std::size_t begin; (begin = findAtLineStart(pem, kBeginMark, from)) != pem.npos;) {
    // A malformed block is given up, and the search goes on right after its
    // BEGIN line start, so a good block inside a broken one is still found.
    from = begin + kBeginMark.size();
    std::size_t pos = from;
    const std::string_view typeLine = trimLineEnd(nextLine(pem, pos));
    if (!typeLine.ends_with(kDashes)) continue;
    const std::string_view type = typeLine.substr(0, typeLine.size() - kDashes.size());
    bool hasHeaders = false;
    for (std::size_t next = pos; next < pem.size();) {
      if (nextLine(pem, next).find(':') == std::string_view::npos) break;
      hasHeaders = true;
      pos = next;
    }
    const std::size_t end = findAtLineStart(pem, kEndMark, pos);
    if (end == pem.npos) continue;
    std::size_t after = end + kEndMark.size();
    const std::string_view endRest = trimLineEnd(nextLine(pem, after));  // "TYPE-----"
    if (!endRest.starts_with(type) || endRest.substr(type.size()) != kDashes) continue;
    std::string der;
    if (!decodeBase64(pem.substr(pos, end - pos), der)) continue;
    from = after;
    if (type == "CERTIFICATE" && !hasHeaders) blocks.push_back(std::move(der));
  }
  return blocks;
}

std::string_view certificateSubject(std::string_view der) {
  Element certificate, tbs, field;
  if (!readElement(der, certificate) || certificate.tag != 0x30) return {};
  std::string_view rest = certificate.content;
  if (!readElement(rest, tbs) || tbs.tag != 0x30) return {};
  rest = tbs.content;
  // version [0] (optional), serialNumber, signature, issuer, validity, subject
  if (!readElement(rest, field)) return {};
  if (field.tag == 0xA0 && !readElement(rest, field)) return {};
  if (field.tag != 0x02) return {};
  for (int sequence = 0; sequence < 3; ++sequence) {  // signature, issuer, validity
    if (!readElement(rest, field) || field.tag != 0x30) return {};
  }
  if (!readElement(rest, field) || field.tag != 0x30) return {};
  return field.whole;
}

TrustPool::TrustPool(std::string_view pem) {
  std::vector<std::string> blocks = certificateBlocks(pem);
  entries_.reserve(blocks.size());  // the views below point into entries_
  for (std::string& der : blocks) {
    const std::string_view subject = certificateSubject(der);
    if (subject.empty()) continue;
    // The same DER has the same subject: only the entries of this subject,
    // mostly none, need comparing, not a hash of every certificate.
    auto [first, last] = bySubject_.equal_range(subject);
    if (std::any_of(first, last, [&](const auto& it) { return entries_[it.second].der == der; }))
      continue;
    Entry& e = entries_.emplace_back();
    e.subjectOffset = static_cast<std::size_t>(subject.data() - der.data());
    e.subjectLength = subject.size();
    e.der = std::move(der);
    bySubject_.emplace(e.subject(), entries_.size() - 1);
  }
}

TrustPool::~TrustPool() {
  for (Entry& e : entries_) {
    X509_free(e.cert);
    X509_NAME_free(e.name);
  }
}

X509* TrustPool::certificate(Entry& e) {
  if (e.cert == nullptr && !e.certFailed) {
    const auto* p = reinterpret_cast<const unsigned char*>(e.der.data());
    const auto* end = p + e.der.size();
    e.cert = d2i_X509(nullptr, &p, static_cast<long>(e.der.size()));
    if (e.cert != nullptr && p != end) {  // trailing bytes: not a certificate
      X509_free(e.cert);
      e.cert = nullptr;
    }
    // OpenSSL caches a certificate's decoded extensions on first use, from
    // whichever verifying thread comes first; done here, under the pool's
    // lock, every thread that is handed the root sees them complete.
    if (e.cert != nullptr) X509_check_purpose(e.cert, -1, 0);
    e.certFailed = e.cert == nullptr;
  }
  return e.cert;
}

const X509_NAME* TrustPool::subjectName(Entry& e) {
  if (e.name == nullptr && !e.nameFailed) {
    const auto* p = reinterpret_cast<const unsigned char*>(e.subject().data());
    e.name = d2i_X509_NAME(nullptr, &p, static_cast<long>(e.subjectLength));
    e.nameFailed = e.name == nullptr;
  }
  return e.name;
}

const std::optional<std::string>& TrustPool::looseSubject(Entry& e) {
  if (!e.looseKnown) {
    e.loose = looseName(e.subject());
    e.looseKnown = true;
  }
  return e.loose;
}

std::size_t TrustPool::parseAll() {
  const std::lock_guard lock(parsing_);
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [&](Entry& e) { return certificate(e) != nullptr; }));
}

X509* TrustPool::provide(X509_STORE* store, const X509_NAME* name) {
  // Held while certificates are added to the store: OpenSSL calls the lookup
  // without holding the store's own lock, so the order is always this lock,
  // then the store's.
  const std::lock_guard lock(parsing_);
  std::vector<std::size_t> candidates;
  unsigned char* encoded = nullptr;
  const int length = i2d_X509_NAME(name, &encoded);
  if (length > 0) {
    auto [first, last] = bySubject_.equal_range(
        std::string_view(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length)));
    for (auto it = first; it != last; ++it) candidates.push_back(it->second);
  }
  std::optional<std::string> loose;
  if (candidates.empty() && length > 0) {
    loose = looseName(
        std::string_view(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length)));
  }
  OPENSSL_free(encoded);
  if (candidates.empty()) {
    // Names also match when they differ only in string type, letter case or
    // spacing; OpenSSL's comparison knows those rules, and the loose forms
    // spare parsing the names that cannot match.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      const std::optional<std::string>& entryLoose = looseSubject(e);
      if (loose && entryLoose && *loose != *entryLoose) continue;
      const X509_NAME* subject = subjectName(e);
      if (subject != nullptr && X509_NAME_cmp(subject, name) == 0) candidates.push_back(i);
    }
  }
  X509* found = nullptr;
  std::sort(candidates.begin(), candidates.end());  // bundle order
  for (std::size_t i : candidates) {
    X509* cert = certificate(entries_[i]);
    if (cert == nullptr || X509_STORE_add_cert(store, cert) != 1) continue;
    if (found == nullptr) found = cert;
  }
  return found;
}

int TrustPool::lookupBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                               X509_OBJECT* ret) {
  if (type != X509_LU_X509 || name == nullptr) return 0;
  auto* pool = static_cast<TrustPool*>(X509_LOOKUP_get_method_data(lookup));
  // Called from OpenSSL's C frames: nothing may be thrown through them, and
  // a root that cannot be provided is simply not found.
  X509* found = nullptr;
  try {
    found = pool->provide(X509_LOOKUP_get_store(lookup), name);
  } catch (...) {
    return 0;
  }
  if (found == nullptr || X509_OBJECT_set1_X509(ret, found) != 1) return 0;
  // The store keeps the certificate alive; like OpenSSL's own lookups, the
  // result only borrows it (the caller takes its own reference).
  X509_free(found);
  return 1;
}

X509_STORE* TrustPool::newStore() {
  X509_LOOKUP_METHOD* method = poolLookupMethod(&TrustPool::lookupBySubject);
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr || method == nullptr) {
    X509_STORE_free(store);
    return nullptr;
  }
  X509_LOOKUP* lookup = X509_STORE_add_lookup(store, method);
  if (lookup == nullptr || X509_LOOKUP_set_method_data(lookup, this) != 1) {
    X509_STORE_free(store);
    return nullptr;
  }
  // Every certificate of the pool is an anchor, whether or not it is
  // self-signed: the bundle says whom to trust, not OpenSSL's notion of a root.
  X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
  return store;
}

}  // namespace valquin::rates
