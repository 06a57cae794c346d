#!/usr/bin/env bash
# Regenerates the fixture certificates the local HTTPS test server uses.
# Run once by hand; the results are committed so every test run sees the same
# files. Valid for 100 years so the fixtures never expire under the tests.
set -euo pipefail
cd "$(dirname "$0")"
days=36500
ec() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1"; }

# The test authority: trusted only where a test says so.
ec ca.key
openssl req -x509 -new -key ca.key -sha256 -days $days -subj "/O=Valquin Tests/CN=Valquin Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out ca.pem

# localhost and 127.0.0.1, signed by the test authority.
sign() {  # name subject-alt-names
  ec "$1.key"
  openssl req -new -key "$1.key" -subj "/O=Valquin Tests/CN=$1" -out "$1.csr"
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$2" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -sha256 -days $days \
    -extfile "$1.ext" -out "$1.pem"
  rm -f "$1.csr" "$1.ext"
}
sign localhost "DNS:localhost,IP:127.0.0.1"
# Signed by the same authority, but for a name the tests never connect to.
sign otherhost "DNS:other.example"

# Too weak for security level 2, though the test authority signed them for
# localhost: a 1024-bit RSA key, and a SHA-1 signature.
sign_weak() {  # name key-command digest
  $2 "$1.key"
  openssl req -new -key "$1.key" -subj "/O=Valquin Tests/CN=$1" -out "$1.csr"
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial "-$3" -days $days \
    -extfile "$1.ext" -out "$1.pem"
  rm -f "$1.csr" "$1.ext"
}
rsa1024() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out "$1"; }
sign_weak rsa1024 rsa1024 sha256
sign_weak sha1 ec sha1

# Self-signed for localhost: no authority vouches for it.
ec selfsigned.key
openssl req -x509 -new -key selfsigned.key -sha256 -days $days -subj "/O=Valquin Tests/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -out selfsigned.pem
rm -f ca.srl

# The authority again, under its subject-hash name, for an OpenSSL-style
# certificate directory (what SSL_CERT_DIR points at).
rm -rf hashed && mkdir hashed
cp ca.pem "hashed/$(openssl x509 -in ca.pem -noout -subject_hash).0"
