// Request framing under attack: caps on heads and on bodies of every framing, connections of
// refused requests closed, and the process's memory bounded while such requests run at once.
#include <fstream>
#include <thread>

#include "tests/server/server_harness.h"

namespace servertest {
namespace {

class FramingTest : public ServerTest {};
SERVER_TEST_SUITE(FramingTest);

// A chunked body of `total` bytes of 'a' after the head, in 64 KiB chunks.
Producer chunked(std::string head, size_t total) {
  // The closure keeps its own progress: the first call returns the head, each later one a chunk,
  // and an empty string means there is no more. A producer is thus used up by one request. The
  // total must be above zero, since the terminator travels with the last data chunk.
  return [head = std::move(head), total, sent = size_t{0}, started = false]() mutable {
    if (!started) {
      started = true;
      return head;
    }
    if (sent >= total) return std::string();
    // The last chunk may be shorter. A total of 20 << 20 is 20,971,520 bytes, which makes exactly
    // 320 full chunks.
    size_t n = std::min<size_t>(65536, total - sent);
    sent += n;
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", n);
    // The size line is hexadecimal, "10000" for a full chunk. Once everything is sent, the
    // zero-length chunk that ends the body is added to the same piece.
    return size + std::string(n, 'a') + "\r\n" + (sent >= total ? "0\r\n\r\n" : "");
  };
}

// A head of `count` headers of `each` bytes, produced a thousand at a time.
Producer manyHeaders(size_t count, size_t each) {
  return [count, each, made = size_t{0}, started = false]() mutable {
    if (!started) {
      started = true;
      return std::string("GET /healthz HTTP/1.1\r\nHost: x\r\n");
    }
    // The increment makes the blank line that ends the head come out just once. With a count of
    // 100, one part brings made to 100, the next call returns the blank line and leaves 101, and
    // later calls return nothing.
    if (made >= count) return made++ == count ? std::string("\r\n") : std::string();
    std::string part;
    // Building in parts keeps the test's own memory small: a million headers come as a thousand
    // strings instead of one.
    for (size_t i = 0; i < 1000 && made < count; ++i, ++made) {
      part += "X-" + std::to_string(made) + ": " + std::string(each, 'v') + "\r\n";
    }
    return part;
  };
}

std::string chunkedHead(const std::string& method, const std::string& path,
                        const std::string& type = "application/x-www-form-urlencoded") {
  return method + " " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: " + type +
         "\r\nTransfer-Encoding: chunked\r\n\r\n";
}

TEST_P(FramingTest, EveryFramingIsCappedAndItsConnectionClosed) {
  const std::string shop = "/Marble00/Shop/CreateUser.php";
  struct Case {
    const char* what;
    Producer request;
    int status;
  };
  // 413 answers a body over its cap, whether chunked or declared, and even where no endpoint or
  // method would take it. 431 answers a head with too many headers or too many bytes, including
  // one that is never finished.
  Case cases[] = {
      {"chunked form over the cap", chunked(chunkedHead("POST", shop), 20 << 20), 413},
      {"chunked body to no endpoint", chunked(chunkedHead("POST", "/nowhere"), 20 << 20), 413},
      {"chunked PUT", chunked(chunkedHead("PUT", shop), 20 << 20), 413},
      {"declared length over the cap, no body sent",
       once("POST " + shop + " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000000\r\n\r\n"), 413},
      {"a million headers", manyHeaders(1'000'000, 20), 431},
      {"headers over the count", manyHeaders(100, 4), 431},
      {"one header over the bytes", manyHeaders(1, 20000), 431},
      {"head never ended within the cap", once("GET /" + std::string(40000, 'a')), 431},
      {"malformed request line", once("NONSENSE\r\n\r\n"), 400},
      {"path over the library's limit",
       once("GET /" + std::string(9000, 'p') + " HTTP/1.1\r\nHost: x\r\n\r\n"), 414},
      {"broken chunk framing",
       once(chunkedHead("POST", shop) + "zz\r\nversion=1\r\n0\r\n\r\n"), 400},
  };
  for (Case& c : cases) {
    Answer a = exchange(server_->port(), c.request);
    EXPECT_EQ(replyStatus(a), c.status) << c.what << ": " << a.reply.substr(0, 200);
    // Closed after the reply, not kept for the 30 s of keep-alive.
    EXPECT_TRUE(a.closed) << c.what;
  }
  // Several of the refused requests were aimed at CreateUser, so an empty table shows that none
  // was acted on. The call after it shows that the server still answers.
  EXPECT_TRUE(db_->column("SELECT id FROM accounts").empty());
  EXPECT_EQ(client_->call("Version")["GameVersion"], 1);
}

TEST_P(FramingTest, ChunkedBodiesWithinTheCapAreServedAndKeepTheConnection) {
  std::string body = "version=1&app=17";
  char size[16];
  // The 16 bytes are split into chunks of 5 and 11, the second size written as "b". The cut falls
  // inside the word "version", so the form only parses if the chunks are joined first.
  std::snprintf(size, sizeof size, "%zx", body.size() - 5);
  std::string request = chunkedHead("POST", "/Marble00/Shop/CreateUser.php") + "5\r\n" + body.substr(0, 5) +
            "\r\n" + size + "\r\n" + body.substr(5) + "\r\n0\r\n\r\n";
  RawConnection c(server_->port());
  // Twice on one connection, the second after a pause: served alike, the connection kept.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(c.send(request));
    std::string reply = c.receive(1);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_NE(reply.find("\"UserId\""), std::string::npos) << reply;
    EXPECT_FALSE(c.closedBy());
  }
  // One account for each of the two requests: neither was dropped or handled twice.
  EXPECT_EQ(db_->column("SELECT count(*) FROM accounts"), std::vector<std::string>{"2"});
}

TEST_P(FramingTest, ExpectContinueIsAnsweredOnceBeforeTheBody) {
  std::string body = "version=1&app=17";
  RawConnection c(server_->port());
  // Only the head is sent here. The body waits for the interim answer, as a client using Expect
  // does.
  ASSERT_TRUE(c.send("POST /Marble00/Shop/Version.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                     "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n"));
  EXPECT_EQ(c.receive(0.5), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(c.send(body));
  std::string reply = c.receive(0.5);
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  EXPECT_NE(reply.find("\"GameVersion\":1"), std::string::npos) << reply;
  EXPECT_EQ(reply.find("100 Continue"), std::string::npos) << reply;
}

TEST_P(FramingTest, ChunkedMultipartSaveWithBulkBesideItIsRefusedAndNotStored) {
  Account a = client_->newAccount();
  // The TLS test below stores a save of this same size, so the refusal here is due to the padding
  // and not to the save.
  std::string save(125121, 's');
  std::string parts = "--B\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n1\r\n"
                      "--B\r\nContent-Disposition: form-data; name=\"app\"\r\n\r\n17\r\n"
                      "--B\r\nContent-Disposition: form-data; name=\"IdPass\"\r\n\r\n" + a.onePass + "\r\n"
                      "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f\"\r\n\r\n" + save + "\r\n"
                      "--B\r\nContent-Disposition: form-data; name=\"pad\"\r\n\r\n" + std::string(20 << 20, 'p') +
                      "\r\n--B--\r\n";
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", parts.size());
  Answer answer = exchange(server_->port(),
                           once(chunkedHead("POST", "/Marble00/Shop/ServerSave.php",
                                            "multipart/form-data; boundary=B") + size + parts +
                                "\r\n0\r\n\r\n"));
  EXPECT_EQ(replyStatus(answer), 413) << answer.reply.substr(0, 200);
  EXPECT_TRUE(db_->column("SELECT account_id FROM saves").empty());
}

TEST_P(FramingTest, TlsConnectionsGetTheSameCaps) {
  std::string cert = (dir_ / "cert.pem").string(), key = (dir_ / "key.pem").string();
  // The certificate is self-signed, and -nodes leaves the key without a passphrase, so the server
  // can load it unattended.
  auto made = runProcess({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                          key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"});
  ASSERT_EQ(made.status, 0);
  auto tls = startServer({"--tls-cert", cert, "--tls-key", key});
  httplib::SSLClient c("127.0.0.1", tls->port());
  // No authority vouches for a self-signed certificate, so the client would otherwise refuse the
  // handshake.
  c.enable_server_certificate_verification(false);
  auto version = c.Post("/Marble00/Shop/Version.php", "version=1&app=17", "application/x-www-form-urlencoded");
  ASSERT_TRUE(version);
  EXPECT_EQ(nlohmann::json::parse(version->body)["GameVersion"], 1);
  httplib::Headers many;
  for (int i = 0; i < 100; ++i) many.emplace("X-" + std::to_string(i), "v");
  // A cloud save is larger than one read: the whole body arrives through the TLS session.
  Account a = ShopClient(server_->port()).newAccount();
  auto saved = c.Post("/Marble00/Shop/ServerSave.php",
                      httplib::MultipartFormDataItems{{"version", "1", "", ""}, {"app", "17", "", ""},
                                                      {"IdPass", a.onePass, "", ""},
                                                      {"file", std::string(125121, 's'), "save", "application/octet-stream"}});
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200);
  EXPECT_EQ(saved->body, "{}");
  // The same hundred extra headers that are refused over plain HTTP.
  auto refused = c.Get("/healthz", many);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 431);
  // Plain HTTP on the TLS port is no request.
  EXPECT_EQ(replyStatus(exchange(tls->port(), once("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"))), -1);
}

// VmHWM is the kernel's high-water mark of resident memory, in kB. The offset of 6 skips the
// label; atoll then passes over the blanks and stops at the unit. An unreadable file or a missing
// line gives -1.
int64_t peakResidentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
  }
  return -1;
}

TEST_P(FramingTest, EightHostileRequestsAtOnceLeaveMemoryBounded) {
  // These are factories, not producers: a producer is spent after one request, so every thread
  // makes its own.
  auto heads = [] { return manyHeaders(1'000'000, 20); };
  auto bodies = [] { return chunked(chunkedHead("POST", "/Marble00/Shop/CreateUser.php"), 200u << 20); };
  for (const auto& make : {std::function<Producer()>(heads), std::function<Producer()>(bodies)}) {
    std::vector<std::thread> eight;
    std::vector<int> statuses(8);
    for (int i = 0; i < 8; ++i) {
      // Each thread writes only its own element of a vector sized beforehand, so no lock is
      // needed. The index is captured by value because the loop goes on changing it.
      eight.emplace_back([&, i] { statuses[i] = replyStatus(exchange(server_->port(), make(), 30)); });
    }
    // Joining comes first, since the threads refer to statuses and make, and the results are
    // complete only after it.
    for (auto& t : eight) t.join();
    for (int s : statuses) EXPECT_TRUE(s == 431 || s == 413) << s;
  }
  // Before the caps these took the process to 1.1 GB (headers) and 2.2 GB (bodies).
  int64_t peak = peakResidentKiB(server_->pid());
  // Without this check a failed reading of -1 would pass the upper bound.
  EXPECT_GT(peak, 0);
  // The mark covers the process's whole life, so one reading judges both rounds. The bound is
  // 204,800 KiB, or 200 MiB: the size of just one of the eight bodies.
  EXPECT_LT(peak, 200 * 1024) << "peak resident KiB";
}

}  // namespace
}  // namespace servertest
