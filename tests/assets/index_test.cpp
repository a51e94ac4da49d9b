// The index: kinds by path, key namespaces, duplicate keys, the index file.
#include <gtest/gtest.h>

#include "engine/assets/assets.h"

using engine::AssetIndex;
using engine::AssetKind;
using engine::AssetSpace;

namespace {

TEST(AssetIndex, KindsFollowFolderAndExtension) {
  // The kind of a .json file follows its top folder, also through subfolders such as prefabs/shop.
  // Extensions match in any case, as Y.PNG shows. A path that fits no rule, such as index.json at
  // the root, gives nullopt and not a default kind.
  const std::pair<const char*, std::optional<AssetKind>> cases[] = {
      {"scenes/TitleScene.json", AssetKind::Scene},   {"prefabs/Answer1.json", AssetKind::Prefab},
      {"prefabs/shop/hand8.json", AssetKind::Prefab}, {"strings/string.json", AssetKind::Table},
      {"tables/kigae.json", AssetKind::Table},        {"art/bg101.png", AssetKind::Texture},
      {"art/x/Y.PNG", AssetKind::Texture},            {"audio/se00_kettei.ogg", AssetKind::Clip},
      {"audio/v.wav", AssetKind::Clip},               {"scripts/adv1.bin", AssetKind::Binary},
      {"notes/readme.txt", AssetKind::Text},          {"fonts/NotoSans-Regular.ttf", std::nullopt},
      {"index.json", std::nullopt},                   {"art/picture.svg", std::nullopt},
  };
  for (auto [path, kind] : cases) EXPECT_EQ(engine::assetKindForFile(path), kind) << path;
}

// Group files have flat names, so no folder tells a prefab from a table and the JSON itself has
// to. A "node" object means prefab and "nodes" means scene. An array is a table, and so is text
// that does not parse, which leaves the error to whoever loads it.
TEST(AssetIndex, GroupFileKindsComeFromTheirContent) {
  auto kindOf = [](const char* name, std::string_view text) {
    return engine::assetKindForContent(name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  };
  EXPECT_EQ(kindOf("hand8.json", R"({"node": {"name": "hand8"}})"), AssetKind::Prefab);
  EXPECT_EQ(kindOf("Shop.json", R"({"nodes": []})"), AssetKind::Scene);
  EXPECT_EQ(kindOf("ServerKigae.json", R"([["id"]])"), AssetKind::Table);
  EXPECT_EQ(kindOf("odd.json", "not json"), AssetKind::Table);
  EXPECT_EQ(kindOf("hand8.png", "\x89PNG"), AssetKind::Texture);
}

TEST(AssetIndex, KeyIsTheStemAndPicturesHaveTheirOwnNamespace) {
  auto index = AssetIndex::fromFiles({"prefabs/chara3.json", "art/chara3.png", "audio/chara3.ogg",
                                      "strings/string.json", "fonts/x.ttf"});
  ASSERT_TRUE(index.ok()) << index.error().message;
  // Five files go in and four entries come out: the font has no asset kind and is left out without
  // an error.
  EXPECT_EQ(index->size(), 4u);
  // One stem, three entries: the namespace passed to find decides whether chara3 is the prefab,
  // the picture or the sound.
  EXPECT_EQ(index->find("chara3", AssetSpace::Data)->kind, AssetKind::Prefab);
  EXPECT_EQ(index->find("chara3", AssetSpace::Pictures)->file, "art/chara3.png");
  EXPECT_EQ(index->find("chara3", AssetSpace::Sounds)->kind, AssetKind::Clip);
  EXPECT_EQ(index->find("string", AssetSpace::Pictures), nullptr);
  EXPECT_EQ(index->find("x", AssetSpace::Data), nullptr);
}

TEST(AssetIndex, DuplicateKeysInOneNamespaceAreErrorsNamingBothFiles) {
  // Keys clash by namespace, not by kind or folder: a prefab and a table are both data, so are a
  // script and a scene, and two pictures in different folders still share the stem bg1.
  const std::vector<std::vector<std::filesystem::path>> cases = {
      {"prefabs/Answer1.json", "tables/Answer1.json"},
      {"art/a/bg1.png", "art/b/bg1.png"},
      {"scripts/adv1.bin", "scenes/adv1.json"},
  };
  for (const auto& files : cases) {
    auto index = AssetIndex::fromFiles(files);
    ASSERT_FALSE(index.ok()) << files[0];
    EXPECT_NE(index.error().message.find("duplicate asset key"), std::string::npos);
    // Both paths must appear in the message, because the key alone does not tell which files to
    // rename.
    EXPECT_NE(index.error().message.find(files[0].string()), std::string::npos);
    EXPECT_NE(index.error().message.find(files[1].string()), std::string::npos);
  }
}

TEST(AssetIndex, FileRoundTripsAndRejectsBadEntries) {
  auto index = AssetIndex::fromFiles({"prefabs/Answer1.json", "art/bg101.png", "strings/string.json"});
  ASSERT_TRUE(index.ok());
  // Writing and reading back must keep every entry with its namespace and its path relative to the
  // asset folder.
  auto back = AssetIndex::parse(index->toJson(), "index.json");
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(back->size(), 3u);
  EXPECT_EQ(back->find("bg101", AssetSpace::Pictures)->file, "art/bg101.png");

  // In turn: no object at the top, a missing file field, an unknown kind, a path that climbs out
  // of the folder, an absolute path, and one key used by a text and a table, which share the data
  // namespace.
  const char* bad[] = {
      "[]",
      R"({"assets": [{"key": "a", "kind": "text"}]})",
      R"({"assets": [{"key": "a", "kind": "sound", "file": "a.ogg"}]})",
      R"({"assets": [{"key": "a", "kind": "text", "file": "../../etc/passwd"}]})",
      R"({"assets": [{"key": "a", "kind": "text", "file": "/etc/passwd"}]})",
      R"({"assets": [{"key": "a", "kind": "text", "file": "a.txt"}, {"key": "a", "kind": "table", "file": "b/a.json"}]})",
  };
  for (const char* text : bad) EXPECT_FALSE(AssetIndex::parse(text, "index.json").ok()) << text;
}

}  // namespace
