#pragma once
// The trusted roots, kept as an index instead of parsed certificates.
//
// Parsing a whole root store costs OpenSSL tens of milliseconds, more than the
// rest of a run. So the pool only walks the PEM text, decodes each block and
// notes the subject from the DER; OpenSSL asks for roots by subject while it
// verifies (through a lookup method on the store), and only the few it asks
// for are parsed. The pool's rules still hold: only "CERTIFICATE" blocks
// without header lines count, a block that does not decode or parse is
// skipped silently, and the same DER twice is kept once.
//
// Safe to use from several threads: stores made by newStore() may verify
// at the same time, since one lock guards the certificates parsed on request.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <openssl/x509.h>

namespace valquin::rates {

// The DER of each "CERTIFICATE" block without header lines whose Base64
// decodes, in text order. Text between blocks, blocks of other types or with
// header lines, and malformed blocks are skipped.
std::vector<std::string> certificateBlocks(std::string_view pem);

// The subject Name (its whole DER element) of a DER certificate, read from
// the structure without parsing the rest; empty when the bytes are not
// shaped like a certificate.
std::string_view certificateSubject(std::string_view der);

// A loose form of a DER Name: each attribute's type with the ASCII characters
// of its value, white space left out and letters in lower case, sorted.
// Names that OpenSSL holds equal (they may differ in string type, letter case
// and spacing) always have the same loose form, so comparing loose forms first
// spares parsing names without ever missing a match. Empty when the bytes are
// not shaped like a Name.
std::optional<std::string> looseName(std::string_view der);

class TrustPool {
 public:
  explicit TrustPool(std::string_view pem);
  ~TrustPool();
  TrustPool(const TrustPool&) = delete;
  TrustPool& operator=(const TrustPool&) = delete;

  // Distinct certificate blocks indexed (some may still fail to parse).
  std::size_t indexed() const { return entries_.size(); }
  // Parses every entry and counts those that are certificates (for tests;
  // verification never needs all of them).
  std::size_t parseAll();

  // A new store (the caller owns it) whose only source of trust is this pool.
  // The pool must outlive it.
  X509_STORE* newStore();

 private:
  struct Entry {
    std::string der;
    std::size_t subjectOffset = 0, subjectLength = 0;
    X509* cert = nullptr;  // parsed on first request
    bool certFailed = false;
    X509_NAME* name = nullptr;  // the subject alone, parsed for loose matches
    bool nameFailed = false;
    std::optional<std::string> loose;  // looseName(subject), made by the first loose match
    bool looseKnown = false;
    std::string_view subject() const {
      return std::string_view(der).substr(subjectOffset, subjectLength);
    }
  };

  X509* certificate(Entry& e);
  const X509_NAME* subjectName(Entry& e);
  const std::optional<std::string>& looseSubject(Entry& e);
  // Adds every root whose subject is name to store; the first one, or null.
  X509* provide(X509_STORE* store, const X509_NAME* name);
  static int lookupBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                             X509_OBJECT* ret);

  std::vector<Entry> entries_;  // fixed after the constructor, but for what is parsed on request
  std::unordered_multimap<std::string_view, std::size_t> bySubject_;
  std::mutex parsing_;  // guards each entry's cert, certFailed, name, nameFailed, loose, looseKnown
};

}  // namespace valquin::rates
