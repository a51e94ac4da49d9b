// TLS is verified: a server with a self-signed certificate is refused as a transport failure.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "engine/core/engine.h"
#include "engine/net/http.h"
#include "tests/net/local_server.h"

namespace {

// A fresh self-signed certificate for 127.0.0.1.
struct SelfSigned {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  SelfSigned() {
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Both offsets are seconds from now. The certificate is valid for the coming hour, so its
    // dates give the client no reason to refuse it.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    // The common name is the host the client connects to. The name object belongs to the
    // certificate and is not freed separately.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject, signed with its own key, is what makes the certificate self-signed.
    // Signing comes last because the signature covers all the fields set above.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

TEST(HttpTls, SelfSignedServerIsRefused) {
  SelfSigned pair;
  httplib::SSLServer server(pair.cert, pair.key);
  ASSERT_TRUE(server.is_valid());
  bool reached = false;
  server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
    reached = true;
    res.set_content("secret", "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));

  engine::Engine eng{engine::EngineConfig{}};
  engine::HttpClient http(eng);
  engine::HttpRequest req;
  req.url = "https://127.0.0.1:" + std::to_string(port) + "/";
  auto reply = http.send(req);
  wardrobe_test::runFramesUntil(eng, [&] { return reply->done; });
  // The server is stopped and joined before the assertions: a fatal one returns early, and
  // destroying a thread that is still joinable ends the program. After the join `reached` can also
  // be read without a race.
  server.stop();
  thread.join();

  ASSERT_TRUE(reply->done);
  EXPECT_EQ(reply->outcome, engine::HttpReply::Outcome::Transport);
  // Tells a refused certificate from other transport failures, such as a refused connection.
  EXPECT_NE(reply->error.find("certificate"), std::string::npos) << reply->error;
  EXPECT_TRUE(reply->body.empty());
  EXPECT_FALSE(reached);
}

}  // namespace
