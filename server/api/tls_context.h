// The server's TLS context from PEM files: certificate chain and private key.
#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <string>

namespace server {

struct TlsContextFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using TlsContext = std::unique_ptr<SSL_CTX, TlsContextFree>;

// Empty when a file is missing or the key does not match the certificate.
TlsContext makeTlsContext(const std::string& certFile, const std::string& keyFile);

}  // namespace server
