#pragma once
// The client's checks on the libcurl it runs on, exposed for tests.

#include <string>
#include <string_view>

namespace valquin::rates {

// The lowest OpenSSL security level a connection may have: RSA and DH keys
// of 2048 bits or more, no SHA-1 signatures.
inline constexpr int kMinSecurityLevel = 2;

// Why the client refuses libcurl's TLS library, named as libcurl names it
// ("OpenSSL/3.0.19", "GnuTLS/3.7.9"); empty when it is OpenSSL, the only one
// whose TLS context the client can fill with its own roots.
std::string tlsBackendRefusal(std::string_view tlsLibrary);

}  // namespace valquin::rates
