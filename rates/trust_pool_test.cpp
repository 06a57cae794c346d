/*
 * Tests for the trust pool: how PEM text is split into certificate blocks, how the subject is cut
 * from DER, how duplicates and unparsable blocks are indexed, and how stores from the pool verify
 * leaves, including from several threads at once and when names differ only in spelling. The
 * helpers move certificates between PEM, DER and OpenSSL objects, and `verify` builds a fresh
 * store from the pool for each check, as each connection would.
 */
#include "rates/trust_pool_internal.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "rates/trust_bundle.hpp"
#include "testing/https_server.hpp"

namespace valquin::rates {
namespace {

using namespace ::valquin::testing;

// Lets `Cert` release its certificate with `X509_free` instead of `delete`.
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
using Cert = std::unique_ptr<X509, X509Free>;

// Reads only the first certificate in the text; the `Cert` is null when there is none.
Cert parsePem(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  Cert cert(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  return cert;
}

// OpenSSL allocates the encoding into `buf`; it is copied into the string, then freed.
std::string derOf(X509* cert) {
  unsigned char* buf = nullptr;
  const int n = i2d_X509(cert, &buf);
  std::string der(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
  OPENSSL_free(buf);
  return der;
}

// Turns a certificate made in memory back into PEM text, so it can be appended to a bundle.
std::string pemOf(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return pem;
}

// The PEM body lines of a file holding one certificate.
std::string base64Body(const std::string& pem) {
  // Skips the BEGIN line and keeps everything up to the END marker, final line feed included, so a
  // caller can put an END line straight after it.
  const std::size_t start = pem.find('\n') + 1;
  return pem.substr(start, pem.find("-----END") - start);
}

// Whether leaf verifies against a pool built from roots (the leaf's own
// chain carries no intermediates).
std::string verify(TrustPool& pool, X509* leaf) {
  // No untrusted chain is passed, so any issuer must come from the pool through its lookup. The
  // store is freed before the pool goes out of scope, as `newStore` requires.
  X509_STORE* store = pool.newStore();
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  X509_STORE_CTX_init(ctx, store, leaf, nullptr);
  const int ok = X509_verify_cert(ctx);
  std::string result =
      ok == 1 ? "ok" : X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx));
  X509_STORE_CTX_free(ctx);
  X509_STORE_free(store);
  return result;
}

const std::string kCaPem = readFile(certsDir() + "/ca.pem");
const std::string kLocalhostPem = readFile(certsDir() + "/localhost.pem");

TEST(CertificateBlocks, TakesOnlyPlainCertificateBlocks) {
  const std::string ca = derOf(parsePem(kCaPem).get());
  const std::string leaf = derOf(parsePem(kLocalhostPem).get());
  const std::string body = base64Body(kCaPem), leafBody = base64Body(kLocalhostPem);
  // `b64` is expected to end in a line feed, as `base64Body` returns it.
  const auto block = [](const std::string& type, const std::string& b64) {
    return "-----BEGIN " + type + "-----\n" + b64 + "-----END " + type + "-----\n";
  };
  struct Case {
    const char* name;
    std::string pem;
    std::vector<std::string> want;
  };
  // In "missing padding", the last Base64 character is dropped, which leaves a count not divisible
  // by four, so the block is rejected. In "unterminated block", the first BEGIN reaches the
  // localhost END, but the localhost BEGIN line inside fails to decode, and the search then
  // resumes right after the first BEGIN. An empty body decodes to empty DER and is still returned
  // here; only the pool drops it, since it has no subject.
  const Case cases[] = {
      {"bundle layout with comments and titles",
       "##\n## Bundle of CA Root Certificates\n##\n\nValquin Test CA\n===============\n" + kCaPem +
           "\nlocalhost\n=========\n" + kLocalhostPem,
       {ca, leaf}},
      {"CRLF line ends and trailing blanks",
       [&] {
         std::string crlf;
         for (char c : kCaPem) crlf += c == '\n' ? std::string(" \r\n") : std::string(1, c);
         return crlf;
       }(),
       {ca}},
      {"header lines make a block skipped",
       "-----BEGIN CERTIFICATE-----\nProc-Type: 4,ENCRYPTED\n\n" + body +
           "-----END CERTIFICATE-----\n" + kLocalhostPem,
       {leaf}},
      {"other types skipped",
       block("TRUSTED CERTIFICATE", body) + block("PRIVATE KEY", body) + kLocalhostPem,
       {leaf}},
      {"bad Base64 skipped", block("CERTIFICATE", "MII!" + body) + kLocalhostPem, {leaf}},
      {"bad Base64 deep in a line skipped",
       block("CERTIFICATE", body.substr(0, 102) + "*" + body.substr(103)) + kLocalhostPem,
       {leaf}},
      {"white space inside a group ignored",
       block("CERTIFICATE",
             body.substr(0, 102) + " \t" + body.substr(102, 2) + "\r\n" + body.substr(104)),
       {ca}},
      {"missing padding skipped",
       block("CERTIFICATE", body.substr(0, body.size() - 2) + "\n") + kLocalhostPem,
       {leaf}},
      {"mismatched END skipped, walk goes on",
       "-----BEGIN CERTIFICATE-----\n" + body + "-----END X509 CRL-----\n" + kLocalhostPem,
       {leaf}},
      {"BEGIN must start a line", "x" + kCaPem + kLocalhostPem, {leaf}},
      {"END must start a line",
       "-----BEGIN CERTIFICATE-----\n" + body + "x-----END CERTIFICATE-----\n",
       {}},
      {"unterminated block, then a good one",
       "-----BEGIN CERTIFICATE-----\n" + body + kLocalhostPem,
       {leaf}},
      {"a block's body can be empty",
       block("CERTIFICATE", "") + block("CERTIFICATE", leafBody),
       {"", leaf}},
      {"no PEM at all", "just text\n", {}},
  };
  // Names the failing case in each assertion message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(certificateBlocks(c.pem), c.want);
  }
}

TEST(CertificateSubject, IsTheSubjectElementOfTheDer) {
  for (const std::string& pem : {kCaPem, kLocalhostPem}) {
    Cert cert = parsePem(pem);
    unsigned char* buf = nullptr;
    // The subject re-encoded by OpenSSL must match, byte for byte, the element sliced out of the
    // certificate DER.
    const int n = i2d_X509_NAME(X509_get_subject_name(cert.get()), &buf);
    const std::string want(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
    OPENSSL_free(buf);
    EXPECT_EQ(certificateSubject(derOf(cert.get())), want);
  }
  const std::string der = derOf(parsePem(kCaPem).get());
  // The bad inputs are empty text, text that is not DER, a certificate cut short so a length
  // overruns, and one whose outer tag is changed to an INTEGER.
  for (const std::string& bad :
       {std::string(), std::string("hello"), der.substr(0, 40), "\x02" + der.substr(1)}) {
    EXPECT_EQ(certificateSubject(bad), "");
  }
}

// Indexing and parsing must give the same count, so every block in the default bundle both indexes
// and parses.
TEST(TrustPool, DefaultBundleHoldsAllItsRoots) {
  TrustPool pool(trustBundle);
  EXPECT_EQ(pool.indexed(), 148u);
  EXPECT_EQ(pool.parseAll(), 148u);
}

TEST(TrustPool, SkipsDuplicatesAndBlocksThatDoNotParse) {
  const std::string der = derOf(parsePem(kCaPem).get());
  // Shaped like a certificate up to its subject, with a byte too many.
  BIO* b64 = BIO_new(BIO_f_base64());
  BIO* mem = BIO_new(BIO_s_mem());
  // Chaining the Base64 filter onto the memory BIO leaves the encoded text in `mem`; the flush
  // writes the last group with its padding.
  BIO_push(b64, mem);
  const std::string padded = der + '\0';
  BIO_write(b64, padded.data(), static_cast<int>(padded.size()));
  (void)BIO_flush(b64);
  char* data = nullptr;
  const long n = BIO_get_mem_data(mem, &data);
  const std::string trailing = "-----BEGIN CERTIFICATE-----\n" +
                               std::string(data, static_cast<std::size_t>(n)) +
                               "-----END CERTIFICATE-----\n";
  BIO_free_all(b64);

  // The three copies of the CA have the same DER and collapse into one entry. The copy with a zero
  // byte added still yields a subject, because only the leading elements are read, so it is
  // indexed. `certificate()` then rejects it for its trailing byte.
  TrustPool pool(kCaPem + kCaPem + trailing + kLocalhostPem + kCaPem);
  EXPECT_EQ(pool.indexed(), 3u);   // ca, the broken copy, localhost
  EXPECT_EQ(pool.parseAll(), 2u);  // the broken copy never becomes a root
}

TEST(TrustPool, VerifiesAgainstItsRootsOnly) {
  const std::string bundle(trustBundle);
  Cert leaf = parsePem(kLocalhostPem);
  Cert selfSigned = parsePem(readFile(certsDir() + "/selfsigned.pem"));
  struct Case {
    const char* name;
    std::string roots;
    X509* leaf;
    std::string want;
  };
  // A self-signed leaf verifies only when it is itself in the pool, because every pool entry is an
  // anchor under the partial-chain flag.
  const Case cases[] = {
      {"test CA alone", kCaPem, leaf.get(), "ok"},
      {"public roots plus the test CA", bundle + kCaPem, leaf.get(), "ok"},
      {"public roots only", bundle, leaf.get(), "unable to get local issuer certificate"},
      {"empty pool", "", leaf.get(), "unable to get local issuer certificate"},
      {"self-signed, not in the pool", kCaPem, selfSigned.get(), "self-signed certificate"},
      {"self-signed, in the pool", readFile(certsDir() + "/selfsigned.pem"), selfSigned.get(),
       "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrustPool pool(c.roots);
    EXPECT_EQ(verify(pool, c.leaf), c.want);
  }
}

// Stores from one pool verify at the same time, each lookup parsing roots on
// request; the pool's lock keeps them from parsing the same entry at once
// (a ThreadSanitizer build shows any race here).
TEST(TrustPool, SeveralThreadsVerifyAgainstOnePool) {
  const std::string bundle(trustBundle);
  const std::string selfSignedPem = readFile(certsDir() + "/selfsigned.pem");
  constexpr std::size_t kThreads = 8;
  for (int round = 0; round < 5; ++round) {
    TrustPool pool(bundle + kCaPem);  // nothing parsed yet
    // The latch holds all threads until each has its leaves, so the first lookups contend on
    // entries that are not parsed yet.
    std::latch start(static_cast<std::ptrdiff_t>(kThreads));
    // Two slots per thread, each written by one thread only and read after the joins.
    std::vector<std::string> results(kThreads * 2);
    std::vector<std::thread> workers;
    workers.reserve(kThreads);
    for (std::size_t t = 0; t < kThreads; ++t) {
      workers.emplace_back([&, t] {
        // Each thread its own leaves, as each connection has its own peer.
        Cert leaf = parsePem(kLocalhostPem), selfSigned = parsePem(selfSignedPem);
        start.arrive_and_wait();
        results[2 * t] = verify(pool, leaf.get());
        results[2 * t + 1] = verify(pool, selfSigned.get());
      });
    }
    for (std::thread& w : workers) w.join();
    for (std::size_t t = 0; t < kThreads; ++t) {
      SCOPED_TRACE(t);
      EXPECT_EQ(results[2 * t], "ok");
      EXPECT_EQ(results[2 * t + 1], "self-signed certificate");
    }
    // After the concurrent runs, every entry must still parse, so no race has left an entry marked
    // failed.
    EXPECT_EQ(pool.parseAll(), pool.indexed());
  }
}

// A root and a leaf whose issuer names that root in another string type,
// letter case and spacing: the names match only as OpenSSL compares them.
TEST(TrustPool, FindsRootsWhoseSubjectIsSpelledDifferently) {
  // Root and leaf share one key, so the root's public key checks the leaf's signature.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  ASSERT_NE(key, nullptr);
  const auto makeName = [](int type, const char* cn) {
    X509_NAME* name = X509_NAME_new();
    X509_NAME_add_entry_by_txt(name, "O", type,
                               reinterpret_cast<const unsigned char*>("Valquin Tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", type, reinterpret_cast<const unsigned char*>(cn), -1, -1,
                               0);
    return name;
  };
  const auto makeCert = [&](X509_NAME* subject, X509_NAME* issuer, bool ca) {
    Cert cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ca ? 1 : 2);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_subject_name(cert.get(), subject);
    X509_set_issuer_name(cert.get(), issuer);
    X509_set_pubkey(cert.get(), key);
    if (ca) {
      X509_EXTENSION* ext =
          X509V3_EXT_conf_nid(nullptr, nullptr, NID_basic_constraints, "critical,CA:TRUE");
      X509_add_ext(cert.get(), ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert.get(), key, EVP_sha256());
    return cert;
  };
  // The root's subject is a PrintableString "Loose Root", while the leaf's issuer is a UTF8String
  // "  loose   ROOT ". Their DER differs, so the exact subject lookup misses. Both loose forms
  // reduce the CN value to "looseroot" with the same type, so `provide` parses this root's subject
  // and `X509_NAME_cmp` confirms the match.
  X509_NAME* rootName = makeName(V_ASN1_PRINTABLESTRING, "Loose Root");
  X509_NAME* looseName = makeName(V_ASN1_UTF8STRING, "  loose   ROOT ");
  X509_NAME* leafName = makeName(V_ASN1_UTF8STRING, "leaf");
  Cert root = makeCert(rootName, rootName, true);
  Cert leaf = makeCert(leafName, looseName, false);
  X509_NAME_free(rootName);
  X509_NAME_free(looseName);
  X509_NAME_free(leafName);
  EVP_PKEY_free(key);

  // Appended after the public roots, so the fallback scan passes over every bundle entry, skipping
  // those whose loose form differs.
  TrustPool pool(std::string(trustBundle) + pemOf(root.get()));
  EXPECT_EQ(verify(pool, leaf.get()), "ok");
}

}  // namespace
}  // namespace valquin::rates
