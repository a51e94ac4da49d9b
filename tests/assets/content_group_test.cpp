// Content groups against a real local server: size query, download with progress, hash checks,
// resume and restart, keys served from the cache afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/assets/sha256.h"
#include "engine/net/http.h"
#include "tests/assets/asset_fixture.h"
#include "tests/net/local_server.h"

using wardrobe_test::AssetFolder;
using wardrobe_test::LocalServer;

namespace {

// The span only views the string's bytes, which stay alive for the length of the call.
std::string hashOf(const std::string& s) {
  return engine::sha256Hex(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

// The fixture serves the group "okigae" from the files map and downloads it into a temporary
// cache. Manifest sizes and hashes come from files, while served can replace the body that is
// sent, so a test can make the two disagree. cutNext, ignoreRanges and brokenRanges choose how a
// reply goes wrong. Tests change these members only while no operation is running.
class ContentGroupTest : public AssetFolder {
 protected:
  void SetUp() override {
    AssetFolder::SetUp();
    files["hand8.json"] = R"({"node": {"name": "hand8", "children": [{"name": "Glove"}]}})";
    files["hand8.png"] = wardrobe_test::tinyPng();
    files["ServerKigae.json"] = R"([["id","kind","no","coin"],["301","5","8","120"]])";
    std::string big;
    // 200000 bytes in a 26-letter cycle. Half of it, 100000, leaves a remainder of 4, so the
    // second half starts with 'e' and a piece written at the wrong offset changes the text.
    for (int i = 0; i < 200000; ++i) big += static_cast<char>('a' + i % 26);
    files["big.bin"] = big;

    auto& s = server.server;
    s.Get("/content/okigae/manifest.json", [this](const httplib::Request&, httplib::Response& res) {
      nlohmann::json list = nlohmann::json::array();
      for (const auto& [name, bytes] : files) {
        // Size and hash are worked out from files at each request and never from served, so the
        // manifest always describes the good bytes.
        list.push_back({{"name", name}, {"size", bytes.size()}, {"sha256", hashOf(bytes)}});
      }
      res.set_content(nlohmann::json{{"group", "okigae"}, {"files", list}}.dump(), "application/json");
    });
    // "manifest.json" fits this pattern too, so its own route has to be registered first; here it
    // would be answered with 404.
    s.Get(R"(/content/okigae/([A-Za-z0-9._-]+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::string name = req.matches[1];
      if (!files.count(name)) {
        res.status = 404;
        return;
      }
      // Only known content files are counted. Manifest requests are not, so an empty map means
      // that no file body was fetched.
      ++requests[name];
      // Keeps the latest Range header for each file; a later request without one leaves the old
      // value in place.
      if (req.has_header("Range")) ranges[name] = req.get_header_value("Range");
      std::string bytes = served.count(name) ? served[name] : files[name];
      // One cut per insertion: the name is erased, so the next request for the file gets a
      // complete reply.
      if (cutNext.count(name)) {
        // Announces the whole file, sends the first half, drops the connection.
        cutNext.erase(name);
        // httplib calls the provider after this handler has returned, so the provider shares
        // ownership of the bytes.
        auto shared = std::make_shared<std::string>(bytes);
        // For big.bin this announces 200000 bytes and writes 100000. Returning false then makes
        // httplib give up the reply, and the client sees the body end early.
        res.set_content_provider(shared->size(), "application/octet-stream",
                                 [shared](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset > 0) return false;
                                   sink.write(shared->data(), shared->size() / 2);
                                   return false;
                                 });
        return;
      }
      if (ignoreRanges) {
        // A server without range support answers 200 with the whole file.
        const_cast<httplib::Request&>(req).ranges.clear();
        // With the parsed ranges emptied, httplib has nothing to slice and sends the full body,
        // even when the client asked for a part.
        res.set_content(bytes, "application/octet-stream");
        return;
      }
      if (brokenRanges) {
        // 206 without a Content-Range, the whole file in it.
        auto shared = std::make_shared<std::string>(bytes);
        // A chunked body has no known length, so httplib cannot state a Content-Range, while the
        // status still follows the request's Range header: 206 with one, 200 without.
        res.set_chunked_content_provider("application/octet-stream",
                                         [shared](size_t offset, httplib::DataSink& sink) {
                                           if (offset == 0) sink.write(shared->data(), shared->size());
                                           sink.done();
                                           return true;
                                         });
        return;
      }
      // The well-behaved reply: httplib itself cuts the body down to a requested range and answers
      // 206.
      res.set_content(bytes, "application/octet-stream");
    });
    server.start();
    cache = wardrobe_test::makeTempDir("cache");
    http = std::make_unique<engine::HttpClient>(*eng);
    // The service is built on the engine, the assets and the HTTP client, so they must outlive it;
    // TearDown takes things down in the opposite order.
    groups = std::make_unique<engine::ContentGroups>(*eng, *assets, *http, server.url("/"), cache);
  }
  void TearDown() override {
    groups.reset();
    http.reset();
    server.stop();
    std::error_code ec;
    // The error_code form does not throw, so a failed removal cannot keep the base class from
    // cleaning up.
    std::filesystem::remove_all(cache, ec);
    AssetFolder::TearDown();
  }

  // Drives the engine by hand until the operation is done. The short sleep gives the real network
  // time between frames, and the limit of 5000 frames turns a hang into a failed expectation.
  // Progress is recorded after each frame, so the last value is the final one. An operation that
  // is already done returns 0 at once.
  int run(const engine::GroupHandle& op, std::vector<float>* progress = nullptr) {
    int frames = 0;
    while (!op->done && frames < 5000) {
      eng->frame(1.0f / 60);
      ++frames;
      if (progress) progress->push_back(op->progress);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_TRUE(op->done);
    return frames;
  }
  // Runs a complete size query, so every call asks again what is missing from the cache.
  uint64_t sizeToDownload() {
    auto op = groups->downloadSize("okigae");
    run(op);
    EXPECT_FALSE(op->failed) << op->error;
    return op->bytesToDownload;
  }
  uint64_t total() const {
    uint64_t n = 0;
    for (const auto& [name, bytes] : files) n += bytes.size();
    return n;
  }

  std::map<std::string, std::string> files, served;
  std::map<std::string, int> requests;
  std::map<std::string, std::string> ranges;
  std::set<std::string> cutNext;
  bool ignoreRanges = false;
  bool brokenRanges = false;
  LocalServer server;
  std::filesystem::path cache;
  std::unique_ptr<engine::HttpClient> http;
  std::unique_ptr<engine::ContentGroups> groups;
};

TEST_F(ContentGroupTest, DownloadsWithProgressThenServesItsKeys) {
  EXPECT_EQ(sizeToDownload(), total());

  // Before the download the group's keys are unknown.
  auto early = assets->instantiate("hand8", nullptr);
  finish(early);
  EXPECT_TRUE(early->failed);

  auto op = groups->download("okigae");
  std::vector<float> progress;
  run(op, &progress);
  ASSERT_FALSE(op->failed) << op->error;
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  // Progress may stand still but must not fall back, also when one file ends and the next begins.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; }));
  EXPECT_EQ(sizeToDownload(), 0u);

  auto prefab = assets->instantiate("hand8", nullptr);
  // The same key as the prefab above: pictures have their own namespace, so hand8.json and
  // hand8.png do not collide.
  auto picture = assets->loadTexture("hand8");
  auto table = assets->loadData("ServerKigae");
  finish(prefab);
  finish(picture);
  finish(table);
  ASSERT_FALSE(prefab->failed) << prefab->error;
  EXPECT_TRUE(prefab->instance->findChild("Glove"));
  ASSERT_FALSE(picture->failed) << picture->error;
  EXPECT_EQ(picture->texture->width(), 3);
  ASSERT_FALSE(table->failed) << table->error;
  EXPECT_EQ(table->text(), files["ServerKigae.json"]);

  // A second download fetches nothing; a fresh service finds the group in the cache.
  requests.clear();
  auto again = groups->download("okigae");
  run(again);
  EXPECT_FALSE(again->failed);
  EXPECT_TRUE(requests.empty());

  // A new asset service and a new group service on the same cache folder stand in for a restart of
  // the program; mountCached makes the keys known without a download.
  engine::Assets fresh(*eng);
  engine::ContentGroups restarted(*eng, fresh, *http, server.url("/"), cache);
  EXPECT_TRUE(restarted.mountCached("okigae"));
  auto cached = fresh.loadData("ServerKigae");
  finish(cached);
  EXPECT_FALSE(cached->failed) << cached->error;
}

TEST_F(ContentGroupTest, TamperedFileIsRejectedAndNeverServed) {
  std::string good = files["ServerKigae.json"];
  served["ServerKigae.json"] = good;
  // Flipping one bit keeps the length right, so only the hash check can notice the change.
  served["ServerKigae.json"][10] ^= 1;  // same size, other bytes
  auto op = groups->download("okigae");
  run(op);
  ASSERT_TRUE(op->failed);
  EXPECT_NE(op->error.find("ServerKigae.json"), std::string::npos) << op->error;
  // Neither the finished file nor the partial one, which is named after the expected hash, may
  // stay, or the retry would build on wrong bytes.
  EXPECT_FALSE(std::filesystem::exists(cache / "okigae/files/ServerKigae.json"));
  EXPECT_FALSE(std::filesystem::exists(cache / "okigae/partial" / (hashOf(good) + ".part")));

  auto table = assets->loadData("ServerKigae");
  finish(table);
  EXPECT_TRUE(table->failed);
  engine::Assets fresh(*eng);
  engine::ContentGroups other(*eng, fresh, *http, server.url("/"), cache);
  // The group is incomplete, so a fresh service must not mount it, although other files may
  // already be in the cache.
  EXPECT_FALSE(other.mountCached("okigae"));

  // Once the server sends the right bytes, the next attempt fetches only what is missing.
  served.clear();
  requests.clear();
  auto retry = groups->download("okigae");
  run(retry);
  ASSERT_FALSE(retry->failed) << retry->error;
  EXPECT_EQ(requests["ServerKigae.json"], 1);
  auto ok = assets->loadData("ServerKigae");
  finish(ok);
  EXPECT_EQ(ok->text(), good);
}

TEST_F(ContentGroupTest, FileLongerThanItsManifestEntryIsCutOff) {
  // The server sends 250000 bytes where the manifest says 200000. The error has to speak of the
  // size, so the download is stopped for its length and not for a wrong hash at the end.
  served["big.bin"] = files["big.bin"] + std::string(50000, 'z');
  auto op = groups->download("okigae");
  auto joined = groups->download("okigae");
  EXPECT_EQ(op, joined);  // one download per group at a time
  run(op);
  ASSERT_TRUE(op->failed);
  EXPECT_NE(op->error.find("larger than"), std::string::npos) << op->error;
  auto big = assets->loadData("big");
  finish(big);
  EXPECT_TRUE(big->failed);
}

TEST_F(ContentGroupTest, CutDownloadResumesWithARange) {
  cutNext.insert("big.bin");
  auto op = groups->download("okigae");
  run(op);
  ASSERT_TRUE(op->failed);
  // 200000 / 2 = 100000 bytes are already in the partial file, so the other half and the two hand8
  // files remain to be fetched.
  uint64_t half = files["big.bin"].size() / 2;
  // The partial bytes count as downloaded, and the partial file is not served. (Files go in
  // name order: ServerKigae.json came in before big.bin broke, the hand8 files are still due.)
  EXPECT_EQ(sizeToDownload(), total() - files["ServerKigae.json"].size() - half);
  auto early = assets->loadData("big");
  finish(early);
  EXPECT_TRUE(early->failed);

  auto retry = groups->download("okigae");
  std::vector<float> progress;
  run(retry, &progress);
  ASSERT_FALSE(retry->failed) << retry->error;
  // The retry asks for "bytes=100000-", everything from the first byte it does not have.
  EXPECT_EQ(ranges["big.bin"], "bytes=" + std::to_string(half) + "-");
  auto big = assets->loadData("big");
  finish(big);
  ASSERT_FALSE(big->failed) << big->error;
  // Comparing the whole text shows that the second half was joined on at the right offset.
  EXPECT_EQ(big->text(), files["big.bin"]);
}

TEST_F(ContentGroupTest, ServerIgnoringTheRangeRestartsTheFileCleanly) {
  cutNext.insert("big.bin");
  run(groups->download("okigae"));
  // The retry asks for the second half but gets all 200000 bytes. Appending them to the 100000 on
  // disk would give 300000, so the partial file has to be started again.
  ignoreRanges = true;
  auto retry = groups->download("okigae");
  run(retry);
  ASSERT_FALSE(retry->failed) << retry->error;
  auto big = assets->loadData("big");
  finish(big);
  ASSERT_FALSE(big->failed) << big->error;
  EXPECT_EQ(big->text(), files["big.bin"]);
}

TEST_F(ContentGroupTest, PartialReplyThatCannotBePlacedFailsAndTheNextAttemptStartsOver) {
  cutNext.insert("big.bin");
  run(groups->download("okigae"));
  brokenRanges = true;
  auto second = groups->download("okigae");
  run(second);
  EXPECT_TRUE(second->failed);
  // The unusable reply also discards the partial file: big.bin counts in full again, and only
  // ServerKigae.json is taken off the total.
  EXPECT_EQ(sizeToDownload(), total() - files["ServerKigae.json"].size());
  // brokenRanges is still set. This attempt succeeds because no partial file is left, so the
  // request carries no Range and the same chunked body arrives as a plain 200.
  auto third = groups->download("okigae");
  run(third);
  ASSERT_FALSE(third->failed) << third->error;
  auto big = assets->loadData("big");
  finish(big);
  EXPECT_EQ(big->text(), files["big.bin"]);
}

TEST_F(ContentGroupTest, FileChangedInTheCacheAfterItsCheckIsNotUsed) {
  run(groups->download("okigae"));
  {
    std::string bytes = files["ServerKigae.json"];
    // One byte is replaced and the length kept, after the group was downloaded and mounted. Only a
    // check made while loading can find it.
    bytes[3] = '#';
    wardrobe_test::writeFile(cache / "okigae/files/ServerKigae.json", bytes);
  }
  auto table = assets->loadData("ServerKigae");
  finish(table);
  EXPECT_TRUE(table->failed);
  EXPECT_NE(table->error.find("hash"), std::string::npos) << table->error;
}

TEST_F(ContentGroupTest, UnreachableServerFailsBothOperations) {
  engine::ContentGroups offline(*eng, *assets, *http,
                                "http://127.0.0.1:" + std::to_string(wardrobe_test::closedPort()) + "/", cache);
  // Both operations are started before either is run. Every engine frame serves both, so the
  // second run may find its operation already finished.
  auto size = offline.downloadSize("okigae");
  auto get = offline.download("okigae");
  run(size);
  run(get);
  EXPECT_TRUE(size->failed);
  EXPECT_TRUE(get->failed);
  EXPECT_FALSE(offline.mountCached("okigae"));
}

TEST(GroupManifest, RejectsUnsafeOrMalformedManifests) {
  // 64 valid hex digits; no file is hashed here, so the form is all that matters.
  std::string h(64, 'a');
  auto manifest = [&](const std::string& files, const std::string& group = "okigae") {
    return R"({"group": ")" + group + R"(", "files": [)" + files + "]}";
  };
  // The size is inserted as raw JSON text, so a case can pass a negative number or a quoted
  // string.
  auto file = [&](const std::string& name, const std::string& size, const std::string& hash) {
    return R"({"name": ")" + name + R"(", "size": )" + size + R"(, "sha256": ")" + hash + R"("})";
  };
  // The same helpers must first produce an accepted manifest; otherwise the refusals below could
  // come from a mistake in the helpers.
  EXPECT_TRUE(engine::parseGroupManifest(manifest(file("hand8.json", "10", h)), "okigae").ok());
  // Past the broken text and the wrong group, these are names that leave the cache folder, are
  // hidden or contain a slash, sizes that are negative or strings, hashes of the wrong length or
  // with a non-hex letter, and one name listed twice.
  const std::string bad[] = {
      "not json",
      manifest(file("hand8.json", "10", h), "other"),
      manifest(file("../evil", "10", h)),
      manifest(file("/etc/passwd", "10", h)),
      manifest(file(".hidden", "10", h)),
      manifest(file("a/b.json", "10", h)),
      manifest(file("hand8.json", "-1", h)),
      manifest(file("hand8.json", "\"10\"", h)),
      manifest(file("hand8.json", "10", "xyz")),
      manifest(file("hand8.json", "10", std::string(64, 'G'))),
      manifest(file("a.json", "1", h) + "," + file("a.json", "1", h)),
  };
  for (const auto& text : bad) EXPECT_FALSE(engine::parseGroupManifest(text, "okigae").ok()) << text;
}

}  // namespace
