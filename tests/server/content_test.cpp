// The banner service, banner pictures and the okigae content pack.
#include <openssl/sha.h>

#include <fstream>

#include "tests/server/server_harness.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

class ContentTest : public ServerTest {};
SERVER_TEST_SUITE(ContentTest);

// Gives lower-case hex, two digits a byte and so 64 characters; the manifest's hashes are compared
// as text and must be lower case too.
std::string hexSha256(const std::string& bytes) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d);
  std::string out;
  // Room for two digits and the terminating NUL that snprintf writes.
  char buf[3];
  for (unsigned char c : d) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

TEST_P(ContentTest, BannerServiceNamesAnotherGamesBannerAndServesItsPicture) {
  auto r = client_->get("/adv/kestrel/?TYPE=myBanner&ID=Marble17&LANG=English&t=1");
  ASSERT_TRUE(r);
  auto j = nlohmann::json::parse(r->body);
  ASSERT_TRUE(j.contains("banner") && j.contains("google") && j.contains("url")) << r->body;
  // The banner field is a path relative to /adv/kestrel/, so it is joined to that prefix before
  // the picture is fetched.
  auto pic = client_->get("/adv/kestrel/" + j["banner"].get<std::string>() + "?t=5");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->status, 200);
  // A PNG file starts with the byte 0x89 and then these three letters, so the comparison begins at
  // offset 1.
  EXPECT_EQ(pic->body.substr(1, 3), "PNG");
  // A game is never shown its own banner.
  auto own = nlohmann::json::parse(client_->get("/adv/kestrel/?TYPE=myBanner&ID=Marble18&LANG=English")->body);
  EXPECT_FALSE(own.contains("banner"));
  auto wrongType = nlohmann::json::parse(client_->get("/adv/kestrel/?TYPE=other&ID=Marble17")->body);
  EXPECT_EQ(errorNo(wrongType), 300);
}

TEST_P(ContentTest, CampaignTitleBannersByTitleId) {
  auto one = client_->get("/Marble00/Shop/Banner/banner1.jpg?t=638400000000000000");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->status, 200);
  EXPECT_FALSE(one->body.empty());
  // Names close to the good one above: a high number, a leading zero, text after the digits, and
  // no digits at all. Each must be a plain 404, not the picture of banner1.
  for (const char* path : {"/Marble00/Shop/Banner/banner99.jpg", "/Marble00/Shop/Banner/banner01.jpg",
                           "/Marble00/Shop/Banner/banner1;DROP.jpg", "/Marble00/Shop/Banner/bannerx.jpg"}) {
    auto r = client_->get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << path;
  }
}

TEST_P(ContentTest, OkigaeManifestMatchesTheFilesServed) {
  auto r = client_->get("/content/okigae/manifest.json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  auto manifest = nlohmann::json::parse(r->body);
  EXPECT_EQ(manifest["group"], "okigae");
  // An empty list would let the loop below pass without checking a file, and files[0] is read
  // after it.
  ASSERT_FALSE(manifest["files"].empty());
  for (const auto& f : manifest["files"]) {
    auto file = client_->get("/content/okigae/" + f["name"].get<std::string>());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body.size(), f["size"].get<size_t>());
    EXPECT_EQ(hexSha256(file->body), f["sha256"]);
  }
  // A download cut off half-way resumes with a range request.
  std::string first = manifest["files"][0]["name"].get<std::string>();
  auto whole = client_->get("/content/okigae/" + first);
  httplib::Client c("127.0.0.1", server_->port());
  // The range is open-ended: from offset 3 to the last byte. The 206 body must therefore equal the
  // whole file less its first three bytes.
  auto rest = c.Get(("/content/okigae/" + first).c_str(), {{"Range", "bytes=3-"}});
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->status, 206);
  EXPECT_EQ(rest->body, whole->body.substr(3));
}

TEST_P(ContentTest, PathsOutsideThePackAreNotServed) {
  // Parent steps written plainly and percent-encoded in either case, a dot file, another pack's
  // name, the bare directory and an encoded NUL.
  const char* paths[] = {
      "/content/okigae/../../seed.json", "/content/okigae/%2e%2e%2fserver0.log",
      "/content/okigae/..%2F..%2Fetc%2Fpasswd", "/content/okigae/.hidden", "/content/other/manifest.json",
      "/content/okigae/", "/adv/kestrel/..%2f..%2fetc%2fpasswd", "/adv/kestrel/%00",
  };
  for (const char* p : paths) {
    auto r = client_->get(p);
    ASSERT_TRUE(r) << p;
    // Either refusal will do, but there has to be an answer: a dropped connection already fails
    // the assertion above.
    EXPECT_TRUE(r->status == 404 || r->status == 400) << p << " " << r->status;
  }
}

}  // namespace
}  // namespace servertest
