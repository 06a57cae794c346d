// Build step: check_trust_bundle <bundle.pem>
// Every certificate the trust pool would take from the bundle becomes a trust
// anchor, so each must be a self-signed CA certificate: a leaf, an
// intermediate or anything that does not parse means the wrong file was
// chosen. Prints each offender and exits 1; exits 0 when all are roots.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "rates/trust_pool_internal.hpp"

namespace {

std::string subjectOf(X509* cert) {
  char buffer[256];
  X509_NAME_oneline(X509_get_subject_name(cert), buffer, sizeof buffer);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: check_trust_bundle <bundle.pem>\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file) {
    std::fprintf(stderr, "check_trust_bundle: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<std::string> blocks = valquin::rates::certificateBlocks(text.str());
  if (blocks.empty()) {
    std::fprintf(stderr, "check_trust_bundle: %s holds no certificate\n", argv[1]);
    return 1;
  }
  int bad = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(blocks[i].data());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(blocks[i].size()));
    std::string problem;
    if (cert == nullptr) {
      problem = "does not parse as a certificate";
    } else if (X509_check_ca(cert) == 0) {
      problem = "is not a CA certificate: " + subjectOf(cert);
    } else if (X509_self_signed(cert, 1) != 1) {
      problem = "is not self-signed: " + subjectOf(cert);
    }
    X509_free(cert);
    if (!problem.empty()) {
      std::fprintf(stderr, "check_trust_bundle: %s: certificate %zu %s\n", argv[1], i + 1,
                   problem.c_str());
      ++bad;
    }
  }
  return bad == 0 ? 0 : 1;
}
