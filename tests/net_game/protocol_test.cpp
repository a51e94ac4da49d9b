// The shared protocol's name rule for content packs, against the game's content client: a file
// the server offers in a pack is one the game accepts and stores, and the other way round.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/assets.h"
#include "src/net/protocol/protocol.h"

namespace {

TEST(PackNameRule, ServerAndGameAcceptTheSameNames) {
  struct Case {
    std::string name;
    bool safe;
  };
  const Case cases[] = {
      {"shop.json", true},
      {"Cat_Head-01.png", true},
      {"a", true},
      {"trailing.", true},
      {std::string(128, 'x'), true},
      {std::string(129, 'x'), false},
      {"", false},
      {".hidden", false},
      {"..", false},
      {"../save.bin", false},
      {"sub/file.png", false},
      {"back\\slash", false},
      {"with space", false},
      {"colon:name", false},
      {std::string("nul\0byte", 8), false},
      {"caf\xc3\xa9.png", false},
  };
  const std::string hash(64, 'a');
  for (const Case& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    EXPECT_EQ(protocol::isSafePackName(c.name), c.safe);
    nlohmann::json manifest = {
        {"group", protocol::kShopPackGroup},
        {"files", {{{"name", c.name}, {"size", 1}, {"sha256", hash}}}}};
    auto files = engine::parseGroupManifest(
        manifest.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        protocol::kShopPackGroup);
    EXPECT_EQ(files.ok(), c.safe) << (files.ok() ? "" : files.error().message);
  }
  EXPECT_TRUE(protocol::isSafePackName(protocol::kShopPackGroup));
}

}  // namespace
