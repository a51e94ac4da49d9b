// The cloud save: exactly the 125121-byte payload is stored, and given back byte for byte.
#include "tests/server/server_harness.h"

namespace servertest {
namespace {

class SaveTest : public ServerTest {
 protected:
  // With asFile false the part has neither file name nor content type, which makes it an ordinary
  // form field of the same name and bytes.
  httplib::Result save(const Account& a, const std::string& bytes, bool asFile = true) {
    httplib::MultipartFormDataItems items = {
        {"version", "1", "", ""}, {"app", "17", "", ""}, {"IdPass", a.onePass, "", ""}};
    items.push_back({"file", bytes, asFile ? "save.bin" : "", asFile ? "application/octet-stream" : ""});
    return client_->multipart("ServerSave", items);
  }
  std::string load(const Account& a) {
    auto r = client_->raw("ServerLoad", "version=1&app=17&IdPass=" + a.onePass);
    EXPECT_TRUE(r);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/octet-stream");
    return r ? r->body : "";
  }
  static std::string payload(char seed) {
    std::string bytes(125121, '\0');
    // The pattern repeats every 251 bytes, which does not line up with power-of-two blocks, so a
    // shifted or swapped block shows. Seed 1 starts 1, 32, 63. Payloads with different seeds
    // differ in every byte, and seed 7 also yields zero bytes, where 7 + 249 wraps to 0.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(seed + i * 31 % 251);
    return bytes;
  }
};
SERVER_TEST_SUITE(SaveTest);

TEST_P(SaveTest, LoadGivesBackExactlyTheLastSavedBytes) {
  Account a = client_->newAccount();
  // An account that has never saved gets an empty body, not an error.
  EXPECT_EQ(load(a), "");
  std::string first = payload(1), second = payload(7);
  auto r = save(a, first);
  ASSERT_TRUE(r);
  EXPECT_EQ(errorNo(nlohmann::json::parse(r->body)), 0);
  EXPECT_EQ(load(a), first);
  ASSERT_TRUE(save(a, second));
  EXPECT_EQ(load(a), second);
}

TEST_P(SaveTest, AnythingButTheSavePayloadIsRefusedAndNothingStored) {
  Account a = client_->newAccount();
  std::string good = payload(3);
  // A valid save is stored first, so the last check can show that no refused upload replaced it.
  ASSERT_TRUE(save(a, good));
  // Empty, one byte short, one byte long, and far too long.
  const std::string bad[] = {"", good.substr(1), good + "x", std::string(200000, 'a')};
  for (const std::string& bytes : bad) {
    auto r = save(a, bytes);
    ASSERT_TRUE(r);
    if (r->status == 413) continue;  // over the body limit: refused before it is read
    EXPECT_EQ(errorNo(nlohmann::json::parse(r->body)), 300) << bytes.size();
  }
  // A text field named "file" is not a file.
  auto text = save(a, payload(5), false);
  ASSERT_TRUE(text);
  EXPECT_EQ(errorNo(nlohmann::json::parse(text->body)), 300);
  EXPECT_EQ(load(a), good);
}

TEST_P(SaveTest, OneAccountCannotReadOrReplaceAnothersSave) {
  Account a = client_->newAccount(), b = client_->newAccount();
  std::string mine = payload(9);
  ASSERT_TRUE(save(a, mine));
  EXPECT_EQ(load(b), "");
  Account forged = b;
  // Joins the 16-digit user id of a to a pass that is valid, but only for b.
  forged.onePass = a.loginId.substr(0, 16) + b.onePass.substr(16);
  auto r = save(forged, payload(11));
  ASSERT_TRUE(r);
  EXPECT_EQ(errorNo(nlohmann::json::parse(r->body)), 400);
  auto stolen = client_->raw("ServerLoad", "version=1&app=17&IdPass=" + forged.onePass);
  ASSERT_TRUE(stolen);
  // If the refusal failed, the body would be raw save bytes. Parsing without exceptions turns
  // those into a discarded value, for which errorNo gives 0, and the check fails cleanly.
  EXPECT_EQ(errorNo(nlohmann::json::parse(stolen->body, nullptr, false)), 400);
  EXPECT_EQ(load(a), mine);
}

}  // namespace
}  // namespace servertest
